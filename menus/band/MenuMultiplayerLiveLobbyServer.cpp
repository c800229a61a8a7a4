/*
 * Each update removes disconnected players. While no link is being made and at most two exist, it
 * becomes the server if needed and searches for joiners. It then starts the band itself once four
 * players are fully connected after an addition.
 */
#include "menus/band/MenuMultiplayerLiveLobbyServer.h"

#include "game/TWNetworkGameState.h"

void MenuMultiplayerLiveLobbyServer::UpdateNetwork() {
    MenuMultiplayerLiveLobby::UpdateNetwork();
    TWNetworkGameState* band = TWNetworkGameState::Get();
    if (band == nullptr) {
        return;
    }
    if (!band->IsConnecting() && band->GetConnectionCount() <= 2) {
        if (!band->IsLocalPlayerLeader()) {
            band->InitializeServer();
        }
        band->StartPeerSearching(kNetworkType, true);
    }
    if (IsAutoAdvanceEnabled() && band->IsNetworkFullyConnected() && band->GetPlayerCount() == 4) {
        OnCommand(kStartCommand);
    }
    band->CheckNetworkStatusUpdate();
}
