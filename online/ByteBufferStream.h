#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"

// A growable byte buffer that collects one reply. It grows at least to double its
// capacity when a write does not fit (so a large reply costs few copies), keeps one spare
// byte past the data, and is reused by Clear; Release gives the storage back. Growth beyond
// `maximum` bytes or a failed allocation is refused: the write returns false and nothing changes.
class ByteBufferStream {
public:
    explicit ByteBufferStream(int32_t capacity, int32_t maximum = INT32_MAX - 1);
    ByteBufferStream(const ByteBufferStream&) = delete;
    ByteBufferStream& operator=(const ByteBufferStream&) = delete;
    virtual ~ByteBufferStream() = default;

    // Appends `length` bytes.
    bool Write(const void* data, int32_t length);
    // Room for `length` more bytes: the address to write them to, or null when the buffer
    // cannot grow so far. Commit then counts the bytes actually written.
    signed char* Reserve(int32_t length);
    void Commit(int32_t length);
    // A new capacity (at least the size plus one); false when it cannot be had.
    bool Resize(int32_t capacity);
    // The largest size the buffer may grow to (at least 1); data already held stays.
    void SetMaximum(int32_t maximum) { mMaximum = maximum > 0 ? maximum : 1; }
    // Empties the buffer; the capacity stays.
    void Clear() { mSize = 0; }
    // Empties the buffer and gives its storage back down to `capacity` bytes (at least 1).
    void Release(int32_t capacity);

    bool IsEmpty() const { return mSize == 0; }
    int32_t GetSize() const { return mSize; }
    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetMaximum() const { return mMaximum; }
    const signed char* GetData() const { return mData.get(); }
    // One UTF-16 unit (0-255) per byte, up to the first 0 byte.
    String GetANSIString() const;

private:
    std::unique_ptr<signed char[]> mData;
    int32_t mSize = 0;
    int32_t mCapacity = 0;
    int32_t mMaximum;
};
