#pragma once

#include <cstdint>

#include "graphics/Viewport.h"

class Selection;

// A viewport that scrolls a list of elements inside a window viewport, vertically or
// horizontally: one element, one text line or a fixed number of pixels per step. Direction
// keys, two optional arrow selections and game code drive it; it shows or hides and
// enables or disables its arrows as the content allows, and reports every step with
// message -105 (0 after a step, 1 when the press or key that scrolled ended).
//
// An element is shown when it is visible and lies inside the window. The element list
// never holds more than its maximum count: larger counts are clamped to it.
class Scroller : public Viewport {
public:
    static constexpr int kTypeId = 98;
    // Key codes of the directions.
    static constexpr int32_t kKeyUp = 1;
    static constexpr int32_t kKeyDown = 2;
    static constexpr int32_t kKeyLeft = 3;
    static constexpr int32_t kKeyRight = 4;
    // Type id of the text component (its is-a test decides line-wise scrolling).
    static constexpr int kTextTypeId = 71;

    // The line height of a text element; installed by the text library.
    using TextLineHeightFunction = int16_t (*)(Component const& text);
    static void SetTextLineHeightFunction(TextLineHeightFunction function);

    Scroller() = default;
    ~Scroller() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    int32_t OnDefaultMsg(Component* sender, int32_t id, int32_t param) override;

    // Index must be below the maximum count; other indexes are ignored.
    virtual void SetElementAt(int index, Component* element);
    // Clamped to 0 .. maximum count.
    virtual void SetNumElements(int count);
    virtual int GetNumElements() const { return mCount; }
    virtual void SetNextArrow(Selection* arrow) { mNextArrow = arrow; }
    virtual Selection* GetNextArrow() const { return mNextArrow; }
    virtual void SetPreviousArrow(Selection* arrow) { mPreviousArrow = arrow; }
    virtual Selection* GetPreviousArrow() const { return mPreviousArrow; }
    // Package form: the Viewport fields, next and previous arrow references (type 97),
    // window reference (type 68), vertical and centre bytes, int32 count, int32 maximum,
    // int16 scroll step, then `count` element references (type 67); then ResetScroller.
    virtual void OnSerialize(Package& package);
    virtual void UpdateArrowsEnabledState();
    virtual void CheckIfArrowsAreNeeded();
    // One scroll step: direction 1 forward (down or right), -1 back.
    virtual void OnScrollEvent(int direction, bool apply);
    // A key message whose key is not a direction of this axis; 1 when handled.
    virtual int32_t IsAppropriateHotkey(int32_t id, int32_t key);

    Component* GetElementAt(int index) const;
    int GetMaxNumElements() const { return mMaxCount; }
    // Makes room for `max` elements, keeping the first ones.
    void SetMaxNumElements(int max);
    void UpdateScroller();
    void ResetScroller();

    Viewport* GetWindow() const { return mWindow; }
    void SetWindow(Viewport* window) { mWindow = window; }
    bool IsVertical() const { return mVertical; }
    void SetVertical(bool vertical) { mVertical = vertical; }
    bool IsCentred() const { return mCentre; }
    void SetCentred(bool centre) { mCentre = centre; }
    int16_t GetScrollStep() const { return mScrollStep; }
    void SetScrollStep(int16_t step) { mScrollStep = step; }
    bool IsKeyPushing() const { return mKeyPush; }

    int16_t GetVisibleWindowSize() const;
    int16_t GetVerticalTotalScrollingSize() const;
    int16_t GetHorizontalTotalScrollingSize() const;
    int16_t GetTotalScrollingSize() const;

protected:
    bool IsShown(Component const* element) const;
    int FirstShownIndex() const;
    int LastShownIndex() const;
    // The window's scroll change that shows the element (start or end aligned), on the axis.
    int16_t AxisChangeToShow(Component* element, bool alignEnd) const;
    // The direction a key gives on this axis, 0 for other keys.
    int KeyDirection(int32_t key) const;

private:
    void ReleaseElements();

    Component** mElements = nullptr;
    int32_t mCount = 0;
    int32_t mMaxCount = 0;
    Viewport* mWindow = nullptr;
    Selection* mNextArrow = nullptr;
    Selection* mPreviousArrow = nullptr;
    bool mVertical = true;
    bool mCentre = false;
    int16_t mScrollStep = 0;
    bool mKeyPush = false;
};

// Registers the rows of Selection (97), Scroller (98), Selector (96) and the size-only
// Button (70), TextField (99) and Slider (101) in the object reader's type table, and links
// their class records. Repeated calls are harmless.
void RegisterScrollerTypes();
