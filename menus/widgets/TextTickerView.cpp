/*
 * Drives a TickerView back and forth over a clipped text. SetTickerViewport records the text's
 * start position and starts the first slide. Each stop reported by the base reverses direction and
 * restarts after the pause.
 */
#include "menus/widgets/TextTickerView.h"

TextTickerView::TextTickerView(bool wrap, bool inverted, int32_t pause, int32_t interval,
                               int32_t step, int32_t)
    : mPause(pause), mMoveInterval(interval), mMoveStep(step) {
    SetController(&mController);
    SetWrap(wrap);
    SetInverted(inverted);
}

TextTickerView::~TextTickerView() {
    SetController(nullptr);
}

bool TextTickerView::NeedsToTick() {
    const Viewport* viewport = GetTickerViewport();
    return viewport != nullptr && viewport->GetFirstChild() != nullptr &&
           viewport->GetWidth() < viewport->GetFirstChild()->GetWidth();
}

void TextTickerView::OnStopFromConstraint() {
    if (IsLeftVisible()) {
        SetScrollSpeed(mMoveInterval, -mMoveStep);
        Start(mPause);
    } else if (IsRightVisible()) {
        SetScrollSpeed(mMoveInterval, mMoveStep);
        Start(mPause);
    }
}

void TextTickerView::SetTickerViewport(Viewport* viewport) {
    if (HasTickerViewport()) {
        // Returns the text in the old viewport to its start before switching.
        SetX(mHomeX);
    }
    TickerView::SetTickerViewport(viewport);
    if (viewport == nullptr || viewport->GetFirstChild() == nullptr) {
        return;
    }
    mHomeX = GetX();
    SetScrollSpeed(mMoveInterval, -mMoveStep);
    // Starts only when the text's far end is out of view: the right end normally, the left end
    // when inverted.
    if (IsInverted() ? !IsLeftVisible() : !IsRightVisible()) {
        Start(mPause);
    }
}
