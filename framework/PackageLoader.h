#pragma once

#include <cstdint>

#include "framework/Array.h"

class Package;

// The queue of package loads that the frame runs after rendering, oldest first.
class PackageLoader {
public:
    // How long the queued loads of one frame may go on before the rest wait for the next
    // frame (the frame timer fires every 15 ms; the frame's own work takes a few of them).
    static constexpr int64_t kFrameBudgetUs = 5000;

    static PackageLoader* GetInstance();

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
    PackageLoader() = default;

    Array<Package*> mQueue;
};
