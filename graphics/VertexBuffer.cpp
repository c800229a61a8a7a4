/*
 * Holds per-vertex positions, optional normals, and up to two texture-coordinate sets and two
 * colour sets, as float and byte arrays. The arrays are filled from a package or through the
 * fixed-point setters and bound to fixed-function GL arrays. mCounts packs the set counts: bits
 * 0–3 texture sets, bit 4 normals, bits 5–7 colour sets; the Ensure helpers raise these as they
 * create arrays on demand. Normal and texture arrays carry a leading int32 vertex count, while
 * positions and colours do not, and ReleaseArray frees each by that rule. UseVertexBuffer binds
 * client arrays or, for non-dynamic buffers, buffer objects that are uploaded once.
 */
#include "graphics/VertexBuffer.h"

#include <cstring>

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/GL.h"
#include "graphics/RenderPass.h"

namespace {

uint8_t ReadByte(Package& package) {
    uint8_t b = 0;
    package.SerializeBytes(&b, 1);
    return b;
}

// An array in the package buffer: `bytes` of data read from the stream, preceded by an
// int32 holding the vertex count when `counted`. Null when the package cannot place it.
template <class T> T* ReadArray(Package& package, int32_t bytes, int32_t count, bool counted) {
    // The 4 extra bytes hold the count ahead of the data, so the returned pointer is the data
    // itself and the count sits just before it.
    signed char* at = static_cast<signed char*>(package.PlaceData(bytes + (counted ? 4 : 0)));
    if (at == nullptr) {
        return nullptr;
    }
    if (counted) {
        std::memcpy(at, &count, 4);
        at += 4;
    }
    package.SerializeBytes(at, bytes);
    return reinterpret_cast<T*>(at);
}

// Heap arrays carry the same leading count as package arrays, so one release rule fits
// both: the block starts 4 bytes before the data.
template <class T> T* NewCountedArray(int32_t elements, int32_t count) {
    // The block is zero-initialised whole int32 words: one count word plus the data rounded up.
    // For example, 15 floats (normals for 5 vertices) take 60 bytes, so 16 words, and the caller
    // gets block + 1.
    auto* block = new int32_t[1 + (elements * sizeof(T) + 3) / 4]();
    block[0] = count;
    return reinterpret_cast<T*>(block + 1);
}

template <class T> void ReleaseArray(T*& data, bool counted) {
    if (data == nullptr) {
        return;
    }
    // Only arrays the object manager reports no owner for are deleted here. Owned arrays live in a
    // package buffer, so only the pointer is cleared.
    if (ObjectManager::GetInstance()->GetOwner(data) == nullptr) {
        if (counted) {
            // A counted array steps back one word to its count, which is the start of the block
            // new[] returned.
            delete[](reinterpret_cast<int32_t*>(data) - 1);
        } else {
            delete[] reinterpret_cast<int32_t*>(data);
        }
    }
    data = nullptr;
}

template <class T> T* NewPlainArray(int32_t elements) {
    // The byte count is rounded up to whole words plus one more word, all zeroed. For example, 4
    // vertices of colours give 16 bytes, so 5 words. The pointer is the block start, which the
    // uncounted branch of ReleaseArray deletes.
    return reinterpret_cast<T*>(new int32_t[(elements * sizeof(T) + 3) / 4 + 1]());
}

} // namespace

void VertexBufferImp::ReadHeader(Package& package) {
    package.SerializeBytes(&mVertexCount, 2);
    mFlags = ReadByte(package);
    const uint8_t colourSets = ReadByte(package) & 7;
    const uint8_t texSets = ReadByte(package) & 0x0f;
    const uint8_t normals = ReadByte(package) & 1;
    package.SerializeBytes(mUnused, 4);
    // For example, 2 texture sets, normals and 1 colour set give 2 | 0x10 | 0x20 = 0x32.
    mCounts = static_cast<uint8_t>(texSets | (normals << 4) | (colourSets << 5));
    // Buffers read from a package are marked not dynamic, which lets UseVertexBuffer upload them
    // to buffer objects.
    SetDynamic(false);
}

SimpleVertexBuffer::SimpleVertexBuffer() {
    // Buffers built in code are dynamic, so they always bind as client arrays and edits show
    // without a re-upload.
    SetDynamic(true);
}

SimpleVertexBuffer::SimpleVertexBuffer(int16_t count) : SimpleVertexBuffer() {
    // A count of 0 or less leaves the buffer empty with no positions. Otherwise the zeroed
    // positions place every vertex at the origin.
    if (count > 0) {
        mVertexCount = count;
        mPositions = NewPlainArray<float>(3 * count);
    }
}

SimpleVertexBuffer::~SimpleVertexBuffer() {
    Deallocate();
}

