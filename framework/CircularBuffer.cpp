#include "framework/CircularBuffer.h"

#include <new>

VnCircularBuffer* VnCircularBuffer::Allocate(int size, VnByteBuffer::ChunkAllocator allocator) {
    if (size < 0) {
        return nullptr;
    }
    VnByteBuffer* buffer = VnByteBuffer::Allocate(size + 1, allocator);
    if (buffer == nullptr) {
        return nullptr;
    }
    VnCircularBuffer* ring = new (std::nothrow) VnCircularBuffer(buffer);
    if (ring == nullptr) {
        delete buffer;
    }
    return ring;
}

VnCircularBuffer::~VnCircularBuffer() {
    delete mBuffer;
}

void VnCircularBuffer::Reset() {
    mBuffer->SetPosition(0);
    mWritePosition = 0;
}

void VnCircularBuffer::Put(signed char* array, int offset, int count) {
    int const capacity = mBuffer->GetCapacity();
    int const toEnd = capacity - mWritePosition;
    if (count < toEnd) {
        mBuffer->Put(array, offset, count, mWritePosition);
    } else {
        mBuffer->Put(array, offset, toEnd, mWritePosition);
        if (count > toEnd) {
            mBuffer->Put(array, offset + toEnd, count - toEnd, 0);
        }
    }
    mWritePosition = (mWritePosition + count) % capacity;
}

void VnCircularBuffer::Get(signed char* array, int offset, int count) {
    int const r = mBuffer->GetRemaining();
    if (count < r) {
        mBuffer->Get(array, offset, count);
        return;
    }
    mBuffer->Get(array, offset, r);
    if (count > r) {
        // The read position stays at the end of the storage when the read ends
        // exactly there; the next read starts over from offset 0.
        mBuffer->Rewind();
        mBuffer->Get(array, offset + r, count - r);
    }
}

void VnCircularBuffer::SetStartPosition(int p) {
    int const capacity = mBuffer->GetCapacity();
    int q = p % capacity;
    if (q < 0) {
        q += capacity;
    }
    mBuffer->SetPosition(q);
}

bool VnCircularBuffer::HasAvailable() const {
    // A read position left at the end of the storage is the same place as
    // offset 0, so comparing the raw positions is not enough.
    return GetAvailable() > 0;
}

int VnCircularBuffer::GetRemaining() const {
    int const capacity = mBuffer->GetCapacity();
    int const read = mBuffer->GetPosition();
    if (read == mWritePosition) {
        return capacity - 1;
    }
    if (read < mWritePosition) {
        return capacity - 1 - mWritePosition + read;
    }
    return read - mWritePosition - 1;
}

int VnCircularBuffer::GetAvailable() const {
    return mBuffer->GetCapacity() - GetRemaining() - 1;
}
