#pragma once

#include <cstdint>

#include "menus/lists/ScrollerMenu.h"

class Component;
class Text;
class TimeSystem;

// A plain page of rows whose commands come from its package: the claims-to-fame, about,
// extras and help menus. Entries: 3 the rows' scroller, 4 the title, 5 the bar right of it,
// 6 the background animation. A tap on a row runs its command. Pages with a scrollbar (extras
// and help) cut 28 pixels off the list's visible height.
class SubMenuPage : public ScrollerMenu {
public:
    static constexpr int32_t kVisibleHeightCut = 28;

    SubMenuPage(int32_t sceneId, PackageId packageId, bool withScrollbar);

    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    Text* GetTitleText() override { return mTitle; }
    Component* GetTitleRightBarSprite() override { return mRightBar; }
    TimeSystem* GetBackgroundAnimationTimeSystem() const { return mBackground; }

private:
    Text* mTitle = nullptr;
    Component* mRightBar = nullptr;
    TimeSystem* mBackground = nullptr;
};
