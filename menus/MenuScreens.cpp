#include "menus/MenuScreens.h"

#include "menus/BandScreens.h"
#include "menus/MainMenu.h"
#include "menus/MakerSplash.h"
#include "menus/OnlineScreens.h"
#include "menus/PlayRoadScreens.h"
#include "menus/SettingsScreens.h"
#include "menus/SongListMenu.h"
#include "menus/TipViewerScene.h"
#include "menus/store/StoreScenes.h"
#include "songs/SongManager.h"

namespace MenuScreens {

BaseScene* NewScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kMakerSplash:
        return new MakerSplash(order.sceneId, order.packageId, order.displayTimeMs);
    case SceneOrder::kMainMenu:
        return new MainMenu(order.sceneId, order.packageId);
    case SceneOrder::kTipViewerScene:
        return new TipViewerScene();
    case SceneOrder::kSongListMenu: {
        SongManager* songs = SongManager::Get();
        SongPool* pool = songs != nullptr ? songs->GetSongPool() : nullptr;
        return pool != nullptr ? new SongListMenu(order.sceneId, order.packageId, *pool) : nullptr;
    }
    default:
        break;
    }
    if (BaseScene* road = NewPlayRoadScreen(order)) {
        return road;
    }
    if (BaseScene* band = NewBandScreen(order)) {
        return band;
    }
    if (BaseScene* online = NewOnlineScreen(order)) {
        return online;
    }
    if (BaseScene* store = StoreScenes::New(order)) {
        return store;
    }
    return NewSettingsScreen(order);
}

} // namespace MenuScreens
