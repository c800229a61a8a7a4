// The window's presence as the shell turns it into the application's suspend and resume:
// sequences of window events as window managers send them, for an application that runs
// without the focus (a band) and one that does not (a solo game).
#include "host/WindowPresence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Event = WindowPresence::Event;
using Change = WindowPresence::Change;

struct Step {
    Event event;
    Change change;
    bool active; // after the event
};

struct Road {
    const char* name;
    bool runsWithoutFocus;
    std::vector<Step> steps;
};

constexpr Change kNone = Change::kNone;
constexpr Change kSuspend = Change::kSuspend;
constexpr Change kResume = Change::kResume;

const Road kRoads[] = {
    // The focus goes to another window and back: a band plays on, a solo game pauses.
    {"band, focus to another window and back",
     true,
     {{Event::kFocusLost, kNone, true}, {Event::kFocusGained, kNone, true}}},
    {"solo, focus to another window and back",
     false,
     {{Event::kFocusLost, kSuspend, false}, {Event::kFocusGained, kResume, true}}},
    // Minimized (the focus goes first, then the window is hidden and minimized), then
    // restored (shown, restored, the focus back).
    {"band, minimized and restored",
     true,
     {{Event::kFocusLost, kNone, true},
      {Event::kHidden, kSuspend, false},
      {Event::kMinimized, kNone, false},
      {Event::kShown, kResume, true},
      {Event::kRestored, kNone, true},
      {Event::kFocusGained, kNone, true}}},
    {"solo, minimized and restored",
     false,
     {{Event::kFocusLost, kSuspend, false},
      {Event::kMinimized, kNone, false},
      {Event::kRestored, kNone, false},
      {Event::kFocusGained, kResume, true}}},
    // A band window without the focus is minimized: it leaves the foreground then.
    {"band, minimized without the focus",
     true,
     {{Event::kFocusLost, kNone, true},
      {Event::kMinimized, kSuspend, false},
      {Event::kRestored, kResume, true}}},
    // A solo window given the focus back while still minimized waits to be restored.
    {"solo, focus back while minimized",
     false,
     {{Event::kMinimized, kSuspend, false},
      {Event::kFocusLost, kNone, false},
      {Event::kFocusGained, kNone, false},
      {Event::kRestored, kResume, true}}},
    // Events that change nothing: a first showing, a restore from maximized, a focus gained
    // that was never lost.
    {"band, nothing to change",
     true,
     {{Event::kShown, kNone, true},
      {Event::kRestored, kNone, true},
      {Event::kFocusGained, kNone, true}}},
};

TEST(WindowPresenceTest, SuspendsOnlyWhenTheWindowLeavesTheForegroundOrASoloGameLosesTheFocus) {
    for (const Road& road : kRoads) {
        WindowPresence presence;
        int n = 0;
        for (const Step& step : road.steps) {
            EXPECT_EQ(presence.On(step.event, road.runsWithoutFocus), step.change)
                << road.name << ", step " << n;
            EXPECT_EQ(presence.IsActive(), step.active) << road.name << ", step " << n;
            ++n;
        }
    }
}

} // namespace
