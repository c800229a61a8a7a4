#pragma once

#include <cstdint>

#include "graphics/Scroller.h"

class Selection;

// A scroller whose elements are selections and which keeps one of them selected, moving
// the selection with the direction keys, the arrows, the pen and hotkeys. Elements that
// are not selections (by the class is-a test) are never selected.
//
// Flags: bit 0 moving skips disabled elements; bit 1 moving wraps around the ends; bit 2
// an element activated by the user also takes the focus.
class Selector : public Scroller {
public:
    static constexpr int kTypeId = 96;
    enum Flags : uint8_t { kSkipDisabled = 1, kWrap = 2, kFocusOnActivate = 4 };

    Selector();
    ~Selector() override = default;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // Nothing selected: the selector itself; else the selected element's ForwardFocus().
    Component* ForwardFocus() override;
    int32_t OnDefaultMsg(Component* sender, int32_t id, int32_t param) override;
    // Package form: the Scroller fields, int32 initially selected index (negative: none),
    // flags byte.
    void OnSerialize(Package& package) override;
    void UpdateArrowsEnabledState() override;
    void OnScrollEvent(int direction, bool apply) override;
    int32_t IsAppropriateHotkey(int32_t id, int32_t key) override;

    // Deselects the old element, scrolls the new one into view and selects it
    // (SetSelectedState(true, notify, param)); -1 selects nothing. Indexes outside the
    // element list are ignored.
    void SetSingleSelection(int index, bool takeFocus, bool notify, bool param);
    void SetSelectionAt(int index, Selection* selection);
    // The element as a selection, or null (no element, or not a selection).
    Selection* GetSelectionAt(int index) const;

    int GetSelectedIndex() const { return mSelectedIndex; }
    int GetAppliedIndex() const { return mAppliedIndex; }
    uint8_t GetFlags() const { return mFlags; }
    void SetFlags(uint8_t flags) { mFlags = flags; }

private:
    bool IsEnabledAt(int index) const;
    // The index a move in `direction` leads to from the selected index, by the flags.
    int NextIndex(int direction) const;

    int32_t mSelectedIndex = -1;
    int32_t mAppliedIndex = -1;
    uint8_t mFlags = kSkipDisabled;
};
