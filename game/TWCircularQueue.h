#pragma once

#include <cstdint>

// The game's fixed-capacity ring queue of pointers (not owned): the head index starts at 1
// and the tail one before it, so that adding advances the tail and taking advances the head,
// both modulo the capacity. Adding to a full queue and taking from an empty one are refused
// (false, null). Main thread only.
template <class T> class TWCircularQueue {
public:
    explicit TWCircularQueue(int32_t capacity)
        : mItems(new T*[capacity > 0 ? capacity : 1]()), mCapacity(capacity > 0 ? capacity : 1),
          mHead(1 % mCapacity), mTail(0) {}
    virtual ~TWCircularQueue() { delete[] mItems; }
    TWCircularQueue(const TWCircularQueue&) = delete;
    TWCircularQueue& operator=(const TWCircularQueue&) = delete;

    bool Add(T* item) {
        if (mCount >= mCapacity) {
            return false;
        }
        ++mCount;
        mTail = (mTail + 1) % mCapacity;
        mItems[mTail] = item;
        return true;
    }
    T* Take() {
        if (mCount <= 0) {
            return nullptr;
        }
        --mCount;
        T* item = mItems[mHead];
        mItems[mHead] = nullptr;
        mHead = (mHead + 1) % mCapacity;
        return item;
    }
    // Entry i from the head (0 the oldest), or null.
    T* Peek(int32_t i) const {
        return i >= 0 && i < mCount ? mItems[(mHead + i) % mCapacity] : nullptr;
    }
    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    bool IsFull() const { return mCount >= mCapacity; }

private:
    T** mItems;
    int32_t mCapacity;
    int32_t mHead;
    int32_t mTail;
    int32_t mCount = 0;
};