void SimpleVertexBuffer::Deallocate() {
    // Each array is released by the rule it was made with: normals and texture coordinates
    // counted, positions and colours plain.
    ReleaseArray(mPositions, false);
    ReleaseArray(mNormals, true);
    ReleaseArray(mTexCoords[0], true);
    ReleaseArray(mTexCoords[1], true);
    ReleaseArray(mColours[0], false);
    ReleaseArray(mColours[1], false);
    mVertexCount = 0;
    mFlags = static_cast<uint8_t>(mFlags & ~kDefaultColour);
    // Names are deleted and zeroed, so a later BindBufferObjects uploads afresh.
    for (GLuint& name : mBufferNames) {
        if (name != 0) {
            gl::DeleteBuffers(1, &name);
            name = 0;
        }
    }
}

void SimpleVertexBuffer::OnSerialize(Package& package) {
    ReadHeader(package);
    // A negative count fails the load and leaves an empty buffer instead of sizing arrays from it.
    if (mVertexCount < 0) {
        mVertexCount = 0;
        package.FailLoad();
        return;
    }
    const int32_t n = mVertexCount;
    // Bytes per vertex: 12 for three floats of position or normal, 8 for two texture floats, 4 for
    // RGBA bytes.
    mPositions = ReadArray<float>(package, n * 12, n, false);
    if (HasNormals()) {
        mNormals = ReadArray<float>(package, n * 12, n, true);
    }
    // Each array is preceded by a presence byte, in the order texture 0, colour 0, texture 1,
    // colour 1. A nonzero byte reads the array; zero leaves it null.
    for (int set = 0; set < 2; ++set) {
        if (ReadByte(package) != 0) {
            mTexCoords[set] = ReadArray<float>(package, n * 8, n, true);
        }
        if (ReadByte(package) != 0) {
            mColours[set] = ReadArray<uint8_t>(package, n * 4, n, false);
        }
    }
    // What the counts promise must be there: a count without its array would be read
    // past the data.
    const bool broken = mPositions == nullptr || (HasNormals() && mNormals == nullptr) ||
                        (GetNumTexCoordSets() > 0 && mTexCoords[0] == nullptr) ||
                        (GetNumColorSets() > 0 && mColours[0] == nullptr);
    if (broken || package.IsReadFailing()) {
        package.FailLoad();
    }
}

void SimpleVertexBuffer::GetVertexPos(short v, FVec3& out) const {
    // There is no bounds check: v must be below the vertex count and the positions must exist. The
    // other getters follow the same rule for their arrays.
    float const* p = mPositions + 3 * v;
    out = FVec3(VnFixed::FromFloat(p[0]), VnFixed::FromFloat(p[1]), VnFixed::FromFloat(p[2]));
}

void SimpleVertexBuffer::SetVertexPos(short v, FVec3 const& in) {
    float* p = mPositions + 3 * v;
    p[0] = in.x.ToFloat();
    p[1] = in.y.ToFloat();
    p[2] = in.z.ToFloat();
}

float* SimpleVertexBuffer::EnsureNormals() {
    if (mNormals == nullptr) {
        mNormals = NewCountedArray<float>(3 * mVertexCount, mVertexCount);
        // Creating normals also sets the normals bit, so HasNormals follows the array.
        mCounts |= 0x10;
    }
    return mNormals;
}

void SimpleVertexBuffer::GetVertexNormal(short v, FVec3& out) const {
    float const* n = mNormals + 3 * v;
    out = FVec3(VnFixed::FromFloat(n[0]), VnFixed::FromFloat(n[1]), VnFixed::FromFloat(n[2]));
}

void SimpleVertexBuffer::SetVertexNormal(short v, FVec3 const& in) {
    float* n = EnsureNormals() + 3 * v;
    n[0] = in.x.ToFloat();
    n[1] = in.y.ToFloat();
    n[2] = in.z.ToFloat();
}

float* SimpleVertexBuffer::EnsureTexCoords(int set) {
    if (mTexCoords[set] == nullptr) {
        mTexCoords[set] = NewCountedArray<float>(2 * mVertexCount, mVertexCount);
        // The texture-set count is only ever raised, to set + 1. Creating set 1 on a buffer with
        // none gives a count of 2 while set 0 stays null.
        if (GetNumTexCoordSets() < set + 1) {
            mCounts = static_cast<uint8_t>((mCounts & 0xf0) | (set + 1));
        }
    }
    return mTexCoords[set];
}

void SimpleVertexBuffer::GetVertexTexCoord(short v, int32_t set, VnFixed& u, VnFixed& t) const {
    u = GetVertexTexCoordU(v, set);
    t = GetVertexTexCoordV(v, set);
}

