/*
 * Keeps song ids in a heap array that grows on append and shifts left on removal, so insertion
 * order is kept.
 */
#include "songs/SongPool.h"

#include <algorithm>

SongPool::SongPool(int32_t capacity, int32_t growthStep)
    : mCapacity(std::max(capacity, 0)), mGrowthStep(std::max(growthStep, 0)),
      mIds(new int32_t[std::max(mCapacity, 1)]) {}

SongPool::~SongPool() {
    delete[] mIds;
}

TWTypes::SongId SongPool::GetSongId(int32_t position) const {
    return position >= 0 && position < mCount ? mIds[position] : -1;
}

void SongPool::SetSongId(TWTypes::SongId id, int32_t position) {
    if (position >= 0 && position < mCount) {
        mIds[position] = id;
    }
}

void SongPool::Add(TWTypes::SongId id) {
    if (mCount >= mCapacity) {
        // Capacity 4 with step 4 grows to 8; with step 0 it grows by one, so the append always
        // finds room.
        const int32_t capacity = std::max(mCapacity + mGrowthStep, mCount + 1);
        auto* ids = new int32_t[capacity];
        std::copy(mIds, mIds + mCount, ids);
        delete[] mIds;
        mIds = ids;
        mCapacity = capacity;
    }
    mIds[mCount++] = id;
}

void SongPool::Remove(TWTypes::SongId id) {
    for (int32_t i = mCount - 1; i >= 0; --i) {
        if (mIds[i] == id) {
            // Copying the later ids left over the found slot closes the gap without changing their
            // order.
            std::copy(mIds + i + 1, mIds + mCount, mIds + i);
            --mCount;
            return;
        }
    }
}

bool SongPool::Contains(TWTypes::SongId id) const {
    return std::find(mIds, mIds + mCount, id) != mIds + mCount;
}
