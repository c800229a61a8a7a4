/*
 * Builds the local band's screens the scene factory orders, each from the order's scene and
 * package ids: the entry menu, the game list, the host's and the joiner's lobbies and the band's
 * results. Any other screen yields null, so the caller tries its next factory.
 */
#include "menus/band/BandScreens.h"

#include "game/SceneOrder.h"
#include "menus/band/MenuMultiplayerLive.h"
#include "menus/band/MenuMultiplayerLiveGameList.h"
#include "menus/band/MenuMultiplayerLiveLobbyClient.h"
#include "menus/band/MenuMultiplayerLiveLobbyServer.h"
#include "menus/results/MultiplayerLiveResultsScreen.h"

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
    default:
        return nullptr;
    }
}
