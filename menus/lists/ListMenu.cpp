/*
 * Drives a sortable list screen. GetEntryPoints takes the background and sorter-arrow animations
 * from the concrete list, Initialize starts them, and ReleaseAnimations stops and releases them
 * from GetEntryPoints, Unload and the destructor. InitializeVSelector lays out a row scroller: it
 * sizes the scroller's content viewport, moves the rows into it and refreshes the first row.
 * UpdateSelectionsPosition stacks the header scroller's elements from top to bottom. OnMsg watches
 * selector messages from list rows, and Unload tears down every row scroller before the selector
 * base unloads.
 */
#include "menus/lists/ListMenu.h"

#include "framework/ObjectManager.h"
#include "framework/TimeSystem.h"
#include "game/Utilities.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selector.h"
#include "graphics/Viewport.h"
#include "menus/lists/ListMenuSelection.h"

ListMenu::ListMenu(int32_t sceneId, PackageId packageId)
    : MenuMultiplayerLiveSynchronized(sceneId, packageId) {
    SetScrollerVisibleHeightCut(kVisibleHeightCut);
}

ListMenu::~ListMenu() {
    // ReleaseAnimations skips null pointers, so this call does nothing for an animation that is
    // not held.
    ReleaseAnimations();
}

int32_t ListMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    const auto* row = AsKind<Selection>(sender);
    const Selector* selector = GetSelector();
    // The message is handled here only for a list row (one carrying ListMenuSelection's subtype
    // code) while the selector has a selection. A negative selected index means no selection.
    if (row != nullptr && selector != nullptr && selector->GetSelectedIndex() >= 0 &&
        row->GetSubtypeCode() == ListMenuSelection::kSubtype) {
        if (id == FrameworkMsg::kSelectedChanged) {
            // The header elements are restacked from their current heights each time a row's
            // selected state changes.
            UpdateSelectionsPosition();
        } else if (id == FrameworkMsg::kFocusChanged && row->IsSelected()) {
            // This returns before SelectorMenu::OnMsg runs, so the base never sees this message.
            return 1;
        }
    }
    return SelectorMenu::OnMsg(sender, id, param);
}

void ListMenu::GetEntryPoints() {
    SelectorMenu::GetEntryPoints();
    ReleaseAnimations(); // taken again without an unload in between: the old ones go
    mBackground = GetBackgroundAnimationTimeSystem();
    mSorterArrows = GetSorterArrowsAnimationTimeSystem();
}

void ListMenu::Initialize() {
    Menu::Initialize();
    StartAnim(mBackground);
    StartAnim(mSorterArrows);
}

void ListMenu::ReceiveFocus() {
    SelectorMenu::ReceiveFocus();
    // This runs after the selector base has focused the remembered row, so the header's TakeFocus
    // comes last.
    if (Scroller* header = GetHeaderScroller()) {
        header->TakeFocus();
    }
}

void ListMenu::ReleaseAnimations() {
    // The loop goes over the members' addresses so that each pointer can be released in place.
    // Each animation is stopped before it is released.
    for (TimeSystem** animation : {&mBackground, &mSorterArrows}) {
        if (*animation != nullptr) {
            Utilities::StopAnimationTimeSystem(**animation);
            SafeRelease(*animation);
        }
    }
}

void ListMenu::Unload() {
    ReleaseAnimations();
    // The count comes from the concrete list through SetRowScrollerCount. With the default of 0,
    // no rows are deleted.
    for (int32_t i = 0; i < mRowScrollerCount; ++i) {
        Scroller* scroller = GetScrollerFromIndex(i);
        if (scroller == nullptr) {
            continue;
        }
        for (int32_t e = 0; e < scroller->GetNumElements(); ++e) {
            Component* element = scroller->GetElementAt(e);
            if (element == nullptr) {
                continue;
            }
            // The slot is cleared and the row is detached from its viewport before the row is
            // released, so the scroller never points at a freed element.
            scroller->SetElementAt(e, nullptr);
            element->SetViewport(nullptr);
            // Only ListMenuSelection rows get OnDelete, which drops their tickers, pictures and
            // fonts. Other elements are only released.
            if (auto* row = dynamic_cast<ListMenuSelection*>(element)) {
                row->OnDelete();
            }
            SafeRelease(element);
        }
        // The count is reset only after the loop, because resetting it first would end the loop at
        // once.
        scroller->SetNumElements(0);
    }
    // The base unload runs last, so SelectorMenu::Unload still finds the selector and can remember
    // its selected index.
    SelectorMenu::Unload();
}

void ListMenu::UpdateSelectionsPosition() {
    Scroller* header = GetHeaderScroller();
    int32_t y = 0;
    // Each element is placed at x 0, directly below the one before it. A null element takes no
    // space. For example, heights 62, 23 and 23 give tops 0, 62 and 85.
    for (int32_t i = 0; header != nullptr && i < header->GetNumElements(); ++i) {
        if (Component* element = header->GetElementAt(i)) {
            element->SetTopLeft(0, static_cast<int16_t>(y));
            y += element->GetHeight();
        }
    }
}

void ListMenu::InitializeVSelector(int32_t index) {
    Scroller* scroller = GetScrollerFromIndex(index);
    if (scroller == nullptr) {
        return;
    }
    // The scroller's first child is taken as its content viewport.
    auto* content = AsKind<Viewport>(scroller->GetChild(0));
    if (content != nullptr) {
        const int32_t unselected = ListMenuSelection::kUnselectedHeight;
        const int32_t rest = scroller->GetHeight() - ListMenuSelection::kSelectedHeight;
        // The height holds one selected row plus as many whole unselected rows as fit in the rest.
        // For example, a 210-pixel scroller leaves 148, which fits 6 rows of 23, so the height is
        // 62 + 138 = 200. A scroller 62 pixels high or less gets 62.
        const int32_t rows = rest > 0 ? rest / unselected : 0;
        content->SetSize(
            scroller->GetWidth(),
            static_cast<int16_t>(ListMenuSelection::kSelectedHeight + unselected * rows));
        for (int32_t e = 0; e < scroller->GetNumElements(); ++e) {
            Component* element = scroller->GetElementAt(e);
            // Rows that are not yet in the content viewport are moved into it. Rows already there
            // are left alone.
            if (element != nullptr && element->GetViewport() != content) {
                element->SetViewport(content);
            }
        }
    }
    scroller->ResetScroller();
    if (scroller->GetNumElements() > 0) {
        // Only the first element has its layout refreshed here, and only when it is a
        // ListMenuSelection.
        if (auto* first = dynamic_cast<ListMenuSelection*>(scroller->GetElementAt(0))) {
            first->UpdateLayout();
        }
    }
    UpdateSelectionsPosition();
}
