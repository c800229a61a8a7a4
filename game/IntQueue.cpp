/*
 * A ring buffer indexed modulo the capacity: Enqueue advances the tail before writing, Dequeue
 * reads at the head and writes -1 back, and the count alone decides full and empty.
 */
#include "game/IntQueue.h"

#include <algorithm>

#include "framework/ObjectManager.h"

IntQueue::IntQueue(int32_t capacity)
    : mValues(nullptr), mHead(0), mTail(0), mCount(0), mCapacity(std::max(capacity, 0)) {
    mValues = new int32_t[mCapacity + 1];
    std::fill(mValues, mValues + mCapacity + 1, -1);
    // Starting the tail one slot before slot 0 makes the first Enqueue land in slot 0; with
    // capacity 3 the tail goes from 2 to (2+1)%3 = 0.
    mTail = mCapacity - 1;
}

IntQueue::~IntQueue() {
    SafeReleaseBlock(mValues);
}

bool IntQueue::Enqueue(int32_t value) {
    // This also covers capacity 0, so the modulo below never runs with a zero divisor.
    if (mCount >= mCapacity) {
        return false;
    }
    ++mCount;
    mTail = (mTail + 1) % mCapacity;
    mValues[mTail] = value;
    return true;
}

int32_t IntQueue::Dequeue() {
    if (mCount == 0) {
        return -1;
    }
    --mCount;
    const int32_t value = mValues[mHead];
    mValues[mHead] = -1;
    mHead = (mHead + 1) % mCapacity;
    return value;
}

int32_t IntQueue::Find(int32_t value) const {
    for (int32_t i = 0; i < mCount; ++i) {
        // Walks from the head in age order; with head 2, capacity 3 and three values held, it
        // checks slots 2, 0, 1.
        if (mValues[(mHead + i) % mCapacity] == value) {
            return i + 1;
        }
    }
    return 0;
}
