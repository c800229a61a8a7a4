/*
 * Reads and writes copy through Available, which clips a request to the bytes left in a bounded
 * block and sets mOverrun whenever it clips. Skip moves the position without checks.
 * SetMemoryStream resets the position and the overrun flag for a new block.
 */
#include "framework/MemoryStream.h"

#include <cstring>

void MemoryStream::SetMemoryStream(signed char* data, int32_t size) {
    mData = data;
    mSize = size;
    mPosition = 0;
    mOverrun = false;
}

void MemoryStream::Skip(int32_t count) {
    mPosition += count;
}

int32_t MemoryStream::Available(int32_t count) {
    if (count <= 0) {
        return 0;
    }
    if (mSize == kUnbounded) {
        return count;
    }
    const int64_t left = static_cast<int64_t>(mSize) - mPosition;
    // For example, with size 10, position 8 and count 4, only 2 bytes are copied and the overrun
    // is marked; a negative position copies nothing.
    if (mPosition < 0 || left < count) {
        mOverrun = true;
        return (mPosition < 0 || left <= 0) ? 0 : static_cast<int32_t>(left);
    }
    return count;
}

int32_t MemoryStream::Read(signed char* dst, int32_t count) {
    const int32_t n = Available(count);
    if (n > 0) {
        std::memcpy(dst, mData + mPosition, static_cast<size_t>(n));
    }
    Skip(n);
    return n;
}

int32_t MemoryStream::Write(const signed char* src, int32_t count) {
    const int32_t n = Available(count);
    if (n > 0) {
        std::memcpy(mData + mPosition, src, static_cast<size_t>(n));
    }
    Skip(n);
    return n;
}
