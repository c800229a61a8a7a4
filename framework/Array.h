#pragma once

#include <cstdint>

#include "framework/ObjectManager.h"

// Growable arrays: `Array` holds values, `PtrArray` holds pointers to objects it
// owns. Both grow by a fixed step (32 unless the owner chooses another), or
// exactly to the need when more than a step is missing. Capacity never shrinks.
// Indexes are the caller's to keep below the count.
//
// An element table may lie inside a loaded package (an array read from a
// package); it then belongs to the package and is copied to the heap at the
// first growth.

namespace detail {

// New capacity for `needed` elements: capacity + step when less than a step is
// missing, else exactly `needed`.
inline int32_t GrownCapacity(int32_t capacity, int32_t step, int32_t needed) {
    return needed - capacity < step ? capacity + step : needed;
}

} // namespace detail

template <class T> class Array {
public:
    static constexpr int32_t kDefaultStep = 32;

    Array() = default;
    explicit Array(int32_t step) : mStep(step) {}
    ~Array() { SafeReleaseBlock(mData); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetStep() const { return mStep; }
    void SetStep(int32_t step) { mStep = step; }
    T* GetData() { return mData; }
    const T* GetData() const { return mData; }

    T& operator[](int32_t i) { return mData[i]; }
    const T& operator[](int32_t i) const { return mData[i]; }
    T& GetAt(int32_t i) { return mData[i]; }
    const T& GetAt(int32_t i) const { return mData[i]; }

    // Makes room for n elements (see the growth rule above).
    void Reserve(int32_t n) {
        if (n <= mCapacity) {
            return;
        }
        const int32_t capacity = detail::GrownCapacity(mCapacity, mStep, n);
        T* table = new T[capacity];
        for (int32_t i = 0; i < mCount; ++i) {
            table[i] = mData[i];
        }
        SafeReleaseBlock(mData);
        mData = table;
        mCapacity = capacity;
    }

    void Add(const T& value) {
        Reserve(mCount + 1);
        mData[mCount++] = value;
    }

    // Index of the last element equal to value, or -1.
    int32_t Find(const T& value) const {
        for (int32_t i = mCount - 1; i >= 0; --i) {
            if (mData[i] == value) {
                return i;
            }
        }
        return -1;
    }

    // Removes element i, keeping the order of the rest; nothing for i out of range.
    void RemoveAt(int32_t i) {
        if (i < 0 || i >= mCount) {
            return;
        }
        --mCount;
        for (int32_t k = i; k < mCount; ++k) {
            mData[k] = mData[k + 1];
        }
    }

    // Removes the last element equal to value; nothing when absent.
    void Remove(const T& value) { RemoveAt(Find(value)); }

    // Sets the count (within the capacity); the table is kept.
    void SetCount(int32_t count) { mCount = count; }

    // Uses a table that lies in a package buffer: count and capacity become n.
    void UsePackageTable(T* table, int32_t n) {
        SafeReleaseBlock(mData);
        mData = table;
        mCount = n;
        mCapacity = n;
    }

private:
    T* mData = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mStep = kDefaultStep;
};

template <class T> class PtrArray {
public:
    static constexpr int32_t kDefaultStep = 32;

    PtrArray() = default;
    explicit PtrArray(int32_t step) : mStep(step) {}
    // Releases every element (index 0 upwards) by the release rule, then the table.
    ~PtrArray() { ReleaseAll(); }
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetStep() const { return mStep; }
    void SetStep(int32_t step) { mStep = step; }
    T** GetData() { return mData; }
    T* const* GetData() const { return mData; }

    T*& operator[](int32_t i) { return mData[i]; }
    T* operator[](int32_t i) const { return mData[i]; }
    T*& GetAt(int32_t i) { return mData[i]; }
    T* GetAt(int32_t i) const { return mData[i]; }

    void Reserve(int32_t n) {
        if (n <= mCapacity) {
            return;
        }
        const int32_t capacity = detail::GrownCapacity(mCapacity, mStep, n);
        T** table = new T*[capacity];
        for (int32_t i = 0; i < mCount; ++i) {
            table[i] = mData[i];
        }
        ReleaseTable();
        mData = table;
        mCapacity = capacity;
    }

    void Add(T* p) {
        Reserve(mCount + 1);
        mData[mCount++] = p;
    }

    // Index of the last element equal to the pointer, or -1.
    int32_t Find(const T* p) const {
        for (int32_t i = mCount - 1; i >= 0; --i) {
            if (mData[i] == p) {
                return i;
            }
        }
        return -1;
    }

    // Removes element i without releasing it; nothing for i out of range.
    void RemoveAt(int32_t i) {
        if (i < 0 || i >= mCount) {
            return;
        }
        --mCount;
        for (int32_t k = i; k < mCount; ++k) {
            mData[k] = mData[k + 1];
        }
    }

    // Removes the last occurrence of the pointer without releasing it.
    void Remove(const T* p) { RemoveAt(Find(p)); }

    void SetCount(int32_t count) { mCount = count; }

    // Releases every element by the release rule and the table; the array is empty after.
    void ReleaseAll() {
        for (int32_t i = 0; i < mCount; ++i) {
            SafeRelease(mData[i]);
        }
        ReleaseTable();
        mCount = 0;
        mCapacity = 0;
    }

private:
    // A table inside a package is handed back to it (it stays where it is);
    // a heap table is deleted.
    void ReleaseTable() {
        if (Package* owner = ObjectManager::GetInstance()->GetOwner(mData)) {
            ObjectManager::DeleteRequest(owner, mData);
        } else {
            delete[] mData;
        }
        mData = nullptr;
    }

    T** mData = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mStep = kDefaultStep;
};
