#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/ObjectManager.h"

// The game's growable array of element pointers. It starts with room for 10 (or the given
// capacity) and doubles its room whenever an append finds it full. FreeMemory releases every
// element by the release rule (package-owned elements go back to their package, heap
// elements are deleted) and empties the array, keeping its room; RemoveAt hands one element
// back to the caller; the destructor frees only the pointer storage, so an owner calls
// FreeMemory first. Indexes are the caller's to keep below the count.
template <class T> class TWArray {
public:
    static constexpr int32_t kDefaultCapacity = 10;

    explicit TWArray(int32_t capacity = kDefaultCapacity)
        : mCapacity(capacity > 0 ? capacity : 1), mData(new T*[mCapacity]) {}
    virtual ~TWArray() { delete[] mData; }
    TWArray(const TWArray&) = delete;
    TWArray& operator=(const TWArray&) = delete;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    T* GetAt(int32_t i) const { return mData[i]; }
    T* operator[](int32_t i) const { return mData[i]; }
    T* GetLast() const { return mCount > 0 ? mData[mCount - 1] : nullptr; }

    // Appends an element (owned from now on).
    void Add(T* element) {
        if (mCount == mCapacity) {
            T** data = new T*[static_cast<size_t>(mCapacity) * 2];
            for (int32_t i = 0; i < mCount; ++i) {
                data[i] = mData[i];
            }
            delete[] mData;
            mData = data;
            mCapacity *= 2;
        }
        mData[mCount++] = element;
    }

    // Takes element i out without releasing it (the caller owns it from now on); the later
    // elements move down by one. Nothing for an index outside the count.
    T* RemoveAt(int32_t i) {
        if (i < 0 || i >= mCount) {
            return nullptr;
        }
        T* element = mData[i];
        for (int32_t j = i + 1; j < mCount; ++j) {
            mData[j - 1] = mData[j];
        }
        --mCount;
        return element;
    }

    // Releases every element and empties the array.
    void FreeMemory() {
        for (int32_t i = 0; i < mCount; ++i) {
            SafeRelease(mData[i]);
        }
        mCount = 0;
    }

private:
    int32_t mCount = 0;
    int32_t mCapacity;
    T** mData;
};
