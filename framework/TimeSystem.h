#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "framework/FixedPoint.h"
#include "framework/HashIndex.h"
#include "framework/TimeControlled.h"

// A clock of the time tree. It keeps its own total time, a speed and a pause
// flag, and passes its scaled time on to the objects registered in it, which
// may be time systems themselves. Registered objects belong to the time system:
// destroying it releases every child still registered.
//
// Removal is cheap during a tick: the child's slot is nulled and the table is
// compacted once at the end of the tick, without keeping the order. Tables of many
// children find a child's slot through an index beside the table, so registering and
// unregistering cost the same among ten thousand children as among ten.
class TimeSystem : public TimeControlled {
public:
    static constexpr int kTypeId = 85;

    TimeSystem() = default;
    ~TimeSystem() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // The tick: scales delta by the speed, advances the total time and ticks the
    // children, unless paused. `total` is ignored: the clock keeps its own.
    void OnTime(int32_t total, int32_t delta) override;

    virtual void Register(TimeControlled const* child);
    virtual void UnRegister(TimeControlled const* child);
    virtual void SetTotalTimeRecursively(int32_t total);
    virtual void CleanUpTimeTable();
    virtual void SendOnTime(int32_t total, int32_t delta);

    void UnRegisterAll();
    bool IsRegistered(TimeControlled const* child) const;
    // Slots, null ones (removed since the last compaction) included.
    int32_t GetNbChildren() const { return mChildren.GetCount(); }
    TimeControlled* GetChild(int32_t i) const { return mChildren[i]; }

    void Start() { mPaused = false; }
    void Stop() {
        mTotalTime = 0;
        mPaused = true;
    }
    bool IsPaused() const { return mPaused || mSpeed == VnFixed::FromFloat(0.0f); }

    int32_t GetTotalTime() const { return mTotalTime; }
    void SetTotalTime(int32_t total) { mTotalTime = total; }
    VnFixed GetTimeFlowSpeed() const { return mSpeed; }
    // 0 freezes the clock like a pause; a negative speed runs it backwards.
    void SetTimeFlowSpeed(VnFixed const& speed) { mSpeed = speed; }

    // Animations call this when they start; controllers need no refresh here.
    void RefreshAllControllersIncluded() {}

protected:
    // The table for a subclass (or a reader) that changes it directly; the index is rebuilt
    // before its next use.
    PtrArray<TimeControlled>& Children() {
        mIndexed = false;
        return mChildren;
    }

private:
    // Tables of this many slots or more are indexed.
    static constexpr int32_t kIndexedFrom = 32;

    // The slot of the child (the last one holding it), or -1.
    int32_t SlotOf(TimeControlled const* child) const;
    // Whether the index can answer: the table is large enough and the index matches it
    // (rebuilt here when it went stale). A table holding a child twice is searched instead.
    bool UseIndex() const;

    VnFixed mSpeed = VnFixed::FromFloat(1.0f);
    int32_t mTotalTime = 0;
    PtrArray<TimeControlled> mChildren;
    bool mPaused = false;
    bool mNeedsCleanUp = false;
    float mCarry = 0.0f; // fraction of a millisecond left over by speed scaling
    // Slots by child for the non-null slots, while mIndexed; a cache, hence mutable.
    mutable HashIndex<int32_t> mIndex;
    mutable bool mIndexed = false;
};

// A time system whose child i runs inside a window of the sequence's time:
// from its start for its duration (32767: the window never closes), with a
// total time local to the window. Children keep their slots, so that windows
// stay matched to them: Register and the compaction do nothing.
class TimerSequence : public TimeSystem {
public:
    static constexpr int kTypeId = 86;
    static constexpr int16_t kOpenWindow = 0x7fff;

    TimerSequence() = default;
    ~TimerSequence() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void Register(TimeControlled const* child) override;
    void UnRegister(TimeControlled const* child) override;
    void SetTotalTimeRecursively(int32_t total) override;
    void CleanUpTimeTable() override;
    void SendOnTime(int32_t total, int32_t delta) override;

    // Appends a child with its window, for sequences built at run time.
    void AppendChild(TimeControlled* child, int16_t start, int16_t duration);
    // The same, reusing a slot left empty by UnRegister that had the same window, so that
    // children added and removed at run time again and again do not grow the tables.
    void AddChildInWindow(TimeControlled* child, int16_t start, int16_t duration);
    // Takes the window table (two values per child slot: start, duration), heap
    // or package memory, released by the release rule.
    void SetWindows(int16_t* windows, int16_t valueCount);

    int16_t GetWindowValueCount() const { return mWindowValueCount; }
    int16_t GetWindowStart(int32_t slot) const { return mWindows[2 * slot]; }
    int16_t GetWindowDuration(int32_t slot) const { return mWindows[2 * slot + 1]; }

private:
    // Child slots that have a window; a slot without one is never ticked.
    int32_t WindowedSlots() const;

    int16_t* mWindows = nullptr;
    int16_t mWindowValueCount = 0;
};
