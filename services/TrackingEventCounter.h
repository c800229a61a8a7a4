#pragma once

#include <cstdint>
#include <vector>

// How many events of each type the tracker made in this run, in first-seen order. Nothing
// persists it: steps restart at 1 in every run.
class TrackingEventCounter {
public:
    TrackingEventCounter() = default;
    virtual ~TrackingEventCounter() = default;

    // Room for that many types.
    void Reserve(int32_t types);
    // Counts one more event of the type; returns the new count.
    int32_t Count(int32_t type);
    // The count of a type (0 when never counted).
    int32_t GetCount(int32_t type) const;

private:
    std::vector<int32_t> mTypes;
    std::vector<int32_t> mCounts;
};
