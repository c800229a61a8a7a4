/*
 * Serves the decoder's read, seek and close calls from a memory buffer with a read position. Every
 * data setter frees owned data first and rewinds to 0, and only SetDataPtr marks data as lent.
 */
#include "audio/OggBlob.h"

#include <algorithm>
#include <cstring>

#include "framework/ObjectManager.h"

OggBlob::~OggBlob() {
    // Owned data goes now; the blob's own release then finds nothing, and lent data is
    // never released.
    FreeData();
}

void OggBlob::FreeData() {
    if (!mBorrowed) {
        SafeReleaseBlock(mData);
    }
    mData = nullptr;
    mBorrowed = false;
}

void OggBlob::SetData(int32_t size, signed char* data) {
    FreeData();
    mData = data;
    mSize = size;
    mPosition = 0;
}

void OggBlob::SetDataPtr(int32_t size, signed char* data) {
    // A block the blob owned would be lost otherwise.
    FreeData();
    mData = data;
    mSize = size;
    mPosition = 0;
    mBorrowed = true;
}

void OggBlob::SetNewSize(int32_t size) {
    mSize = size;
    // Clamps the position into the new size: at 500 with a new size of 300 it becomes 300, and a
    // negative size gives 0.
    mPosition = std::min<int64_t>(mPosition, std::max(size, 0));
}

size_t OggBlob::Read(void* buffer, size_t size, size_t count) {
    if (size == 0 || mData == nullptr || mPosition >= mSize) {
        return 0;
    }
    size_t const left = static_cast<size_t>(mSize - mPosition);
    size_t const n = std::min(size * count, left);
    std::memcpy(buffer, mData + mPosition, n);
    mPosition += static_cast<int64_t>(n);
    // A partial item is consumed but not counted: with 9 bytes left, size 4 and count 10, it
    // copies 9 bytes, advances by 9 and answers 2.
    return n / size;
}

void OggBlob::Close() {
    mPosition = 0;
}

bool OggBlob::SeekTarget(int64_t offset, int whence, int64_t position, int64_t size,
                         int64_t& target) {
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = position + offset;
        break;
    case 2:
        target = size + offset;
        break;
    default:
        return false;
    }
    // A target equal to size is allowed, so a seek to the end succeeds. From position 40 in 100
    // bytes, whence 1 with offset -50 gives -10 and is refused.
    return target >= 0 && target <= size;
}

int OggBlob::Seek(int64_t& offset, int& whence) {
    int64_t target = 0;
    if (!SeekTarget(offset, whence, mPosition, mSize, target)) {
        return -1;
    }
    mPosition = target;
    return 0;
}
