#pragma once

#include <cstdint>

#include "menus/online/FriendsListMenu.h"

// The friends who do not play yet, to tell any number of them about the game: the friends
// list's pages, rows and pictures, no friend ticked at first and no limit. The select soft key
// (234, enabled while a friend is ticked) sends one notification to the ticked friends, their
// social-network ids in listed order; the answer (246 sent, 245 not) is shown and the ticks
// stay. Main thread only.
class TellAFriendListMenu : public FriendsListMenu {
public:
    TellAFriendListMenu(int32_t sceneId, PackageId packageId);

    int32_t OnCommand(int32_t command) override;
    void AddEmptyMessage() override;
    void InitializePlayerSelectedFromSession() override {}
    void InitializeSelections() override;
    void UpdateSoftkeys() override;
};
