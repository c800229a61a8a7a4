#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "framework/Array.h"

class Package;

// The queue of package loads that the frame runs after rendering, oldest first.
class PackageLoader {
public:
    // How long the queued loads of one frame may go on before the rest wait for the next
    // frame (the frame timer fires every 15 ms; the frame's own work takes a few of them).
    static constexpr int64_t kFrameBudgetUs = 5000;

    // What the queue has loaded since the program began: packages finished, their bytes in
    // the library file, and the time the steps took on the clock.
    struct Totals {
        int64_t packages = 0;
        int64_t bytes = 0;
        int64_t us = 0;
    };

    static PackageLoader* GetInstance();

    // Every queued load waits this long from its request before its first step, while the
    // frames go on, as loads from a slow disk do (the program's --load-latency, for tests);
    // 0, the default, starts them at once.
    void SetLatencyMs(int32_t ms) { mLatencyMs = ms > 0 ? ms : 0; }
    int32_t GetLatencyMs() const { return mLatencyMs; }
    const Totals& GetTotals() const { return mTotals; }

    // Sets the package's state to "load requested" and appends it.
    void InsertPackageInQueue(Package* package);
    // Removes the last occurrence of the package; nothing when absent. (Package::Unload calls
    // it, and destroys what a begun load built.)
    void RemovePackageFromQueue(Package* package);
    // Loads every queued package in request order. A package that fails to load is marked
    // failed and dropped, and the queue goes on with the next one.
    void LoadQueuedPackages();
    // The same in request order, but only as far as about `budgetUs` microseconds go: the
    // loads run in steps (a package's start, with its body inflated and its header read, then
    // one entry a step), and once the steps of this call have taken that long the rest waits
    // for the next call, the package at the head going on where it stopped. At least one step
    // is taken per call, so a queue always moves on. The frame spreads the loads of a new
    // screen, and a package larger than the budget, over its ticks this way.
    void LoadQueuedPackages(int64_t budgetUs);

    int32_t GetCount() const { return mQueue.GetCount(); }
    int32_t GetCapacity() const { return mQueue.GetCapacity(); }
    Package* GetAt(int32_t i) const { return mQueue[i]; }
    bool IsQueued(const Package* package) const;
    // Cancels every queued load (the end of the program).
    void CancelAll();

private:
    using Clock = std::chrono::steady_clock;

    PackageLoader() = default;
    // False while the head's latency has not passed.
    bool IsHeadDue(Clock::time_point now) const;

    Array<Package*> mQueue;
    // When each queued package was queued, side by side with the queue (kept only while a
    // latency is set).
    std::vector<Clock::time_point> mQueuedAt;
    int32_t mLatencyMs = 0;
    Totals mTotals;
};
