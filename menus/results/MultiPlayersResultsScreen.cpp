/*
 * Results screen for server sessions, namely open jam, invitation and private party.
 * GetEntryPoints takes the result lines and the failure look, plus the viewport that is shifted on
 * failure, and animates the lines. UpdateResultLayout records success. A failure drops rows 1 and
 * 0, shows the failure look and moves the viewport and the list down. A success retargets the
 * submit row to the session's own command, drops row 3, and drops rows 1 and 0 after a cheat.
 * UpdatePostSelection removes the post-score row once found.
 */
#include "menus/results/MultiPlayersResultsScreen.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Viewport.h"
#include "songs/OpenJamSession.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

constexpr int32_t kBackgroundEntry = 12;
constexpr int32_t kFailureColoursEntry = 13;
constexpr int32_t kFirstDecorationEntry = 14;
constexpr int32_t kMovedViewportEntry = 17;

// The current session when it is one of the kinds this screen serves.
const OpenJamSession* ServerSession() {
    const TWFacade* facade = TWFacade::Get();
    const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    if (session == nullptr) {
        return nullptr;
    }
    // Only these three session types are served. Any other current session yields null, so the
    // submit row keeps its package command.
    switch (session->GetSessionType()) {
    case TWTypes::kOpenJam:
    case TWTypes::kInvite:
    case TWTypes::kPrivateParty:
        return static_cast<const OpenJamSession*>(session);
    default:
        return nullptr;
    }
}

void MoveDown(Component* component, int16_t distance) {
    if (component != nullptr) {
        component->SetTopLeft(component->GetLeft(),
                              static_cast<int16_t>(component->GetTop() + distance));
    }
}

} // namespace

void MultiPlayersResultsScreen::GetEntryPoints() {
    ResultsScreen::GetEntryPoints();
    Package* package = GetPackage();
    TakeResultLines();
    mFailureLook.Take(package, kBackgroundEntry, kFailureColoursEntry, kFirstDecorationEntry);
    mMoved = PackageEntries::As<Viewport>(package, kMovedViewportEntry);
    AnimateResultLines();
}

void MultiPlayersResultsScreen::UpdateResultLayout() {
    ResultsScreen::UpdateResultLayout();
    const bool succeeded = RecordSessionSuccess();
    Scroller* list = GetScroller();
    if (!succeeded) {
        mFailureLook.Show();
        // Row 1 is removed before row 0, because removing 0 first would shift row 1 into index 0.
        Utilities::RemoveElement(list, 1);
        Utilities::RemoveElement(list, 0);
        MoveDown(mMoved, kFailureShift);
        MoveDown(list, kFailureShift);
        return;
    }
    // The submit row is found by its package command; -1 means it is absent and nothing is
    // retargeted.
    const int submit = Utilities::GetSelectionIndexFromCommand(list, kSubmitTrackCommand);
    auto* row =
        list != nullptr && submit >= 0 ? AsKind<Selection>(list->GetElementAt(submit)) : nullptr;
    const OpenJamSession* session = ServerSession();
    if (row != nullptr && session != nullptr) {
        row->SetCommand(static_cast<int16_t>(session->GetSubmitTrackSelectionCommand()));
    }
    // Removed after the submit-row lookup, so the index found above still refers to the same row.
    Utilities::RemoveElement(list, 3);
    if (IsAnyCheatUsed()) {
        Utilities::RemoveElement(list, 1);
        Utilities::RemoveElement(list, 0);
    }
}

void MultiPlayersResultsScreen::UpdatePostSelection() {
    Scroller* list = GetScroller();
    // A missing post row gives -1 and nothing is removed.
    const int index = Utilities::GetSelectionIndexFromCommand(list, kPostScoreCommand);
    if (index >= 0) {
        Utilities::RemoveElement(list, index);
    }
}

void MultiPlayersResultsScreen::Unload() {
    // Drops the failure look's package references before the base unloads.
    mFailureLook.Forget();
    mMoved = nullptr;
    ResultsScreen::Unload();
}
