/*
 * Scrolls a window viewport along one axis, vertical or horizontal, so that the components in an
 * element array come into view. The array has mMaxCount slots, of which the first mCount are in
 * use. Optional next and previous arrow selections are shown only while the first or last shown
 * element is out of place, and each arrow is enabled while there is more to see in its direction.
 * Arrow pushes and axis keys lead to OnScrollEvent. It moves by a fixed step, by one text line, or
 * to the next hidden element, then sends kScrolled. OnSerialize reads and checks the arrows,
 * window, flags and elements, then ResetScroller places the window.
 */
#include "graphics/Scroller.h"

#include <algorithm>
#include <cstring>

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Slider.h"
#include "graphics/TextField.h"

namespace {
// Shared by every scroller. While it is unset, text elements scroll by zero.
Scroller::TextLineHeightFunction gTextLineHeight = nullptr;

// Text means the element's class is kTextTypeId's class or derives from it.
bool IsText(Component const* element) {
    return element != nullptr && IsKindOf(element->GetClass(), &gClassTable[Scroller::kTextTypeId]);
}
} // namespace

void Scroller::SetTextLineHeightFunction(TextLineHeightFunction function) {
    gTextLineHeight = function;
}

Scroller::~Scroller() {
    ReleaseElements();
}

// If there is no array, the loop does nothing. Every slot is nulled, and the block and both counts
// are reset.
void Scroller::ReleaseElements() {
    for (int i = 0; i < mMaxCount && mElements != nullptr; ++i) {
        // Elements that no package owns belong to the viewports that hold them.
        if (mElements[i] != nullptr && ObjectManager::GetInstance()->GetOwner(mElements[i])) {
            SafeRelease(mElements[i]);
        }
        mElements[i] = nullptr;
    }
    SafeReleaseBlock(mElements);
    mCount = 0;
    mMaxCount = 0;
}

ClassRecord const* Scroller::AsClass() {
    return LinkClass(kTypeId, Viewport::AsClass());
}

ClassRecord const* Scroller::GetClass() const {
    return AsClass();
}

// ---------------------------------------------------------------------------------------------
// Element list

void Scroller::SetElementAt(int index, Component* element) {
    // Indices outside the capacity are ignored. A slot at or past mCount stays hidden from
    // GetElementAt until SetNumElements grows the count.
    if (index >= 0 && index < mMaxCount) {
        mElements[index] = element;
    }
}

void Scroller::SetNumElements(int count) {
    // The count is clamped to the capacity: with 5 slots, SetNumElements(8) gives 5.
    mCount = std::clamp(count, 0, mMaxCount);
}

Component* Scroller::GetElementAt(int index) const {
    return index >= 0 && index < mCount ? mElements[index] : nullptr;
}

// Negative sizes become 0. The new array starts all null and keeps the first min(mCount, max)
// entries. For example, 7 used slots resized to 4 keeps 4 and sets mCount to 4. Entries that are
// dropped are not released.
void Scroller::SetMaxNumElements(int max) {
    max = std::max(max, 0);
    auto** elements = new Component*[static_cast<size_t>(max)]();
    const int kept = std::min(mCount, max);
    for (int i = 0; i < kept; ++i) {
        elements[i] = mElements[i];
    }
    SafeReleaseBlock(mElements);
    mElements = elements;
    mMaxCount = max;
    mCount = kept;
}

// ---------------------------------------------------------------------------------------------
// Geometry

bool Scroller::IsShown(Component const* element) const {
    // Shown means visible, with a viewport that is the window or lies inside it.
    return element != nullptr && element->IsVisible() && mWindow != nullptr &&
           element->GetViewport() != nullptr && mWindow->IsSelfOrAncestorOf(element->GetViewport());
}

// If nothing is shown, this falls back to 0, and LastShownIndex falls back to mCount - 1. With no
// elements, GetElementAt then returns null.
int Scroller::FirstShownIndex() const {
    for (int i = 0; i < mCount; ++i) {
        if (IsShown(mElements[i])) {
            return i;
        }
    }
    return 0;
}

int Scroller::LastShownIndex() const {
    for (int i = mCount - 1; i >= 0; --i) {
        if (IsShown(mElements[i])) {
            return i;
        }
    }
    return mCount - 1;
}

// This is the window's offset change needed to show the element, aligned to its end if alignEnd is
// set. Only the scroll axis is kept.
int16_t Scroller::AxisChangeToShow(Component* element, bool alignEnd) const {
    if (mWindow == nullptr || element == nullptr) {
        return 0;
    }
    Vector2<short> change;
    mWindow->GetRequiredOffsetChange(change, element, alignEnd);
    return mVertical ? change.y : change.x;
}

