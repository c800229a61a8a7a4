#pragma once

#include "game/TWNetworkGameState.h"
#include "menus/road/LoadingMenu.h"
#include "songs/TWTypes.h"

class TWNetworkGameState;

// The screen that prepares the song catalogue before the song list (or the tour's studio):
// it builds the song list from the song files when that has not been done, makes every song
// available for band play again, outside a band game refreshes the store list when the
// new-pack check is due, and in a band game sends this device's playable songs to the leader
// and waits until the leader's merged list has arrived, asking for the merge every 512 ms of
// the screen's clock while the scene is ready. Then it runs its next command (message 55).
//
// The store request is given 45,000 ms counted from the screen's first tick (never reset); a
// store error, that limit or leaving the screen ends it, and loading goes on without a
// refreshed store list. A store success after the limit changes nothing. The arrived product
// list is merged over the ticks that follow, a few milliseconds of it each (store state 1).
//
// Failures: when the band is lost while the screen waits for the merged list (a network error
// reaches the screen, or the leader, or every other player, is no longer connected), the
// screen shows the connection-lost popup once and goes back when it is dismissed, instead of
// waiting for ever.
class InitSongListLoadingMenu : public LoadingMenu {
public:
    static constexpr int32_t kStoreEventMsg = -96;
    static constexpr int32_t kNetworkErrorMsg = TWNetworkGameState::kNoticeNetworkError;
    static constexpr int32_t kPlayerLeftMsg = TWTypes::kMsgPlayerLeft;
    static constexpr int32_t kStoreLimitMs = 45000;
    static constexpr int32_t kMergePollMs = 512;
    static constexpr int32_t kPreparingTextEntry = 7;
    static constexpr int32_t kFirstAnimationEntry = 12;
    static constexpr int32_t kBandLostPopupText = 34;
    // The store state while the arrived product list is merged over ticks, and the real time
    // a tick spends on it at most.
    static constexpr int32_t kStoreMerging = 1;
    static constexpr int32_t kStoreStepBudgetMs = 5;

    InitSongListLoadingMenu(int32_t sceneId, PackageId packageId, int32_t command);
    ~InitSongListLoadingMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void Initialize() override;
    void Unload() override;
    void SerializeObjects(TransitionContext context) override;

    int32_t GetStoreState() const { return mStoreState; }
    bool IsSongListReady() const { return mSongListReady; }
    int32_t GetStoreTime() const { return mStoreTime; }
    bool HasReportedBandLost() const { return mBandLost; }

    // Whether the band this device plays in is gone: no local player, the leader gone for a
    // joiner, or no other connected player for the leader.
    static bool IsBandLost(const TWNetworkGameState& band);

private:
    static bool IsLiveSession();
    void RunStoreStep();
    void ContinueStoreStep();
    void CancelStoreRequest();
    void ReportBandLost();
    void LeaveTime();

    int32_t mStoreState = -1;
    bool mSongListReady = false;
    int32_t mStoreTime = 0;
    bool mRegistered = false;
    bool mBandLost = false;
};
