/*
 * Results screen for a tour gig, built on ResultsScreen. GetEntryPoints takes the shared result
 * lines, the fans line and icon, the failure look and the return-to-city text from fixed entries.
 * Initialize then animates the lines and schedules the fans line. UpdateResultLayout records
 * whether the session succeeded. On failure it drops action row 0 and shows the failure look. On
 * success it drops row 0 only after a cheat, and it fills the fans count when the current session
 * is a circuit session. In both cases it sets the return-to-city caption.
 */
#include "menus/results/CircuitResultsScreen.h"

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Bitmap.h"
#include "graphics/Palette.h"
#include "graphics/Scroller.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/CircuitSession.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/texts/MenuText.h"

namespace {

constexpr int32_t kFansLineEntry = 12;
constexpr int32_t kFansIconEntry = 13;
constexpr int32_t kBackgroundEntry = 14;
constexpr int32_t kFailureColoursEntry = 15;
constexpr int32_t kCityTextEntry = 16;
constexpr int32_t kFirstDecorationEntry = 17;

} // namespace

void CircuitResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    // The result lines are taken after the base entries, so AnimateResultLines in Initialize has
    // them.
    TakeResultLines();
    mFansLine = PackageEntries::As<Text>(package, kFansLineEntry);
    mFansIcon = PackageEntries::As<Sprite>(package, kFansIconEntry);
    mFailureLook.Take(package, kBackgroundEntry, kFailureColoursEntry, kFirstDecorationEntry);
    mCityText = PackageEntries::As<Text>(package, kCityTextEntry);
}

void CircuitResultsScreen::Initialize() {
    ResultsScreen::Initialize();
    AnimateResultLines();
    if (mFansLine != nullptr) {
        // The fans line viewport is scheduled with a 1496 ms delay.
        AddAnimatedViewport(mFansLine->GetViewport(), 1496);
    }
}

void CircuitResultsScreen::UpdateResultLayout() {
    ResultsScreen::UpdateResultLayout();
    // Recording happens on every layout update, before any rows are removed.
    const bool succeeded = RecordSessionSuccess();
    if (!succeeded) {
        Utilities::RemoveElement(GetScroller(), 0);
        mFailureLook.Show();
    } else {
        if (IsAnyCheatUsed()) {
            Utilities::RemoveElement(GetScroller(), 0);
        }
        const TWFacade* facade = TWFacade::Get();
        const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
        // Fans are shown only for a circuit session; any other session leaves the fans line
        // untouched.
        const auto* tour = session != nullptr && session->IsCircuitSession()
                               ? static_cast<const CircuitSession*>(session)
                               : nullptr;
        if (mFansLine != nullptr && tour != nullptr) {
            const String* fans = MenuText::Get(kFansText);
            auto* line = new String(fans != nullptr ? *fans : String());
            // The mark character in the fans text is replaced by the tour's fan count.
            line = Utilities::ReplaceCharByValueInString(line, kFansMark, tour->GetFans());
            mFansLine->SetCaption(line, false);
            if (mFansIcon != nullptr) {
                const int16_t first = mFansLine->GetNbLines() > 0 ? mFansLine->GetLineWidth(0) : 0;
                mFansIcon->SetTopLeft(static_cast<int16_t>(mFansLine->GetLeft() -
                                                           mFansIcon->GetWidth() +
                                                           (mFansLine->GetWidth() - first) / 2),
                                      mFansLine->GetTop());
                mFansIcon->SetVisible(true);
            }
        }
    }
    const TWFacade* facade = TWFacade::Get();
    const TWSession* current = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    if (mCityText != nullptr && current != nullptr) {
        String* city = current->GetReturnToCityString();
        // A null city string is replaced by an empty caption rather than leaving the old one.
        mCityText->SetCaption(city != nullptr ? city : new String(), false);
    }
}
