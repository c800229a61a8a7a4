/*
 * Loops over reading the OS event queue until a tick is due. Each pass reads at most one event,
 * runs afterRead, checks leave, and then either handles the event and reads again or, once the
 * queue is empty, returns for a due tick. When no tick is due, the pump waits or sleeps until the
 * pacer's deadline.
 */
#include "host/EventPump.h"

#include <algorithm>
#include <chrono>
#include <thread>

bool EventPump::WaitForTick(const bool& active, const Handler& handle,
                            const std::function<void()>& afterRead,
                            const std::function<bool()>& leave) {
    using Clock = FramePacer::Clock;
    SDL_Event event;
    for (;;) {
        const auto now = Clock::now();
        // Nothing is due while inactive, so the pump never returns true then.
        const bool due = active && mPacer.IsDue(now);
        bool got = false;
        if (due || !mWaitOnEvents) {
            // What the OS holds is read now, without waiting; once the queue is empty a due
            // tick runs.
            got = SDL_PollEvent(&event) != 0;
        } else {
            const auto remaining =
                std::chrono::duration_cast<std::chrono::milliseconds>(mPacer.GetDeadline() - now)
                    .count();
            // The truncated remainder is raised to at least 1 ms, so a deadline 0.4 ms away waits
            // 1 ms. Inactive, the wait is capped at 100 ms so that afterRead and leave still run
            // regularly.
            got =
                SDL_WaitEventTimeout(
                    &event, active ? static_cast<int>(std::max<int64_t>(remaining, 1)) : 100) != 0;
        }
        if (afterRead) {
            afterRead();
        }
        // Checked before the event is handled: an event read in the same pass as leaving is
        // dropped.
        if (leave && leave()) {
            return false;
        }
        if (got) {
            handle(event);
            continue;
        }
        // Reached only when the read found nothing, so a due tick runs only on an emptied queue.
        if (due) {
            return true;
        }
        if (!mWaitOnEvents) {
            if (active) {
                std::this_thread::sleep_until(mPacer.GetDeadline());
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}
