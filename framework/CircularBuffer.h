#pragma once

#include "framework/ByteBuffer.h"

// A byte ring over a VnByteBuffer: the decoder of a streamed sound writes samples
// in and the mixer reads them out. The storage holds one byte more than the
// usable size, so that a full ring (write one behind read) and an empty ring
// (write equal to read) differ. The read position is the byte buffer's position.
// No locking: the writer and the reader serialise their access themselves.
class VnCircularBuffer {
public:
    // A ring of `size` usable bytes, or null when size is negative or the
    // storage cannot be allocated.
    static VnCircularBuffer* Allocate(int size, VnByteBuffer::ChunkAllocator allocator = nullptr);

    ~VnCircularBuffer();
    VnCircularBuffer(VnCircularBuffer const&) = delete;
    VnCircularBuffer& operator=(VnCircularBuffer const&) = delete;

    void Reset();

    // Writes count bytes from array[offset...]; the caller checks GetRemaining.
    void Put(signed char* array, int offset, int count);
    // Reads count bytes into array[offset...]; the caller checks GetAvailable.
    void Get(signed char* array, int offset, int count);

    int GetStartPosition() const { return mBuffer->GetPosition(); }
    // Seeks the read position within data already written.
    void SetStartPosition(int p);
    int GetWritePosition() const { return mWritePosition; }

    bool HasAvailable() const;
    int GetRemaining() const; // free bytes
    int GetAvailable() const; // unread bytes

    VnByteBuffer* GetByteBuffer() const { return mBuffer; }

private:
    explicit VnCircularBuffer(VnByteBuffer* buffer) : mBuffer(buffer) {}

    VnByteBuffer* mBuffer;
    int mWritePosition = 0;
};
