#pragma once

#include <cstdint>

#include "framework/String.h"
#include "game/LeaderboardResult.h"
#include "game/SelectionHooks.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

class Font;
class TextTickerView;

// One row of a leaderboard: the rank ("-" from 1000 on), the name in a clipping viewport and
// the score right-aligned at x 307, 312 x 24 pixels, subtype 23. The row copies what it shows
// from the board entry while it is built (construction and Initialize) and never reads the
// entry again, so the board may be emptied right after. A players-board entry whose name was
// not validated (or an empty name) shows the "unknown" menu text; a friends row shows the
// name it was given. Names too wide for the viewport end in an ellipsis. Fonts come from the
// shared menu font package (115 name, 117 rank and score); without them the texts stay empty
// of font. Main thread only.
class LeaderboardSelection : public Selection, public SelfLayingSelection {
public:
    static constexpr int8_t kSubtype = 23;
    static constexpr int16_t kWidth = 312;
    // The board's row height, by which it bounds its rows (LeaderboardResult::kMaxLeaders).
    static constexpr int16_t kHeight = static_cast<int16_t>(LeaderboardResult::kRowHeight);
    static constexpr int32_t kNameFont = MenuFontsEntries::kLeaderboardName;
    static constexpr int32_t kFigureFont = MenuFontsEntries::kLeaderboardFigures;
    static constexpr int32_t kUnknownNameText = 3;
    static constexpr int32_t kFirstHiddenRank = 1000;

    LeaderboardSelection(const LeaderboardLeader& entry, bool friendsRow);
    ~LeaderboardSelection() override;

    virtual void GetEntryPoints();
    virtual void Initialize();
    void UpdateLayout() override;
    void UpdateTickers() override;

    void InitializeLayout();
    void SetUsernameTicker(TextTickerView* ticker) { mTicker = ticker; }

    int32_t GetRank() const { return mRank; }
    const String& GetShownName() const { return mShownName; }
    Text& GetRankText() { return mRankText; }
    Text& GetNameText() { return mNameText; }
    Text& GetScoreText() { return mScoreText; }
    Viewport& GetNameViewport() { return mNameViewport; }

private:
    const LeaderboardLeader* mEntry;
    int32_t mRank;
    const Font* mNameFont = nullptr;
    const Font* mFigureFont = nullptr;
    String mShownName;
    Viewport mNameViewport;
    Text mRankText;
    Text mNameText;
    Text mScoreText;
    TextTickerView* mTicker = nullptr;
    bool mFriendsRow;
};
