#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "game/Menu.h"

class Component;
class Sprite;
class String;
class Text;
class TextTickerView;
class TimeSystem;
class Viewport;

// The waiting room of a local band: the names of the band's four slots (a long name scrolls
// in its box), the player count as "(n)" and an animated "searching" caption that empties
// while four players are in. The screen holds no band state: it drives the local band and
// shows what it reports (a player added, left, named or with new link flags).
//
// While network updates are on it runs UpdateNetwork on every tick that crosses a 512 ms
// boundary (one update at most per tick, however long). The host's screen and the joiner's
// differ only there (MenuMultiplayerLiveLobbyServer, MenuMultiplayerLiveLobbyClient).
//
// Commands: back (-68) disconnects the band; 110 stops the updates and the searching and
// checks the band's protocol (an older peer gives a warning whose closing goes on); 13 asks
// the band to run 109 on every device when it is fully connected, else waits again. A link
// error disconnects and shows its popup, whose closing returns to the main menu (-80).
//
// Entries: 3 the count text, 4 the searching text, 5-8 the names of players 0-3 in the
// boxes 9-12, 13 and 14 the device pictures (other devices, first-generation devices), 15
// the searching caption, 16 the background animation. Missing entries are skipped.
// Main thread only.
class MenuMultiplayerLiveLobby : public Menu {
public:
    static constexpr int32_t kUpdatePeriodShift = 9; // 512 ms
    static constexpr int32_t kEllipsisStepMs = 300;
    static constexpr int32_t kStartCommand =
        CommandIds::cmdMultiplayerLiveLobbyCheckNetworkProtocolVersion;
    static constexpr int32_t kReadyCommand = CommandIds::cmdMultiplayerLiveLobbyReady;
    static constexpr int32_t kStartBandCommand =
        CommandIds::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu;

    MenuMultiplayerLiveLobby(int32_t sceneId, PackageId packageId) : Menu(sceneId, packageId) {}
    ~MenuMultiplayerLiveLobby() override;

    // Keeps the band alive and reports this device's view of it.
    virtual void UpdateNetwork();

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;

    // Names, count and the start key from the band's state.
    void UpdateVisual();
    bool IsAutoAdvanceEnabled() const { return mAutoAdvance; }
    bool IsNetworkUpdatesOn() const { return mNetworkUpdates; }
    int32_t GetEllipsisState() const { return mEllipsisState; }
    Text* GetCountText() const { return mCountText; }
    Text* GetSearchingText() const { return mSearchingText; }
    Text* GetNameText(int32_t slot) const { return slot >= 0 && slot < 4 ? mNames[slot] : nullptr; }
    Sprite* GetDevicePicture() const { return mDevicePicture; }

protected:
    void SetNetworkUpdates(bool on) { mNetworkUpdates = on; }

private:
    void CheckNetworkProtocolVersion();
    void OnNetworkError(int32_t kind);
    String* CreateSearchingString(int32_t state) const;
    void ReleaseTickers();

    int32_t mEllipsisState = 0;
    int32_t mEllipsisTimer = 0;
    bool mNetworkUpdates = false;
    bool mAutoAdvance = false;
    Text* mSearchingText = nullptr;
    Text* mCountText = nullptr;
    Text* mNames[4] = {};
    Viewport* mNameBoxes[4] = {};
    TextTickerView* mTickers[4] = {};
    TimeSystem* mBackground = nullptr;
    Sprite* mDevicePicture = nullptr;
};
