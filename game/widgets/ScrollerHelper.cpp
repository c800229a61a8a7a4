/*
 * Flings a scroller. Scroll registers for time with a speed that falls linearly to zero over
 * kStopSeconds. Each tick accumulates distance and scrolls whole pixels against the fling's sign.
 * The fling stops, and tells the controller, when it is too slow or the offset passes a limit.
 */
#include "game/widgets/ScrollerHelper.h"

#include <cmath>

#include "game/Utilities.h"
#include "game/widgets/ScrollerPenController.h"

ScrollerHelper::ScrollerHelper(ScrollerPenController* controller, Scroller* scroller, int32_t cut)
    : mController(controller), mScroller(scroller), mCut(cut) {}

ScrollerHelper::~ScrollerHelper() {
    // Unregisters so no tick reaches a destroyed helper.
    StopScroll();
}

void ScrollerHelper::Scroll(int32_t speed) {
    if (speed == 0) {
        return;
    }
    RegisterInGlobalTime();
    mDirection = speed > 0 ? 1 : -1;
    mSpeed = static_cast<float>(speed > 0 ? speed : -speed);
    // The speed reaches 0 after kStopSeconds; 600 px/s over 0.5 s gives 1200 px/s².
    mDeceleration = mSpeed / kStopSeconds;
}

void ScrollerHelper::StopScroll() {
    if (IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

void ScrollerHelper::OnTime(int32_t, int32_t elapsed) {
    const float t = static_cast<float>(elapsed) / 1000.0f;
    mSpeed -= t * mDeceleration;
    // The fractional distance is carried over, so slow speeds still move over several ticks.
    mRemainder += t * mSpeed;
    const int32_t offset = mController->GetContentOffset();
    // Checked after the speed update and before scrolling.
    if (mSpeed <= kMinSpeed || offset < mController->GetTopLimit() ||
        offset > mController->GetBottomLimit()) {
        StopScroll();
        mController->OnScrollEnd();
        return;
    }
    if (mRemainder > 1.0f) {
        const float n = std::floor(mRemainder);
        mRemainder -= n;
        // A positive speed scrolls by a negative amount.
        Utilities::ScrollVertically(mScroller,
                                    static_cast<int16_t>(-static_cast<int32_t>(n) * mDirection));
    }
}
