#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "menus/lists/ScrollerMenu.h"

class LeaderboardLeader;
class LeaderboardSelection;
class Scroller;
class String;
class Text;
class TextTickerView;
class TimeSystem;
class Viewport;

// The leaderboard screen: the players (worldwide) board of the ranking last received, and on
// demand the friends board of the same ranking, one LeaderboardSelection per entry. The rows
// are built from the leaderboard store, which is emptied right after (rows copy what they
// show). Command 135 switches boards: the first switch asks for the friends board (after
// downloading the friends list when the social-network manager has none), the friends reply
// (207 or 211) builds those rows once per visit, later switches only toggle. The rank text
// follows the shown board. An empty board shows a volatile message; the switch still works.
// The wall-post button is shown only when the player is ranked. A board's rows are built a few
// milliseconds a tick (a board holds up to LeaderboardResult::kMaxLeaders rows), from a copy of
// the store's entries, with the hourglass up and the screen taking no input until they stand.
// Main thread only.
class LeaderboardMenu : public SelectableScrollerMenu {
public:
    static constexpr int32_t kPlayersBoard = 0;
    static constexpr int32_t kFriendsBoard = 1;
    static constexpr int32_t kFriendsRequestLimit = 100;
    // The part of a tick that building rows may take.
    static constexpr int32_t kRowsBudgetMs = 5;

    LeaderboardMenu(int32_t sceneId, PackageId packageId);
    ~LeaderboardMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    void UpdateScrollbar() override;

    void InitializePlayersLeaderboard();
    void InitializeFriendsLeaderboard();
    void LoadFriendsResult();
    void ChangeLeaderboard();

    int32_t GetCurrentBoard() const { return mCurrentBoard; }
    bool IsFriendsBoardLoaded() const { return mFriendsLoaded; }
    Scroller* GetBoardScroller(int32_t board) const { return mBoards[board == kFriendsBoard]; }
    LeaderboardSelection* GetRow(int32_t board, int32_t index) const;
    Text* GetRankText() const { return mRankText; }
    Text* GetBoardTitle() const { return mBoardTitle; }
    // Whether a board's rows are still being built.
    bool IsBuildingRows() const { return mPending != nullptr; }
    void OnTime(int32_t total, int32_t elapsed) override;

private:
    // A board whose rows are being built: its entries, copied from the store, and the next.
    struct PendingRows {
        int32_t board = kPlayersBoard;
        std::vector<std::unique_ptr<LeaderboardLeader>> entries;
        size_t next = 0;
    };

    Scroller* CurrentScroller() const { return mBoards[mCurrentBoard == kFriendsBoard]; }
    void AddRow(Scroller* scroller, int32_t index, LeaderboardSelection* row,
                TextTickerView* ticker);
    void ShowEmptyBoardMessage();
    // Builds the pending rows; true once the last one stands.
    bool StepRows(int32_t budgetMs);
    void StartRows(std::unique_ptr<PendingRows> pending);
    void EndRows();
    void FinishPlayersBoard();
    void FinishFriendsBoard();
    void Freeze(bool frozen);
    void LayoutWallPostButton(bool songRanking, int32_t playerRank);

    TextTickerView* mPlayersTicker = nullptr;
    TextTickerView* mFriendsTicker = nullptr;
    Viewport* mSubtitleViewport = nullptr;
    const String* mCaptions[2] = {};
    Text* mBoardTitle = nullptr;
    Text* mRankText = nullptr;
    int32_t mCurrentBoard = kPlayersBoard;
    Scroller* mBoards[2] = {};
    TimeSystem* mBackgrounds[2] = {};
    bool mFriendsLoaded = false;
    std::unique_ptr<PendingRows> mPending;
};
