/*
 * Each update first removes disconnected players. Once no link is left and none is being made, it
 * leaves for the game list, then checks the band's status.
 */
#include "menus/band/MenuMultiplayerLiveLobbyClient.h"

#include "game/CommandIds.h"
#include "game/TWNetworkGameState.h"

void MenuMultiplayerLiveLobbyClient::UpdateNetwork() {
    MenuMultiplayerLiveLobby::UpdateNetwork();
    TWNetworkGameState* band = TWNetworkGameState::Get();
    if (band == nullptr) {
        return;
    }
    if (!band->IsConnecting() && band->GetConnectionCount() == 0) {
        OnCommand(CommandIds::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList);
    }
    band->CheckNetworkStatusUpdate();
}
