#pragma once

#include <cstdint>

#include <GLES/gl.h>

#include "framework/Vector.h"

class Package;
class RenderStateImp;

// The abstract vertex buffer: vertex count, flags and counts of the vertex data sets.
class VertexBufferImp {
public:
    enum Flags : uint8_t { kDefaultColour = 0x02, kDynamic = 0x04, kColoursHaveAlpha = 0x08 };

    VertexBufferImp() = default;
    virtual ~VertexBufferImp() = default;
    VertexBufferImp(VertexBufferImp const&) = delete;
    VertexBufferImp& operator=(VertexBufferImp const&) = delete;

    virtual void GetVertexPos(short v, FVec3& out) const = 0;
    virtual void SetVertexPos(short v, FVec3 const& p) = 0;
    virtual void GetVertexNormal(short v, FVec3& out) const = 0;
    virtual void SetVertexNormal(short v, FVec3 const& n) = 0;
    virtual void GetVertexTexCoord(short v, int32_t set, VnFixed& u, VnFixed& t) const = 0;
    virtual VnFixed GetVertexTexCoordU(short v, int32_t set) const = 0;
    virtual VnFixed GetVertexTexCoordV(short v, int32_t set) const = 0;
    virtual void SetVertexTexCoord(short v, int32_t set, VnFixed u, VnFixed t) = 0;
    virtual void GetVertexColor(short v, int32_t set, signed char& r, signed char& g,
                                signed char& b) const = 0;
    virtual void GetVertexColor(short v, int32_t set, signed char& r, signed char& g,
                                signed char& b, signed char& a) const = 0;
    virtual uint32_t GetVertexColor(short v, int32_t set) const = 0;
    virtual void SetVertexColor(short v, int32_t set, signed char r, signed char g,
                                signed char b) = 0;
    virtual void SetVertexColor(short v, int32_t set, signed char r, signed char g, signed char b,
                                signed char a) = 0;

    int16_t GetVertexCount() const { return mVertexCount; }
    uint8_t GetFlags() const { return mFlags; }
    bool IsDynamic() const { return (mFlags & kDynamic) != 0; }
    void SetDynamic(bool dynamic) {
        mFlags = static_cast<uint8_t>(dynamic ? (mFlags | kDynamic) : (mFlags & ~kDynamic));
    }
    int GetNumTexCoordSets() const { return mCounts & 0x0f; }
    bool HasNormals() const { return (mCounts & 0x10) != 0; }
    int GetNumColorSets() const { return (mCounts >> 5) & 7; }

protected:
    void ReadHeader(Package& package);

    int16_t mVertexCount = 0;
    uint8_t mFlags = 0;
    uint8_t mCounts = 0;
    uint8_t mUnused[4] = {0, 0, 0, 0};
};

// Vertex data in plain arrays: positions, optional normals, two texture-coordinate sets and
// two colour sets. Arrays read from a package stay in the package's buffer.
class SimpleVertexBuffer : public VertexBufferImp {
public:
    static constexpr int kTypeId = 28;
    static constexpr int kMaxVertices = 0x7fff;

    // An empty, dynamic buffer.
    SimpleVertexBuffer();
    // A dynamic buffer of `count` vertices at the origin, for buffers built in code.
    explicit SimpleVertexBuffer(int16_t count);
    ~SimpleVertexBuffer() override;

    void GetVertexPos(short v, FVec3& out) const override;
    void SetVertexPos(short v, FVec3 const& p) override;
    void GetVertexNormal(short v, FVec3& out) const override;
    void SetVertexNormal(short v, FVec3 const& n) override;
    void GetVertexTexCoord(short v, int32_t set, VnFixed& u, VnFixed& t) const override;
    VnFixed GetVertexTexCoordU(short v, int32_t set) const override;
    VnFixed GetVertexTexCoordV(short v, int32_t set) const override;
    void SetVertexTexCoord(short v, int32_t set, VnFixed u, VnFixed t) override;
    void GetVertexColor(short v, int32_t set, signed char& r, signed char& g,
                        signed char& b) const override;
    void GetVertexColor(short v, int32_t set, signed char& r, signed char& g, signed char& b,
                        signed char& a) const override;
    uint32_t GetVertexColor(short v, int32_t set) const override;
    void SetVertexColor(short v, int32_t set, signed char r, signed char g, signed char b) override;
    void SetVertexColor(short v, int32_t set, signed char r, signed char g, signed char b,
                        signed char a) override;

    // Creates colour set `set` if missing and makes every vertex of it opaque white.
    void SetDefaultColorChannel(int set);
    // Whether colour set `set` (0 or 1) exists.
    bool HasColorChannel(int set) const { return set >= 0 && set < 2 && mColours[set] != nullptr; }
    void SetColoursHaveAlpha(bool alpha) {
        mFlags = static_cast<uint8_t>(alpha ? (mFlags | kColoursHaveAlpha)
                                            : (mFlags & ~kColoursHaveAlpha));
    }
    // Releases the arrays and buffer objects; the buffer is empty after.
    void Deallocate();

    // Reads the package form. A count below 0 or arrays past the package's end fail the load.
    void OnSerialize(Package& package);

    float const* GetPositions() const { return mPositions; }
    float const* GetNormals() const { return mNormals; }
    int GetLastPass() const { return mLastPass; }

    // Binds the arrays the pass needs (client arrays; buffer objects only when asked and the
    // buffer is not dynamic).
    void UseVertexBuffer(SimpleVertexBuffer* previous, int pass, RenderStateImp* state,
                         bool useBufferObjects);
    static void DisableVertexBufferObjects();

private:
    float* EnsureNormals();
    float* EnsureTexCoords(int set);
    uint8_t* EnsureColours(int set);
    void BindClientArrays(int pass, RenderStateImp* state, bool keepPositions);
    void BindBufferObjects(int pass, RenderStateImp* state, bool keepPositions);

    GLuint mBufferNames[5] = {0, 0, 0, 0, 0};
    float* mPositions = nullptr;
    float* mNormals = nullptr;
    float* mTexCoords[2] = {nullptr, nullptr};
    uint8_t* mColours[2] = {nullptr, nullptr};
    int mLastPass = -1;
};

// The vertex buffer type of meshes.
using VertexBuffer = SimpleVertexBuffer;
