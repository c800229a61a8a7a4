/*
 * Turns the pen messages of one scroller into row presses, drags, glides and spring backs.
 * OnPenMsg decides for each message whether the row under the pen gets it (ForwardMsgToSelection,
 * which makes the rows hittable for one hit test) or the content moves (Move). StopScrolling ends
 * a drag by handing its last step to the ScrollerHelper glide, or by springing back when the step
 * was small. The helper calls OnScrollEnd when its glide ends, which springs the content back
 * inside if it is past a limit. The spring back runs in OnTime while the controller is registered
 * in global time, and OnDelete jumps it to its end and frees the helper.
 */
#include "game/widgets/ScrollerPenController.h"

#include "application/Application.h"
#include "framework/PenManager.h"
#include "game/Utilities.h"
#include "game/widgets/ScrollerHelper.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Viewport.h"

namespace {

// Hit-tests the whole application at the pen position unpacked from param, with both coordinates
// narrowed to 16 bits; without an application there is nothing under the pen and the answer is
// null.
Component* ComponentUnder(int32_t param) {
    Application* app = Application::GetInstance();
    if (app == nullptr) {
        return nullptr;
    }
    return app->GetHitTestComponent(static_cast<int16_t>(VnPenManager::GetPenPositionX(param)),
                                    static_cast<int16_t>(VnPenManager::GetPenPositionY(param)));
}

Selection* AsSelection(Component* component) {
    return AsKind<Selection>(component);
}

// Everything inside `component` stops answering hit tests, so that a touch on a row's text or
// picture reaches the scroller (the rows themselves are switched by the controller).
void MakeInsidePassThrough(Component* component) {
    // Only viewports have their children walked, so a row that is not a viewport has nothing
    // inside it changed; each child is switched before its own children are visited.
    auto* viewport = AsKind<Viewport>(component);
    for (Component* child = viewport != nullptr ? viewport->GetFirstChild() : nullptr;
         child != nullptr; child = child->GetNextSibling()) {
        child->SetPassThrough(true);
        MakeInsidePassThrough(child);
    }
}

} // namespace

ScrollerPenController::ScrollerPenController(Scroller* scroller, int32_t cut, bool elementsPrepared)
    : mScroller(scroller), mCut(cut) {
    // The helper is made even for a null scroller, so OnDelete and the destructor always have it
    // to free; OnPenMsg alone guards against the null scroller.
    mHelper = new ScrollerHelper(this, scroller, cut);
    if (scroller == nullptr) {
        return;
    }
    // Only element 0 decides: a list whose first element is a selection is handled as rows to
    // press, and any other list is dragged as one block.
    mHasSelections =
        scroller->GetNumElements() >= 1 && AsSelection(scroller->GetElementAt(0)) != nullptr;
    // The scroller must answer hit tests itself, or the pen manager would send the touch to
    // whatever lies behind it.
    scroller->SetPassThrough(false);
    // The touches go to the scroller, which the menu's pen handling sees: the window and what
    // the rows hold never take them. A list of rows lets the row under the pen have them
    // through the controller; a list of other content (a page of text) is dragged as a whole.
    if (Viewport* window = scroller->GetWindow()) {
        window->SetPassThrough(true);
    }
    // With elementsPrepared set the loop never runs; otherwise each element and everything inside
    // it is made pass-through once, here.
    for (int i = 0; !elementsPrepared && i < scroller->GetNumElements(); ++i) {
        PrepareElement(scroller->GetElementAt(i));
    }
}

// Static, so a menu can prepare a row before any controller exists. The inside is switched first,
// then the element itself.
void ScrollerPenController::PrepareElement(Component* element) {
    MakeInsidePassThrough(element);
    if (element != nullptr) {
        element->SetPassThrough(true);
    }
}

// OnDelete leaves mHelper null, so a controller whose OnDelete already ran does nothing more here.
ScrollerPenController::~ScrollerPenController() {
    if (mHelper != nullptr) {
        OnDelete();
    }
}

// The offset is read along the scroller's own axis; with no scroller or no window it is 0.
int32_t ScrollerPenController::GetContentOffset() const {
    const Viewport* window = mScroller != nullptr ? mScroller->GetWindow() : nullptr;
    if (window == nullptr) {
        return 0;
    }
    return mScroller->IsVertical() ? window->GetOffset().y : window->GetOffset().x;
}

// This can be below 0 for a list shorter than its window; StartSpringBackIfOutside and the
// half-speed check both take that into account.
int32_t ScrollerPenController::GetBottomLimit() const {
    return Utilities::GetBottomScrollOffsetLimit(mScroller, mCut);
}

int32_t ScrollerPenController::GetLastDragStep() const {
    return mScroller != nullptr ? mScroller->GetScrollStep() : 0;
}

// Scrollable when the content is longer than the window less the cut. Example: total 500, visible
// 400, cut 20 gives 500 > 380, so it drags; a total of 370 gives 370 > 380, false, and it never
// drags.
bool ScrollerPenController::IsScrollable() const {
    return mScroller != nullptr && mScroller->GetNumElements() >= 1 &&
           mScroller->GetTotalScrollingSize() > mScroller->GetVisibleWindowSize() - mCut;
}

