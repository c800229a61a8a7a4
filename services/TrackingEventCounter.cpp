/*
 * Keeps per-type counts in two parallel vectors that are searched linearly: entry i of mTypes is a
 * type and entry i of mCounts is its count. Count appends an unseen type with count 1, so both
 * vectors always have the same length.
 */
#include "services/TrackingEventCounter.h"

#include <cstddef>

void TrackingEventCounter::Reserve(int32_t types) {
    if (types > 0) {
        mTypes.reserve(static_cast<size_t>(types));
        mCounts.reserve(static_cast<size_t>(types));
    }
}

int32_t TrackingEventCounter::Count(int32_t type) {
    for (size_t i = 0; i < mTypes.size(); ++i) {
        if (mTypes[i] == type) {
            return ++mCounts[i];
        }
    }
    mTypes.push_back(type);
    mCounts.push_back(1);
    return 1;
}

int32_t TrackingEventCounter::GetCount(int32_t type) const {
    for (size_t i = 0; i < mTypes.size(); ++i) {
        if (mTypes[i] == type) {
            return mCounts[i];
        }
    }
    return 0;
}
