/*
 * Builds a buffer as a doubly linked list of chunks that cover consecutive offsets, then serves
 * positioned and relative copies by walking that list. Allocate tries one chunk of the whole size
 * and halves it on failure. FindChunk finds the chunk for an offset by starting from a nearby
 * chunk. BulkCopy moves runs piece by piece across chunk boundaries and updates the position and
 * current chunk only for relative copies.
 */
#include "framework/ByteBuffer.h"

#include <cstring>
#include <new>

namespace {

signed char* HeapChunk(int size) {
    // The nothrow form returns null on failure, which is what drives the halving in Allocate.
    return new (std::nothrow) signed char[static_cast<unsigned>(size)];
}

void FreeChunks(VnBufferChunkInfo* chunk) {
    while (chunk != nullptr) {
        VnBufferChunkInfo* next = chunk->next;
        // Chunk data is freed with delete[], as the ChunkAllocator contract requires.
        delete[] chunk->data;
        delete chunk;
        chunk = next;
    }
}

} // namespace

VnByteBuffer* VnByteBuffer::Allocate(int size, ChunkAllocator allocator) {
    if (allocator == nullptr) {
        allocator = HeapChunk;
    }
    VnByteBuffer* buffer = new (std::nothrow) VnByteBuffer();
    if (buffer == nullptr) {
        return nullptr;
    }
    if (size > 0) {
        VnBufferChunkInfo* last = nullptr;
        int offset = 0;
        // The chunk size never grows back after a failure: for 10 bytes when only 4-byte blocks
        // can be had, 10 and 5 fail and 2 succeeds, so the buffer becomes five chunks of 2.
        int chunkSize = size;
        while (offset < size) {
            signed char* data = allocator(chunkSize);
            // Halve on failure, but never below one byte: when even a single
            // byte cannot be had, the whole allocation fails.
            while (data == nullptr && chunkSize > 1) {
                chunkSize /= 2;
                data = allocator(chunkSize);
            }
            VnBufferChunkInfo* chunk =
                data != nullptr ? new (std::nothrow) VnBufferChunkInfo{} : nullptr;
            if (chunk == nullptr) {
                delete[] data;
                // mFirstChunk already links every chunk made so far, so the buffer's destructor
                // frees them.
                delete buffer; // frees the chunks gathered so far
                return nullptr;
            }
            chunk->start = offset;
            chunk->size = chunkSize;
            chunk->data = data;
            chunk->previous = last;
            if (last != nullptr) {
                last->next = chunk;
            } else {
                buffer->mFirstChunk = chunk;
            }
            last = chunk;
            offset += chunkSize;
            // Trims the last chunk to what is left: 10 bytes in chunks of 4 give 4, 4 and 2.
            if (size - offset < chunkSize) {
                chunkSize = size - offset;
            }
        }
        buffer->mCapacity = size;
        buffer->mLimit = size;
    }
    buffer->Rewind();
    return buffer;
}

VnByteBuffer::~VnByteBuffer() {
    FreeChunks(mFirstChunk);
}

void VnByteBuffer::Rewind() {
    mPosition = 0;
    mCurrentChunk = mFirstChunk;
    mMark = -1;
}

void VnByteBuffer::SetPosition(int p) {
    // A mark beyond the new position no longer lies behind it, so it is dropped.
    if (mMark >= 0 && p < mMark) {
        mMark = -1;
    }
    VnBufferChunkInfo* chunk = FindChunk(p, mCurrentChunk);
    mPosition = p;
    mCurrentChunk = chunk;
}

VnBufferChunkInfo* VnByteBuffer::FindChunk(int offset, VnBufferChunkInfo* from) const {
    // Offsets at or past the limit are clamped to the last byte, so the end of the buffer lands in
    // the last chunk.
    if (offset >= mLimit) {
        offset = mLimit - 1;
    }
    VnBufferChunkInfo* chunk = from != nullptr ? from : mFirstChunk;
    if (chunk == nullptr) {
        return nullptr;
    }
    // Walks back, then forward, from the hint. The cost grows with the distance from the hint, and
    // the walk stops at the first or last chunk when the offset lies outside them.
    while (offset < chunk->start && chunk->previous != nullptr) {
        chunk = chunk->previous;
    }
    while (offset >= chunk->start + chunk->size && chunk->next != nullptr) {
        chunk = chunk->next;
    }
    return chunk;
}

int VnByteBuffer::BulkCopy(signed char* array, int arrayOffset, int count, int at,
                           bool intoBuffer) {
    bool const relative = at == -1;
    int offset = relative ? mPosition : at;
    VnBufferChunkInfo* chunk = relative ? mCurrentChunk : FindChunk(at, mFirstChunk);
    int copied = 0;
    while (copied < count && chunk != nullptr) {
        int const inChunk = chunk->start + chunk->size - offset;
        // FindChunk returns the last chunk for the end offset, so an offset just past it gives
        // inChunk <= 0 and ends the copy short of count.
        if (inChunk <= 0 || offset < chunk->start) {
            break; // past the end of the storage
        }
        int const piece = inChunk < count - copied ? inChunk : count - copied;
        signed char* mine = chunk->data + (offset - chunk->start);
        signed char* theirs = array + arrayOffset + copied;
        if (intoBuffer) {
            std::memcpy(mine, theirs, static_cast<size_t>(piece));
        } else {
            std::memcpy(theirs, mine, static_cast<size_t>(piece));
        }
        copied += piece;
        offset += piece;
        // After a full piece the offset sits at the next chunk's start, so the walk moves one
        // chunk on.
        chunk = FindChunk(offset, chunk);
    }
    // Only relative copies move the position; a copy at a given offset leaves position and current
    // chunk as they were.
    if (relative) {
        mPosition = offset;
        mCurrentChunk = chunk;
    }
    return copied;
}

int VnByteBuffer::Get(signed char* array, int offset, int count) {
    return BulkCopy(array, offset, count, -1, false);
}

int VnByteBuffer::Put(signed char* array, int offset, int count, int at) {
    return BulkCopy(array, offset, count, at, true);
}
