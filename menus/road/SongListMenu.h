#pragma once

#include <cstdint>
#include <vector>

#include "game/TWNetworkGameState.h"
#include "menus/lists/SelectorMenu.h"

class Bitmap;
class Scroller;
class Selection;
class Selector;
class Song;
class SongPool;
class String;
class TimeSystem;

// The screen on which the player chooses the song of the session: every song of the pool that
// may be played here (not locked; built in or installed; available for live play in a live
// band session), in two lists: by title with a header above each initial letter's songs, and
// by difficulty level with a header above each level's songs. A song row runs 251 + song id;
// command 135 and key 17 switch the order, which is stored in the settings (segment 0) when
// the list is left. Headers always stand directly above the first song of their group.
//
// In a live band session only the leader sorts, scrolls and chooses: the leader sends its
// order, scroll offset and selected row to the band at most once a tick after a change; the
// other devices show the waiting popup and the notice, refuse to sort, and mirror what the
// leader sends (messages 67, 68, 69).
//
// Package 0x1e803d: 3, 4 the title and difficulty sorters, 5 the notice of non-leaders, 6 and
// 7 captions, 8 the waiting text, 9 the downloaded-song icon, 11 and 12 the two list
// scrollers, 13 and 14 the background and sorter-arrow animations. Missing entries are left
// out. Main thread only.
class SongListMenu : public SelectorMenu {
public:
    static constexpr int32_t kLiveSession = 6;
    static constexpr int32_t kLeaderboardSession = 5;
    static constexpr int32_t kSortKey = 17;
    static constexpr int32_t kVisibleHeightCut = 28;
    // Messages of the band state.
    static constexpr int32_t kLeaderOrderMsg = TWNetworkGameState::kNoticeSongListOrder;
    static constexpr int32_t kLeaderOffsetMsg = TWNetworkGameState::kNoticeSongListOffset;
    static constexpr int32_t kLeaderSelectionMsg = TWNetworkGameState::kNoticeSongListRow;

    SongListMenu(int32_t sceneId, PackageId packageId, SongPool& pool);
    ~SongListMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t totalMs, int32_t elapsedMs) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    void SerializeObjects(TransitionContext context) override;
    bool OnKeyUp(int32_t key) override;
    void UpdateScrollbar() override;

    virtual bool IsSongAvailable(const Song& song) const;
    virtual bool IsAphabeticalOrderAvailable() const { return true; }
    virtual bool IsMultiplayerLiveInCurrentSession() const;
    virtual int32_t GetMaxNumElement() const;

    // Switches the order; false (nothing changes) on a non-leader device of a live band.
    bool SortList();
    int32_t GetOrder() const { return mOrder; }
    Scroller* GetScrollerFromIndex(int32_t index) const;
    Scroller* GetHeaderScroller() const;
    Selection* GetNotice() const { return mNotice; }

private:
    bool IsNonLeader() const;
    void UpdateSelections();
    void AddRows(Scroller* scroller, const int32_t* ids, int32_t count, int32_t order);
    void UpdateCurrentSorterComponents();
    void UpdateSelectionsPosition();
    void InitializeVSelector(Scroller* scroller);
    void Refresh();
    void FreeRows();
    void ShowWaitingPopup();

    SongPool& mPool;
    int32_t mOrder = 0;
    String* mCaptions[2] = {};
    Selector* mSorters[2] = {};
    Selection* mNotice = nullptr;
    String* mWaitingText = nullptr;
    Bitmap* mIcon = nullptr;
    Scroller* mScrollers[2] = {};
    TimeSystem* mBackgroundAnim = nullptr;
    TimeSystem* mArrowsAnim = nullptr;
    bool mChanged = false;
    bool mInTime = false;
    std::vector<Selection*> mRows;
};
