/*
 * Sets up the leaderboard choice sub-menu. The four getters fetch its title, title bar, row
 * scroller and background animation from fixed package entries. Initialize runs the sub-menu setup
 * and then resets the leaderboard store. OnCommand sends the online fans request for its one
 * command and passes every other command to SubMenu.
 */
#include "menus/online/LeaderboardSelectionMenu.h"

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/LeaderboardResult.h"
#include "game/PackageEntries.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "online/DRXRequests.h"

namespace {

constexpr int32_t kScrollerEntry = 3;
constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;
constexpr int32_t kBackgroundEntry = 6;

} // namespace

LeaderboardSelectionMenu::LeaderboardSelectionMenu(int32_t sceneId, PackageId packageId)
    : SubMenu(sceneId, packageId) {
    AddFlags(kSocialScene);
}

Text* LeaderboardSelectionMenu::GetTitleText() {
    return PackageEntries::As<Text>(GetPackage(), kTitleEntry);
}

Component* LeaderboardSelectionMenu::GetTitleRightBarSprite() {
    return PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
}

Scroller* LeaderboardSelectionMenu::GetAnimatedScroller() {
    return PackageEntries::As<Scroller>(GetPackage(), kScrollerEntry);
}

TimeSystem* LeaderboardSelectionMenu::GetBackgroundAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundEntry);
}

void LeaderboardSelectionMenu::Initialize() {
    SubMenu::Initialize();
    // A missing store is skipped. The reset runs after the base setup.
    if (LeaderboardResult* store = LeaderboardResult::Get()) {
        store->Reset();
    }
}

int32_t LeaderboardSelectionMenu::OnCommand(int32_t command) {
    if (command == CommandIds::cmdNetworkRequestLeaderboardOnlineFans) {
        LeaderboardOnlineFansRequest::Send();
        // The command is consumed here and not passed on to SubMenu.
        return 1;
    }
    return SubMenu::OnCommand(command);
}
