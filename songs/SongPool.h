#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

// An ordered, growable list of song ids with a count, a capacity and a growth step (both
// given at construction). Duplicates are not prevented. When an append finds the list full,
// the capacity grows by the step, or to count + 1 when that is larger. Positions passed to
// GetSongId and SetSongId outside the count give -1 and change nothing. Main thread only.
class SongPool {
public:
    SongPool(int32_t capacity, int32_t growthStep);
    ~SongPool();
    SongPool(const SongPool&) = delete;
    SongPool& operator=(const SongPool&) = delete;

    int32_t Count() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    TWTypes::SongId GetSongId(int32_t position) const;
    void SetSongId(TWTypes::SongId id, int32_t position);
    void Add(TWTypes::SongId id);
    // Removes the last occurrence of the id, keeping the order of the rest; nothing when
    // the id is absent.
    void Remove(TWTypes::SongId id);
    bool Contains(TWTypes::SongId id) const;
    // The ids, for the song sort (Count of them).
    int32_t* GetData() { return mIds; }

private:
    int32_t mCount = 0;
    int32_t mCapacity;
    int32_t mGrowthStep;
    int32_t* mIds;
};
