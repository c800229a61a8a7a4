#pragma once

#include <SDL2/SDL.h>

#include <functional>

#include "host/FramePacer.h"

// The shell's wait between ticks: it hands every OS event to the shell while the frame timer
// runs, and returns when the next tick is due. SDL stamps an event with the moment it reads the
// event from the OS, so the events waiting are read before the due check: a press made while
// the program was busy (a long tick, a late wake) is read, and stamped, before the tick that
// was due runs, rather than after it.
class EventPump {
public:
    using Handler = std::function<void(const SDL_Event&)>;

    // `waitOnEvents`: SDL can sleep until an OS event comes (a window exists); otherwise the
    // pump polls and sleeps to the deadline.
    EventPump(FramePacer& pacer, bool waitOnEvents) : mPacer(pacer), mWaitOnEvents(waitOnEvents) {}

    // Returns when `active` holds and the pacer's deadline has come, every event read up to
    // then having gone to `handle` (which may change `active`). `afterRead` runs after each
    // read of the queue, event or not (the shell turns signals into its quit request there).
    // Returns at once, whatever the deadline, once `leave` holds after a read (the shell's
    // display is gone); false then, true when the tick is due.
    bool WaitForTick(const bool& active, const Handler& handle,
                     const std::function<void()>& afterRead = {},
                     const std::function<bool()>& leave = {});

private:
    FramePacer& mPacer;
    bool mWaitOnEvents;
};
