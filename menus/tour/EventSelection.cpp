/*
 * Builds and lays out one event row of the tour list from a CircuitEvent. The constructor
 * allocates every text, viewport and sprite. GetEntryPoints fills the seven fonts. Initialize then
 * sets the command and runs InitializeLayout once, which sets bitmaps, sizes, the ellipsized and
 * whole captions and the stars. It then runs UpdateLayout, which is run again to follow selection,
 * lock and new state. Unload only detaches parts from their parents, and the destructor calls it
 * before releasing them.
 */
#include "menus/tour/EventSelection.h"

#include <algorithm>

#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "game/Constants.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/CircuitEvent.h"
#include "songs/PackageIdsGenerated.h"

namespace {

using namespace tourrows;

constexpr int32_t kFirstFont = 42;
enum FontSlot { kUnlocked = 0, kLocked = 1, kLockedSelected = 2, kDifficulty = 6 };
constexpr int32_t kSeparatorBitmap = 30;
constexpr int32_t kStarsAtlas = 35;
constexpr int16_t kTextH = 18;
constexpr int16_t kDifficultyH = 16;
constexpr int16_t kSongY = 7;
constexpr int16_t kBandY = 25;
constexpr int16_t kLowerY = 43;
constexpr int16_t kLockY = 18;
constexpr int16_t kNewY = 24;
constexpr int16_t kStarStep = 18;

// The row width, read from the constants in force at each call, so every caller sees the current
// language's value.
int32_t W() {
    return Layout(&Constants::eventListMenuCityEventVSelectorWFct);
}

} // namespace

EventSelection::EventSelection(const CircuitEvent& event, bool first, bool last)
    : mEvent(event), mFirst(first), mLast(last) {
    mNewMarker = new Text();
    mSongText = new Text();
    mBandText = new Text();
    mDifficultyText = new Text();
    mSongViewport = new Viewport();
    mBandViewport = new Viewport();
    mStarsViewport = new Viewport();
    // Iterates by reference to pointer so each array slot, not a copy, receives its new sprite.
    for (IndexedSprite*& star : mStars) {
        star = new IndexedSprite();
    }
    mLockIcon = new Sprite();
    mLook.Create();
    mSeparator = new Sprite();
}

EventSelection::~EventSelection() {
    // Detaches every part from its parent first, so none is released while still hanging in a
    // viewport.
    Unload();
    for (IndexedSprite*& star : mStars) {
        SafeRelease(star);
    }
    mLook.Destroy();
    SafeRelease(mNewMarker);
    SafeRelease(mSongText);
    SafeRelease(mBandText);
    SafeRelease(mDifficultyText);
    SafeRelease(mSongViewport);
    SafeRelease(mBandViewport);
    SafeRelease(mStarsViewport);
    SafeRelease(mLockIcon);
    SafeRelease(mSeparator);
}

void EventSelection::GetEntryPoints() {
    for (int32_t i = 0; i < 7; ++i) {
        // Slot i holds tour package font 42 + i, so slots 0, 1, 2 and 6 used in this file are
        // fonts 42, 43, 44 and 48.
        mFonts[i] = PackageFont(kFirstFont + i);
    }
}

// Needs GetEntryPoints to have run first, because InitializeLayout measures the ellipsized
// captions with mFonts.
void EventSelection::Initialize() {
    SetEnabledState(true);
    SetSubtypeCode(kSubtype);
    SetCommand(static_cast<int16_t>(mEvent.GetCommand()));
    InitializeLayout();
    UpdateLayout();
}

void EventSelection::InitializeSelectedViewport() {
    mLook.Layout(static_cast<int16_t>(W()), kHeight);
}

