#include "framework/BlVector.h"

#include <cstring>

BlVector::BlVector(int32_t capacity, int32_t step) : mStep(step) {
    if (capacity > 0 && step >= 0) {
        mStorage = new void*[capacity]();
        mCapacity = capacity;
    }
}

BlVector::~BlVector() {
    delete[] mStorage;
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
        void** storage = new void*[capacity]();
        if (mSize > 0) {
            std::memcpy(storage, mStorage, mSize * sizeof(void*));
        }
        delete[] mStorage;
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
    std::memmove(mStorage + index, mStorage + index + 1, (mSize - index - 1) * sizeof(void*));
    mStorage[--mSize] = nullptr;
    return removed;
}
