#pragma once

#include <cstdint>

#include "menus/lists/SubMenu.h"

class Text;
class Viewport;

// The online play sub-menu: rows from its package (entry 3), title 4, title bar 5, the caption
// 6 beside which the push-notification badge (viewport 7) sits, background animation 8. A badge
// change (-97 with 2) redraws the badge; a mail-composer result (-99) unselects every row;
// command 172 asks the game server for the player's inbox. Main thread only.
class PlayLiveMenu : public SubMenu {
public:
    static constexpr int16_t kBadgeGap = 5;

    PlayLiveMenu(int32_t sceneId, PackageId packageId);

    Text* GetTitleText() override;
    Component* GetTitleRightBarSprite() override;
    Scroller* GetAnimatedScroller() override;
    TimeSystem* GetBackgroundAnimationTimeSystem() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    Viewport* GetBadgeViewport() const { return mBadge; }

private:
    void ShowBadge();

    Viewport* mBadge = nullptr;
};
