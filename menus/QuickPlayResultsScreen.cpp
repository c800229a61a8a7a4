/*
 * Sets up the quick-play results screen on top of the shared results screen, and each step calls
 * the base first. GetEntryPoints reads the result line, background, failure palette and
 * decorations from the package. Initialize adds the line's viewports to the animation.
 * UpdateResultLayout records the song's success on the session and restyles the screen when the
 * song failed.
 */
#include "menus/QuickPlayResultsScreen.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Bitmap.h"
#include "graphics/Palette.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"

namespace {

constexpr int32_t kFirstLineEntry = 7;
constexpr int32_t kBackgroundEntry = 12;
constexpr int32_t kFailureColoursEntry = 13;
constexpr int kPaletteType = 33;
constexpr int32_t kFirstDecorationEntry = 14;

} // namespace

void QuickPlayResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    // Entries 7 to 11 make up one result line: a text, an indexed sprite and three more texts.
    TakeResultLines(PackageEntries::As<Text>(package, kFirstLineEntry),
                    PackageEntries::As<IndexedSprite>(package, kFirstLineEntry + 1),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 2),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 3),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 4));
    mBackground = PackageEntries::As<Bitmap>(package, kBackgroundEntry);
    mFailureColours = PackageEntries::As<Palette>(package, kFailureColoursEntry, kPaletteType);
    // The decorations are entries 14, 15 and 16.
    for (int32_t i = 0; i < 3; ++i) {
        mDecorations[i] = PackageEntries::As<Sprite>(package, kFirstDecorationEntry + i);
    }
}

void QuickPlayResultsScreen::Initialize() {
    ResultsScreen::Initialize();
    for (Component* line : {static_cast<Component*>(GetInstrumentIcon()),
                            static_cast<Component*>(GetDifficultyText()),
                            static_cast<Component*>(GetHitPercentText())}) {
        if (line != nullptr) {
            AddAnimatedViewport(line->GetViewport(), 500);
        }
    }
    if (GetStreakLine() != nullptr) {
        AddAnimatedViewport(GetStreakLine()->GetViewport(), 998);
    }
}

void QuickPlayResultsScreen::UpdateResultLayout() {
    ResultsScreen::UpdateResultLayout();
    TWFacade* facade = TWFacade::Get();
    TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    const TWScore* score = session != nullptr ? session->GetScore() : nullptr;
    const bool succeeded = score != nullptr && score->IsSongSucceeded();
    if (session != nullptr) {
        session->SetSuccess(succeeded);
    }
    Scroller* list = GetScroller();
    // The post-score row is removed for a failed song or when any cheat was used. With no current
    // session or score, the song counts as failed.
    if (!succeeded || IsAnyCheatUsed()) {
        const int index = Utilities::GetSelectionIndexFromCommand(list, kPostScoreCommand);
        if (index >= 0) {
            Utilities::RemoveElement(list, index);
        }
    }
    if (succeeded) {
        return;
    }
    // A failed song repaints the background with the failure palette, but only when both were
    // found, and shows every decoration that exists.
    if (mBackground != nullptr && mFailureColours != nullptr) {
        mBackground->SetPalette(mFailureColours);
    }
    for (Sprite* decoration : mDecorations) {
        if (decoration != nullptr) {
            decoration->SetVisible(true);
        }
    }
}
