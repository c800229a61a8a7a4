/*
 * Reads a list page's title, title bar and background animation from fixed package entries, and
 * can add a scrollbar that follows the rows' scroller. Unload clears these entry pointers before
 * the base unload, so none is left pointing into a released package.
 */
#include "menus/lists/SubMenuPage.h"

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/widgets/Scrollbar.h"
#include "graphics/Text.h"
#include "menus/lists/ScrollbarPlacement.h"

namespace {

constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;
constexpr int32_t kBackgroundEntry = 6;

} // namespace

SubMenuPage::SubMenuPage(int32_t sceneId, PackageId packageId, bool withScrollbar)
    : ScrollerMenu(sceneId, packageId) {
    if (withScrollbar) {
        SetScrollbar(new Scrollbar());
        // Only pages built with a scrollbar set this cut; the others leave the base's visible
        // height as it is.
        SetScrollerVisibleHeightCut(kVisibleHeightCut);
    }
}

void SubMenuPage::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    mTitle = PackageEntries::As<Text>(GetPackage(), kTitleEntry);
    mRightBar = PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
    mBackground = PackageEntries::As<TimeSystem>(GetPackage(), kBackgroundEntry);
}

void SubMenuPage::Initialize() {
    ScrollerMenu::Initialize();
    // Runs after the base Initialize, so the scroller the scrollbar follows has already been set
    // up.
    FollowScroller(*this, GetScroller());
}

void SubMenuPage::Unload() {
    mTitle = nullptr;
    mRightBar = nullptr;
    mBackground = nullptr;
    ScrollerMenu::Unload();
}
