#pragma once

#include <cstdint>

#include <GLES/gl.h>

class Package;

// 16-bit indices drawn as separate triangles (primitive 0) or one triangle strip.
class IndexBuffer {
public:
    static constexpr int kTypeId = 50;
    enum Primitive : uint8_t { kTriangles = 0, kStrip = 1 };

    IndexBuffer() = default;
    // A heap buffer holding a copy of the indices.
    IndexBuffer(Primitive primitive, uint16_t const* indices, int32_t count);
    ~IndexBuffer();
    IndexBuffer(IndexBuffer const&) = delete;
    IndexBuffer& operator=(IndexBuffer const&) = delete;

    // Reads the package form; a negative count or indices past the end fail the load.
    void OnSerialize(Package& package);

    uint8_t GetPrimitive() const { return mPrimitive; }
    int32_t GetCount() const { return mCount; }
    uint16_t const* GetIndices() const { return mIndices; }
    // Whether every index is below the vertex count.
    bool IndicesBelow(int32_t vertexCount) const;

    // Draws the indices with the arrays bound now.
    void UseIndexBuffer(IndexBuffer const* previous, bool useBufferObjects);

private:
    uint8_t mPrimitive = 0;
    int32_t mCount = 0;
    uint16_t* mIndices = nullptr;
    GLuint mBufferName = 0;
};
