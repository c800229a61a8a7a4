#pragma once

#include "menus/band/MenuMultiplayerLiveLobby.h"

// The lobby of a device that joined a band. Each network update keeps the band alive and
// reports this device's view of it; once no link is left (the host is gone) and none is
// being made, the device returns to the list of games (99), with the main menu and the band
// menu beneath it. Its start key is never enabled (it does not lead).
class MenuMultiplayerLiveLobbyClient : public MenuMultiplayerLiveLobby {
public:
    MenuMultiplayerLiveLobbyClient(int32_t sceneId, PackageId packageId)
        : MenuMultiplayerLiveLobby(sceneId, packageId) {}

    void UpdateNetwork() override;
};
