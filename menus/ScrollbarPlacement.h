#pragma once

#include "game/Menu.h"
#include "game/Scrollbar.h"
#include "graphics/Scroller.h"

// Binds a menu's scrollbar to a scroller with the menu's visible height cut and stands it at
// the right edge, level with the scroller's absolute top. Without a scrollbar or a scroller it
// does nothing.
inline void FollowScroller(Menu& menu, Scroller* scroller) {
    Scrollbar* bar = menu.GetScrollbar();
    if (bar == nullptr || scroller == nullptr) {
        return;
    }
    bar->SetScroller(scroller, menu.GetScrollerVisibleHeightCut());
    bar->SetTopLeft(Scrollbar::kAtRightX, scroller->GetAbsoluteTop());
    bar->UpdateActivePosition();
}
