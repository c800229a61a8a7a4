#pragma once

#include <cstdint>

#include "game/BaseController.h"
#include "menus/widgets/TickerView.h"

// The ticker of the menus' long texts: put into a clipping viewport whose first child is a
// text wider than the viewport, it waits `pause` ms, slides the text left by `step` pixels
// every `interval` ms until its right end is in view, waits again (the pause plus one
// interval), slides back until its left end is in view, and so on. A text that fits never
// moves. Moving it to another viewport (or to none) puts the text back where it started.
// Messages forwarded by the viewport reach a plain controller that ignores them.
class TextTickerView : public TickerView {
public:
    TextTickerView(bool wrap, bool inverted, int32_t pause, int32_t interval, int32_t step,
                   int32_t = 0);
    ~TextTickerView() override;

    bool NeedsToTick() override;
    void OnStopFromConstraint() override;
    virtual void SetTickerViewport(Viewport* viewport);

private:
    BaseController mController;
    int16_t mHomeX = 0;
    int32_t mPause;
    int32_t mMoveInterval;
    int32_t mMoveStep;
};
