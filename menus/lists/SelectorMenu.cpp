/*
 * Keeps one selector and its selected index across unloads and popups. Unload and OnPopupHidden
 * save the index. ReceiveFocus clamps the index to the element count, focuses and selects that
 * element, and then ApplyAnchor records or restores the window offset. OnMsg runs ApplyAnchor when
 * the vertical selector reports a scroll with param 0.
 */
#include "menus/lists/SelectorMenu.h"

#include "game/widgets/Scrollbar.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Viewport.h"
#include "menus/lists/NextEntry.h"

int32_t SelectorMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == FrameworkMsg::kScrolled && param == 0 && sender != nullptr &&
        sender == static_cast<Component*>(mSelector) && mSelector->IsVertical()) {
        ApplyAnchor();
    }
    return Menu::OnMsg(sender, id, param);
}

void SelectorMenu::ApplyAnchor() {
    if (mSelector == nullptr || mSelector->GetWindow() == nullptr) {
        return;
    }
    const Component* element = mSelector->GetElementAt(mSelector->GetSelectedIndex());
    if (element == nullptr) {
        return;
    }
    Viewport* window = mSelector->GetWindow();
    const int32_t t = element->GetTop();
    const int32_t h = element->GetHeight();
    const int32_t w = window->GetHeight();
    const int32_t s = window->GetOffset().y;
    // When the window is unscrolled, or the element's centre is not at the window's centre, the
    // element's top and the window offset are only recorded as the anchor. For example, top 100,
    // height 62 and a 200-pixel window give 100 + 31 - 100 = 31, so an offset of 31 counts as
    // centred.
    if (s == 0 || t + h / 2 - w / 2 != s) {
        mAnchorTop = static_cast<int16_t>(t);
        mAnchorOffset = static_cast<int16_t>(s);
        return;
    }
    // Otherwise the window moves by how far the element moved since the anchor, less how far the
    // window has already moved. For example, with anchor 100/40 and now top 123 and offset 54, the
    // window moves by 23 - 14 = 9.
    window->OffsetBy(0, static_cast<int16_t>((t - mAnchorTop) - (s - mAnchorOffset)));
}

void SelectorMenu::GetEntryPoints() {
    Menu::GetEntryPoints();
    mSelector = TakeNextEntry<Selector>(GetPackage());
}

void SelectorMenu::ReceiveFocus() {
    Menu::ReceiveFocus();
    if (!CanSelectFirstSelectionInTheSelector() || mSelector == nullptr ||
        mSelector->GetNumElements() < 1) {
        return;
    }
    // The saved index is clamped to the last element when the list has shrunk. For example, a
    // saved 7 with 5 elements becomes 4.
    if (mRemembered >= mSelector->GetNumElements()) {
        mRemembered = mSelector->GetNumElements() - 1;
    }
    if (Component* element = mSelector->GetElementAt(mRemembered)) {
        element->TakeFocus();
    }
    mSelector->SetSingleSelection(mRemembered, true, false, true);
    ApplyAnchor();
    if (GetScrollbar() != nullptr) {
        GetScrollbar()->UpdateActivePosition();
    }
}

void SelectorMenu::Unload() {
    if (mSelector != nullptr) {
        // A negative index, meaning no selection, keeps the index saved earlier.
        if (mSelector->GetSelectedIndex() >= 0) {
            mRemembered = mSelector->GetSelectedIndex();
        }
        mSelector = nullptr;
    }
    Menu::Unload();
}

void SelectorMenu::OnPopupHidden() {
    if (mSelector != nullptr && mSelector->GetSelectedIndex() >= 0) {
        mRemembered = mSelector->GetSelectedIndex();
    }
    BaseScene::OnPopupHidden();
}
