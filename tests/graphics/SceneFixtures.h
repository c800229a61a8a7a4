#pragma once

// Package bytes of render state objects and scene-graph nodes, written the way the reader
// reads them, plus a small loader.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "tests/support/PackageWriter.h"

namespace scene {

struct Vertex {
    float x, y, z;
};

struct Loaded {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;

    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    ~Loaded() { package.Unload(); }
    template <class T> T* Entry(int i) { return static_cast<T*>(package.GetEntryPoint(i)); }
};

// An array placed with a leading int32 in the package buffer.
inline void CountedArray(PackageWriter& w, const void* data, size_t size) {
    w.InPlace(data, size);
    w.AddCount(5, 1);
}

// A vertex buffer body (type 28), after its reference.
inline void VertexBufferBody(PackageWriter& w, const std::vector<Vertex>& positions,
                             const std::vector<Vertex>& normals = {},
                             const std::vector<float>& uvs = {},
                             const std::vector<uint8_t>& colours = {}) {
    const auto n = static_cast<int16_t>(positions.size());
    w.Int16(n).Int8(0);
    w.Int8(colours.empty() ? 0 : 1).Int8(uvs.empty() ? 0 : 1).Int8(normals.empty() ? 0 : 1);
    w.Int32(0);
    w.InPlace(positions.data(), positions.size() * sizeof(Vertex));
    if (!normals.empty()) {
        CountedArray(w, normals.data(), normals.size() * sizeof(Vertex));
    }
    w.Int8(uvs.empty() ? 0 : 1);
    if (!uvs.empty()) {
        CountedArray(w, uvs.data(), uvs.size() * sizeof(float));
    }
    w.Int8(colours.empty() ? 0 : 1);
    if (!colours.empty()) {
        w.InPlace(colours.data(), colours.size());
    }
    w.Int8(0).Int8(0); // set 1: no coordinates, no colours
}

inline void IndexBufferBody(PackageWriter& w, const std::vector<uint16_t>& indices,
                            int8_t primitive = 0) {
    w.Int8(primitive).Int32(static_cast<int32_t>(indices.size()));
    w.InPlace(indices.data(), indices.size() * 2);
}

// An appearance body (type 44) without sub-objects, or with a compositing mode.
inline void AppearanceBody(PackageWriter& w, int8_t layer, int blend = -1) {
    w.Int8(layer).Null().Null().Null();
    if (blend < 0) {
        w.Null();
    } else {
        w.Inline(49, false).Float(0.0f).Int8(1).Int8(1).Int8(1).Float(0).Float(0).Int8(
            static_cast<int8_t>(blend));
    }
    w.Null().Null();
}

// The node fields and a mesh body (type 25) bounded by a sphere, with its buffers inline.
inline void MeshBody(PackageWriter& w, bool inSkeleton, const std::vector<Vertex>& positions,
                     const std::vector<uint16_t>& indices, Vertex centre, float radius,
                     bool lightable = false, const std::vector<Vertex>& normals = {}) {
    w.Int8(inSkeleton ? 1 : 0).Int8(0).Int8(1);
    w.Inline(28, false);
    VertexBufferBody(w, positions, normals);
    w.Inline(50, false);
    IndexBufferBody(w, indices);
    w.Inline(44, true);
    AppearanceBody(w, 0);
    w.Float(centre.x).Float(centre.y).Float(centre.z).Float(radius);
    w.Int8(lightable ? 1 : 0);
}

// A unit quad in the z = 0 plane facing +z, corners at +-1, two triangles counter-clockwise.
inline std::vector<Vertex> QuadPositions(float half = 1.0f) {
    return {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
}
inline std::vector<uint16_t> QuadIndices() {
    return {0, 1, 2, 0, 2, 3};
}

} // namespace scene