void EventSelection::InitializeLayout() {
    // The first row has no separator; its bitmap is only set here, and UpdateLayout shows it on
    // the same !mFirst test.
    if (!mFirst) {
        mSeparator->SetBitmap(EntryPoint::GetBitmap(PackageIds::kTourScreen, kSeparatorBitmap));
        mSeparator->SizeToBitmap();
        mSeparator->SetTopLeft(
            static_cast<int16_t>(
                Layout(&Constants::eventListMenuEventTemplateSelectionSeparatorSpriteXFct)),
            0);
    }
    InitializeSelectedViewport();
    InitializeLockAndNewMarker(*mLockIcon, *mNewMarker);
    const int16_t songW =
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionSongTextWFct));
    const int16_t bandW =
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionBandTextWFct));
    mSongViewport->SetClipping(true);
    mSongViewport->SetSize(songW, kTextH);
    mSongText->SetSize(songW, kTextH);
    mSongText->SetViewport(mSongViewport);
    mBandViewport->SetClipping(true);
    mBandViewport->SetSize(bandW, kTextH);
    mBandText->SetSize(bandW, kTextH);
    mBandText->SetViewport(mBandViewport);
    mDifficultyText->SetSize(
        static_cast<int16_t>(
            Layout(&Constants::eventListMenuEventTemplateSelectionDifficultyTextWFct)),
        kDifficultyH);

    String* song = mEvent.GetFirstDescriptionString();
    String* band = mEvent.GetSecondDescriptionString();
    // The event's strings come back as new objects owned here: they are copied, with null becoming
    // empty, and then deleted.
    mSongWhole = song != nullptr ? *song : String();
    mBandWhole = band != nullptr ? *band : String();
    delete song;
    delete band;
    // The short captions are only shown when the row is not selected, where the font is slot 0 or
    // 1, so they are measured with that same font.
    const Font* measure = mFonts[mEvent.IsUnlocked() ? kUnlocked : kLocked];
    mSongShort = mSongWhole;
    mBandShort = mBandWhole;
    Utilities::UpdateLongStringWithEllipsis(&mSongShort, measure, songW);
    Utilities::UpdateLongStringWithEllipsis(&mBandShort, measure, songW);

    // The stars viewport is 5 x 18 = 90 wide and 18 high, at y 43. Star k sits at x 18k inside it,
    // so star 4 spans 72 to 90.
    mStarsViewport->SetRect(static_cast<int16_t>(Layout(
                                &Constants::eventListMenuEventTemplateSelectionStarsViewportXFct)),
                            kLowerY, 5 * kStarStep, kTextH);
    for (int32_t k = 0; k < 5; ++k) {
        mStars[k]->SetBitmapMap(EntryPoint::GetBitmapMap(PackageIds::kTourScreen, kStarsAtlas));
        mStars[k]->SetRect(static_cast<int16_t>(k * kStarStep), 0, kStarStep, kTextH);
        // Frame 0 for the first GetStars() stars and frame 1 for the rest. For example, 3 stars
        // gives 0, 0, 0, 1, 1; 0 or fewer gives all 1; 5 or more gives all 0.
        mStars[k]->SetCurrentFrame(mEvent.GetStars() >= k + 1 ? 0 : 1);
        mStars[k]->SetViewport(mStarsViewport);
    }
}

