/*
 * Turns a scene order's screen kind into a new scene of the matching band class, built with the
 * order's scene and package ids, and returns the new object to the caller. Any other screen kind
 * yields null, which the caller must handle.
 */
#include "menus/BandScreens.h"

#include "game/SceneOrder.h"
#include "menus/MenuMultiplayerLive.h"
#include "menus/MenuMultiplayerLiveGameList.h"
#include "menus/MenuMultiplayerLiveLobbyClient.h"
#include "menus/MenuMultiplayerLiveLobbyServer.h"
#include "menus/MultiplayerLiveResultsScreen.h"

BaseScene* NewBandScreen(const SceneOrder& order) {
    switch (order.screen) {
    case SceneOrder::kMenuMultiplayerLive:
        return new MenuMultiplayerLive(order.sceneId, order.packageId);
    case SceneOrder::kMenuMultiplayerLiveGameList:
        return new MenuMultiplayerLiveGameList(order.sceneId, order.packageId);
    case SceneOrder::kMenuMultiplayerLiveLobbyServer:
        return new MenuMultiplayerLiveLobbyServer(order.sceneId, order.packageId);
    case SceneOrder::kMenuMultiplayerLiveLobbyClient:
        return new MenuMultiplayerLiveLobbyClient(order.sceneId, order.packageId);
    case SceneOrder::kMultiplayerLiveResultsScreen:
        return new MultiplayerLiveResultsScreen(order.sceneId, order.packageId);
    // Screen kinds outside the band set get no scene here.
    default:
        return nullptr;
    }
}