// Only the elements themselves are switched, not what they hold, so a hit test made between the
// two calls finds the row and never its text or picture.
void ScrollerPenController::SetElementsPassThrough(bool passThrough) {
    for (int i = 0; i < mScroller->GetNumElements(); ++i) {
        if (Component* element = mScroller->GetElementAt(i)) {
            element->SetPassThrough(passThrough);
        }
    }
}

// The signed delta is narrowed to 16 bits; OnPenMsg passes -dy, so the content follows the finger.
void ScrollerPenController::Move(int32_t delta) {
    Utilities::ScrollVertically(mScroller, static_cast<int16_t>(delta));
}

// The target is the offset clamped into [0, bottom]. Example: offset -30 gives 0; offset 520 with
// bottom 480 gives 480; offset 200 stays put and no spring back starts.
void ScrollerPenController::StartSpringBackIfOutside() {
    const int32_t offset = GetContentOffset();
    const int32_t bottom = GetBottomLimit();
    int32_t target = offset < 0 ? 0 : offset;
    // A list shorter than its window has a bottom limit below 0: its top is the only limit.
    if (target > bottom && bottom >= 0) {
        target = bottom;
    }
    if (target == offset) {
        return;
    }
    mSpringTarget = static_cast<int16_t>(target);
    mSpringStart = static_cast<int16_t>(offset);
    mSpringElapsed = 0;
    RegisterInGlobalTime();
}

// The row is unselected first, then sent a pen-left, so it drops its pressed look and will not run
// its command on release.
void ScrollerPenController::CancelTracked() {
    if (mTracked == nullptr) {
        return;
    }
    if (Selection* row = AsSelection(mTracked)) {
        row->SetSelectedState(false, false, true);
    }
    mTracked->SendMsg(nullptr, FrameworkMsg::kPenLeft, 0);
    mTracked = nullptr;
}

// A pen down is classified once; drags and pen-lefts then move the content or go to the row, and a
// pen up finishes with the row. The drag itself is ended by the menu through StopScrolling, not
// here.
bool ScrollerPenController::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    if (mScroller == nullptr) {
        return false;
    }
    const auto y = static_cast<int16_t>(VnPenManager::GetPenPositionY(param));
    switch (id) {
    case FrameworkMsg::kPenDown: {
        // A touch during a glide stops it at once, and the content springs back if the glide left
        // it past an end.
        if (mHelper->IsGliding()) {
            mHelper->StopScroll();
            StartSpringBackIfOutside();
        }
        // Content that is not rows can be dragged only when the touch landed on the scroller
        // itself.
        if (!mHasSelections) {
            mState = sender == mScroller ? kDragAllowed : kIdle;
        } else {
            // The rows answer hit tests only for this one test, so it finds the row under the pen;
            // then they are pass-through again.
            SetElementsPassThrough(false);
            Component* under = ComponentUnder(param);
            SetElementsPassThrough(true);
            mState = AsSelection(under) != nullptr ? kPressed : kIdle;
            // While a spring back runs, the press is not passed to the row; a press on a row turns
            // straight into a drag, so the list can be caught mid-motion.
            if (!IsSpringingBack()) {
                ForwardMsgToSelection(id, param);
            } else if (mState == kPressed) {
                mState = kDragAllowed;
            }
        }
        // Every later dy is measured from this reference.
        mLastY = y;
        break;
    }
    case FrameworkMsg::kPenDrag:
    case FrameworkMsg::kPenLeft: {
        if (mState == kIdle) {
            break;
        }
        if (IsScrollable()) {
            // dy is the finger's travel since the last reference, positive when moving down the
            // screen.
            int32_t dy = y - mLastY;
            if (mState == kPressed) {
                // More than 3 pixels either way turns a press into a drag. Example: down at 100,
                // drag to 104 gives dy 4, so dragging is allowed and the reference moves to 104,
                // so the drag starts from there and not from the touch down.
                if (dy > kDragThreshold || dy < -kDragThreshold) {
                    mState = kDragAllowed;
                    mLastY = y;
                }
            } else if (dy != 0) {
                const int32_t offset = GetContentOffset();
                // Past either end the content moves at half the finger's speed; an odd step leaves
                // one pixel in mCarry, which joins the next odd step. Example: dy 5 gives carry 1
                // and a move of 2; the next dy 3 becomes 3 + 1 + 1 = 5 and moves 2 more, clearing
                // the carry.
                if (offset < GetTopLimit() || offset > GetBottomLimit()) {
                    const int32_t sign = dy > 0 ? 1 : -1;
                    if (dy % 2 != 0) {
                        if (mCarry == 0) {
                            mCarry = sign;
                        } else {
                            dy = dy + mCarry + sign;
                            mCarry = 0;
                        }
                    }
                    dy /= 2;
                }
                // The step is stored as a magnitude for the glide, and the state keeps the
                // direction: finger moving up is kDragUp. Example: dy -6 stores step 6 and moves
                // the content by +6.
                if (dy < 0) {
                    mScroller->SetScrollStep(static_cast<int16_t>(-dy));
                    Move(-dy);
                    mState = kDragUp;
                } else {
                    mScroller->SetScrollStep(static_cast<int16_t>(dy));
                    Move(-dy);
                    mState = kDragDown;
                }
                // Once the content moves, any row that took the press is cancelled so it cannot
                // fire.
                if (mHasSelections) {
                    CancelTracked();
                }
                // The reference moves only when the content moved, so travel below a pixel is
                // never lost.
                mLastY = y;
            }
        }
        // While not dragging, the row under the pen still sees the drag or leave, so it can follow
        // the finger on and off itself.
        if (mHasSelections && mState != kDragDown && mState != kDragUp) {
            ForwardMsgToSelection(id, param);
        }
        break;
    }
    // The release reaches the row first so it can run its command. A tracked row whose subtype
    // code is 0 is then cancelled as well. The drag state is left for StopScrolling to reset.
    case FrameworkMsg::kPenUp:
        if (mHasSelections) {
            ForwardMsgToSelection(id, param);
            if (mTracked != nullptr) {
                Selection* row = AsSelection(mTracked);
                if (row != nullptr && row->GetSubtypeCode() == 0) {
                    CancelTracked();
                }
                mTracked = nullptr;
            }
        }
        break;
    default:
        break;
    }
    // Never consumes the message, so the menu's own pen handling always runs after this.
    return false;
}

