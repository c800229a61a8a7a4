/*
 * Keeps one reply's bytes in a single heap block whose capacity changes only through Resize. Write
 * and Reserve grow the block, Write and Commit advance the size, and Release shrinks the block.
 */
#include "online/ByteBufferStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/StringUtils.h"

ByteBufferStream::ByteBufferStream(int32_t capacity, int32_t maximum)
    : mMaximum(std::max<int32_t>(1, maximum)) {
    // The first block holds between 1 and maximum bytes; e.g. a capacity of 0 gives a 1-byte
    // block.
    Resize(std::max<int32_t>(1, std::min(capacity, mMaximum)));
}

bool ByteBufferStream::Resize(int32_t capacity) {
    // A capacity at or below the size is refused, so held data is never cut. The new block is
    // filled before the old one is replaced, so when allocation fails the old data remains.
    if (capacity <= mSize) {
        return false;
    }
    std::unique_ptr<signed char[]> data(new (std::nothrow) signed char[capacity]);
    if (data == nullptr) {
        return false;
    }
    if (mSize > 0) {
        std::memcpy(data.get(), mData.get(), static_cast<size_t>(mSize));
    }
    mData = std::move(data);
    mCapacity = capacity;
    return true;
}

void ByteBufferStream::Release(int32_t capacity) {
    mSize = 0;
    // The kept capacity is at most maximum plus 1, the most Reserve ever allocates, and at least
    // 1; Release only shrinks the block, never grows it.
    const int32_t kept = std::max<int32_t>(1, std::min(capacity, mMaximum + 1));
    if (mCapacity > kept) {
        Resize(kept);
    }
}

signed char* ByteBufferStream::Reserve(int32_t length) {
    if (length < 0 || length > mMaximum - mSize) {
        return nullptr;
    }
    const int64_t needed = int64_t(mSize) + length + 1; // one spare byte past the data
    if (needed > mCapacity) {
        // Example: capacity 16, size 10, 10 more bytes. 21 bytes are needed, doubling gives 32,
        // and the result is capped at maximum plus 1.
        const int64_t doubled = std::max<int64_t>(needed, int64_t(mCapacity) * 2);
        const int64_t capacity = std::min<int64_t>(doubled, int64_t(mMaximum) + 1);
        if (!Resize(static_cast<int32_t>(capacity))) {
            return nullptr;
        }
    }
    return mData.get() + mSize;
}

void ByteBufferStream::Commit(int32_t length) {
    // A length of 0 or less, or one that would not leave the spare byte, leaves the size
    // unchanged.
    if (length > 0 && length < mCapacity - mSize) {
        mSize += length;
    }
}

bool ByteBufferStream::Write(const void* data, int32_t length) {
    signed char* room = Reserve(length);
    if (room == nullptr) {
        return false;
    }
    if (length > 0) {
        std::memcpy(room, data, static_cast<size_t>(length));
        mSize += length;
    }
    return true;
}

String ByteBufferStream::GetANSIString() const {
    return StringUtils::CreateFromANSIString(mData.get(), mSize, 0);
}
