#pragma once

#include <cstdint>

// A fixed pool of gameplay objects that come and go many times a second (gems, trail
// segments, particles and their data). Initialize(count) creates every object once with T's default
// constructor; afterwards Acquire hands one out and Release takes it back, and nothing is
// allocated or freed until DeleteData or destruction. Objects never move (their addresses
// stay valid for the life of the pool); only the pointers to them are reordered.
//
// Acquire takes the entry at the high-water index while it is below the capacity; at the
// capacity it first compacts the used entries into the prefix (one linear pass) and then
// takes the entry at the new high-water index. An exhausted pool answers null, and every
// caller checks for it. Release clears the used flag of the entry holding the object; an
// object released twice, or not of this pool, changes nothing. Neither operation resets the
// object: its user does. Main thread only.
template <class T> class DataPool {
public:
    DataPool() = default;
    virtual ~DataPool() { DeleteData(); }
    DataPool(const DataPool&) = delete;
    DataPool& operator=(const DataPool&) = delete;

    // Destroys what the pool holds, then creates `count` objects, all free.
    void Initialize(int32_t count) {
        DeleteData();
        if (count <= 0) {
            return;
        }
        mEntries = new T*[count];
        mUsed = new uint8_t[count];
        mCapacity = count;
        for (int32_t i = 0; i < count; ++i) {
            mEntries[i] = new T();
            mUsed[i] = 0;
        }
    }

    // Destroys every object and both arrays; safe on an empty pool.
    void DeleteData() {
        for (int32_t i = 0; i < mCapacity; ++i) {
            delete mEntries[i];
            mEntries[i] = nullptr;
        }
        delete[] mEntries;
        delete[] mUsed;
        mEntries = nullptr;
        mUsed = nullptr;
        mNext = 0;
        mCapacity = 0;
    }

    // A free object, now marked used; null when every object is in use.
    T* Acquire() {
        if (mNext == mCapacity) {
            Compact();
        }
        if (mNext >= mCapacity) {
            return nullptr;
        }
        mUsed[mNext] = 1;
        return mEntries[mNext++];
    }

    // The object becomes free again (it keeps its state). It is found by address, so a
    // pointer to the object's class or its single base class may be given.
    void Release(const void* object) {
        // An object sits in one entry only; the search runs from the high-water mark down,
        // where the objects handed out last are.
        for (int32_t i = mNext - 1; i >= 0; --i) {
            if (static_cast<const void*>(mEntries[i]) == object) {
                mUsed[i] = 0;
                return;
            }
        }
    }

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetNext() const { return mNext; }
    // The object at an entry index (null outside the pool), for tests and walks.
    T* GetEntry(int32_t index) const {
        return index >= 0 && index < mCapacity ? mEntries[index] : nullptr;
    }
    bool IsUsed(int32_t index) const {
        return index >= 0 && index < mCapacity && mUsed[index] != 0;
    }
    int32_t CountUsed() const {
        int32_t n = 0;
        for (int32_t i = 0; i < mNext; ++i) {
            n += mUsed[i];
        }
        return n;
    }

private:
    // Moves the used entries below the high-water index into its prefix, lowering the index
    // over the free entries at its top.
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

    T** mEntries = nullptr;
    uint8_t* mUsed = nullptr;
    int32_t mNext = 0;
    int32_t mCapacity = 0;
};
