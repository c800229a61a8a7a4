#pragma once

// A large byte store split into separately allocated chunks, so that a buffer of
// several hundred kilobytes can exist even when no single block of that size can
// be had. It keeps a position for relative reads and copies whole runs across the
// chunk boundaries.

struct VnBufferChunkInfo {
    int start; // offset of the chunk's first byte within the whole buffer
    int size;  // bytes in the chunk
    signed char* data;
    VnBufferChunkInfo* next;
    VnBufferChunkInfo* previous;
};

class VnByteBuffer {
public:
    // Allocates one chunk of the given size, or returns null when no such block
    // can be had. Chunks are released with delete[].
    using ChunkAllocator = signed char* (*)(int size);

    // A buffer of `size` bytes, or null when the memory cannot be allocated even
    // in 1-byte chunks. A size of 0 or less gives a buffer without chunks.
    // `allocator` replaces the default heap allocation of the chunks.
    static VnByteBuffer* Allocate(int size, ChunkAllocator allocator = nullptr);

    ~VnByteBuffer();
    VnByteBuffer(VnByteBuffer const&) = delete;
    VnByteBuffer& operator=(VnByteBuffer const&) = delete;

    int GetCapacity() const { return mCapacity; }
    int GetLimit() const { return mLimit; }
    int GetPosition() const { return mPosition; }
    int GetRemaining() const { return mLimit - mPosition; }
    int GetMark() const { return mMark; }
    void SetMark(int mark) { mMark = mark; }

    VnBufferChunkInfo* GetFirstChunk() const { return mFirstChunk; }
    VnBufferChunkInfo* GetCurrentChunk() const { return mCurrentChunk; }

    void Rewind();
    // Moves the position to p (0 <= p <= limit); a mark above p is cleared.
    void SetPosition(int p);

    // The chunk holding `offset`, walking from `from`; the end of the buffer
    // belongs to the last chunk. Null for a buffer without chunks.
    VnBufferChunkInfo* FindChunk(int offset, VnBufferChunkInfo* from) const;

    // Copies `count` bytes between array[arrayOffset...] and the buffer. With
    // `at` = -1 the copy starts at the position and advances it; otherwise it
    // starts at offset `at` and leaves the position alone. `intoBuffer` gives the
    // direction. The copy stops at the end of the buffer; returns the bytes
    // copied.
    int BulkCopy(signed char* array, int arrayOffset, int count, int at, bool intoBuffer);

    // Copies count bytes from the position into array[offset...] and advances.
    int Get(signed char* array, int offset, int count);
    // Copies count bytes from array[offset...] into the buffer at `at`; -1 writes
    // at the position and advances it.
    int Put(signed char* array, int offset, int count, int at);

private:
    VnByteBuffer() = default;

    int mCapacity = 0;
    int mLimit = 0;
    int mPosition = 0;
    int mMark = -1;
    VnBufferChunkInfo* mFirstChunk = nullptr;
    VnBufferChunkInfo* mCurrentChunk = nullptr;
};
