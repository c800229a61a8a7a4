#pragma once

#include <cstdint>

#include "menus/lists/SubMenu.h"

class Text;

// The leaderboard choice sub-menu: rows from its package (entry 3: the fans ranking runs 208,
// the song ranking 46), title 4, title bar 5, background animation 6. Every visit starts a
// fresh ranking (the leaderboard store is reset); command 208 asks the game server for the
// online fans ranking. Main thread only.
class LeaderboardSelectionMenu : public SubMenu {
public:
    LeaderboardSelectionMenu(int32_t sceneId, PackageId packageId);

    Text* GetTitleText() override;
    Component* GetTitleRightBarSprite() override;
    Scroller* GetAnimatedScroller() override;
    TimeSystem* GetBackgroundAnimationTimeSystem() override;

    int32_t OnCommand(int32_t command) override;
    void Initialize() override;
};
