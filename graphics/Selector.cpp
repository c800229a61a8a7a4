/*
 * Keeps one selected index among the scroller's elements and funnels every change through
 * SetSingleSelection. That method deselects the old element, scrolls the window, selects the new
 * one, refreshes the arrows and records the applied index. Direction steps use NextIndex. Without
 * apply, a step moves only mSelectedIndex, and mAppliedIndex keeps naming the element shown as
 * selected. Hotkeys and -124 activations from elements also end in SetSingleSelection. Steps with
 * a positive scroll step are left to the scroller's pixel scrolling.
 */
#include "graphics/Selector.h"

#include "framework/Package.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"

Selector::Selector() {
    SetVertical(false);
}

ClassRecord const* Selector::AsClass() {
    return LinkClass(kTypeId, Scroller::AsClass());
}

ClassRecord const* Selector::GetClass() const {
    return AsClass();
}

Selection* Selector::GetSelectionAt(int index) const {
    return AsKind<Selection>(GetElementAt(index));
}

bool Selector::IsEnabledAt(int index) const {
    Selection const* selection = GetSelectionAt(index);
    return selection != nullptr && selection->IsEnabled();
}

Component* Selector::ForwardFocus() {
    if (Selection* selected = GetSelectionAt(mSelectedIndex)) {
        return selected->ForwardFocus();
    }
    return this;
}

void Selector::SetSingleSelection(int index, bool takeFocus, bool notify, bool param) {
    // -1 passes this check and selects nothing, so the old element is only deselected. With no
    // elements, -1 is the only accepted index.
    if (index < -1 || index >= GetNumElements()) {
        return;
    }
    const int old = mSelectedIndex;
    mSelectedIndex = index;
    // Choosing the same index again does not deselect it. SetSelectedState then sends -124 again
    // if notify is set.
    if (old != index) {
        if (Selection* previous = GetSelectionAt(old)) {
            previous->SetSelectedState(false, false, true);
        }
    }
    Selection* selection = GetSelectionAt(index);
    if (selection != nullptr) {
        // The window scrolls to the element before the element is selected.
        if (GetWindow() != nullptr) {
            GetWindow()->ChangeOffsetToShow(selection, false);
        }
        selection->SetSelectedState(true, notify, param);
    }
    UpdateArrowsEnabledState();
    if (takeFocus && selection != nullptr) {
        selection->TakeFocus();
    }
    mAppliedIndex = mSelectedIndex;
}

void Selector::SetSelectionAt(int index, Selection* selection) {
    Scroller::SetElementAt(index, selection);
    // A replacement at the selected index is marked selected without an activation message.
    if (selection != nullptr && index == mSelectedIndex) {
        selection->SetSelectedState(true, false, true);
    }
}

// Example with 5 elements, selection 4, direction 1: without skip or wrap it stays at 4; with
// wrap, step gives 0. From -1 going back with wrap, step gives 4.
int Selector::NextIndex(int direction) const {
    const int count = GetNumElements();
    const int from = mSelectedIndex;
    auto step = [&](int k) {
        k += direction;
        if (k < 0) {
            return count - 1;
        }
        if (k >= count) {
            return 0;
        }
        return k;
    };
    const bool skip = (mFlags & kSkipDisabled) != 0;
    const bool wrap = (mFlags & kWrap) != 0;
    // Without skip, disabled elements and non-selections can be chosen.
    if (!skip) {
        const int k = from + direction;
        if (wrap) {
            return step(from);
        }
        return k < 0 || k >= count ? from : k;
    }
    if (!wrap) {
        // Scans from the neighbour toward the end in the direction of travel; if no enabled
        // element is found, the selection stays.
        for (int k = from + direction; k >= 0 && k < count; k += direction) {
            if (IsEnabledAt(k)) {
                return k;
            }
        }
        return from;
    }
    // With wrapping, at most one full turn: back at the start (or after `count` steps when
    // nothing was selected) the selection stays.
    int k = from;
    // Example with 4 elements, from 1, only element 1 enabled: k runs 2, 3, 0, then returns to 1,
    // which breaks the loop. From -1, k never equals from, so all 4 are tried.
    for (int n = 0; n < count; ++n) {
        k = step(k);
        if (k == from) {
            break;
        }
        if (IsEnabledAt(k)) {
            return k;
        }
    }
    return from;
}

