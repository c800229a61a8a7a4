#pragma once

#include <cstdint>
#include <memory>

// A fixed pool of objects made once by Initialize and afterwards only handed out and taken
// back, so nothing is allocated while a song plays. Objects never move (their addresses
// stay valid for the pool's life); only the entry pointers are reordered. Entries are
// handed out in order up to the high-water mark; when it reaches the capacity the used
// entries are compacted to the front first. Acquire on a pool whose every entry is in use
// returns null (the caller skips what it wanted to make). Release of an object that is not
// handed out (twice, or from another pool) changes nothing. Main thread only.
template <class T> class FixedPool {
public:
    FixedPool() = default;
    ~FixedPool() { DeleteData(); }
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    // Discards every object, then makes count default-constructed free ones.
    void Initialize(int32_t count) {
        DeleteData();
        if (count <= 0) {
            return;
        }
        mEntries = std::make_unique<T*[]>(static_cast<size_t>(count));
        mUsed = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            mEntries[i] = new T();
            mUsed[i] = 0;
        }
        mCapacity = count;
    }

    void DeleteData() {
        for (int32_t i = 0; i < mCapacity; ++i) {
            delete mEntries[i];
        }
        mEntries.reset();
        mUsed.reset();
        mNext = 0;
        mCapacity = 0;
    }

    T* Acquire() {
        if (mNext == mCapacity) {
            Compact();
        }
        if (mNext == mCapacity) {
            return nullptr;
        }
        mUsed[mNext] = 1;
        return mEntries[mNext++];
    }

    // The object is found by address (any pointer type may be given).
    void Release(const void* object) {
        for (int32_t i = 0; i < mNext; ++i) {
            if (static_cast<const void*>(mEntries[i]) == object) {
                mUsed[i] = 0;
                return;
            }
        }
    }

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetNext() const { return mNext; }
    T* GetEntry(int32_t index) const { return mEntries[index]; }
    bool IsUsed(int32_t index) const { return mUsed[index] != 0; }

private:
    // Moves the used entries below the high-water mark to the front.
    void Compact() {
        for (int32_t i = 0; i < mNext; ++i) {
            if (mUsed[i] != 0) {
                continue;
            }
            int32_t j = mNext - 1;
            while (j > i && mUsed[j] == 0) {
                mNext = j;
                --j;
            }
            if (j <= i) {
                mNext = i;
                return;
            }
            T* moved = mEntries[i];
            mEntries[i] = mEntries[j];
            mEntries[j] = moved;
            mUsed[i] = 1;
            mUsed[j] = 0;
            mNext = j;
        }
    }

    std::unique_ptr<T*[]> mEntries;
    std::unique_ptr<uint8_t[]> mUsed;
    int32_t mNext = 0;
    int32_t mCapacity = 0;
};
