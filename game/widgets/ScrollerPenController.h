#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class Component;
class Scroller;
class ScrollerHelper;

// Makes a vertical list draggable by touch. Bound to one scroller of a menu, it takes every
// pen message of the list (the rows are made pass-through, so the pen manager sends them to
// the scroller) and decides: a touch that stays within 3 pixels of where it went down reaches
// the row under it as a press and release (the row runs its command); a touch that moves
// further drags the content instead and cancels the row's press. Past either end the content
// follows the finger at half speed (an odd pixel carried to the next step). Lifting the finger
// after a step of more than 3 pixels glides on (ScrollerHelper) at 40 x the step pixels per
// second; a content left past an end springs back inside over 600 ms with a cubic ease-out.
//
// States: 0 idle, 1 pressed on a row, 2 dragging allowed, 3 dragging with the offset falling
// (finger moving down), 4 dragging with the offset rising. The menu feeds it the pen messages
// (OnPenMsg never consumes them) and ends a drag with StopScrolling. Lists whose content fits
// the window (less the cut) never drag. Registered in the global time only during a spring
// back. OnDelete must be called before the controller is freed. Main thread only.
class ScrollerPenController : public TimeControlled {
public:
    enum State : int32_t { kIdle = 0, kPressed = 1, kDragAllowed = 2, kDragDown = 3, kDragUp = 4 };
    static constexpr int32_t kDragThreshold = 3;
    static constexpr int32_t kMinInertiaStep = 3;
    static constexpr int32_t kInertiaSpeedMultiplier = 40;
    static constexpr int32_t kSpringBackMs = 600;

    // Made for a scroller, it makes each element of it and everything inside the element stop
    // answering hit tests (PrepareElement), unless `elementsPrepared` says that was done
    // (a menu that builds a long list over ticks prepares each row as it places it, so that
    // no single tick walks every row).
    ScrollerPenController(Scroller* scroller, int32_t cut, bool elementsPrepared = false);
    static void PrepareElement(Component* element);
    ~ScrollerPenController() override;

    // Always false: the menu's own pen handling runs as well.
    bool OnPenMsg(Component* sender, int32_t id, int32_t param);
    void StopScrolling();
    void OnScrollEnd();
    void OnTime(int32_t total, int32_t elapsed) override;
    bool ForwardMsgToSelection(int32_t id, int32_t param);
    void OnDelete();

    int32_t GetState() const { return mState; }
    int32_t GetLastDragStep() const;
    bool IsSpringingBack() const { return IsRegisteredInGlobalTime(); }
    ScrollerHelper* GetHelper() const { return mHelper; }
    Component* GetTrackedSelection() const { return mTracked; }
    int32_t GetTopLimit() const { return 0; }
    int32_t GetBottomLimit() const;
    int32_t GetContentOffset() const;

private:
    bool IsScrollable() const;
    void SetElementsPassThrough(bool passThrough);
    void StartSpringBackIfOutside();
    void CancelTracked();
    void Move(int32_t delta);

    Scroller* mScroller;
    int32_t mCut;
    bool mHasSelections = false;
    int32_t mState = kIdle;
    int32_t mCarry = 0;
    int16_t mLastY = -1;
    Component* mTracked = nullptr;
    ScrollerHelper* mHelper = nullptr;
    int16_t mSpringStart = 0;
    int16_t mSpringTarget = 0;
    int32_t mSpringElapsed = 0;
};
