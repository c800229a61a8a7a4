/*
 * Quick play results build on the base screen. GetEntryPoints takes the base entries, then the
 * result lines from entries 7-11 and the failure look from 12-16, and Initialize queues the line
 * animations. UpdateResultLayout records the outcome on the session and removes the post-score row
 * after a failure or a used cheat. It also shows the failure look, but only after a failure.
 */
#include "menus/results/QuickPlayResultsScreen.h"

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

constexpr int32_t kBackgroundEntry = 12;
constexpr int32_t kFailureColoursEntry = 13;
constexpr int32_t kFirstDecorationEntry = 14;

} // namespace

void QuickPlayResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    TakeResultLines();
    mFailureLook.Take(package, kBackgroundEntry, kFailureColoursEntry, kFirstDecorationEntry);
}

void QuickPlayResultsScreen::Initialize() {
    ResultsScreen::Initialize();
    AnimateResultLines();
}

void QuickPlayResultsScreen::UpdateResultLayout() {
    ResultsScreen::UpdateResultLayout();
    const bool succeeded = RecordSessionSuccess();
    Scroller* list = GetScroller();
    if (!succeeded || IsAnyCheatUsed()) {
        // The row is looked up by its command, so a list that has no post-score row gets index -1
        // and is left as it is.
        const int index = Utilities::GetSelectionIndexFromCommand(list, kPostScoreCommand);
        if (index >= 0) {
            Utilities::RemoveElement(list, index);
        }
    }
    if (succeeded) {
        return;
    }
    mFailureLook.Show();
}
