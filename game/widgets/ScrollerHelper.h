#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class Scroller;
class ScrollerPenController;

// The inertia glide of a dragged list: started with a signed speed (pixels per second, the
// sign its direction), it slows down linearly to a stop in 750 ms, moving the content by the
// whole pixels travelled at each tick (fractions carry over, even to the next glide). It ends
// once its speed is 2 pixels per second or less or the content has passed one of its limits,
// and then tells its controller, which springs the content back when needed. Registered in
// the global time only while gliding. Main thread only.
class ScrollerHelper : public TimeControlled {
public:
    static constexpr float kStopSeconds = 0.75f;
    static constexpr float kMinSpeed = 2.0f;

    ScrollerHelper(ScrollerPenController* controller, Scroller* scroller, int32_t cut);
    ~ScrollerHelper() override;

    void Scroll(int32_t speed);
    void StopScroll();
    void OnDelete() { StopScroll(); }
    void OnTime(int32_t total, int32_t elapsed) override;

    bool IsGliding() const { return IsRegisteredInGlobalTime(); }
    float GetSpeed() const { return mSpeed; }
    int32_t GetDirection() const { return mDirection; }

private:
    ScrollerPenController* mController;
    Scroller* mScroller;
    int32_t mCut;
    float mRemainder = 0.0f;
    float mSpeed = 0.0f;
    float mDeceleration = 1000.0f;
    int32_t mDirection = 0;
};
