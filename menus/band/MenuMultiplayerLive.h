#pragma once

#include "menus/lists/SubMenu.h"

class Component;
class Scroller;
class Text;
class TimeSystem;

// The entry of the local band: two rows flying in, join (a list of bands to join, 10) and
// host (the host's lobby, 11). Entering it always ends an earlier band: no session is
// current and the band is disconnected; the visit is logged (usage event 50005). On a
// system older than 3.1.2 a warning is queued and the menu stays usable.
//
// Entries: 3 the rows' scroller, 4 the title, 5 the bar right of it, 6 the background
// animation. Main thread only.
class MenuMultiplayerLive : public SubMenu {
public:
    static constexpr int32_t kUsageEvent = 50005;

    MenuMultiplayerLive(int32_t sceneId, PackageId packageId) : SubMenu(sceneId, packageId) {}

    void Initialize() override;
    Text* GetTitleText() override;
    Component* GetTitleRightBarSprite() override;
    TimeSystem* GetBackgroundAnimationTimeSystem() override;
    Scroller* GetAnimatedScroller() override;
};
