/*
 * A TimeSystem holds its children in a table, moves its clock on OnTime scaled by mSpeed, and
 * passes each tick to every child. Unregistering only leaves a null hole and sets mNeedsCleanUp;
 * CleanUpTimeTable compacts the table after the tick. From kIndexedFrom children, a hash index
 * from pointer to slot replaces linear search. It is rebuilt lazily and kept current by Register,
 * UnRegister and compaction. TimerSequence pairs each child slot with a start and duration in
 * mWindows, gives each child its own window's time, and never compacts.
 */
#include "framework/TimeSystem.h"

#include <cmath>
#include <cstdint>

namespace {

int32_t WrappingAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps with defined results where signed overflow would not.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

// ---------------------------------------------------------------- TimeSystem

TimeSystem::~TimeSystem() {
    // Released here rather than by the table's own destructor, so that a child
    // that unregisters itself while being destroyed finds a whole time system.
    // The table is searched from here on: released slots would leave the index stale.
    mIndexed = false;
    mIndex.Clear();
    mChildren.ReleaseAll();
    mIndexed = false;
}

bool TimeSystem::UseIndex() const {
    const int32_t count = mChildren.GetCount();
    if (count < kIndexedFrom) {
        return false;
    }
    if (!mIndexed) {
        // A stale index is rebuilt from scratch over the current slots, with holes skipped.
        mIndex.Clear();
        mIndex.Reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            TimeControlled* child = mChildren[i];
            if (child == nullptr) {
                continue;
            }
            const uint32_t hash = HashPointer(child);
            // Distinct pointers may share a hash, so the predicate compares the pointer in the
            // stored slot.
            if (mIndex.Find(hash, [&](int32_t slot) { return mChildren[slot] == child; })) {
                // Held twice (a package may list a child twice): searched, not indexed.
                mIndex.Clear();
                return false;
            }
            mIndex.Insert(hash, i);
        }
        mIndexed = true;
    }
    return true;
}

int32_t TimeSystem::SlotOf(TimeControlled const* child) const {
    if (!UseIndex()) {
        return mChildren.Find(child);
    }
    const int32_t* slot =
        mIndex.Find(HashPointer(child), [&](int32_t i) { return mChildren[i] == child; });
    return slot != nullptr ? *slot : -1;
}

ClassRecord const* TimeSystem::AsClass() {
    return LinkClass(kTypeId, TimeControlled::AsClass());
}

ClassRecord const* TimeSystem::GetClass() const {
    return AsClass();
}

void TimeSystem::OnTime(int32_t, int32_t delta) {
    // When paused or at speed 0 the clock stands still, but holes from earlier unregistering are
    // still compacted.
    if (!mPaused && !(mSpeed == VnFixed::FromFloat(0.0f))) {
        if (!(mSpeed == VnFixed::FromFloat(1.0f))) {
            // The step is scaled as a plain number: frames of 32768 ms or more must not wrap
            // (their 16.16 form would) and run the clock backwards.
            double const x = static_cast<double>(mCarry) +
                             static_cast<double>(mSpeed.ToFloat()) * static_cast<double>(delta);
            double const whole = std::floor(x);
            // Scaled steps beyond the 32-bit range are clamped to its limits.
            int32_t const d = whole >= 2147483647.0    ? INT32_MAX
                              : whole <= -2147483648.0 ? INT32_MIN
                                                       : static_cast<int32_t>(whole);
            mCarry = static_cast<float>(x - whole);
            delta = d;
        }
        mTotalTime = WrappingAdd(mTotalTime, delta);
        SendOnTime(mTotalTime, delta);
    }
    CleanUpTimeTable();
}

void TimeSystem::SendOnTime(int32_t total, int32_t delta) {
    int32_t const first = mChildren.GetCount();
    if (first == 0) {
        return;
    }
    // The count is read again after every call: children registered during the
    // tick are reached in the same pass, with a zero delta.
    for (int32_t i = 0; i < mChildren.GetCount(); ++i) {
        if (TimeControlled* child = mChildren[i]) {
            // Holes left by UnRegister are skipped; slots keep their indexes during the pass
            // because nothing is removed.
            child->OnTime(total, i < first ? delta : 0);
        }
    }
}

void TimeSystem::Register(TimeControlled const* child) {
    // A child already registered is not added twice.
    if (child == nullptr || SlotOf(child) >= 0) {
        return;
    }
    mChildren.Add(const_cast<TimeControlled*>(child));
    if (mIndexed) {
        // The new child sits in the last slot, so a current index only needs that one entry.
        mIndex.Insert(HashPointer(child), mChildren.GetCount() - 1);
    }
}

void TimeSystem::UnRegister(TimeControlled const* child) {
    if (child == nullptr) {
        return;
    }
    int32_t const i = SlotOf(child);
    if (i >= 0) {
        if (mIndexed) {
            // Only the entry for this slot is erased, leaving other entries with the same hash.
            mIndex.Erase(HashPointer(child), [i](int32_t slot) { return slot == i; });
        }
        // The slot becomes a hole rather than being removed, so a pass in SendOnTime keeps valid
        // indexes.
        mChildren[i] = nullptr;
        mNeedsCleanUp = true;
    }
}

void TimeSystem::UnRegisterAll() {
    // UnRegister never changes the count, so the loop visits every slot.
    for (int32_t i = 0; i < mChildren.GetCount(); ++i) {
        if (TimeControlled* child = mChildren[i]) {
            UnRegister(child);
        }
    }
}

bool TimeSystem::IsRegistered(TimeControlled const* child) const {
    return child != nullptr && SlotOf(child) >= 0;
}

