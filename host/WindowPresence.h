#pragma once

// Whether the application runs, from what happens to its window. The window stands for the
// phone's screen: minimized or hidden, the game is in the background and is suspended (a band
// member then leaves its band). Losing the focus to another window is not that: the windows
// of a local band share one display and only one holds the focus, so an application that runs
// without the focus (RunsWithoutFocus: a band) goes on; any other is suspended until the focus
// comes back, as a solo game pauses. Main thread only.
class WindowPresence {
public:
    enum class Event { kFocusLost, kFocusGained, kMinimized, kHidden, kRestored, kShown };
    enum class Change { kNone, kSuspend, kResume };

    // What the event changes: the application is to be suspended, resumed, or left as it is.
    // `runsWithoutFocus` is read when the focus goes.
    Change On(Event event, bool runsWithoutFocus);
    // Neither minimized or hidden nor waiting for the focus.
    bool IsActive() const { return !mAway && !mWaitingForFocus; }

private:
    bool mAway = false;            // minimized or hidden
    bool mWaitingForFocus = false; // suspended when the focus went
};