void Selector::OnScrollEvent(int direction, bool apply) {
    if (GetScrollStep() > 0) {
        Scroller::OnScrollEvent(direction, apply);
        return;
    }
    if (GetNumElements() <= 0) {
        return;
    }
    // The target is computed from mSelectedIndex before the reset below.
    const int k = NextIndex(direction);
    if (!apply) {
        mSelectedIndex = k;
        return;
    }
    // Example: applied 2, unapplied steps moved the index to 4, target 5. The index is reset to 2
    // so that SetSingleSelection deselects element 2 and then selects 5.
    if (mSelectedIndex != mAppliedIndex) {
        // The element shown as selected is the applied one: that is the one to deselect.
        mSelectedIndex = mAppliedIndex;
    }
    // Sends -124 with 0 and gives the new element the focus.
    SetSingleSelection(k, true, true, false);
}

void Selector::UpdateArrowsEnabledState() {
    Selection* next = GetNextArrow();
    Selection* previous = GetPreviousArrow();
    // A previous arrow without a next arrow is left untouched.
    if (next == nullptr) {
        return;
    }
    // With wrapping there is always a next and a previous element, so both arrows stay enabled.
    if ((mFlags & kWrap) != 0) {
        next->SetEnabledState(true);
        if (previous != nullptr) {
            previous->SetEnabledState(true);
        }
        return;
    }
    // Non-selections and disabled elements do not count. Example: enabled at 1 and 3, selected 3:
    // next is disabled and previous is enabled.
    int first = -1;
    int last = -1;
    for (int i = 0; i < GetNumElements(); ++i) {
        if (IsEnabledAt(i)) {
            if (first < 0) {
                first = i;
            }
            last = i;
        }
    }
    next->SetEnabledState(mSelectedIndex < last);
    if (previous != nullptr) {
        previous->SetEnabledState(mSelectedIndex > first);
    }
}

int32_t Selector::IsAppropriateHotkey(int32_t id, int32_t key) {
    for (int i = 0; i < GetNumElements(); ++i) {
        Selection* selection = GetSelectionAt(i);
        // A negative hotkey means none. The first matching element in index order wins.
        if (selection == nullptr || selection->GetHotkey() < 0 || selection->GetHotkey() != key) {
            continue;
        }
        // Without the skip flag a disabled match is still taken. Its index moves, but
        // SetSelectedState and SetPushedState change nothing on a disabled selection.
        if ((mFlags & kSkipDisabled) != 0 && !selection->IsEnabled()) {
            continue;
        }
        SetSingleSelection(i, true, true, true);
        // Key up releases, giving -125/0; other key messages press.
        selection->SetPushedState(id != FrameworkMsg::kKeyUp);
        return 1;
    }
    return 0;
}

int32_t Selector::OnDefaultMsg(Component* sender, int32_t id, int32_t param) {
    // An activation from an element or anything inside it selects that index. notify is false, so
    // no further -124 is sent. The -105 message carries the activation's param.
    if (id == FrameworkMsg::kActivated && sender != nullptr) {
        for (int i = 0; i < GetNumElements(); ++i) {
            Component* element = GetElementAt(i);
            if (element != nullptr && element->IsSelfOrAncestorOf(sender)) {
                SetSingleSelection(i, (mFlags & kFocusOnActivate) != 0, false, true);
                SendMsg(this, FrameworkMsg::kScrolled, param);
                break;
            }
        }
    }
    return Scroller::OnDefaultMsg(sender, id, param);
}

void Selector::OnSerialize(Package& package) {
    Scroller::OnSerialize(package);
    if (package.IsReadFailing()) {
        return;
    }
    int32_t index = -1;
    uint8_t flags = kSkipDisabled;
    package.SerializeBytes(&index, 4);
    package.SerializeBytes(&flags, 1);
    // The index and flags are applied only when both have been read.
    if (package.IsReadFailing()) {
        return;
    }
    mFlags = flags;
    // The initial selection is applied without focus or -124. An index past the element list is
    // ignored by SetSingleSelection.
    if (index >= 0) {
        SetSingleSelection(index, false, false, true);
    }
}
