#pragma once

#include <cstdint>

// A block of bytes and its length (package type 41). The block belongs to the blob: the
// destructor releases it by the release rule (deleted with delete[] unless a package
// owns it). SetData takes a new block without releasing the previous one; subclasses
// decide otherwise. Packages never hold a blob inline; the id only sizes buffers.
class Blob {
public:
    static constexpr int kTypeId = 41;

    Blob() = default;
    Blob(Blob const&) = delete;
    Blob& operator=(Blob const&) = delete;
    virtual ~Blob();

    // Stores the size and the block (new[] or package data).
    virtual void SetData(int32_t size, signed char* data);

    int32_t GetSize() const { return mSize; }
    signed char* GetData() const { return mData; }

protected:
    signed char* mData = nullptr;
    int32_t mSize = 0;
};
