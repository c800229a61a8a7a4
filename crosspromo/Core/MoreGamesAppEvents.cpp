/*
 * Turns the window's touch batches into at most one queued core event per batch, in the screen's
 * landscape coordinates. Each touch goes through ScreenPositionOf, which maps the window point to
 * the view, flips and scales it into the 320 by 480 portrait space with PointToView, then swaps
 * its axes in ScreenPointOf. Handle keeps the shared sequence state: whether a sequence is down,
 * the ids of touches A and B, and the last, current and second positions. TouchesMoved reads that
 * state, so a move only makes an event after a down has opened a sequence.
 */
#include "crosspromo/Core/MoreGamesAppEvents.h"

#include <cmath>
#include <cstdio>

#include "crosspromo/Core/CoreEvents.h"

namespace moregames {

namespace {

// A trace line of the touch handlers, printed only while the screen traces (Core_SetTracing).
template <class... Args> void Trace(const char* format, Args... args) {
    if (Core_IsTracing()) {
        std::printf(format, args...);
    }
}

} // namespace

// Init is given a 565 colour buffer and a 16-bit depth buffer; when it fails the half-made view is
// deleted, so a caller gets either an initialised view or null.
MoreGames_AppEvents* MoreGames_AppEvents::Create(const ViewRect& frame) {
    auto* view = new MoreGames_AppEvents();
    if (!view->Init(frame, GL_RGB565_OES, GL_DEPTH_COMPONENT16_OES, false)) {
        delete view;
        return nullptr;
    }
    return view;
}

ViewPoint MoreGames_AppEvents::PointToView(ViewPoint point) const {
    const ViewRect bounds = GetBounds();
    const float bw = bounds.width;
    const float bh = bounds.height;
    // A view with no width or height has no scale, so the origin is returned instead of dividing
    // by zero.
    if (bw == 0.0f || bh == 0.0f) {
        return {};
    }
    // Worked: in a 640 by 960 view the point (40, 200) gives x1 = 600 and y1 = 200, and so (300,
    // 100).
    const float x1 = point.x < 0.0f ? -point.x : bw - point.x;
    const float y1 = point.y < 0.0f ? bh + point.y : point.y;
    return {x1 * 320.0f / bw, y1 * 480.0f / bh};
}

ViewPoint MoreGames_AppEvents::ScreenPointOf(ViewPoint viewPoint) const {
    const ViewPoint p = PointToView(viewPoint);
    // Swapping the axes turns the portrait point into the landscape one: (300, 100) becomes (100,
    // 300).
    return {p.y, p.x};
}

ViewPoint MoreGames_AppEvents::ScreenPositionOf(const PlatformTouch& touch) const {
    return ScreenPointOf(PointFromWindow({touch.x, touch.y}));
}

void MoreGames_AppEvents::Handle(const PlatformTouch* touches, int count, uint32_t eventId) {
    Core_EventInfo event;
    for (int i = 0; i < count; ++i) {
        const PlatformTouch& touch = touches[i];
        const ViewPoint p = ScreenPositionOf(touch);
        // Every touch that goes down is counted in mTouchDownCount, even one that finds both A and
        // B taken; only the first touch of a new sequence fills the event.
        if (eventId == kCoreEventTouchDown) {
            ++mTouchDownCount;
            if (!mTouchDown) {
                mTouchA = touch.id;
                mHasTouchA = true;
                mHasTouchB = false;
                event.type = kCoreEventTouchDown;
                event.x = p.x;
                event.y = p.y;
                mCurrentMouse = p;
                mLastMouse = p;
                mTouchDown = true;
            } else if (!mHasTouchA) {
                mTouchA = touch.id;
                mHasTouchA = true;
            } else if (!mHasTouchB) {
                mTouchB = touch.id;
                mHasTouchB = true;
                mSecondMouse = p;
            }
        } else {
            // Any touch that ends while a sequence is down closes it, tracked or not. Every slot
            // and the down count are cleared and the up event carries that touch's position, so
            // later touches in the same batch find no sequence.
            if (mTouchDown) {
                mTouchDown = false;
                mHasTouchA = false;
                mHasTouchB = false;
                mTouchDownCount = 0;
                event.type = kCoreEventTouchUp;
                event.x = p.x;
                event.y = p.y;
                mCurrentMouse = p;
                mLastMouse = p;
            } else if (mHasTouchA && mTouchA == touch.id) {
                mHasTouchA = false;
            } else if (mHasTouchB && mTouchB == touch.id) {
                mHasTouchB = false;
            }
        }
    }
    // The event is queued only when a branch above gave it a type, so a batch that neither opens
    // nor closes a sequence queues nothing.
    if (event.type != 0) {
        Core_AddEvent(event);
    }
    Trace("Core_Events: touches (%u) #%d \n", eventId, count);
}

void MoreGames_AppEvents::TouchesBegan(const PlatformTouch* touches, int count) {
    Handle(touches, count, kCoreEventTouchDown);
    uint32_t taps = 0;
    // taps ends as the last touch's tap count and is used only by the trace; a single tap among
    // the touches resets mTouchesTapCount to zero.
    for (int i = 0; i < count; ++i) {
        taps = touches[i].tapCount;
        if (touches[i].tapCount == 1) {
            mTouchesTapCount = 0;
        }
    }
    Trace("Core_Events: touchesBegan: uiNumTaps = %u\n", taps);
}

void MoreGames_AppEvents::TouchesEnded(const PlatformTouch* touches, int count) {
    Handle(touches, count, kCoreEventTouchUp);
    uint32_t taps = 0;
    for (int i = 0; i < count; ++i) {
        taps = touches[i].tapCount;
    }
    Trace("Core_Events: touchesEnded: uiNumTaps = %u\n", taps);
}

void MoreGames_AppEvents::TouchesMoved(const PlatformTouch* touches, int count) {
    // Moves without an open sequence are dropped, with a zero-count trace.
    if (!mTouchDown) {
        Trace("Core_Events: touchesMoved #%d \n", 0);
        return;
    }
    Core_EventInfo event;
    for (int i = 0; i < count; ++i) {
        const PlatformTouch& touch = touches[i];
        const ViewPoint p = ScreenPositionOf(touch);
        // Only touch A drives the event position; dx and dy are its step since the previous move,
        // e.g. from (100, 100) to (104, 97) gives (4, -3). A batch in which A did not move leaves
        // them at the event's defaults.
        if (mHasTouchA && touch.id == mTouchA) {
            mLastMouse = mCurrentMouse;
            mCurrentMouse = p;
            event.dx = mCurrentMouse.x - mLastMouse.x;
            event.dy = mCurrentMouse.y - mLastMouse.y;
        } else if (mHasTouchB && touch.id == mTouchB) {
            mSecondMouse = p;
        }
    }
    // One event covers the batch as soon as any tracked touch is in it. With B held it also
    // carries B and the A to B distance, e.g. A at (100, 100) and B at (130, 140) give 50.
    for (int i = 0; i < count; ++i) {
        const intptr_t id = touches[i].id;
        if ((mHasTouchA && id == mTouchA) || (mHasTouchB && id == mTouchB)) {
            event.type = kCoreEventTouchMoved;
            event.x = mCurrentMouse.x;
            event.y = mCurrentMouse.y;
            if (mHasTouchB) {
                event.x2 = mSecondMouse.x;
                event.y2 = mSecondMouse.y;
                event.distance =
                    std::hypot(mCurrentMouse.x - mSecondMouse.x, mCurrentMouse.y - mSecondMouse.y);
            }
            break;
        }
    }
    if (event.type != 0) {
        Core_AddEvent(event);
    }
    Trace("Core_Events: touchesMoved #%d \n", count);
}

} // namespace moregames
