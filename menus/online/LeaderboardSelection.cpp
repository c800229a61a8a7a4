/*
 * Builds one leaderboard row from a board entry. The constructor keeps the entry and its rank,
 * GetEntryPoints fetches the two menu fonts, and Initialize sizes the row and then runs
 * InitializeLayout and UpdateLayout in that order. InitializeLayout reads the entry once to fix
 * the rank caption, the score text and its width, the name viewport's width and the name to show,
 * then drops the entry pointer. UpdateLayout only reuses those copies to attach the parts and set
 * their fonts and captions. The destructor detaches each part, and UpdateTickers hands the name
 * viewport to the menu's ticker while the row is selected.
 */
#include "menus/online/LeaderboardSelection.h"

#include "game/LeaderboardResult.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "graphics/Font.h"
#include "menus/tour/TourRowParts.h"
#include "menus/widgets/TextTickerView.h"

namespace {

// Row coordinates in pixels. The name area starts at x 34 and shares its 268 pixels with the
// score, whose right edge sits at 307, which leaves a 5-pixel gap between name and score.
constexpr int16_t kRankLeft = 5;
constexpr int16_t kRankWidth = 24;
constexpr int16_t kTop = 1;
constexpr int16_t kNameLeft = 34;
constexpr int16_t kNameAreaWidth = 268;
constexpr int16_t kScoreRight = 307;

// Gives zero width when a font is missing, so the layout still runs without the font package.
int16_t WidthOf(const Font* font, const String& s) {
    return font != nullptr ? static_cast<int16_t>(Utilities::TextWidth(s, *font)) : 0;
}

void Detach(Component& part) {
    part.SetVisible(false);
    if (part.GetViewport() != nullptr) {
        part.SetViewport(nullptr);
    }
}

// Sets the parent only when it differs, so running UpdateLayout again leaves parts that are
// already in place alone.
void Attach(Component& part, Viewport* parent) {
    part.SetVisible(true);
    if (part.GetViewport() != parent) {
        part.SetViewport(parent);
    }
}

} // namespace

LeaderboardSelection::LeaderboardSelection(const LeaderboardLeader& entry, bool friendsRow)
    : mEntry(&entry), mRank(entry.rank), mFriendsRow(friendsRow) {}

LeaderboardSelection::~LeaderboardSelection() {
    // The parts are members: they leave the row before it goes. The ticker is the menu's,
    // which lets go of it before it releases the rows.
    Detach(mNameText);
    Detach(mRankText);
    Detach(mNameViewport);
    Detach(mScoreText);
}

void LeaderboardSelection::GetEntryPoints() {
    mNameFont = tourrows::MenuFont(kNameFont);
    mFigureFont = tourrows::MenuFont(kFigureFont);
}

void LeaderboardSelection::Initialize() {
    SetEnabledState(true);
    SetClipping(true);
    SetSubtypeCode(kSubtype);
    SetSize(kWidth, kHeight);
    InitializeLayout();
    UpdateLayout();
}

void LeaderboardSelection::InitializeLayout() {
    if (mEntry == nullptr) {
        return;
    }
    // Ranks from kFirstHiddenRank up show "-". For example, rank 999 shows "999" and rank 1000
    // shows "-".
    mRankText.SetCaption(mRank < kFirstHiddenRank ? new String(mRank) : new String(u"-"), false);
    mRankText.SetAlignment(DisplayContext::kAlignLeft);
    mRankText.SetRect(kRankLeft, kTop, kRankWidth, kHeight);

    // The entry's score string is parsed to an integer and reformatted for display. Its width then
    // fixes where the score starts.
    const String score = TWUtils::GetScoreString(Utilities::ParseInt(mEntry->score));
    mScoreText.SetFont(mFigureFont);
    mScoreText.SetCaption(new String(score), false);
    mScoreText.SetAlignment(DisplayContext::kAlignRight);
    const int16_t scoreWidth = WidthOf(mFigureFont, score);
    mScoreText.SetRect(static_cast<int16_t>(kScoreRight - scoreWidth), kTop, scoreWidth, kHeight);

    // The name gets what the score leaves. A score 60 pixels wide starts at x 247, and the name
    // viewport is 208 wide, ending at x 242.
    const int16_t nameWidth = static_cast<int16_t>(kNameAreaWidth - scoreWidth);
    mNameViewport.SetClipping(true);
    mNameViewport.SetRect(kNameLeft, kTop, nameWidth, kHeight);

    const bool shown = !mEntry->username.IsEmpty() && (mEntry->validated || mFriendsRow);
    if (shown) {
        mShownName = mEntry->username;
    } else if (const String* unknown = Utilities::GetMenuString(kUnknownNameText)) {
        mShownName = *unknown;
    } else {
        // Without the unknown-name menu text, the name stays empty.
        mShownName = String();
    }
    // The ellipsis is fitted to the viewport width computed above, so a wider score leaves less
    // room for the name.
    Utilities::UpdateLongStringWithEllipsis(&mShownName, mNameFont, nameWidth);
    mNameText.SetAlignment(DisplayContext::kAlignLeft);
    mNameText.SetTopLeft(0, 0);
    // Only construction and this step read the entry.
    mEntry = nullptr;
}

// The name text sits inside the clipping name viewport and is as wide as the whole name, so the
// viewport shows only its own width of it. Without a name font, the text takes the row's height.
void LeaderboardSelection::UpdateLayout() {
    Attach(mRankText, this);
    Attach(mNameViewport, this);
    Attach(mScoreText, this);
    Attach(mNameText, &mNameViewport);
    mRankText.SetFont(mFigureFont);
    mScoreText.SetFont(mFigureFont);
    mNameText.SetFont(mNameFont);
    mNameText.SetCaption(new String(mShownName), false);
    mNameText.SetSize(WidthOf(mNameFont, mShownName),
                      mNameFont != nullptr ? static_cast<int16_t>(mNameFont->GetLineHeight())
                                           : kHeight);
}

// Only a selected row that was given a ticker hands over its name viewport. Other rows do nothing.
void LeaderboardSelection::UpdateTickers() {
    if (IsSelected() && mTicker != nullptr) {
        mTicker->SetTickerViewport(&mNameViewport);
    }
}
