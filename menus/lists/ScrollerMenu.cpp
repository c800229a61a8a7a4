/*
 * Keeps a menu's scroller from GetEntryPoints to Unload. The scroller is taken as the package
 * entry that follows the base menu's entries, reset and made the pen controller on Initialize, and
 * given the focus on ReceiveFocus. SelectableScrollerMenu first clears every selection in it.
 */
#include "menus/lists/ScrollerMenu.h"

#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "menus/lists/NextEntry.h"

void ScrollerMenu::GetEntryPoints() {
    Menu::GetEntryPoints();
    // This runs after the base, so it takes the entry that follows whatever Menu::GetEntryPoints
    // read.
    mScroller = TakeNextEntry<Scroller>(GetPackage());
}

void ScrollerMenu::Initialize() {
    Menu::Initialize();
    if (mScroller != nullptr) {
        mScroller->ResetScroller();
        SetPenController(mScroller);
    }
}

void ScrollerMenu::ReceiveFocus() {
    Menu::ReceiveFocus();
    if (mScroller != nullptr) {
        mScroller->TakeFocus();
    }
}

void ScrollerMenu::Unload() {
    mScroller = nullptr;
    Menu::Unload();
}

void SelectableScrollerMenu::UnselectAllSelections() {
    Scroller* scroller = GetScroller();
    for (int i = 0; scroller != nullptr && i < scroller->GetNumElements(); ++i) {
        // Elements that are not selections are skipped.
        if (auto* selection = AsKind<Selection>(scroller->GetElementAt(i))) {
            selection->SetSelectedState(false, false, true);
        }
    }
}

void SelectableScrollerMenu::ReceiveFocus() {
    // The selections are cleared before the base focuses the scroller.
    UnselectAllSelections();
    ScrollerMenu::ReceiveFocus();
}
