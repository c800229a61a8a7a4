/*
 * Runs the local band's entry menu on the shared sub-menu. Initialize clears any earlier band
 * before the base setup runs. The getters hand the sub-menu its title, bar, background animation
 * and row scroller, and they look each entry up in the package on every call.
 */
#include "menus/band/MenuMultiplayerLive.h"

#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "game/TarnwickEventsTracker.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "menus/band/MenuMultiplayerLiveParts.h"
#include "songs/TWFacade.h"

namespace {

constexpr int32_t kScrollerEntry = 3;
constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;
constexpr int32_t kBackgroundEntry = 6;

} // namespace

void MenuMultiplayerLive::Initialize() {
    if (!MenuMultiplayerLiveParts::IsSystemVersionAtLeast("3.1.2")) {
        MenuMultiplayerLiveParts::ShowPopup(MenuMultiplayerLiveParts::Popup::kSystemTooOld);
    }
    if (TWFacade* facade = TWFacade::Get()) {
        facade->SetCurrentSession(-1);
    }
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        band->Disconnect();
    }
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        // The event's other fields are logged as -1 and empty strings.
        tracker->LogEvent(kUsageEvent, -1, String(), -1, String());
    }
    // The base setup runs last, after the session is cleared and the band disconnected.
    SubMenu::Initialize();
}

Text* MenuMultiplayerLive::GetTitleText() {
    return PackageEntries::As<Text>(GetPackage(), kTitleEntry);
}

Component* MenuMultiplayerLive::GetTitleRightBarSprite() {
    return PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
}

TimeSystem* MenuMultiplayerLive::GetBackgroundAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundEntry);
}

Scroller* MenuMultiplayerLive::GetAnimatedScroller() {
    return PackageEntries::As<Scroller>(GetPackage(), kScrollerEntry);
}
