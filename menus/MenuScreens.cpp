/*
 * Maps a scene order to a new menu scene. The front-end screens and the song list are built here,
 * and the song list only when the song manager and its song pool exist. Any other order goes to
 * the road, band, online, store and settings factories in that order, and the first non-null scene
 * wins. The settings factory's answer, null included, is returned as it is.
 */
#include "menus/MenuScreens.h"

#include "menus/band/BandScreens.h"
#include "menus/front/MainMenu.h"
#include "menus/front/MakerSplash.h"
#include "menus/front/TipViewerScene.h"
#include "menus/online/OnlineScreens.h"
#include "menus/road/PlayRoadScreens.h"
#include "menus/road/SongListMenu.h"
#include "menus/settings/SettingsScreens.h"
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
