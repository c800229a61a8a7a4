/*
 * Keeps two flags, away and waiting for the focus, and reports suspend or resume only when an
 * event moves the application between active and inactive.
 */
#include "host/WindowPresence.h"

WindowPresence::Change WindowPresence::On(Event event, bool runsWithoutFocus) {
    const bool wasActive = IsActive();
    switch (event) {
    case Event::kFocusLost:
        // When the application runs without the focus, losing it leaves the waiting flag
        // unchanged.
        if (runsWithoutFocus) {
            return Change::kNone;
        }
        mWaitingForFocus = true;
        break;
    case Event::kFocusGained:
        mWaitingForFocus = false;
        break;
    case Event::kMinimized:
    case Event::kHidden:
        mAway = true;
        break;
    case Event::kRestored:
    case Event::kShown:
        mAway = false;
        break;
    }
    if (wasActive == IsActive()) {
        return Change::kNone;
    }
    return wasActive ? Change::kSuspend : Change::kResume;
}
