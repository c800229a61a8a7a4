#include "framework/BlVector.h"

#include <cstring>

#include "framework/BlockPool.h"

namespace {

// The slot storage comes from the block pool (JSON trees hold many small vectors). Slots at
// and beyond the size are never read, so they are not cleared.
void** NewSlots(int32_t capacity) {
    return static_cast<void**>(BlockPool::Allocate(static_cast<size_t>(capacity) * sizeof(void*)));
}

void FreeSlots(void** slots, int32_t capacity) {
    BlockPool::Release(slots, static_cast<size_t>(capacity) * sizeof(void*));
}

} // namespace

BlVector::BlVector(int32_t capacity, int32_t step) : mStep(step) {
    if (capacity > 0 && step >= 0) {
        mStorage = NewSlots(capacity);
        mCapacity = capacity;
    }
}

BlVector::~BlVector() {
    FreeSlots(mStorage, mCapacity);
}

bool BlVector::Append(void* p) {
    if (mSize == mCapacity) {
        if (mStep <= 0) {
            return false;
        }
        // Grow by the step, or by the current size when that is larger, so that
        // long arrays (a large JSON reply) are built in linear time.
        const int32_t grow = mSize > mStep ? mSize : mStep;
        const int32_t capacity = mCapacity + grow;
        void** storage = NewSlots(capacity);
        if (mSize > 0) {
            std::memcpy(storage, mStorage, mSize * sizeof(void*));
        }
        FreeSlots(mStorage, mCapacity);
        mStorage = storage;
        mCapacity = capacity;
    }
    mStorage[mSize++] = p;
    return true;
}

void* BlVector::RemoveAt(int32_t index) {
    if (index < 0 || index >= mSize) {
        return nullptr;
    }
    void* removed = mStorage[index];
    if (index + 1 < mSize) {
        std::memmove(mStorage + index, mStorage + index + 1, (mSize - index - 1) * sizeof(void*));
    }
    mStorage[--mSize] = nullptr;
    return removed;
}
