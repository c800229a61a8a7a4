/*
 * Runs the button's state machine: pen and select-key messages arrive in OnDefaultMsg, which
 * updates the selected and pushed flags and sends each change to the selection itself through
 * Notify. ApplyPush is the shared place where a press starts the repeat clock and a release stops
 * it. While registered, OnTime adds each frame delta to the timer and sends a repeat once the
 * timer passes the interval. Disabling clears the push, then the selection, then the enabled flag,
 * sending one message for each.
 */
#include "graphics/Selection.h"

#include "framework/Package.h"
#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"

Selection::Selection() {
    SetPassThrough(false);
}

Selection::~Selection() {
    // Covers a selection destroyed while its repeat clock is still registered.
    UnRegisterInGlobalTime();
}

ClassRecord const* Selection::AsClass() {
    return LinkClass(kTypeId, Viewport::AsClass());
}

ClassRecord const* Selection::GetClass() const {
    return AsClass();
}

Component* Selection::ForwardFocus() {
    if (mEnabled && mFocusTarget != nullptr) {
        return mFocusTarget;
    }
    return this;
}

void Selection::SetSelectedState(bool selected, bool notify, bool param) {
    if (!mEnabled) {
        return;
    }
    if (mSelected != selected) {
        mSelected = selected;
        Notify(FrameworkMsg::kSelectedChanged, selected ? 1 : 0);
    }
    if (selected && notify) {
        Notify(FrameworkMsg::kActivated, param ? 1 : 0);
    }
}

void Selection::ApplyPush(bool pushed) {
    mPushed = pushed;
    if (!pushed) {
        StopRepeat();
    } else if (mAutoRepeat) {
        // Starting below zero delays the first repeat. With 100 ms deltas the timer runs -250,
        // -150, -50, 50, 150, 250, so the sixth tick (600 ms) is the first above 150.
        mRepeatTimer = kRepeatStart;
        RegisterInGlobalTime();
    }
    Notify(FrameworkMsg::kPushed, pushed ? 1 : 0);
}

void Selection::StopRepeat() {
    UnRegisterInGlobalTime();
}

void Selection::SetPushedState(bool pushed) {
    if (!mEnabled || mPushed == pushed) {
        return;
    }
    ApplyPush(pushed);
}

void Selection::SetEnabledState(bool enabled) {
    if (mEnabled == enabled) {
        return;
    }
    if (enabled) {
        mEnabled = true;
        Notify(FrameworkMsg::kEnabledChanged, 1);
        return;
    }
    // A push ended by disabling is reported as 3 (cancelled), not 0, so listeners do not take it
    // for a click.
    if (mPushed) {
        mPushed = false;
        StopRepeat();
        Notify(FrameworkMsg::kPushed, 3);
    }
    if (mSelected) {
        mSelected = false;
        Notify(FrameworkMsg::kSelectedChanged, 0);
    }
    mEnabled = false;
    Notify(FrameworkMsg::kEnabledChanged, 0);
    // Focus held by a child moves onto the disabled selection itself.
    if (DescendentOrSelfHasFocus()) {
        TakeFocus();
    }
}

void Selection::OnTime(int32_t, int32_t delta) {
    mRepeatTimer += delta;
    // The test is strictly greater: a timer of exactly 150 waits for the next tick.
    if (mRepeatTimer <= kRepeatInterval) {
        return;
    }
    // The excess is dropped: the next repeat needs another full interval.
    mRepeatTimer = 0;
    Notify(FrameworkMsg::kPushed, 2);
}

int32_t Selection::OnDefaultMsg(Component*, int32_t id, int32_t param) {
    switch (id) {
    case FrameworkMsg::kKeyUp:
    case FrameworkMsg::kKeyDown:
    case FrameworkMsg::kKeyPressed: {
        if (param != kSelectKey) {
            return 0;
        }
        // Only kKeyUp releases. A repeated press while already pushed sends nothing, because
        // wanted equals mPushed. The select key is consumed (returns 1) even when the selection is
        // disabled.
        const bool wanted = id != FrameworkMsg::kKeyUp;
        if (mEnabled && wanted != mPushed) {
            ApplyPush(wanted);
        }
        return 1;
    }
    case FrameworkMsg::kPenDown:
    case FrameworkMsg::kPenDrag:
        if (!mEnabled) {
            return 1;
        }
        // Each pen down or drag message sends -124/1 again, but the push starts only once.
        if (!mSelected) {
            mSelected = true;
            Notify(FrameworkMsg::kSelectedChanged, 1);
        }
        Notify(FrameworkMsg::kActivated, 1);
        if (!mPushed) {
            ApplyPush(true);
        }
        return 1;
    case FrameworkMsg::kPenUp:
        // Release, and so a click, needs the selection to be both selected and still pushed. After
        // a pen-left cancel, mPushed is already false.
        if (mEnabled && mSelected && mPushed) {
            ApplyPush(false);
        }
        return 1;
    case FrameworkMsg::kPenLeft:
    case FrameworkMsg::kPenCancelled:
        // This path has no enabled check: any pending push is cancelled with 3.
        if (mPushed) {
            mPushed = false;
            StopRepeat();
            Notify(FrameworkMsg::kPushed, 3);
        }
        return 1;
    default:
        return 0;
    }
}

void Selection::OnSerialize(Package& package) {
    Viewport::OnSerialize(package);
    if (package.IsReadFailing()) {
        return;
    }
    mFocusTarget =
        static_cast<Component*>(package.SerializePointer(Component::kTypeId, true, false));
    uint8_t enabled = 0;
    int8_t hotkey = -1;
    int16_t command = 0;
    uint8_t autoRepeat = 0;
    package.SerializeBytes(&enabled, 1);
    package.SerializeBytes(&hotkey, 1);
    package.SerializeBytes(&command, 2);
    package.SerializeBytes(&autoRepeat, 1);
    // The package fields are read into locals of their stored width, then converted here.
    mEnabled = enabled != 0;
    mHotkey = hotkey;
    mCommand = command;
    mAutoRepeat = autoRepeat != 0;
}
