#pragma once

#include <cstdint>

#include "menus/lists/SelectorMenu.h"

// A selector menu whose back command, during a live band session, is handed to the local
// band so that the band leaves the screen together: the screen itself does not leave (if the
// band does not carry the command out, the screen stays). Every other command, and back in
// any other session, goes to the base scene.
class MenuMultiplayerLiveSynchronized : public SelectorMenu {
public:
    MenuMultiplayerLiveSynchronized(int32_t sceneId, PackageId packageId)
        : SelectorMenu(sceneId, packageId) {}

    int32_t OnCommand(int32_t command) override;
};
