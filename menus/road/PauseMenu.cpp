/*
 * Builds the menu shown over a paused song. GetEntryPoints looks up the three optional rows, the
 * city caption, the cover shape and the animation in the package. Initialize removes the optional
 * rows from the scroller, puts back the ones the current session allows, lays out the list, sends
 * tracked events to the server, hides the cover and starts the animation. OnStartUnloading shows
 * the cover again. Unload stops the animation and clears every looked-up pointer before the base
 * class unloads.
 */
#include "menus/road/PauseMenu.h"

#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Shape.h"
#include "graphics/Text.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

// The optional rows are entries 7, 8 and 9, kept in mOptional in that order.
constexpr int32_t kFirstOptionalEntry = 7;
constexpr int32_t kCityCaptionEntry = 4;
constexpr int32_t kCoverEntry = 5;
constexpr int32_t kAnimationEntry = 6;

} // namespace

PauseMenu::PauseMenu(int32_t sceneId, PackageId packageId)
    : SelectableScrollerMenu(sceneId, packageId) {
    AddFlags(kFlag);
}

void PauseMenu::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    for (int32_t i = 0; i < 3; ++i) {
        mOptional[i] = PackageEntries::As<Selection>(GetPackage(), kFirstOptionalEntry + i);
    }
    mCityCaption = PackageEntries::As<Text>(GetPackage(), kCityCaptionEntry);
    mCover = PackageEntries::As<Shape>(GetPackage(), kCoverEntry);
    mAnimation = PackageEntries::As<TimeSystem>(GetPackage(), kAnimationEntry);
}

void PauseMenu::Initialize() {
    SelectableScrollerMenu::Initialize();
    Scroller* list = GetScroller();
    // Every optional row is taken out first, so only the rows this session allows come back.
    for (Selection* row : mOptional) {
        Utilities::RemoveElement(list, row);
    }
    // Rows go in after the change-difficulty row; without it, at the top.
    int32_t at =
        list != nullptr ? Utilities::GetSelectionIndexFromCommand(list, kDifficultyCommand) : -1;
    // Each ++at runs only when a row is added, so added rows stay together. If the difficulty row
    // sits at index 2, quick play puts row 7 at 3 and the city row at 4. With no difficulty row,
    // at is -1 and the first added row goes to 0.
    const TWFacade* facade = TWFacade::Get();
    const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    if (session != nullptr && session->IsQuickplaySession() && mOptional[0] != nullptr) {
        Utilities::AddElement(list, mOptional[0], ++at);
    }
    // Once the caption gets the string, city is nulled so the delete below skips it; otherwise the
    // string is deleted here.
    if (String* city = session != nullptr ? session->GetReturnToCityString() : nullptr) {
        if (mOptional[1] != nullptr) {
            Utilities::AddElement(list, mOptional[1], ++at);
            if (mCityCaption != nullptr) {
                mCityCaption->SetCaption(city, false);
                city = nullptr;
            }
        }
        delete city;
    }
    if (session != nullptr && session->AllowsReturningToStudio() && mOptional[2] != nullptr) {
        Utilities::AddElement(list, mOptional[2], ++at);
    }
    VerticalScroller::Initialize(list, 0, VerticalScroller::kBottom, 0, 0);
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->SendEventsToServer();
    }
    if (mCover != nullptr) {
        mCover->SetVisible(false);
    }
    if (mAnimation != nullptr) {
        StartAnim(mAnimation);
    }
}

void PauseMenu::OnStartUnloading() {
    SelectableScrollerMenu::OnStartUnloading();
    if (mCover != nullptr) {
        mCover->SetVisible(true);
    }
}

void PauseMenu::Unload() {
    // The animation is stopped before its pointer is cleared below, since it cannot be reached
    // afterwards.
    if (mAnimation != nullptr) {
        StopAnim(mAnimation);
    }
    // Cleared entries make the null checks skip them until GetEntryPoints looks them up again.
    for (Selection*& row : mOptional) {
        row = nullptr;
    }
    mCityCaption = nullptr;
    mCover = nullptr;
    mAnimation = nullptr;
    SelectableScrollerMenu::Unload();
}
