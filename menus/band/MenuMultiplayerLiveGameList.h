#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "menus/lists/ScrollerMenu.h"

class Sprite;
class String;
class Text;
class TimeSystem;

// The list of bands a joining player can join: one row per host found (command 251 + its
// index), the count as "(n)" and an animated "searching" caption. The first search runs on
// the first tick that advances time, then a new one every 5000 ms while no link exists;
// the list is rebuilt at the tick after the band reports changes (once, however many came),
// and a full band's refusal is shown as such. Choosing a row shows the
// connecting popup and links to that host (a row beyond the current list does nothing);
// once this device is given its slot (one player known) the joiner's lobby opens (12).
//
// Back (-68) ends the session and the band and stops the searching; cancelling the
// connecting popup (94) disconnects. A link not available stops the searching and shows its
// popup (closing it returns to the main menu); a failed connection closes the connecting
// popup and shows the failure, the list stays and keeps searching. A host that has not given
// this device its slot within kJoinTimeoutMs of the choice (a link that opens to a peer that
// never answers as a band's host) counts as a failed connection: the link is dropped and the
// failure shown.
//
// Entries: 3 the host scroller, 4 the row pieces (read by the rows), 5 and 6 the device
// pictures (other devices, first-generation devices), 7 the count text, 8 the searching
// text, 9 the searching caption, 10 the background animation. Main thread only.
class MenuMultiplayerLiveGameList : public ScrollerMenu {
public:
    static constexpr int32_t kRescanPeriodMs = 5000;
    // Longer than the link's own attempt (15 s), which fails first when no link opens.
    static constexpr int32_t kJoinTimeoutMs = 20000;
    static constexpr int32_t kNetworkType = 1;
    static constexpr int32_t kFirstRowCommand = CommandIds::cmdFirstSongCommand;
    static constexpr int16_t kLastRowExtraHeight = 40;

    MenuMultiplayerLiveGameList(int32_t sceneId, PackageId packageId);

    virtual void UpdateGameList();
    virtual TimeSystem* GetBackgroundAnimationTimeSystem() const { return mBackground; }

    void UpdateScrollbar() override;
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void Suspend() override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    int32_t GetRescanCountdown() const { return mRescanCountdown; }
    // Milliseconds left for the chosen host to take this device; -1 when no choice waits.
    int32_t GetJoinCountdown() const { return mJoinCountdown; }
    int32_t GetEllipsisState() const { return mEllipsisState; }
    int32_t GetRowCount() const;
    Text* GetCountText() const { return mCountText; }
    Text* GetSearchingText() const { return mSearchingText; }
    Sprite* GetDevicePicture() const { return mDevicePicture; }

private:
    void Update();
    void RemoveSelections();
    void ConnectPeer(int32_t index);

    TimeSystem* mBackground = nullptr;
    Text* mCountText = nullptr;
    int32_t mEllipsisState = 0;
    int32_t mEllipsisTimer = 0;
    Text* mSearchingText = nullptr;
    int32_t mRescanCountdown = -1;
    int32_t mJoinCountdown = -1;
    // The list of bands changed since the last tick: rebuilt once at the next, however many
    // changes came.
    bool mListChanged = false;
    Sprite* mDevicePicture = nullptr;
};
