#pragma once

#include <cstdint>

// A fixed-capacity ring queue of integers (the gameplay lanes' pending notes). A slot that
// holds no value holds -1. -1 can be queued, but a Dequeue that returns it cannot be told
// from one on an empty queue without asking IsEmpty. A capacity of 0 or less holds nothing.
// Main thread only.
class IntQueue {
public:
    explicit IntQueue(int32_t capacity);
    virtual ~IntQueue();
    IntQueue(const IntQueue&) = delete;
    IntQueue& operator=(const IntQueue&) = delete;

    // False when full.
    bool Enqueue(int32_t value);
    // The oldest value, -1 when empty.
    int32_t Dequeue();
    // Position of the first held slot with the value, from 1 at the oldest; 0 when none.
    int32_t Find(int32_t value) const;
    int32_t GetSize() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }

private:
    int32_t* mValues;
    int32_t mHead;
    int32_t mTail;
    int32_t mCount;
    int32_t mCapacity;
};
