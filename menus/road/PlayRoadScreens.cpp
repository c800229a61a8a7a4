/*
 * Creates the scene for one screen kind of the play-road flow, passing each constructor only the
 * order fields it needs.
 */
#include "menus/road/PlayRoadScreens.h"

#include "game/SceneOrder.h"
#include "menus/results/CircuitResultsScreen.h"
#include "menus/results/MultiPlayersResultsScreen.h"
#include "menus/results/QuickPlayResultsScreen.h"
#include "menus/road/DownloadSongLoadingMenu.h"
#include "menus/road/InitSongListLoadingMenu.h"
#include "menus/road/MusicianSelectMenu.h"
#include "menus/road/PauseMenu.h"

// Returns a new scene allocated here, or null for a screen kind this function does not handle, so
// callers must check the result.
BaseScene* NewPlayRoadScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kMusicianSelectMenu:
        return new MusicianSelectMenu(order.sceneId, order.packageId);
    case SceneOrder::kInitSongListLoadingMenu:
        // Loading screens also get the command to run next; the download screen also gets the song
        // and instrument.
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
