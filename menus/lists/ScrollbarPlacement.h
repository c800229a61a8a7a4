#pragma once

#include "game/Menu.h"
#include "game/widgets/Scrollbar.h"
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

// The scrollbar of a list that may be empty: bound to the scroller, shown only when its rows
// overflow, while it has rows; hidden otherwise.
inline void FollowRows(Menu& menu, Scroller* scroller) {
    Scrollbar* bar = menu.GetScrollbar();
    if (bar == nullptr) {
        return;
    }
    if (scroller != nullptr && scroller->GetNumElements() > 0) {
        FollowScroller(menu, scroller);
        bar->SetVisibleIfNeeded(true);
    } else {
        bar->SetVisibleIfNeeded(false);
    }
}

// The same for a list whose rows were just built: the scrollbar starts again from the top.
inline void RestartRowsScrollbar(Menu& menu, Scroller* scroller) {
    Scrollbar* bar = menu.GetScrollbar();
    if (bar == nullptr) {
        return;
    }
    if (scroller == nullptr || scroller->GetNumElements() == 0) {
        bar->SetVisibleIfNeeded(false);
        return;
    }
    bar->SetScroller(scroller, menu.GetScrollerVisibleHeightCut());
    bar->SetTopLeft(Scrollbar::kAtRightX, scroller->GetAbsoluteTop());
    bar->InitializeScrollbarPosition();
    bar->SetVisibleIfNeeded(true);
}

// Detaches and frees every row of a scroller (`beforeDelete` first, when given) and empties
// it.
template <class BeforeDelete>
inline void DeleteRows(Scroller* scroller, BeforeDelete beforeDelete) {
    if (scroller == nullptr) {
        return;
    }
    for (int i = 0; i < scroller->GetNumElements(); ++i) {
        Component* row = scroller->GetElementAt(i);
        scroller->SetElementAt(i, nullptr);
        if (row != nullptr) {
            row->SetViewport(nullptr);
            beforeDelete(row);
            delete row;
        }
    }
    scroller->SetNumElements(0);
}
