/*
 * Scrolls the moving component of a ticker across its viewport on global-time ticks. Start
 * registers the ticker and loads the delay into the timer that OnTime counts down. OnTime then
 * makes one move for each interval that has come due, calling ApplyConstraint and then OnMove
 * after every move. ApplyConstraint either wraps the component around the window or clamps it, and
 * on a stop it goes through StopRunning, which unregisters the ticker and calls OnStop before
 * OnStopFromConstraint.
 */
#include "menus/widgets/TickerView.h"

#include "framework/TimeSystem.h"

namespace {
// A move interval below this is taken as this, so a tick always ends.
constexpr int32_t kMinInterval = 1;
} // namespace

// Unregisters only when registered, so a ticker that never started or has already stopped is
// destroyed without an unregister call.
TickerView::~TickerView() {
    if (IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

// The moving component is the viewport's first child; with no viewport or no child this is null,
// and moves, reads and constraints then do nothing.
Component* TickerView::Moving() const {
    return mTickerViewport != nullptr ? mTickerViewport->GetFirstChild() : nullptr;
}

// The state is set before unregistering and notifying, so OnStop already sees kStopped.
void TickerView::StopRunning() {
    mState = kStopped;
    UnRegisterInGlobalTime();
    OnStop();
}

void TickerView::OnTime(int32_t, int32_t elapsed) {
    // The total time is not used. While waiting, a tick shorter than the remaining delay only
    // shortens it; the tick that reaches the delay switches to moving and carries the overshoot
    // into the move timer.
    if (mState != kMoving) {
        if (mTimer > elapsed) {
            mTimer -= elapsed;
            return;
        }
        mState = kMoving;
        mTimer -= elapsed;
    } else {
        mTimer -= elapsed;
    }
    if (mTimer > 0) {
        return;
    }
    const int32_t interval = mInterval < kMinInterval ? kMinInterval : mInterval;
    // Example: delay 30, one 50 ms tick, interval 10. The timer falls to -20, and moves run at
    // -20, -10 and 0, so three moves are made and the timer is left at 10.
    while (mTimer <= 0) {
        if (Component* moving = Moving()) {
            moving->SetTopLeft(static_cast<int16_t>(moving->GetLeft() + mStep), moving->GetTop());
        }
        ApplyConstraint();
        mTimer += interval;
        OnMove();
    }
}

void TickerView::SetTickerViewport(Viewport* viewport) {
    if (mState != kStopped) {
        StopRunning();
    }
    mTickerViewport = viewport;
}

void TickerView::SetScrollSpeed(int32_t interval, int32_t step, int32_t) {
    mInterval = interval;
    mStep = step;
}

// With a delay of 0 or less the first tick already moves, because waiting needs a timer above the
// elapsed time.
void TickerView::Start(int32_t delay) {
    mState = kWaiting;
    mTimer = delay;
    RegisterInGlobalTime();
    OnStart();
}

int16_t TickerView::GetX() const {
    const Component* moving = Moving();
    return moving != nullptr ? moving->GetLeft() : 0;
}

void TickerView::SetX(int16_t x) {
    if (Component* moving = Moving()) {
        moving->SetTopLeft(x, moving->GetTop());
        ApplyConstraint();
    }
}

bool TickerView::IsLeftVisible() const {
    return GetX() >= 0;
}

bool TickerView::IsRightVisible() const {
    const Component* moving = Moving();
    if (moving == nullptr) {
        return true;
    }
    // The right edge is the last column, left plus width minus 1; e.g. left -10 with width 110
    // ends at 99, which is visible in a 100-wide window.
    return moving->GetLeft() + moving->GetWidth() - 1 <= mTickerViewport->GetWidth();
}

void TickerView::ApplyConstraint() {
    Component* moving = Moving();
    if (moving == nullptr) {
        return;
    }
    int32_t x = moving->GetLeft();
    const int32_t w = moving->GetWidth();
    const int32_t window = mTickerViewport->GetWidth();
    if (mWrap) {
        const int32_t period = window + w;
        if (period > 0) {
            // Example: window 100, width 40, period 140. Left -50 ends at -11, so 11/140+1 = 1
            // period is added and left becomes 90; left 100 loses one period and becomes -40.
            if (x + w - 1 <= 0) {
                x += ((0 - (x + w - 1)) / period + 1) * period;
            }
            if (x >= window) {
                x -= ((x - window) / period + 1) * period;
            }
        }
        moving->SetTopLeft(static_cast<int16_t>(x), moving->GetTop());
        return;
    }
    // Without wrap, a zero step always stops the ticker, clamped or not. Otherwise it stops only
    // when a clamp meets a step pushing the same way; e.g. window 100, width 300, step -2, left
    // -201 ends at 99, so left becomes -200 and the ticker stops.
    bool stop = mStep == 0;
    if (!mInverted && x + w < window) {
        stop = stop || mStep <= 0;
        x = window - w;
    }
    // This runs after the first clamp, so for a component narrower than the window it wins: width
    // 40 at left 10 is first moved to 60, then back to 0.
    if (x > 0) {
        stop = stop || mStep >= 0;
        x = 0;
    }
    // An inverted ticker checks this after the left clamp, so a narrow component ends aligned to
    // the right edge; e.g. width 40 in a 100 window goes from 0 to 60.
    if (mInverted && x + w - 1 < window) {
        stop = stop || mStep <= 0;
        x = window - w;
    }
    // OnStopFromConstraint runs on every stopping clamp, even when the ticker was already stopped.
    if (stop) {
        if (mState != kStopped) {
            StopRunning();
        }
        OnStopFromConstraint();
    }
    moving->SetTopLeft(static_cast<int16_t>(x), moving->GetTop());
}