VnFixed SimpleVertexBuffer::GetVertexTexCoordU(short v, int32_t set) const {
    return VnFixed::FromFloat(mTexCoords[set][2 * v]);
}

VnFixed SimpleVertexBuffer::GetVertexTexCoordV(short v, int32_t set) const {
    return VnFixed::FromFloat(mTexCoords[set][2 * v + 1]);
}

void SimpleVertexBuffer::SetVertexTexCoord(short v, int32_t set, VnFixed u, VnFixed t) {
    float* c = EnsureTexCoords(set) + 2 * v;
    c[0] = u.ToFloat();
    c[1] = t.ToFloat();
}

uint8_t* SimpleVertexBuffer::EnsureColours(int set) {
    if (mColours[set] == nullptr) {
        // Colours are plain, uncounted arrays, matching the package layout and Deallocate.
        mColours[set] = NewPlainArray<uint8_t>(4 * mVertexCount);
        if (GetNumColorSets() < set + 1) {
            mCounts = static_cast<uint8_t>((mCounts & 0x1f) | ((set + 1) << 5));
        }
    }
    return mColours[set];
}

void SimpleVertexBuffer::GetVertexColor(short v, int32_t set, signed char& r, signed char& g,
                                        signed char& b) const {
    uint8_t const* c = mColours[set] + 4 * v;
    r = static_cast<signed char>(c[0]);
    g = static_cast<signed char>(c[1]);
    b = static_cast<signed char>(c[2]);
}

void SimpleVertexBuffer::GetVertexColor(short v, int32_t set, signed char& r, signed char& g,
                                        signed char& b, signed char& a) const {
    GetVertexColor(v, set, r, g, b);
    // Without kColoursHaveAlpha the stored fourth byte is ignored and -1, which is 0xFF and
    // opaque, is returned.
    a = (mFlags & kColoursHaveAlpha) ? static_cast<signed char>(mColours[set][4 * v + 3])
                                     : static_cast<signed char>(-1);
}

uint32_t SimpleVertexBuffer::GetVertexColor(short v, int32_t set) const {
    signed char r, g, b, a;
    GetVertexColor(v, set, r, g, b, a);
    // The colour is packed as ARGB: r 0x10, g 0x20, b 0x30 without alpha give 0xFF102030.
    return (uint32_t{static_cast<uint8_t>(a)} << 24) | (uint32_t{static_cast<uint8_t>(r)} << 16) |
           (uint32_t{static_cast<uint8_t>(g)} << 8) | uint32_t{static_cast<uint8_t>(b)};
}

void SimpleVertexBuffer::SetVertexColor(short v, int32_t set, signed char r, signed char g,
                                        signed char b) {
    uint8_t* c = EnsureColours(set) + 4 * v;
    c[0] = static_cast<uint8_t>(r);
    c[1] = static_cast<uint8_t>(g);
    c[2] = static_cast<uint8_t>(b);
    // Alpha starts opaque. The overload that takes alpha replaces it only when the buffer keeps
    // alpha.
    c[3] = 255;
}

void SimpleVertexBuffer::SetVertexColor(short v, int32_t set, signed char r, signed char g,
                                        signed char b, signed char a) {
    SetVertexColor(v, set, r, g, b);
    if (mFlags & kColoursHaveAlpha) {
        mColours[set][4 * v + 3] = static_cast<uint8_t>(a);
    }
}

void SimpleVertexBuffer::SetDefaultColorChannel(int set) {
    // Only sets 0 and 1 exist; any other value does nothing.
    if (set < 0 || set > 1) {
        return;
    }
    EnsureColours(set);
    // The count is raised here too, for an array that already existed, since EnsureColours raises
    // it only when it creates one.
    if (GetNumColorSets() < set + 1) {
        mCounts = static_cast<uint8_t>((mCounts & 0x1f) | ((set + 1) << 5));
    }
    mFlags |= kDefaultColour;
    for (short v = 0; v < mVertexCount; ++v) {
        // Every channel at -1 is 255 as a byte, which gives opaque white.
        SetVertexColor(v, set, -1, -1, -1, -1);
    }
}