void EventSelection::UpdateLayout() {
    const bool unlocked = mEvent.IsUnlocked();
    const bool isNew = mEvent.IsNew();
    const bool selected = IsSelected();
    // Place both shows and parents each part, so every part's visibility is worked out again from
    // the current state on each call.
    Place(*mSeparator, *this, !mFirst);
    Place(*mLook.viewport, *this, selected);
    if (selected) {
        mLook.viewport->BringToFront();
        mLook.viewport->SetViewport(this);
    }
    Place(*mLockIcon, *this, !unlocked);
    // The new marker and lock icon never show together: a locked event shows only the lock, even
    // if new.
    Place(*mNewMarker, *this, isNew && unlocked);
    Place(*mSongViewport, *this, true);
    Place(*mBandViewport, *this, true);
    Place(*mDifficultyText, *this, true);
    Place(*mStarsViewport, *this, true);
    // The selected look stays behind the texts.
    if (selected) {
        // The marker is parented here only when shown, so it is raised only when it belongs to
        // this row.
        if (mNewMarker->GetViewport() == this) {
            mNewMarker->BringToFront();
        }
        mSongViewport->BringToFront();
        mBandViewport->BringToFront();
        mDifficultyText->BringToFront();
        mStarsViewport->BringToFront();
    }

    // Unlocked rows use slot 0; locked rows use slot 2 when selected and slot 1 otherwise.
    const Font* font = mFonts[unlocked ? kUnlocked : (selected ? kLockedSelected : kLocked)];
    mSongText->SetFont(font);
    // Selected rows get the whole caption, which a ticker can scroll inside the clipping viewport;
    // other rows get the ellipsized copy.
    SetCaptionAndFit(*mSongText, selected ? &mSongWhole : &mSongShort);
    mSongViewport->SetTopLeft(
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionSongTextXFct)),
        kSongY);
    mBandText->SetFont(font);
    SetCaptionAndFit(*mBandText, selected ? &mBandWhole : &mBandShort);
    mBandViewport->SetTopLeft(
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionBandTextXFct)),
        kBandY);

    mDifficultyText->SetFont(mFonts[kDifficulty]);
    // Difficulty shows only for an unlocked, not new event with a non-negative difficulty;
    // otherwise a null caption sizes the text to width 0.
    String* difficulty = unlocked && !isNew && mEvent.GetDifficulty() >= 0
                             ? TWUtils::GetDifficultyString(mEvent.GetDifficulty())
                             : nullptr;
    SetCaptionAndFit(*mDifficultyText, difficulty);
    mDifficultyText->SetTopLeft(
        static_cast<int16_t>(
            Layout(&Constants::eventListMenuEventTemplateSelectionDifficultyTextXFct)),
        kLowerY);

    const int16_t songX =
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionSongTextXFct));
    const int16_t bandX =
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionBandTextXFct));
    if (selected && mSongText->GetWidth() > mSongViewport->GetWidth() &&
        mBandText->GetWidth() > mBandViewport->GetWidth()) {
        const int16_t m = std::max(mSongText->GetWidth(), mBandText->GetWidth());
        mSongText->SetSize(static_cast<int16_t>(bandX + m - songX), mSongText->GetHeight());
        mBandText->SetSize(m, mBandText->GetHeight());
    }
    // Only the sprite that Place just showed is positioned: the lock for locked events, the marker
    // otherwise.
    if (!unlocked) {
        mLockIcon->SetTopLeft(
            static_cast<int16_t>(
                Layout(&Constants::eventListMenuEventTemplateSelectionLockedIconSpriteXFct)),
            kLockY);
    } else {
        mNewMarker->SetTopLeft(
            static_cast<int16_t>(
                Layout(&Constants::eventListMenuEventTemplateSelectionNewIconSpriteXFct)),
            kNewY);
    }
    // The row's own size is set last to W by 67, whatever its parts did.
    SetSize(static_cast<int16_t>(W()), kHeight);
}

// Gives the tickers this row's clipping viewports, whose first children are the song and band
// texts; a null ticker is skipped.
void EventSelection::UpdateTickers(TextTickerView* song, TextTickerView* band) {
    if (song != nullptr) {
        song->SetTickerViewport(mSongViewport);
    }
    if (band != nullptr) {
        band->SetTickerViewport(mBandViewport);
    }
}

// Hides and unparents every part, the look's nine pieces included, without freeing any of them.
void EventSelection::Unload() {
    for (IndexedSprite* star : mStars) {
        Detach(star);
    }
    for (IndexedSprite* piece : mLook.pieces) {
        Detach(piece);
    }
    Detach(mSongText);
    Detach(mBandText);
    Detach(mDifficultyText);
    Detach(mNewMarker);
    Detach(mSongViewport);
    Detach(mBandViewport);
    Detach(mStarsViewport);
    Detach(mLockIcon);
    Detach(mLook.viewport);
    Detach(mSeparator);
}