int16_t Scroller::GetVisibleWindowSize() const {
    if (mWindow == nullptr) {
        return 0;
    }
    return mVertical ? mWindow->GetHeight() : mWindow->GetWidth();
}

// Absolute span from the first shown element's top to the last one's bottom. For example, a first
// top of 10 and a last top of 70 with height 20 give 80.
int16_t Scroller::GetVerticalTotalScrollingSize() const {
    Component const* first = GetElementAt(FirstShownIndex());
    Component const* last = GetElementAt(LastShownIndex());
    if (first == nullptr || last == nullptr) {
        return 0;
    }
    return static_cast<int16_t>(last->GetAbsoluteTop() + last->GetHeight() -
                                first->GetAbsoluteTop());
}

int16_t Scroller::GetHorizontalTotalScrollingSize() const {
    Component const* first = GetElementAt(FirstShownIndex());
    Component const* last = GetElementAt(LastShownIndex());
    if (first == nullptr || last == nullptr) {
        return 0;
    }
    return static_cast<int16_t>(last->GetAbsoluteLeft() + last->GetWidth() -
                                first->GetAbsoluteLeft());
}

int16_t Scroller::GetTotalScrollingSize() const {
    return mVertical ? GetVerticalTotalScrollingSize() : GetHorizontalTotalScrollingSize();
}

// ---------------------------------------------------------------------------------------------
// Arrows

void Scroller::UpdateScroller() {
    CheckIfArrowsAreNeeded();
    UpdateArrowsEnabledState();
}

// Both arrows are visible when either end element needs any offset change. With no elements or no
// window, they are hidden. Without a next arrow, nothing changes.
void Scroller::CheckIfArrowsAreNeeded() {
    if (mNextArrow == nullptr) {
        return;
    }
    bool needed = false;
    if (mCount > 0 && mWindow != nullptr) {
        Vector2<short> start;
        Vector2<short> end;
        mWindow->GetRequiredOffsetChange(start, GetElementAt(FirstShownIndex()), false);
        mWindow->GetRequiredOffsetChange(end, GetElementAt(LastShownIndex()), true);
        needed = start.x != 0 || start.y != 0 || end.x != 0 || end.y != 0;
    }
    mNextArrow->SetVisible(needed);
    if (mPreviousArrow != nullptr) {
        mPreviousArrow->SetVisible(needed);
    }
}

