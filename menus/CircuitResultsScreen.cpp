/*
 * Fills the circuit results screen on top of the common results screen, calling the base version
 * first in each of its three steps. Entry points come from fixed package entries. Initialize
 * animates the result lines. UpdateResultLayout reads the current session's score and reshapes the
 * screen for a failed or a succeeded song, skipping any entry found null.
 */
#include "menus/CircuitResultsScreen.h"

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Bitmap.h"
#include "graphics/Palette.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/CircuitSession.h"
#include "songs/MenuText.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"

namespace {

// Package entry indices: the five result-line entries run from 7 to 11, directly below the fans
// line at 12.
constexpr int32_t kFirstLineEntry = 7;
constexpr int32_t kFansLineEntry = 12;
constexpr int32_t kFansIconEntry = 13;
constexpr int32_t kBackgroundEntry = 14;
constexpr int32_t kFailureColoursEntry = 15;
constexpr int kPaletteType = 33;
constexpr int32_t kCityTextEntry = 16;
constexpr int32_t kFirstDecorationEntry = 17;

} // namespace

void CircuitResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    TakeResultLines(PackageEntries::As<Text>(package, kFirstLineEntry),
                    PackageEntries::As<IndexedSprite>(package, kFirstLineEntry + 1),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 2),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 3),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 4));
    mFansLine = PackageEntries::As<Text>(package, kFansLineEntry);
    mFansIcon = PackageEntries::As<Sprite>(package, kFansIconEntry);
    mBackground = PackageEntries::As<Bitmap>(package, kBackgroundEntry);
    mFailureColours = PackageEntries::As<Palette>(package, kFailureColoursEntry, kPaletteType);
    mCityText = PackageEntries::As<Text>(package, kCityTextEntry);
    for (int32_t i = 0; i < 3; ++i) {
        mDecorations[i] = PackageEntries::As<Sprite>(package, kFirstDecorationEntry + i);
    }
}

void CircuitResultsScreen::Initialize() {
    ResultsScreen::Initialize();
    // The three result lines share one value, and the streak and fans lines follow with 998 and
    // 1496, each 498 above the one before; null lines are skipped.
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
    if (mFansLine != nullptr) {
        AddAnimatedViewport(mFansLine->GetViewport(), 1496);
    }
}

void CircuitResultsScreen::UpdateResultLayout() {
    ResultsScreen::UpdateResultLayout();
    TWFacade* facade = TWFacade::Get();
    TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    const TWScore* score = session != nullptr ? session->GetScore() : nullptr;
    // A missing facade, session or score counts as a failed song, and the session is told the
    // outcome before the layout changes.
    const bool succeeded = score != nullptr && score->IsSongSucceeded();
    if (session != nullptr) {
        session->SetSuccess(succeeded);
    }
    if (!succeeded) {
        // On failure the scroller's first element is removed, the background takes the failure
        // palette only when both are present, and the decorations are shown.
        Utilities::RemoveElement(GetScroller(), 0);
        if (mBackground != nullptr && mFailureColours != nullptr) {
            mBackground->SetPalette(mFailureColours);
        }
        for (Sprite* decoration : mDecorations) {
            if (decoration != nullptr) {
                decoration->SetVisible(true);
            }
        }
    } else {
        // A succeeded song with any cheat used also loses the first scroller element.
        if (IsAnyCheatUsed()) {
            Utilities::RemoveElement(GetScroller(), 0);
        }
        // The downcast happens only after IsCircuitSession confirms the session kind, and
        // otherwise the fans line is left unset.
        const auto* tour = session != nullptr && session->IsCircuitSession()
                               ? static_cast<const CircuitSession*>(session)
                               : nullptr;
        if (mFansLine != nullptr && tour != nullptr) {
            const String* fans = MenuText::Get(kFansText);
            auto* line = new String(fans != nullptr ? *fans : String());
            // The menu text, or an empty string when it is missing, has its fans mark replaced by
            // the fan count; the returned pointer is kept, since it may differ from the one passed
            // in.
            line = Utilities::ReplaceCharByValueInString(line, kFansMark, tour->GetFans());
            mFansLine->SetCaption(line, false);
            if (mFansIcon != nullptr) {
                const int16_t first = mFansLine->GetNbLines() > 0 ? mFansLine->GetLineWidth(0) : 0;
                mFansIcon->SetTopLeft(
                    static_cast<int16_t>(mFansLine->GetLeft() - mFansIcon->GetWidth() +
                                         (mFansLine->GetWidth() - first) / 2),
                    mFansLine->GetTop());
                mFansIcon->SetVisible(true);
            }
        }
    }
    // The city caption is set whatever the outcome, and a null city string is replaced by an empty
    // one.
    if (mCityText != nullptr && session != nullptr) {
        String* city = session->GetReturnToCityString();
        mCityText->SetCaption(city != nullptr ? city : new String(), false);
    }
}
