/*
 * Turns a scene order's screen into a newly allocated store-list or pack-download scene; any other
 * screen gives null.
 */
#include "menus/store/StoreScenes.h"

#include "game/SceneOrder.h"
#include "menus/store/DownloadingPackMenu.h"
#include "menus/store/StoreListMenu.h"

BaseScene* StoreScenes::New(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kStoreListMenu:
        return new StoreListMenu();
    case SceneOrder::kDownloadingPackMenu:
        return new DownloadingPackMenu();
    default:
        return nullptr;
    }
}
