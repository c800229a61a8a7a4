/*
 * Builds the play-road screens the scene factory orders: musician select, the two loading menus,
 * pause and the three results screens. Every screen gets the order's scene and package ids. Any
 * other screen gives null, so the next factory is tried.
 */
#include "menus/PlayRoadScreens.h"

#include "game/SceneOrder.h"
#include "menus/CircuitResultsScreen.h"
#include "menus/DownloadSongLoadingMenu.h"
#include "menus/InitSongListLoadingMenu.h"
#include "menus/MultiPlayersResultsScreen.h"
#include "menus/MusicianSelectMenu.h"
#include "menus/PauseMenu.h"
#include "menus/QuickPlayResultsScreen.h"

BaseScene* NewPlayRoadScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kMusicianSelectMenu:
        return new MusicianSelectMenu(order.sceneId, order.packageId);
    case SceneOrder::kInitSongListLoadingMenu:
        // The loading menus also take the command to run next, and the download one also takes the
        // song and the instrument.
        return new InitSongListLoadingMenu(order.sceneId, order.packageId, order.nextCommand);
    case SceneOrder::kDownloadSongLoadingMenu:
        return new DownloadSongLoadingMenu(order.sceneId, order.packageId, order.nextCommand,
                                           order.songId, order.instrument);
    case SceneOrder::kPauseMenu:
        return new PauseMenu(order.sceneId, order.packageId);
    case SceneOrder::kQuickPlayResultsScreen:
        return new QuickPlayResultsScreen(order.sceneId, order.packageId);
    case SceneOrder::kCircuitResultsScreen:
        return new CircuitResultsScreen(order.sceneId, order.packageId);
    case SceneOrder::kMultiPlayersResultsScreen:
        return new MultiPlayersResultsScreen(order.sceneId, order.packageId);
    default:
        return nullptr;
    }
}