// The previous arrow is enabled while the first shown element needs a negative change, and the
// next arrow while the last one needs a positive change.
void Scroller::UpdateArrowsEnabledState() {
    if (mNextArrow == nullptr || mCount <= 0) {
        return;
    }
    if (mPreviousArrow != nullptr) {
        mPreviousArrow->SetEnabledState(AxisChangeToShow(GetElementAt(FirstShownIndex()), false) <
                                        0);
    }
    mNextArrow->SetEnabledState(AxisChangeToShow(GetElementAt(LastShownIndex()), true) > 0);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void Scroller::ResetScroller() {
    if (mCount > 0 && mWindow != nullptr) {
        Component const* first = GetElementAt(FirstShownIndex());
        Component const* last = GetElementAt(LastShownIndex());
        if (first != nullptr && last != nullptr) {
            const Vector2<short> offset = mWindow->GetOffset();
            // When centring and the content fits, the offset is half of (span - window size). For
            // example, content from 0 to 60 in a window 100 high gives (60 - 0 - 100) / 2 = -20,
            // which leaves 20 above and 20 below. Otherwise the window starts at the first
            // element. The cross-axis offset is kept in both cases.
            if (mCentre && GetTotalScrollingSize() <= GetVisibleWindowSize()) {
                if (mVertical) {
                    const int y = (last->GetBottom() - first->GetTop() - mWindow->GetHeight()) / 2;
                    mWindow->OffsetTo(offset.x, static_cast<int16_t>(y));
                } else {
                    const int x = (last->GetRight() - first->GetLeft() - mWindow->GetWidth()) / 2;
                    mWindow->OffsetTo(static_cast<int16_t>(x), offset.y);
                }
            } else if (mVertical) {
                mWindow->OffsetTo(offset.x, first->GetTop());
            } else {
                mWindow->OffsetTo(first->GetLeft(), offset.y);
            }
        }
    }
    // The arrows are refreshed even when nothing moved.
    CheckIfArrowsAreNeeded();
    UpdateArrowsEnabledState();
}

// Direction 1 scrolls forward; any other value takes the backward path. The target is the first
// visible element needing a positive change, or, going backward, the last one needing a negative
// change. With no target, nothing moves and no message is sent.
void Scroller::OnScrollEvent(int direction, bool) {
    if (mWindow == nullptr) {
        return;
    }
    Component* target = nullptr;
    if (direction == 1) {
        for (int i = 0; i < mCount && target == nullptr; ++i) {
            Component* e = mElements[i];
            if (e != nullptr && e->IsVisible() && AxisChangeToShow(e, true) > 0) {
                target = e;
            }
        }
    } else {
        for (int i = mCount - 1; i >= 0 && target == nullptr; --i) {
            Component* e = mElements[i];
            if (e != nullptr && e->IsVisible() && AxisChangeToShow(e, false) < 0) {
                target = e;
            }
        }
    }
    if (target == nullptr) {
        return;
    }
    const int16_t offset = mVertical ? mWindow->GetOffset().y : mWindow->GetOffset().x;
    int room = 0;
    // Room is the distance left to scroll. For example, a total of 200, an offset of 90 and a
    // window of 100 leave 10 forward; backward, the room is the offset itself.
    if (direction == 1) {
        room = GetTotalScrollingSize() - offset - GetVisibleWindowSize();
    } else if (direction < 0) {
        room = offset;
    }
    // A fixed step is capped by the room: a step of 16 with 10 of room moves 10.
    if (mScrollStep > 0) {
        const auto amount = static_cast<int16_t>(direction * std::min<int>(mScrollStep, room));
        if (mVertical) {
            mWindow->OffsetBy(0, amount);
        } else {
            mWindow->OffsetBy(amount, 0);
        }
    } else if (IsText(target)) {
        const int line = gTextLineHeight != nullptr ? gTextLineHeight(*target) : 0;
        mWindow->OffsetBy(0, static_cast<int16_t>(direction * std::min(line, room)));
    } else {
        // Without a step or text, the window jumps to show the target, aligned to its end when
        // moving forward.
        mWindow->ChangeOffsetToShow(target, direction == 1);
    }
    UpdateArrowsEnabledState();
    SendMsg(this, FrameworkMsg::kScrolled, 0);
}

// Only the arrow keys of the scroll axis map to a direction; every other key gives 0.
int Scroller::KeyDirection(int32_t key) const {
    if (mVertical) {
        return key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0;
    }
    return key == kKeyLeft ? -1 : key == kKeyRight ? 1 : 0;
}

int32_t Scroller::IsAppropriateHotkey(int32_t, int32_t) {
    return 0;
}

// Returns 1 when the message is consumed.
int32_t Scroller::OnDefaultMsg(Component* sender, int32_t id, int32_t param) {
    switch (id) {
    case FrameworkMsg::kResetScroller:
        ResetScroller();
        return 1;
    // The arrows show focus as their selected state, but only when a next arrow exists.
    case FrameworkMsg::kFocusChanged:
        if (mNextArrow != nullptr) {
            mNextArrow->SetSelectedState(param != 0, false, true);
            if (mPreviousArrow != nullptr) {
                mPreviousArrow->SetSelectedState(param != 0, false, true);
            }
        }
        return 0;
    // The direction comes from which arrow contains the sender.
    case FrameworkMsg::kPushed: {
        int direction = 0;
        if (mNextArrow != nullptr && mNextArrow->IsSelfOrAncestorOf(sender)) {
            direction = 1;
        } else if (mPreviousArrow != nullptr && mPreviousArrow->IsSelfOrAncestorOf(sender)) {
            direction = -1;
        }
        if (direction == 0) {
            return 0;
        }
        // A push with param 0 or 3 only reports kScrolled with 1. Params 1 and 2 scroll, unless a
        // key currently holds the arrow down, since the key path does its own scrolling.
        if (param == 0 || param == 3) {
            SendMsg(this, FrameworkMsg::kScrolled, 1);
        } else if ((param == 1 || param == 2) && !mKeyPush) {
            OnScrollEvent(direction, true);
        }
        return 0;
    }
    case FrameworkMsg::kKeyUp:
    case FrameworkMsg::kKeyDown:
    case FrameworkMsg::kKeyPressed: {
        const int direction = KeyDirection(param);
        if (direction == 0) {
            return IsAppropriateHotkey(id, param);
        }
        // With no elements, direction keys are still consumed.
        if (mCount <= 0) {
            return 1;
        }
        // With both arrows, key down and pressed show the arrow pushed and key up releases it;
        // only kKeyPressed scrolls.
        if (mNextArrow != nullptr && mPreviousArrow != nullptr) {
            const bool push = id != FrameworkMsg::kKeyUp;
            mKeyPush = push;
            (direction == 1 ? mNextArrow : mPreviousArrow)->SetPushedState(push);
            if (id == FrameworkMsg::kKeyPressed) {
                OnScrollEvent(direction, true);
            }
            return 1;
        }
        // Without both arrows, key up reports kScrolled with 1, pressed scrolls, and key down does
        // nothing.
        if (id == FrameworkMsg::kKeyUp) {
            SendMsg(this, FrameworkMsg::kScrolled, 1);
        } else if (id == FrameworkMsg::kKeyPressed) {
            OnScrollEvent(direction, true);
        }
        return 1;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Package form

void Scroller::OnSerialize(Package& package) {
    // Package order after the viewport part: next, previous and window pointers, then the vertical
    // byte, centre byte, int32 count, int32 max and int16 step.
    Viewport::OnSerialize(package);
    if (package.IsReadFailing()) {
        return;
    }
    void* next = package.SerializePointer(Selection::kTypeId, true, false);
    void* previous = package.SerializePointer(Selection::kTypeId, true, false);
    void* window = package.SerializePointer(Viewport::kTypeId, true, false);
    uint8_t vertical = 1;
    uint8_t centre = 0;
    int32_t count = 0;
    int32_t max = 0;
    int16_t step = 0;
    package.SerializeBytes(&vertical, 1);
    package.SerializeBytes(&centre, 1);
    package.SerializeBytes(&count, 4);
    package.SerializeBytes(&max, 4);
    package.SerializeBytes(&step, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // AsKind gives null for an object of the wrong class, which the check below compares against
    // the raw pointer.
    mNextArrow = AsKind<Selection>(static_cast<TimeControlled*>(next));
    mPreviousArrow = AsKind<Selection>(static_cast<TimeControlled*>(previous));
    mWindow = AsKind<Viewport>(static_cast<TimeControlled*>(window));
    // Arrows come in pairs and must be selections; the window must be a viewport.
    if ((next != nullptr) != (mNextArrow != nullptr) ||
        (previous != nullptr) != (mPreviousArrow != nullptr) ||
        (window != nullptr) != (mWindow != nullptr) ||
        (mNextArrow != nullptr && mPreviousArrow == nullptr) || count < 0 || max < 0 ||
        max > (1 << 20)) {
        // On failure, all three pointers are cleared. The capacity limit is 1 << 20 = 1048576
        // slots.
        mNextArrow = nullptr;
        mPreviousArrow = nullptr;
        mWindow = nullptr;
        package.FailLoad();
        return;
    }
    mVertical = vertical != 0;
    mCentre = centre != 0;
    mScrollStep = step;
    // Zeroing the count first means SetMaxNumElements copies no old entries into the new array.
    mCount = 0;
    SetMaxNumElements(max);
    // Every element pointer is read, even past the capacity, so that the package stays in step.
    // For example, a count of 5 with a max of 3 reads 5 pointers, keeps 3, and mCount becomes 3.
    for (int32_t i = 0; i < count; ++i) {
        void* object = package.SerializePointer(Component::kTypeId, true, false);
        if (package.IsReadFailing()) {
            return;
        }
        // Null pointers are kept as empty slots; a non-null object that is not a component fails
        // the load.
        auto* element = AsKind<Component>(static_cast<TimeControlled*>(object));
        if (object != nullptr && element == nullptr) {
            package.FailLoad();
            return;
        }
        // A count above the maximum keeps the first `max` elements.
        if (i < mMaxCount) {
            mElements[i] = element;
        }
    }
    mCount = std::min(count, mMaxCount);
    // Places the window and sets the arrows for the loaded elements.
    ResetScroller();
}

// ---------------------------------------------------------------------------------------------

void RegisterScrollerTypes() {
    // Each class is registered under its package type id with its parent's type id; Selector is
    // registered below Scroller.
    TypeTable::RegisterClass<Selection>(Selection::kTypeId, Viewport::kTypeId);
    TypeTable::RegisterClass<Scroller>(Scroller::kTypeId, Viewport::kTypeId);
    TypeTable::RegisterClass<Selector>(Selector::kTypeId, Scroller::kTypeId);
    TypeTable::RegisterSizeOnly<Button>(Button::kTypeId, Component::kTypeId);
    TypeTable::RegisterSizeOnly<TextField>(TextField::kTypeId, Viewport::kTypeId);
    TypeTable::RegisterSizeOnly<Slider>(Slider::kTypeId, Component::kTypeId);
    Selection::AsClass();
    Selector::AsClass();
    TextField::AsClass();
}
