/*
 * Holds a triangle or strip index list, copied onto the heap or placed in a package's data. It
 * draws from client memory or from a GL element buffer made on the first buffered draw and bound
 * again only when a different buffer was drawn before.
 */
#include "graphics/IndexBuffer.h"

#include <cstring>

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/GL.h"

IndexBuffer::IndexBuffer(Primitive primitive, uint16_t const* indices, int32_t count)
    : mPrimitive(primitive) {
    // An empty or null source leaves mIndices null and mCount zero, so a later draw asks for zero
    // indices.
    if (count > 0 && indices != nullptr) {
        mIndices = new uint16_t[count];
        std::memcpy(mIndices, indices, sizeof(uint16_t) * count);
        mCount = count;
    }
}

IndexBuffer::~IndexBuffer() {
    SafeReleaseBlock(mIndices);
    if (mBufferName != 0) {
        gl::DeleteBuffers(1, &mBufferName);
    }
}

void IndexBuffer::OnSerialize(Package& package) {
    package.SerializeBytes(&mPrimitive, 1);
    int32_t count = 0;
    package.SerializeBytes(&count, 4);
    // Each index takes two bytes, so a count above half the package buffer cannot fit in it.
    if (count < 0 || count > package.GetBufferSize() / 2) {
        package.FailLoad();
        return;
    }
    auto* at = static_cast<uint16_t*>(package.PlaceData(count * 2));
    if (at == nullptr) {
        return;
    }
    package.SerializeBytes(at, count * 2);
    mIndices = at;
    mCount = count;
}

bool IndexBuffer::IndicesBelow(int32_t vertexCount) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mIndices[i] >= vertexCount) {
            return false;
        }
    }
    return true;
}

void IndexBuffer::UseIndexBuffer(IndexBuffer const* previous, bool useBufferObjects) {
    const GLenum mode = mPrimitive == kTriangles ? GL_TRIANGLES : GL_TRIANGLE_STRIP;
    if (!useBufferObjects) {
        gl::DrawElements(mode, mCount, GL_UNSIGNED_SHORT, mIndices);
        return;
    }
    if (mBufferName == 0) {
        gl::GenBuffers(1, &mBufferName);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBufferName);
        // The indices are uploaded once, with GL_STATIC_DRAW; later draws reuse the buffer as it
        // was filled here.
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, mCount * 2, mIndices, GL_STATIC_DRAW);
    } else if (previous != this) {
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mBufferName);
    }
    // With an element buffer bound, the null pointer means an offset of zero into that buffer.
    gl::DrawElements(mode, mCount, GL_UNSIGNED_SHORT, nullptr);
}
