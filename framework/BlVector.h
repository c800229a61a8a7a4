#pragma once

#include <cstdint>

// A growable array of untyped pointers. It never owns what the pointers point to;
// its destructor frees the storage only.
class BlVector {
public:
    // Allocates `capacity` slots when the capacity is above 0 and the growth step is not
    // negative (from the block pool; slots past the size are never read). A full vector grows by at
    // least `step` slots per append; with step 0 it stays at its first capacity and ignores further
    // appends.
    BlVector(int32_t capacity, int32_t step);
    virtual ~BlVector();
    BlVector(const BlVector&) = delete;
    BlVector& operator=(const BlVector&) = delete;

    int32_t GetSize() const { return mSize; }
    bool IsEmpty() const { return mSize == 0; }
    // The pointer at index, or null outside 0 .. size - 1.
    void* GetAt(int32_t index) const {
        return index >= 0 && index < mSize ? mStorage[index] : nullptr;
    }
    // Returns false when the pointer was not added (full, step 0).
    bool Append(void* p);
    // Removes and returns the pointer at index (null outside the range), moving the
    // following ones down.
    void* RemoveAt(int32_t index);

private:
    void** mStorage = nullptr;
    int32_t mCapacity = 0;
    int32_t mSize = 0;
    int32_t mStep;
};
