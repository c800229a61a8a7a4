#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "services/IPhoneHTTPSocket.h"

namespace test {

// Runs the HTTP read thread for the lifetime of the object (a test's fixture holds one).
class ReadThreadScope {
public:
    ReadThreadScope() { mStarted = IPhoneHTTPSocket_StartReadThread(); }
    ~ReadThreadScope() { IPhoneHTTPSocket_StopReadThread(); }
    ReadThreadScope(const ReadThreadScope&) = delete;
    ReadThreadScope& operator=(const ReadThreadScope&) = delete;
    bool Started() const { return mStarted; }

private:
    bool mStarted = false;
};

// Calls `step` until it returns true, yielding a millisecond of real time between calls,
// for as long as bytes take to cross the loopback. The limit is a safety net against a
// hang (the test then fails), never a timing check. True when `step` returned true.
inline bool PumpUntil(const std::function<bool()>& step, int limitMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!step()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
