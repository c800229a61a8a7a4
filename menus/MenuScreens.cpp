#include "menus/MenuScreens.h"

#include "menus/MainMenu.h"
#include "menus/MakerSplash.h"

namespace MenuScreens {

BaseScene* NewScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kMakerSplash:
        return new MakerSplash(order.sceneId, order.packageId, order.displayTimeMs);
    case SceneOrder::kMainMenu:
        return new MainMenu(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}

} // namespace MenuScreens
