#pragma once

#include <chrono>

// The frame timer on monotonic deadlines: ticks fall on a fixed grid of periods from the
// start; a late tick fires once and the ticks it missed are not replayed.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(std::chrono::microseconds period = std::chrono::microseconds(15000))
        : mPeriod(period) {}

    // Starts the grid one period after now (activation).
    void Start(Clock::time_point now) { mDeadline = now + mPeriod; }
    Clock::time_point GetDeadline() const { return mDeadline; }
    bool IsDue(Clock::time_point now) const { return now >= mDeadline; }
    // After a tick: the next deadline on the grid that still lies ahead of now.
    void OnTicked(Clock::time_point now) {
        mDeadline += mPeriod;
        if (mDeadline <= now) {
            mDeadline += mPeriod * ((now - mDeadline) / mPeriod + 1);
        }
    }
    std::chrono::microseconds GetPeriod() const { return mPeriod; }

private:
    std::chrono::microseconds mPeriod;
    Clock::time_point mDeadline{};
};
