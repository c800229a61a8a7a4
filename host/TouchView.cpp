/*
 * Maps window points onto the scaled picture, turns OS touches into pen events, and turns the tilt
 * key into timed acceleration events. TouchView records which OS touch holds each pen index: the
 * record is filled on a begin and cleared on an end or by Reset, so later moves find their pen
 * through FindSlot. TiltSource is one shared instance that posts readings only when Tick is
 * called.
 */
#include "host/TouchView.h"

#include <algorithm>
#include <cmath>

#include "framework/EventQueue.h"
#include "framework/PenManager.h"

PictureFit::PictureFit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
    : mPictureWidth(static_cast<float>(std::max(1, pictureWidth))),
      mPictureHeight(static_cast<float>(std::max(1, pictureHeight))) {
    const float w = static_cast<float>(std::max(1, windowWidth));
    const float h = static_cast<float>(std::max(1, windowHeight));
    // The smaller ratio wins so the whole picture fits. A 1280x720 window with a 320x480 picture
    // gives min(4, 1.5) = 1.5, so the picture is 480x720 at left 400, top 0. Sizes below 1 count
    // as 1, which avoids a division by zero.
    mScale = std::min(w / mPictureWidth, h / mPictureHeight);
    mWidth = mPictureWidth * mScale;
    mHeight = mPictureHeight * mScale;
    mLeft = (w - mWidth) / 2.0f;
    mTop = (h - mHeight) / 2.0f;
}

bool PictureFit::ToPicture(float x, float y, float& pictureX, float& pictureY) const {
    // Right and bottom edges are excluded, so a mapped point stays below the picture's size.
    if (!(x >= mLeft && x < mLeft + mWidth && y >= mTop && y < mTop + mHeight)) {
        return false; // outside, or not a number
    }
    ToPictureClamped(x, y, pictureX, pictureY);
    return true;
}

void PictureFit::ToPictureClamped(float x, float y, float& pictureX, float& pictureY) const {
    const auto clamp = [](float v, float high) {
        // Non-finite values become 0, and nextafter keeps the result just under the size, so
        // truncating it gives at most size minus one.
        return std::isfinite(v) ? std::fmax(0.0f, std::fmin(v, std::nextafter(high, 0.0f))) : 0.0f;
    };
    pictureX = clamp((x - mLeft) / mScale, mPictureWidth);
    pictureY = clamp((y - mTop) / mScale, mPictureHeight);
}

int TouchView::FindSlot(int64_t touchId) const {
    for (int i = 0; i < kSlots; ++i) {
        if (mUsed[i] && mTouches[i] == touchId) {
            return i;
        }
    }
    return -1;
}

int TouchView::OnTouch(int64_t touchId, Phase phase, float x, float y) {
    return OnTouch(touchId, phase, x, y, kNoEventTime);
}

int TouchView::OnTouch(int64_t touchId, Phase phase, float x, float y, int32_t time) {
    int pen = FindSlot(touchId);
    // An unknown touch gets a pen only on its begin, so moves and ends of a touch without a pen
    // are dropped. A begin for a touch already held reuses its pen.
    if (pen < 0) {
        if (phase != kBegan) {
            return -1;
        }
        pen = IPhone_RequestPenIndex();
        if (pen < 0 || pen >= kSlots) {
            return -1;
        }
    }
    // Truncation toward zero, kept inside the packed range.
    const float fx = std::isfinite(x) ? std::fmax(-32768.0f, std::fmin(x, 32767.0f)) : 0.0f;
    // A y of -3 becomes 0, while an x of -5.7 keeps its sign and truncates to -5.
    const float fy = std::isfinite(y) ? std::fmax(0.0f, std::fmin(y, 32767.0f)) : 0.0f;
    AddEventAt(static_cast<IPhoneEventType>(phase),
               PackPenEventPosition(static_cast<int>(fx), static_cast<int>(fy)), pen, time);
    if (phase == kBegan) {
        mTouches[pen] = touchId;
        mUsed[pen] = true;
    } else if (phase == kEnded) {
        IPhone_FreePenIndex(pen);
        mUsed[pen] = false;
    }
    return pen;
}

void TouchView::Reset() {
    // The pens of the forgotten touches go back to the pool: their ends will never arrive,
    // and a pen kept in use for ever would leave later touches without one.
    for (int pen = 0; pen < kSlots; ++pen) {
        if (mUsed[pen]) {
            IPhone_FreePenIndex(pen);
            mUsed[pen] = false;
        }
    }
}

void TiltSource::SetRate(float hz) {
    // Zero, negative and non-finite rates are ignored, and the previous rate (10 Hz at first) is
    // kept.
    if (hz > 0.0f && std::isfinite(hz)) {
        mRate = hz;
    }
}

int TiltSource::Tick(int32_t nowMs) {
    // Disabling clears the schedule, so the first tick after enabling reads at once.
    if (!mEnabled) {
        mStarted = false;
        mTiltUnread = false; // nobody reads the device
        return 0;
    }
    const double interval = 1000.0 / mRate;
    if (!mStarted) {
        mStarted = true;
        mNextReading = nowMs;
    }
    if (nowMs < mNextReading) {
        return 0;
    }
    // One reading per due interval; a long stall posts one, not a burst.
    while (mNextReading <= nowMs) {
        // At 10 Hz (100 ms), after a reading at 1000 ms, a tick at 1450 posts one reading and
        // moves the next one to 1500.
        mNextReading += interval;
    }
    const bool tiltUnread = mTiltUnread;
    mTiltUnread = false;
    if (mTilted || tiltUnread) {
        AddAccelerationEvent(0.0f, 0.0f, -1.0f);
    } else {
        AddAccelerationEvent(0.0f, -1.0f, 0.0f);
    }
    return 1;
}

TiltSource& GetTiltSource() {
    static TiltSource source;
    return source;
}