void TimeSystem::SetTotalTimeRecursively(int32_t total) {
    mTotalTime = total;
    for (int32_t i = 0; i < mChildren.GetCount(); ++i) {
        if (TimeSystem* child = AsKind<TimeSystem>(mChildren[i])) {
            child->SetTotalTimeRecursively(total);
        }
    }
}

void TimeSystem::CleanUpTimeTable() {
    if (!mNeedsCleanUp) {
        return;
    }
    // Each hole, highest first, takes the last object; a trailing hole is
    // dropped. Everything above the hole being filled is already occupied.
    int32_t count = mChildren.GetCount();
    // Example [A, null, B, null]: the trailing hole is dropped, B fills slot 1, and the table
    // becomes [A, B].
    for (int32_t i = count - 1; i >= 0; --i) {
        if (mChildren[i] == nullptr) {
            if (i != count - 1) {
                TimeControlled* moved = mChildren[count - 1];
                mChildren[i] = moved;
                mChildren[count - 1] = nullptr;
                if (mIndexed) {
                    const int32_t from = count - 1;
                    // The index entry pointing at the moved child's old slot is redirected to its
                    // new slot.
                    if (int32_t* slot = mIndex.Find(HashPointer(moved),
                                                    [from](int32_t s) { return s == from; })) {
                        *slot = i;
                    }
                }
            }
            --count;
        }
    }
    mChildren.SetCount(count);
    mNeedsCleanUp = false;
}

// ------------------------------------------------------------- TimerSequence

TimerSequence::~TimerSequence() {
    SafeReleaseBlock(mWindows);
}

ClassRecord const* TimerSequence::AsClass() {
    return LinkClass(kTypeId, TimeSystem::AsClass());
}

ClassRecord const* TimerSequence::GetClass() const {
    return AsClass();
}

// Children join only through AddChildInWindow or AppendChild, which keep slots paired with
// windows.
void TimerSequence::Register(TimeControlled const*) {}

// No compaction, because moving a child would separate it from its window.
void TimerSequence::CleanUpTimeTable() {}

void TimerSequence::UnRegister(TimeControlled const* child) {
    if (child == nullptr) {
        return;
    }
    PtrArray<TimeControlled>& children = Children();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
        if (children[i] == child) {
            // The slot stays as a hole that AddChildInWindow can reuse for the same window.
            children[i] = nullptr;
        }
    }
}

int32_t TimerSequence::WindowedSlots() const {
    // Two values per window. Children without a window, and windows without a child, are ignored.
    int32_t const windows = mWindowValueCount / 2;
    int32_t const slots = GetNbChildren();
    return slots < windows ? slots : windows;
}

void TimerSequence::SetTotalTimeRecursively(int32_t total) {
    SetTotalTime(total);
    PtrArray<TimeControlled>& children = Children();
    for (int32_t i = 0; i < WindowedSlots(); ++i) {
        if (TimeSystem* child = AsKind<TimeSystem>(children[i])) {
            // Each child's clock starts at its window's start.
            child->SetTotalTimeRecursively(total - GetWindowStart(i));
        }
    }
}

void TimerSequence::SendOnTime(int32_t t, int32_t delta) {
    if (mWindowValueCount == 0) {
        TimeSystem::SendOnTime(t, delta);
        return;
    }
    PtrArray<TimeControlled>& children = Children();
    // prev is the sequence time before this tick.
    int32_t const prev = t - delta;
    for (int32_t i = 0; i < WindowedSlots(); ++i) {
        TimeControlled* child = children[i];
        if (child == nullptr) {
            continue;
        }
        int32_t const start = GetWindowStart(i);
        int16_t const duration = GetWindowDuration(i);
        bool const open = duration == kOpenWindow;
        // The end is a 16-bit time of the sequence, like the start.
        int32_t const end = open ? kOpenWindow : static_cast<int16_t>(start + duration);
        int32_t const e = open || t < end ? t : end;
        // Example: t 170, delta 30, prev 140 give OnTime(50, 10). t 120, prev 80 give OnTime(20,
        // 20).
        if (t >= start && (open || end >= prev)) {
            child->OnTime(e - start, e - (prev > start ? prev : start));
        } else if (prev >= start && (open || t <= end)) {
            // Time running backwards out of or within the window.
            child->OnTime(e - start, e - prev);
        }
    }
}

void TimerSequence::AppendChild(TimeControlled* child, int16_t start, int16_t duration) {
    int32_t const n = mWindowValueCount;
    // The window block is rebuilt with two more values; the old block is released only after its
    // values are copied.
    int16_t* windows = new int16_t[n + 2];
    for (int32_t i = 0; i < n; ++i) {
        windows[i] = mWindows[i];
    }
    windows[n] = start;
    windows[n + 1] = duration;
    SafeReleaseBlock(mWindows);
    mWindows = windows;
    mWindowValueCount = static_cast<int16_t>(n + 2);
    // When the table and the windows have equal counts, the child's slot lines up with the new
    // window.
    Children().Add(child);
}

void TimerSequence::AddChildInWindow(TimeControlled* child, int16_t start, int16_t duration) {
    PtrArray<TimeControlled>& children = Children();
    for (int32_t i = 0; i < WindowedSlots(); ++i) {
        // A hole whose window matches exactly is reused before the block grows.
        if (children[i] == nullptr && GetWindowStart(i) == start &&
            GetWindowDuration(i) == duration) {
            children[i] = child;
            return;
        }
    }
    AppendChild(child, start, duration);
}

void TimerSequence::SetWindows(int16_t* windows, int16_t valueCount) {
    // Reinstalling the current block must not free it. A block set here is released by the
    // destructor.
    if (windows != mWindows) {
        SafeReleaseBlock(mWindows);
    }
    mWindows = windows;
    mWindowValueCount = valueCount;
}
