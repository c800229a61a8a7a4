#pragma once

#include "framework/Stream.h"

#include <cstdint>

// A stream over a caller's memory block, which it never frees.
//
// A block given with its size is bounded: reads and writes stop at its end, return the
// bytes really transferred, and mark the stream not valid once they ran past it (so a
// reader of untrusted bytes can tell a truncated block from a good one). A block given
// without a size is unbounded; the caller then answers for every access.
class MemoryStream : public Stream {
public:
    static constexpr int32_t kUnbounded = -1;

    MemoryStream() = default;
    explicit MemoryStream(signed char* data, int32_t size = kUnbounded)
        : mData(data), mSize(size) {}
    ~MemoryStream() override = default;

    // A new block, position 0, valid again.
    void SetMemoryStream(signed char* data, int32_t size = kUnbounded);

    void Skip(int32_t count) override;
    int32_t Read(signed char* dst, int32_t count) override;
    int32_t Write(const signed char* src, int32_t count) override;
    int32_t GetPosition() const override { return mPosition; }
    void SetPosition(int32_t position) override { mPosition = position; }
    bool IsValid() const override { return !mOverrun; }
    // The block's size; -1 for an unbounded block.
    int32_t GetLength() const override { return mSize; }

    signed char* GetData() const { return mData; }
    // The block's size, or kUnbounded.
    int32_t GetSize() const { return mSize; }

private:
    // Bytes that can be transferred from the position, at most `count`.
    int32_t Available(int32_t count);

    signed char* mData = nullptr;
    int32_t mSize = kUnbounded;
    int32_t mPosition = 0;
    bool mOverrun = false;
};
