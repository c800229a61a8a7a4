#pragma once

#include "menus/band/MenuMultiplayerLiveLobby.h"

// The lobby of the device that hosts the band. Each network update keeps the band alive,
// makes this device player 0 and searches for joiners while at most two links exist and
// none is being made, starts the band by itself (110) once four players are fully
// connected, and reports this device's view of the band.
class MenuMultiplayerLiveLobbyServer : public MenuMultiplayerLiveLobby {
public:
    static constexpr int32_t kNetworkType = 1;

    MenuMultiplayerLiveLobbyServer(int32_t sceneId, PackageId packageId)
        : MenuMultiplayerLiveLobby(sceneId, packageId) {}

    void UpdateNetwork() override;
};