void SimpleVertexBuffer::BindClientArrays(int pass, RenderStateImp* state, bool keepPositions) {
    // keepPositions means the previous call bound this same buffer, so positions and normals are
    // already in place.
    if (!keepPositions) {
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::VertexPointer(3, GL_FLOAT, 0, mPositions);
        if (mNormals != nullptr) {
            // GL_NORMALIZE rescales normals after the model-view matrix, which may carry a scale.
            gl::Enable(GL_NORMALIZE);
            gl::EnableClientState(GL_NORMAL_ARRAY);
            gl::NormalPointer(GL_FLOAT, 0, mNormals);
        } else {
            gl::DisableClientState(GL_NORMAL_ARRAY);
        }
    }
    // Pass 0 or 1 uses the colour set of that number. Pass 0 without colours turns the colour
    // array off; later passes leave it as the earlier pass set it.
    uint8_t const* colours = pass >= 0 && pass < 2 ? mColours[pass] : nullptr;
    if (colours != nullptr) {
        gl::ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
        gl::EnableClientState(GL_COLOR_ARRAY);
    } else if (pass == 0) {
        gl::DisableClientState(GL_COLOR_ARRAY);
    }
    if (state == nullptr) {
        return;
    }
    const int first = state->GetPassFirstTexture();
    const int count = state->GetPassTextureCount();
    const int sets = GetNumTexCoordSets();
    // Texture units count from 0 at the pass's first texture, and an index past the stored sets
    // falls back to set first. With first 1, count 2 and 2 sets, unit 0 gets set 1 and unit 1 gets
    // set 1 again.
    for (int i = first; i < first + count; ++i) {
        const int set = i < sets ? i : first;
        gl::ClientActiveTexture(GL_TEXTURE0 + (i - first));
        float const* coords = set >= 0 && set < 2 ? mTexCoords[set] : nullptr;
        if (coords != nullptr) {
            gl::TexCoordPointer(2, GL_FLOAT, 0, coords);
            gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
}

void SimpleVertexBuffer::BindBufferObjects(int pass, RenderStateImp* state, bool keepPositions) {
    // The five slots are positions, texture 0, texture 1, colour 0 and colour 1, with matching
    // bytes per vertex; normals have no slot.
    static const int kBytesPerVertex[5] = {12, 8, 8, 4, 4};
    const void* sources[5] = {mPositions, mTexCoords[0], mTexCoords[1], mColours[0], mColours[1]};
    for (int i = 0; i < 5; ++i) {
        // An array is uploaded only while its name is still 0, so later edits are not copied.
        // UseVertexBuffer sends only non-dynamic buffers down this path.
        if (mBufferNames[i] == 0 && sources[i] != nullptr) {
            gl::GenBuffers(1, &mBufferNames[i]);
            gl::BindBuffer(GL_ARRAY_BUFFER, mBufferNames[i]);
            gl::BufferData(GL_ARRAY_BUFFER, kBytesPerVertex[i] * mVertexCount, sources[i],
                           GL_STATIC_DRAW);
        }
    }
    if (!keepPositions) {
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::BindBuffer(GL_ARRAY_BUFFER, mBufferNames[0]);
        // With a buffer bound, the null pointer means offset 0 into that buffer.
        gl::VertexPointer(3, GL_FLOAT, 0, nullptr);
    }
    const int colourSet = pass >= 0 && pass < 2 ? pass : -1;
    if (colourSet >= 0 && mBufferNames[3 + colourSet] != 0) {
        gl::EnableClientState(GL_COLOR_ARRAY);
        gl::BindBuffer(GL_ARRAY_BUFFER, mBufferNames[3 + colourSet]);
        gl::ColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    } else if (pass == 0) {
        gl::DisableClientState(GL_COLOR_ARRAY);
    }
    const int first = state != nullptr ? state->GetPassFirstTexture() : 0;
    const int count = state != nullptr ? state->GetPassTextureCount() : 0;
    for (int i = first; i < first + count; ++i) {
        const int set = i < GetNumTexCoordSets() ? i : first;
        gl::ClientActiveTexture(GL_TEXTURE0 + (i - first));
        if (set >= 0 && set < 2 && mBufferNames[1 + set] != 0) {
            gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl::BindBuffer(GL_ARRAY_BUFFER, mBufferNames[1 + set]);
            gl::TexCoordPointer(2, GL_FLOAT, 0, nullptr);
        } else {
            gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
}

void SimpleVertexBuffer::UseVertexBuffer(SimpleVertexBuffer* previous, int pass,
                                         RenderStateImp* state, bool useBufferObjects) {
    // The same buffer and the same pass mean everything is already bound.
    if (previous == this && mLastPass == pass) {
        return;
    }
    // A different pass on the same buffer keeps the positions and rebinds only colours and
    // textures.
    const bool keepPositions = previous == this;
    if (useBufferObjects && !IsDynamic()) {
        BindBufferObjects(pass, state, keepPositions);
    } else {
        BindClientArrays(pass, state, keepPositions);
    }
    mLastPass = pass;
}

void SimpleVertexBuffer::DisableVertexBufferObjects() {
    // Unbinding both targets makes later client-array pointers read as memory addresses again
    // rather than as buffer offsets.
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl::DisableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
}