// Hit-tests with the rows made hittable, cancels a tracked row the pen has moved off, delivers the
// message to the selection under the pen and tracks it. Returns whether a selection got it; the
// rows are always pass-through again on return.
bool ScrollerPenController::ForwardMsgToSelection(int32_t id, int32_t param) {
    SetElementsPassThrough(false);
    Component* under = ComponentUnder(param);
    if (mTracked != nullptr && under != mTracked) {
        CancelTracked();
    }
    bool delivered = false;
    if (AsSelection(under) != nullptr) {
        under->SendMsg(nullptr, id, param);
        mTracked = under;
        delivered = true;
    }
    SetElementsPassThrough(true);
    return delivered;
}

// A press or an allowed drag that never moved is just reset. A real drag glides on when its last
// step was more than 3 pixels, at 40 times the step, signed by direction. Example: dragging up
// with step 6 gives a speed of -240 pixels per second. A smaller step only springs back if needed.
void ScrollerPenController::StopScrolling() {
    if (mState == kIdle) {
        return;
    }
    if (mState == kDragDown || mState == kDragUp) {
        const int32_t step = GetLastDragStep();
        if (step > kMinInertiaStep) {
            const int32_t direction = mState == kDragUp ? -1 : 1;
            mHelper->Scroll(direction * step * kInertiaSpeedMultiplier);
        } else {
            StartSpringBackIfOutside();
        }
    }
    // These are reset for every state but idle, so the next touch starts with no carry and no
    // reference.
    mCarry = 0;
    mLastY = -1;
    mState = kIdle;
}

// Reached when the helper's glide ends; the glide may have carried the content past an end.
void ScrollerPenController::OnScrollEnd() {
    StartSpringBackIfOutside();
}

// A cubic ease-out over 600 ms: p is the percent of time used and q what is left, and the position
// is target − (target − start)·q³/10⁶. Example: start 520, target 480, 300 ms in: p = 50, q = 50,
// q³ = 125000, and the position is 480 − (−40·125000/10⁶) = 485, so 35 of the 40 pixels are
// already covered.
void ScrollerPenController::OnTime(int32_t, int32_t elapsed) {
    mSpringElapsed += elapsed;
    // Clamping keeps p at 100 at most and q at 0 at least, so the last tick lands exactly on the
    // target.
    if (mSpringElapsed > kSpringBackMs) {
        mSpringElapsed = kSpringBackMs;
    }
    const int32_t p = mSpringElapsed * 100 / kSpringBackMs;
    const int32_t q = 100 - p;
    // 64-bit: a distance of a few thousand pixels times q^3 passes 2^31.
    const auto position = static_cast<int32_t>(
        mSpringTarget - int64_t{mSpringTarget - mSpringStart} * q * q * q / 1000000);
    // The content is moved by the difference to the wanted position, so any movement made
    // meanwhile is absorbed and errors do not build up.
    Move(position - GetContentOffset());
    if (mSpringElapsed >= kSpringBackMs || position == mSpringTarget) {
        UnRegisterInGlobalTime();
    }
}

// A running spring back is finished at once by putting the window straight on its target; then the
// glide is stopped and the helper freed. A second call finds nothing registered and no helper, and
// does nothing.
void ScrollerPenController::OnDelete() {
    if (IsRegisteredInGlobalTime()) {
        if (mScroller != nullptr && mScroller->GetWindow() != nullptr) {
            if (mScroller->IsVertical()) {
                mScroller->GetWindow()->OffsetTo(0, mSpringTarget);
            } else {
                mScroller->GetWindow()->OffsetTo(mSpringTarget, 0);
            }
        }
        UnRegisterInGlobalTime();
    }
    if (mHelper != nullptr) {
        mHelper->OnDelete();
        delete mHelper;
        mHelper = nullptr;
    }
}
