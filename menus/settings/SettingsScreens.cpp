/*
 * Builds the settings-area scene for a scene order. The switch picks a menu class from the order's
 * screen kind and passes the order's scene id and package id straight to its constructor. Any kind
 * it does not list yields null.
 */
#include "menus/settings/SettingsScreens.h"

#include "game/SceneOrder.h"
#include "menus/front/LanguageMenu.h"
#include "menus/lists/SubMenuPage.h"
#include "menus/lists/TextPageMenu.h"
#include "menus/settings/AchievementsMenu.h"
#include "menus/settings/HelpContentsScene.h"
#include "menus/settings/OptionsMenu.h"
#include "menus/settings/ProgressionMenu.h"
#include "menus/settings/StatisticsMenu.h"
#include "menus/settings/StudioMenu.h"
#include "menus/tour/EventListMenu.h"

// Each hit allocates a new scene, and the caller receives it. The About and Claims-to-fame pages
// share SubMenuPage built with false. The Extras and Help pages share it built with true. What the
// flag changes is up to SubMenuPage.
BaseScene* NewSettingsScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kLanguageMenu:
        return new LanguageMenu(order.sceneId, order.packageId);
    case SceneOrder::kHelpContentsScene:
        return new HelpContentsScene(order.sceneId, order.packageId);
    case SceneOrder::kOptInOptOutMenu:
        return new OptInOptOutMenu(order.sceneId, order.packageId);
    case SceneOrder::kPoliticsMenu:
        return new PoliticsMenu(order.sceneId, order.packageId);
    case SceneOrder::kProgressionMenu:
        return new ProgressionMenu(order.sceneId, order.packageId);
    case SceneOrder::kEventListMenu:
        return new EventListMenu(order.sceneId, order.packageId);
    case SceneOrder::kStudioMenu:
        return new StudioMenu(order.sceneId, order.packageId);
    case SceneOrder::kOptionsMenu:
        return new OptionsMenu(order.sceneId, order.packageId);
    case SceneOrder::kStatisticsMenu:
        return new StatisticsMenu(order.sceneId, order.packageId);
    case SceneOrder::kAchievementsMenu:
        return new AchievementsMenu(order.sceneId, order.packageId);
    case SceneOrder::kClaimsToFameMenu:
    case SceneOrder::kAboutMenu:
        return new SubMenuPage(order.sceneId, order.packageId, false);
    case SceneOrder::kExtrasMenu:
    case SceneOrder::kHelpMenu:
        return new SubMenuPage(order.sceneId, order.packageId, true);
    // Every screen kind not listed above answers null, so the caller can try another factory.
    default:
        return nullptr;
    }
}
