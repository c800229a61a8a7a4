#pragma once

#include <cstdint>

#include "crosspromo/App/MoreGamesPlatform.h"
#include "crosspromo/OpenGLSupport/MoreGamesEAGLView.h"

// The screen's touch view: the GL view (RGB 565 with a 16-bit depth buffer) that receives
// the window's touches and turns them into the event queue's typed events in screen
// coordinates (landscape, 480 by 320, y down). It tracks two touches; the first one that goes
// down starts a sequence (a down event), the first one that ends closes it (an up event), and
// moves of the tracked touches make move events. Cancelled touches are not handled.
namespace moregames {

class MoreGames_AppEvents : public MoreGames_EAGLView, public TouchReceiver {
public:
    // initWithFrame; null when the GL view cannot be made.
    static MoreGames_AppEvents* Create(const ViewRect& frame);

    void TouchesBegan(const PlatformTouch* touches, int count) override;
    void TouchesMoved(const PlatformTouch* touches, int count) override;
    void TouchesEnded(const PlatformTouch* touches, int count) override;

    // A point of the view (portrait points) in screen coordinates.
    ViewPoint ScreenPointOf(ViewPoint viewPoint) const;
    // pointToView: (x1 x 320 / bw, y1 x 480 / bh) with x1 = bw - px (or -px when px < 0) and
    // y1 = py (or bh + py when py < 0).
    ViewPoint PointToView(ViewPoint point) const;

    uint32_t GetTouchDownCount() const { return mTouchDownCount; }
    uint32_t GetTapCount() const { return mTouchesTapCount; }
    bool IsTouchDown() const { return mTouchDown; }

private:
    MoreGames_AppEvents() = default;
    void Handle(const PlatformTouch* touches, int count, uint32_t eventId);
    ViewPoint ScreenPositionOf(const PlatformTouch& touch) const;

    ViewPoint mLastMouse;
    ViewPoint mCurrentMouse;
    ViewPoint mSecondMouse;
    uint32_t mTouchDownCount = 0;
    uint32_t mTouchesTapCount = 0;
    intptr_t mTouchA = 0;
    intptr_t mTouchB = 0;
    bool mHasTouchA = false;
    bool mHasTouchB = false;
    bool mTouchDown = false;
};

} // namespace moregames
