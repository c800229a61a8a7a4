/*
 * Records the fixed-function GL ES 1.1 state behind each distinct draw as a line of name=number
 * fields, and replays such lines to warm up the driver. While recording, ObserveDraw turns the
 * state at each draw into a line through Describe, keeps each new line once in gRecorded and
 * appends it to the record file. ObserveTexture notes each uploaded texture's format, sides and
 * levels in gTextures so that a line can name them. Warm parses each line into Fields, Apply
 * rebuilds that state with throwaway textures and vertex blocks and draws one primitive, and Reset
 * restores the defaults before the next line.
 */
#include "graphics/PipelineStates.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "graphics/GL.h"

namespace PipelineStates {

namespace {

// The switches a line names when they are on.
struct Switch {
    GLenum cap;
    const char* name;
};
// Describe lists the enabled switches in this order, Apply enables each one whose value is
// nonzero, and Reset disables them all. A capability added here is therefore recorded, replayed
// and cleared together.
constexpr Switch kSwitches[] = {
    {GL_BLEND, "blend"},
    {GL_ALPHA_TEST, "alphatest"},
    {GL_DEPTH_TEST, "depthtest"},
    {GL_STENCIL_TEST, "stenciltest"},
    {GL_FOG, "fog"},
    {GL_LIGHTING, "lighting"},
    {GL_COLOR_MATERIAL, "colormaterial"},
    {GL_NORMALIZE, "normalize"},
    {GL_RESCALE_NORMAL, "rescalenormal"},
    {GL_CULL_FACE, "cull"},
    {GL_COLOR_LOGIC_OP, "logicop"},
    {GL_POLYGON_OFFSET_FILL, "polygonoffset"},
    {GL_POINT_SPRITE_OES, "pointsprite"},
    {GL_CLIP_PLANE0, "clip0"},
    {GL_CLIP_PLANE1, "clip1"},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, "alphatocoverage"},
};
constexpr int kUnits = 2; // texture units every ES 1.1 context has
// Eight is the light count ES 1.1 guarantees; Describe, Apply and Reset each walk GL_LIGHT0 to
// GL_LIGHT7.
constexpr int kLights = 8;

// What recording knows of each texture: its format and type, and whether its sides are
// powers of two (drivers sample those with their own code).
struct TextureInfo {
    GLenum format = 0;
    GLenum type = 0;
    bool potWidth = true;
    bool potHeight = true;
    // Mip levels known: 1 after a plain base upload, the full count after a paletted upload,
    // raised by each later level upload, and 0 when nothing was seen.
    int levels = 0;
};
// Keyed by texture name and filled by ObserveTexture and by MakeTexture. A name with no upload
// seen reads as a default TextureInfo, whose zero format makes MakeTexture reject the line on
// replay.
std::map<GLuint, TextureInfo> gTextures;
// Every distinct line seen since recording was last switched on. Because it is a set, a state
// drawn many times is stored and written only once.
std::set<std::string> gRecorded;
// Opened by RecordTo; ObserveDraw writes and flushes each new line here as soon as it is first
// seen.
FILE* gRecordFile = nullptr;
// The primitive and index type of the last draw recorded.
GLenum gLastMode = 0;
GLenum gLastIndexType = 0;

// Zero and negative sizes are false. For example, 8 & 7 is 0, so 8 passes, while 12 & 11 is 8, so
// 12 fails.
bool IsPowerOfTwo(GLsizei n) {
    return n > 0 && (n & (n - 1)) == 0;
}

class Line {
public:
    // Joins fields with single spaces as name=value in decimal, so bools become 0 or 1 and enums
    // their numeric values; this is the form Fields::Parse reads back.
    void Add(const std::string& name, long value) {
        mText += (mText.empty() ? "" : " ") + name + "=" + std::to_string(value);
    }
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// Each query helper starts from 0, so a query GL rejects reads as 0, because GL leaves the output
// untouched on error.
GLint Integer(GLenum name) {
    GLint value = 0;
    ::glGetIntegerv(name, &value);
    return value;
}

GLint TexEnv(GLenum name) {
    GLint value = 0;
    ::glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

GLint TexParameter(GLenum name) {
    GLint value = 0;
    ::glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The matrix is column-major 4x4. Indices 0, 5, 10 and 15 (those with i % 5 == 0) form the
// diagonal and must be exactly 1; every other entry must be exactly 0.
bool IsIdentity(GLenum matrix) {
    GLfloat m[16] = {};
    ::glGetFloatv(matrix, m);
    for (int i = 0; i < 16; ++i) {
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) {
            return false;
        }
    }
    return true;
}

int TypeSize(GLenum type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
        return 2;
    default:
        return 4; // GL_FLOAT, GL_FIXED
    }
}

// The vertex arrays: the enable switch, the queries of size, type, stride, pointer and buffer.
struct Array {
    const char* name;
    GLenum cap;
    GLenum size; // 0: the array has a fixed size
    // The component count used when size is 0: 3 for normals and 1 for point sizes, which have no
    // size query.
    GLint fixedSize;
    GLenum type;
    GLenum stride;
    GLenum pointer;
    GLenum buffer;
    int unit; // the client texture unit, for texture coordinates
};
// Vertex must stay first, because Apply checks placed.front() against kArrays[0] and treats
// kArrays[0] as the position array. The two texcoord entries share their GL queries and differ
// only in unit, which selects the client texture unit before each query or pointer call.
constexpr Array kArrays[] = {
    {"vertex", GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ARRAY_TYPE,
     GL_VERTEX_ARRAY_STRIDE, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_BUFFER_BINDING, -1},
    {"color", GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, 0, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
     GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_BUFFER_BINDING, -1},
    {"normal", GL_NORMAL_ARRAY, 0, 3, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE,
     GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_BUFFER_BINDING, -1},
    {"pointsize", GL_POINT_SIZE_ARRAY_OES, 0, 1, GL_POINT_SIZE_ARRAY_TYPE_OES,
     GL_POINT_SIZE_ARRAY_STRIDE_OES, GL_POINT_SIZE_ARRAY_POINTER_OES,
     GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES, -1},
    {"texcoord0", GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, 0,
     GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_POINTER,
     GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, 0},
    {"texcoord1", GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, 0,
     GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_POINTER,
     GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, 1},
};

// The combiner's fields, read only when the environment is GL_COMBINE.
struct Named {
    GLenum name;
    const char* text;
};
constexpr Named kCombine[] = {
    {GL_COMBINE_RGB, "combinergb"},  {GL_COMBINE_ALPHA, "combinealpha"},
    {GL_SRC0_RGB, "src0rgb"},        {GL_SRC1_RGB, "src1rgb"},
    {GL_SRC2_RGB, "src2rgb"},        {GL_SRC0_ALPHA, "src0alpha"},
    {GL_SRC1_ALPHA, "src1alpha"},    {GL_SRC2_ALPHA, "src2alpha"},
    {GL_OPERAND0_RGB, "op0rgb"},     {GL_OPERAND1_RGB, "op1rgb"},
    {GL_OPERAND2_RGB, "op2rgb"},     {GL_OPERAND0_ALPHA, "op0alpha"},
    {GL_OPERAND1_ALPHA, "op1alpha"}, {GL_OPERAND2_ALPHA, "op2alpha"},
    {GL_RGB_SCALE, "rgbscale"},      {GL_ALPHA_SCALE, "alphascale"},
};
// Recorded for every enabled unit, and set again by MakeTexture only when the line carries them.
constexpr Named kTextureParameters[] = {
    {GL_TEXTURE_MIN_FILTER, "min"},
    {GL_TEXTURE_MAG_FILTER, "mag"},
    {GL_TEXTURE_WRAP_S, "wraps"},
    {GL_TEXTURE_WRAP_T, "wrapt"},
};

// Leaves `unit` as the active texture unit; Describe saves and restores the active unit around
// these calls. The texture matrix is noted even when texturing is off, because Apply scales it
// before checking for an env field. Everything else is noted only for an enabled GL_TEXTURE_2D.
void DescribeUnit(Line& line, int unit) {
    ::glActiveTexture(GL_TEXTURE0 + unit);
    const std::string u = "tex" + std::to_string(unit) + ".";
    if (!IsIdentity(GL_TEXTURE_MATRIX)) {
        line.Add(u + "matrix", 1);
    }
    if (!::glIsEnabled(GL_TEXTURE_2D)) {
        return;
    }
    const auto found = gTextures.find(static_cast<GLuint>(Integer(GL_TEXTURE_BINDING_2D)));
    // A texture with no upload seen by ObserveTexture yields format 0, which makes MakeTexture
    // reject the line when it is replayed.
    const TextureInfo info = found != gTextures.end() ? found->second : TextureInfo{};
    line.Add(u + "format", info.format);
    line.Add(u + "type", info.type);
    // The power-of-two flags are written as 1 or 0, and MakeTexture turns a 0 into a side one
    // texel short of a power of two.
    line.Add(u + "potw", info.potWidth);
    line.Add(u + "poth", info.potHeight);
    line.Add(u + "levels", info.levels);
    for (const Named& p : kTextureParameters) {
        line.Add(u + p.text, TexParameter(p.name));
    }
    const GLint mode = TexEnv(GL_TEXTURE_ENV_MODE);
    line.Add(u + "env", mode);
    if (mode == GL_COMBINE) {
        for (const Named& c : kCombine) {
            line.Add(u + c.text, TexEnv(c.name));
        }
    }
}

// Finds interleaving by comparing each enabled array's pointer with the vertex pointer. The client
// active texture unit is saved on entry and restored on exit, because the texcoord entries switch
// it.
void DescribeArrays(Line& line) {
    const GLint clientUnit = Integer(GL_CLIENT_ACTIVE_TEXTURE);
    ::glClientActiveTexture(GL_TEXTURE0);
    void* vertex = nullptr;
    ::glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertex);
    const GLint vertexBuffer = Integer(GL_VERTEX_ARRAY_BUFFER_BINDING);
    const GLint vertexStride = Integer(GL_VERTEX_ARRAY_STRIDE);
    for (const Array& a : kArrays) {
        if (a.unit >= 0) {
            ::glClientActiveTexture(GL_TEXTURE0 + a.unit);
        }
        if (::glIsEnabled(a.cap)) {
            const std::string n = std::string(a.name) + ".";
            // Normals and point sizes have no size query, so the fixed count from kArrays is
            // written for them.
            const GLint size = a.size != 0 ? Integer(a.size) : a.fixedSize;
            const GLint type = Integer(a.type);
            const GLint stride = Integer(a.stride);
            const GLint buffer = Integer(a.buffer);
            void* pointer = nullptr;
            ::glGetPointerv(a.pointer, &pointer);
            line.Add(n + "size", size);
            line.Add(n + "type", type);
            line.Add(n + "stride", stride);
            // Only whether a buffer object is bound is kept, not its name; Apply creates its own
            // buffer whenever this is 1.
            line.Add(n + "buffer", buffer != 0);
            // Where the array sits in the vertex, when it is interleaved with the positions.
            const long offset = static_cast<long>(reinterpret_cast<intptr_t>(pointer) -
                                                  reinterpret_cast<intptr_t>(vertex));
            // An array counts as interleaved when it shares the position array's buffer binding
            // and its offset lies inside one vertex stride; a stride of 0 is taken as 1, so only
            // offset 0 qualifies then. Example: with a vertex stride of 24 and a colour pointer 12
            // bytes past the vertex pointer in the same buffer, the offset is 12. A colour array
            // outside that range gets -1.
            const bool interleaved =
                buffer == vertexBuffer && offset >= 0 && offset < std::max(vertexStride, 1);
            line.Add(n + "offset", interleaved ? offset : -1);
        }
    }
    ::glClientActiveTexture(static_cast<GLenum>(clientUnit));
}

// A line read back: its fields by name.
class Fields {
public:
    // Each whitespace-separated token must be name=integer, with a nonempty name and nothing after
    // the digits, so a token such as blend or a=1x fails the whole line. A repeated name keeps its
    // last value. A line without mode is rejected, since Apply draws with it.
    bool Parse(const std::string& text, std::string& error) {
        std::istringstream in(text);
        std::string field;
        while (in >> field) {
            const size_t eq = field.find('=');
            char* end = nullptr;
            const long value =
                eq == std::string::npos ? 0 : std::strtol(field.c_str() + eq + 1, &end, 10);
            if (eq == std::string::npos || eq == 0 || end == field.c_str() + eq + 1 ||
                *end != '\0') {
                error = "not a name=number field: " + field;
                return false;
            }
            mValues[field.substr(0, eq)] = value;
        }
        if (!Has("mode")) {
            error = "no mode field";
            return false;
        }
        return true;
    }
    bool Has(const std::string& name) const { return mValues.count(name) != 0; }
    // Missing names read as `otherwise`, 0 by default, so absent switches and flags count as off.
    long Get(const std::string& name, long otherwise = 0) const {
        const auto found = mValues.find(name);
        return found != mValues.end() ? found->second : otherwise;
    }
    GLenum Enum(const std::string& name, GLenum otherwise = 0) const {
        return static_cast<GLenum>(Get(name, otherwise));
    }

private:
    std::map<std::string, long> mValues;
};

// The bytes of the palette of a paletted format; 0 for any other format.
int PaletteBytes(GLenum format) {
    // Four-bit formats hold 16 colours and eight-bit ones 256, each colour taking 3, 4 or 2 bytes
    // depending on the format; for example, GL_PALETTE8_RGB8_OES gives 256 * 3 = 768.
    switch (format) {
    case GL_PALETTE4_RGB8_OES:
        return 16 * 3;
    case GL_PALETTE4_RGBA8_OES:
        return 16 * 4;
    case GL_PALETTE4_R5_G6_B5_OES:
    case GL_PALETTE4_RGBA4_OES:
    case GL_PALETTE4_RGB5_A1_OES:
        return 16 * 2;
    case GL_PALETTE8_RGB8_OES:
        return 256 * 3;
    case GL_PALETTE8_RGBA8_OES:
        return 256 * 4;
    case GL_PALETTE8_R5_G6_B5_OES:
    case GL_PALETTE8_RGBA4_OES:
    case GL_PALETTE8_RGB5_A1_OES:
        return 256 * 2;
    default:
        return 0;
    }
}

// A texture of the line's format, filters and sides for unit `u`; 0 when it names a format
// this warm-up cannot create (a compressed one, or one recording did not see).
GLuint MakeTexture(const Fields& f, const std::string& u, std::string& error) {
    const GLenum format = f.Enum(u + "format");
    const GLenum type = f.Enum(u + "type");
    // Paletted formats are looked up only when the line records no type; a nonzero type means a
    // plain glTexImage2D format.
    const int paletteBytes = type == 0 ? PaletteBytes(format) : 0;
    if (format == 0 || (type == 0 && paletteBytes == 0)) {
        error = "no format this warm-up can create for " + u.substr(0, u.size() - 1);
        return 0;
    }
    // Sides of 4 texels, or of 3 where the line's side is not a power of two; larger when the
    // line has more levels than 4 texels give, up to 8 levels (128 texels).
    const long levels = std::max(1L, f.Get(u + "levels", 1));
    if (levels > 8) {
        error = "more than 8 levels for " + u.substr(0, u.size() - 1);
        return 0;
    }
    // Example: 3 levels give max(4, 4) = 4 texels a side, and 6 levels give 32. With potw=0, that
    // 32 becomes a width of 31, so the texture keeps the recorded non-power-of-two side.
    const GLsizei side = std::max<GLsizei>(4, GLsizei{1} << (levels - 1));
    GLsizei width = f.Get(u + "potw", 1) != 0 ? side : side - 1;
    GLsizei height = f.Get(u + "poth", 1) != 0 ? side : side - 1;
    GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    // An alignment of 1 lets rows of odd widths such as 3 or 31 texels be read from the zero
    // buffer without padding; the GL default of 4 is put back after the uploads.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Enough zero bytes for a palette and its indices, or for the texels at 4 bytes each.
    const std::vector<uint8_t> zeros(static_cast<size_t>(paletteBytes + side * side * 4), 0);
    if (paletteBytes != 0) {
        // A paletted texture holds its levels in one upload: the palette, then every level's
        // indices (at most a byte a texel).
        int indexBytes = 0;
        // Sums the index bytes of every level, halving each side but never below 1. Example: a 4x4
        // texture with 3 levels needs 16 + 4 + 1 = 21.
        for (GLsizei w = width, h = height, level = 0; level < levels;
             ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            indexBytes += w * h;
        }
        // The four-bit paletted formats come before the eight-bit ones in the enum range, so this
        // comparison picks them out. Their indices pack two to a byte, rounding up, so 21 indices
        // take 11 bytes.
        const bool fourBits = format <= GL_PALETTE4_RGB5_A1_OES;
        // For a paletted upload, a level of 1 - levels (zero or negative) gives the mip count, so
        // 3 levels pass -2. Example: R5_G6_B5 4x4 with 3 levels uploads 32 + 11 = 43 bytes.
        gl::CompressedTexImage2D(GL_TEXTURE_2D, 1 - levels, format, width, height, 0,
                                 paletteBytes + (fourBits ? (indexBytes + 1) / 2 : indexBytes),
                                 zeros.data());
    } else {
        // Each level halves the sides, never below 1, and reuses the same zero bytes, which are
        // already large enough for the base level.
        for (int level = 0; level < levels; ++level) {
            gl::TexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0,
                           format, type, zeros.data());
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
    }
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Recorded the same way ObserveTexture would record it, so the line Describe produces for
    // drawnAs reports the same format, sides and levels as the input.
    gTextures[texture] = {format, type, f.Get(u + "potw", 1) != 0, f.Get(u + "poth", 1) != 0,
                          static_cast<int>(levels)};
    // Filters and wraps are set only when the line records them; otherwise GL's defaults stay.
    for (const Named& p : kTextureParameters) {
        if (f.Has(u + p.text)) {
            gl::TexParameteri(GL_TEXTURE_2D, p.name, static_cast<GLint>(f.Get(u + p.text)));
        }
    }
    return texture;
}

// Puts the GL state a new context has back: what Apply() may have changed.
void Reset(std::vector<GLuint>& textures, std::vector<GLuint>& buffers) {
    for (const Switch& s : kSwitches) {
        gl::Disable(s.cap);
    }
    // The default light position: directional along +z, with w = 0.
    constexpr GLfloat kLightPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < kLights; ++i) {
        gl::Disable(GL_LIGHT0 + i);
        gl::Lightfv(GL_LIGHT0 + i, GL_POSITION, kLightPosition);
        gl::Lightf(GL_LIGHT0 + i, GL_SPOT_CUTOFF, 180.0f);
    }
    gl::LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);
    gl::BlendFunc(GL_ONE, GL_ZERO);
    gl::AlphaFunc(GL_ALWAYS, 0.0f);
    gl::DepthFunc(GL_LESS);
    gl::DepthMask(GL_TRUE);
    gl::StencilFunc(GL_ALWAYS, 0, ~0u);
    gl::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl::Fogf(GL_FOG_MODE, GL_EXP);
    gl::LogicOp(GL_COPY);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::ShadeModel(GL_SMOOTH);
    // Walking the units downward leaves unit 0 active on both the server and the client side,
    // which is the state Apply starts from for the next line.
    for (int unit = kUnits - 1; unit >= 0; --unit) {
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        gl::ClientActiveTexture(GL_TEXTURE0 + unit);
        gl::Disable(GL_TEXTURE_2D);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
        // The default combiner arguments: sources are texture, previous and constant; RGB operands
        // are colour, colour and alpha; alpha operands are all alpha.
        constexpr GLint kSources[3] = {GL_TEXTURE, GL_PREVIOUS, GL_CONSTANT};
        for (int i = 0; i < 3; ++i) {
            gl::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, kSources[i]);
            gl::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, kSources[i]);
            gl::TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, i < 2 ? GL_SRC_COLOR : GL_SRC_ALPHA);
            gl::TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, GL_SRC_ALPHA);
        }
        gl::TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
        gl::TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
        gl::MatrixMode(GL_TEXTURE);
        // Undoes the half scale that Apply puts on a unit's texture matrix.
        gl::LoadIdentity();
        gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl::TexCoordPointer(4, GL_FLOAT, 0, nullptr);
    }
    gl::MatrixMode(GL_MODELVIEW);
    gl::DisableClientState(GL_VERTEX_ARRAY);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::DisableClientState(GL_NORMAL_ARRAY);
    gl::DisableClientState(GL_POINT_SIZE_ARRAY_OES);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl::VertexPointer(4, GL_FLOAT, 0, nullptr);
    gl::ColorPointer(4, GL_FLOAT, 0, nullptr);
    gl::NormalPointer(GL_FLOAT, 0, nullptr);
    gl::PointSizePointerOES(GL_FLOAT, 0, nullptr);
    // Frees what Apply made for this line, and clears the vectors so the next line starts with
    // none.
    gl::DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    gl::DeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    textures.clear();
    buffers.clear();
}

// Writes `value` as `count` components of `type` at `at`.
void Put(uint8_t* at, GLenum type, int count, float value) {
    // Byte types write one byte per component, shorts two, and GL_FIXED a 16.16 value (1.0 becomes
    // 65536). Any other type is written as the raw 4-byte float.
    for (int i = 0; i < count; ++i) {
        switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            at[i] = static_cast<uint8_t>(value);
            break;
        case GL_SHORT: {
            const int16_t v = static_cast<int16_t>(value);
            std::memcpy(at + 2 * i, &v, 2);
            break;
        }
        case GL_FIXED: {
            const int32_t v = static_cast<int32_t>(value * 65536.0f);
            std::memcpy(at + 4 * i, &v, 4);
            break;
        }
        default: {
            std::memcpy(at + 4 * i, &value, 4);
            break;
        }
        }
    }
}

// Sets up the state of `f`, draws it, and returns false with `error` when it cannot.
bool Apply(const Fields& f, std::vector<GLuint>& textures, std::vector<GLuint>& buffers,
           std::string& error, std::vector<std::string>* drawnAs) {
    // Only enabling is needed here, because Reset leaves every switch off before each line.
    for (const Switch& s : kSwitches) {
        if (f.Get(s.name) != 0) {
            gl::Enable(s.cap);
        }
    }
    if (f.Has("blend.src")) {
        gl::BlendFunc(f.Enum("blend.src"), f.Enum("blend.dst"));
    }
    if (f.Has("alphatest.func")) {
        // The reference value is not part of the line, so 0.5 is used.
        gl::AlphaFunc(f.Enum("alphatest.func"), 0.5f);
    }
    if (f.Has("depthtest.func")) {
        gl::DepthFunc(f.Enum("depthtest.func"));
    }
    if (f.Get("depthtest.nowrite") != 0) {
        gl::DepthMask(GL_FALSE);
    }
    if (f.Has("stenciltest.func")) {
        gl::StencilFunc(f.Enum("stenciltest.func"), 0, ~0u);
        gl::StencilOp(f.Enum("stenciltest.fail"), f.Enum("stenciltest.zfail"),
                      f.Enum("stenciltest.zpass"));
    }
    if (f.Has("fog.mode")) {
        gl::Fogf(GL_FOG_MODE, static_cast<GLfloat>(f.Get("fog.mode")));
    }
    for (int i = 0; i < kLights; ++i) {
        // A light's value packs its kind as Describe writes it: 1, plus 1 for a positional light,
        // plus 2 for a spotlight. Example: 4 gives (4-1)&1 = 1, so w = 1, and (4-1)&2 = 2, so a
        // 45-degree cutoff. A value of 0 leaves the light off.
        const long light = f.Get("light" + std::to_string(i));
        if (light != 0) {
            const GLfloat position[4] = {0.0f, 0.0f, 1.0f, (light - 1) & 1 ? 1.0f : 0.0f};
            gl::Enable(GL_LIGHT0 + i);
            gl::Lightfv(GL_LIGHT0 + i, GL_POSITION, position);
            gl::Lightf(GL_LIGHT0 + i, GL_SPOT_CUTOFF, (light - 1) & 2 ? 45.0f : 180.0f);
        }
    }
    // Set for every line, because two-sided lighting has no entry in kSwitches that Reset would
    // cover otherwise.
    gl::LightModelf(GL_LIGHT_MODEL_TWO_SIDE, f.Get("lighting.twoside") != 0 ? 1.0f : 0.0f);
    if (f.Has("logicop.op")) {
        gl::LogicOp(f.Enum("logicop.op"));
    }
    if (f.Has("colormask")) {
        const long m = f.Get("colormask");
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so 7 turns off alpha writes
        // only.
        gl::ColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
    if (f.Get("flat") != 0) {
        gl::ShadeModel(GL_FLAT);
    }
    for (int unit = 0; unit < kUnits; ++unit) {
        const std::string u = "tex" + std::to_string(unit) + ".";
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        // The line keeps only that the matrix was not the identity, so it is replayed as a half
        // scale in x and y, after which GL_MODELVIEW is selected again.
        if (f.Get(u + "matrix") != 0) {
            gl::MatrixMode(GL_TEXTURE);
            gl::Scalef(0.5f, 0.5f, 1.0f);
            gl::MatrixMode(GL_MODELVIEW);
        }
        // A unit with texturing off records no env field, so it gets no texture and stays
        // disabled.
        if (!f.Has(u + "env")) {
            continue;
        }
        const GLuint texture = MakeTexture(f, u, error);
        if (texture == 0) {
            // MakeTexture has already set the error. Textures made for earlier units are freed by
            // the Reset that Warm runs after every line.
            return false;
        }
        textures.push_back(texture);
        gl::Enable(GL_TEXTURE_2D);
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(f.Get(u + "env")));
        for (const Named& c : kCombine) {
            if (f.Has(u + c.text)) {
                gl::TexEnvi(GL_TEXTURE_ENV, c.name, static_cast<GLint>(f.Get(u + c.text)));
            }
        }
    }
    // Leaves unit 0 active for the pointer setup and drawing that follow.
    gl::ActiveTexture(GL_TEXTURE0);

    // Three vertices: each array of the line at its offset in one interleaved block (or in a
    // block of its own), in client memory or in a buffer as the line has it.
    constexpr int kVertices = 3;
    // The x and y of a small triangle in the lower-left quarter of clip space.
    constexpr float kCorners[kVertices][2] = {{-1.0f, -1.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    std::vector<std::vector<uint8_t>> blocks;
    blocks.reserve(std::size(kArrays) + 1);
    // Block 0 is shared by every array with a recorded offset. Its size is known only after every
    // array is placed, so it is sized after the loop.
    blocks.emplace_back(); // the interleaved block
    struct Placed {
        const Array* array;
        size_t block;
        long offset;
        GLint size;
        GLenum type;
        GLsizei stride;
        bool buffer;
    };
    std::vector<Placed> placed;
    long sharedBytes = 0;
    for (const Array& a : kArrays) {
        const std::string n = std::string(a.name) + ".";
        if (!f.Has(n + "type")) {
            continue;
        }
        Placed p{&a,
                 0,
                 f.Get(n + "offset", -1),
                 static_cast<GLint>(f.Get(n + "size", a.fixedSize)),
                 f.Enum(n + "type"),
                 static_cast<GLsizei>(f.Get(n + "stride")),
                 f.Get(n + "buffer") != 0};
        // What GL takes: 2 to 4 position components (1 to 4 otherwise), and an array that
        // fits in its stride.
        const long bytes = static_cast<long>(p.size) * TypeSize(p.type);
        // Example: a float position of size 3 (12 bytes) at offset 0 fits a stride of 24. At
        // offset 16 it would need 28 bytes, so it is rejected.
        if (p.size < (&a == &kArrays[0] ? 2 : 1) || p.size > 4 || p.stride < 0 || p.stride > 255 ||
            p.offset < -1 || p.offset > 255 || (p.stride != 0 && p.offset + bytes > p.stride)) {
            error = std::string("the ") + a.name + " array is out of range";
            return false;
        }
        // A stride of 0 means tightly packed, so one vertex spans just the array's own bytes.
        const long span = p.stride != 0 ? p.stride : bytes;
        if (p.offset < 0) {
            p.block = blocks.size();
            p.offset = 0;
            blocks.emplace_back(static_cast<size_t>(span * kVertices), 0);
        } else {
            // The shared block holds each of its arrays' last vertex whole.
            sharedBytes = std::max(sharedBytes, (kVertices - 1) * span + p.offset + bytes);
        }
        placed.push_back(p);
    }
    // kArrays lists vertex first, so when the line has a position array it is placed first;
    // without one, nothing is drawn.
    if (placed.empty() || placed.front().array != &kArrays[0]) {
        error = "no vertex array";
        return false;
    }
    // Example: a float position of size 3 with stride 32 at offset 0 needs 2*32 + 0 + 12 = 76
    // bytes. Unsigned-byte colours of size 4 at offset 12 need 2*32 + 12 + 4 = 80, so the shared
    // block is 80 bytes.
    blocks[0].assign(static_cast<size_t>(sharedBytes), 0);
    const bool vertexBuffer = placed.front().buffer;
    for (const Placed& p : placed) {
        std::vector<uint8_t>& block = blocks[p.block];
        const long span = p.stride != 0 ? p.stride : p.size * TypeSize(p.type);
        for (int v = 0; v < kVertices; ++v) {
            uint8_t* at = block.data() + v * span + p.offset;
            // Positions get only x and y from kCorners; their remaining components keep the
            // block's zero fill.
            if (p.array == &kArrays[0]) {
                Put(at, p.type, 1, kCorners[v][0]);
                Put(at + TypeSize(p.type), p.type, 1, kCorners[v][1]);
            } else {
                // Other arrays are filled with 1.0, or with 255 for unsigned bytes, so those
                // components hold their type's full value.
                Put(at, p.type, p.size, p.type == GL_UNSIGNED_BYTE ? 255.0f : 1.0f);
            }
        }
    }
    // Each block in a buffer object of its own when its arrays came from one.
    std::vector<GLuint> blockBuffers(blocks.size(), 0);
    for (const Placed& p : placed) {
        // The shared block follows the position array's buffer flag, so arrays interleaved with it
        // share its storage; a separate block follows its own array's flag. Each block gets at
        // most one buffer.
        if ((p.block == 0 ? vertexBuffer : p.buffer) && blockBuffers[p.block] == 0) {
            gl::GenBuffers(1, &blockBuffers[p.block]);
            buffers.push_back(blockBuffers[p.block]);
            gl::BindBuffer(GL_ARRAY_BUFFER, blockBuffers[p.block]);
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blocks[p.block].size()),
                           blocks[p.block].data(), GL_STATIC_DRAW);
        }
    }
    for (const Placed& p : placed) {
        const GLuint buffer = blockBuffers[p.block];
        gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
        // With a buffer bound, the pointer is an offset into that buffer, so the base is null;
        // otherwise it is the block's address in client memory.
        const uint8_t* base = buffer != 0 ? nullptr : blocks[p.block].data();
        const void* pointer = base + p.offset;
        const GLsizei stride = p.stride;
        const std::string name = p.array->name;
        if (name == "vertex") {
            gl::VertexPointer(p.size, p.type, stride, pointer);
            gl::EnableClientState(GL_VERTEX_ARRAY);
        } else if (name == "color") {
            gl::ColorPointer(p.size, p.type, stride, pointer);
            gl::EnableClientState(GL_COLOR_ARRAY);
        } else if (name == "normal") {
            gl::NormalPointer(p.type, stride, pointer);
            gl::EnableClientState(GL_NORMAL_ARRAY);
        } else if (name == "pointsize") {
            gl::PointSizePointerOES(p.type, stride, pointer);
            gl::EnableClientState(GL_POINT_SIZE_ARRAY_OES);
        } else {
            // Texture coordinate pointers belong to the client active unit, so the code switches
            // to the array's unit and then back to unit 0.
            gl::ClientActiveTexture(GL_TEXTURE0 + p.array->unit);
            gl::TexCoordPointer(p.size, p.type, stride, pointer);
            gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl::ClientActiveTexture(GL_TEXTURE0);
        }
    }
    // Each pointer keeps the buffer that was bound when it was set, so GL_ARRAY_BUFFER can be
    // unbound before drawing.
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);

    const GLenum mode = f.Enum("mode");
    const GLenum indexType = f.Enum("index");
    // One vertex for points, two for lines and three for triangles and any other mode, so each
    // draw makes one primitive from the three vertices.
    const GLsizei count = mode == GL_POINTS                                                   ? 1
                          : mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP ? 2
                                                                                              : 3;
    if (drawnAs != nullptr) {
        // Described after all setup and before drawing, so the caller can compare the result with
        // the input line.
        drawnAs->push_back(Describe(mode, indexType));
    }
    // Index types other than unsigned byte or short, including 0 for an unindexed draw, fall
    // through to DrawArrays.
    if (indexType == GL_UNSIGNED_BYTE) {
        constexpr GLubyte kIndices[3] = {0, 1, 2};
        gl::DrawElements(mode, count, indexType, kIndices);
    } else if (indexType == GL_UNSIGNED_SHORT) {
        constexpr GLushort kIndices[3] = {0, 1, 2};
        gl::DrawElements(mode, count, indexType, kIndices);
    } else {
        gl::DrawArrays(mode, 0, count);
    }
    return true;
}

} // namespace

// Each line is parsed, applied and drawn, and Reset runs afterwards whether or not that succeeded,
// so a failing line does not carry its state into the next one. A failure appends its error and
// the line to `errors` when that is given. Returns how many lines were drawn.
int Warm(const std::vector<std::string>& lines, std::vector<std::string>* errors,
         std::vector<std::string>* drawnAs) {
    const bool recording = IsRecording();
    // Recording is cleared while warming and restored afterwards. stateTouched is then set, so the
    // next observed draw is described anew instead of being skipped as a repeat of the last mode
    // and index type.
    gl::detail::recording = false;
    GLint viewport[4] = {};
    ::glGetIntegerv(GL_VIEWPORT, viewport);
    // A corner of a few pixels: the frame that follows clears it.
    gl::Viewport(0, 0, 8, 8);
    std::vector<GLuint> textures;
    std::vector<GLuint> buffers;
    int drawn = 0;
    for (const std::string& line : lines) {
        Fields fields;
        std::string error;
        if (fields.Parse(line, error) && Apply(fields, textures, buffers, error, drawnAs)) {
            ++drawn;
        } else if (errors != nullptr) {
            errors->push_back(error + ": " + line);
        }
        Reset(textures, buffers);
    }
    gl::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl::detail::recording = recording;
    gl::detail::stateTouched = true;
    return drawn;
}

// Builds the line in a fixed order: mode and index type first, then the enabled switches, then
// each switch's details only while that switch is on. State left behind by a disabled feature
// therefore does not split otherwise equal lines.
std::string Describe(GLenum mode, GLenum indexType) {
    Line line;
    line.Add("mode", mode);
    line.Add("index", indexType);
    for (const Switch& s : kSwitches) {
        if (::glIsEnabled(s.cap)) {
            line.Add(s.name, 1);
        }
    }
    if (::glIsEnabled(GL_BLEND)) {
        line.Add("blend.src", Integer(GL_BLEND_SRC));
        line.Add("blend.dst", Integer(GL_BLEND_DST));
    }
    if (::glIsEnabled(GL_ALPHA_TEST)) {
        line.Add("alphatest.func", Integer(GL_ALPHA_TEST_FUNC));
    }
    if (::glIsEnabled(GL_DEPTH_TEST)) {
        line.Add("depthtest.func", Integer(GL_DEPTH_FUNC));
    }
    GLboolean depthMask = GL_TRUE;
    ::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // Disabled depth writes are noted only while the depth test is on.
    if (::glIsEnabled(GL_DEPTH_TEST) && !depthMask) {
        line.Add("depthtest.nowrite", 1);
    }
    if (::glIsEnabled(GL_STENCIL_TEST)) {
        line.Add("stenciltest.func", Integer(GL_STENCIL_FUNC));
        line.Add("stenciltest.fail", Integer(GL_STENCIL_FAIL));
        line.Add("stenciltest.zfail", Integer(GL_STENCIL_PASS_DEPTH_FAIL));
        line.Add("stenciltest.zpass", Integer(GL_STENCIL_PASS_DEPTH_PASS));
    }
    if (::glIsEnabled(GL_FOG)) {
        line.Add("fog.mode", Integer(GL_FOG_MODE));
    }
    if (::glIsEnabled(GL_LIGHTING)) {
        for (int i = 0; i < kLights; ++i) {
            if (!::glIsEnabled(GL_LIGHT0 + i)) {
                continue;
            }
            GLfloat position[4] = {};
            GLfloat cutoff = 180.0f;
            ::glGetLightfv(GL_LIGHT0 + i, GL_POSITION, position);
            ::glGetLightfv(GL_LIGHT0 + i, GL_SPOT_CUTOFF, &cutoff);
            // Example: a positional light with a 30-degree cutoff gives 1 + 1 + 2 = 4, and a
            // directional light without a cutoff gives 1.
            line.Add("light" + std::to_string(i),
                     1 + (position[3] != 0.0f) + 2 * (cutoff != 180.0f));
        }
        GLfloat twoSide = 0;
        ::glGetFloatv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
        if (twoSide != 0.0f) {
            line.Add("lighting.twoside", 1);
        }
    }
    if (::glIsEnabled(GL_COLOR_LOGIC_OP)) {
        line.Add("logicop.op", Integer(GL_LOGIC_OP_MODE));
    }
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    ::glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const int colourMask =
        (mask[0] ? 1 : 0) | (mask[1] ? 2 : 0) | (mask[2] ? 4 : 0) | (mask[3] ? 8 : 0);
    // All four channels writable (15) is the default, so it is left out of the line.
    if (colourMask != 15) {
        line.Add("colormask", colourMask);
    }
    if (Integer(GL_SHADE_MODEL) == GL_FLAT) {
        line.Add("flat", 1);
    }
    // DescribeUnit switches the active unit, so the current one is saved here and restored once
    // the loop ends.
    const GLint activeUnit = Integer(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < kUnits; ++unit) {
        DescribeUnit(line, unit);
    }
    ::glActiveTexture(static_cast<GLenum>(activeUnit));
    DescribeArrays(line);
    return line.Text();
}

// Splits text into lines, trims trailing carriage returns and spaces, and drops blank lines and
// lines starting with '#', so a file written by RecordTo reads back as input for Warm.
std::vector<std::string> ParseList(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// Turning recording on starts a fresh set and marks the state as touched, so the first draw is
// recorded even if it repeats the last observed mode and index type. Turning it off keeps what was
// recorded.
void SetRecording(bool on) {
    if (on) {
        gRecorded.clear();
        gl::detail::stateTouched = true;
    }
    gl::detail::recording = on;
}

bool IsRecording() {
    return gl::detail::recording;
}

// The lines come out in the set's sorted order, not in the order they were first drawn.
std::vector<std::string> Recorded() {
    return {gRecorded.begin(), gRecorded.end()};
}

// Closes any previous file, then opens `path` for writing, replacing its contents. Recording is on
// only if the open succeeded; a failed open returns false and leaves recording off with no file.
bool RecordTo(const std::string& path) {
    if (gRecordFile != nullptr) {
        std::fclose(gRecordFile);
    }
    gRecordFile = std::fopen(path.c_str(), "w");
    SetRecording(gRecordFile != nullptr);
    return gRecordFile != nullptr;
}

} // namespace PipelineStates

namespace gl::detail {

// Adds the current state as a line unless the state is untouched since the last draw with the same
// mode and index type. A line already in the set is not written again. New lines are written and
// flushed at once, so the file is complete after each one.
void ObserveDraw(GLenum mode, GLenum indexType) {
    using namespace PipelineStates;
    // Draws in a row with nothing changed between them share their line.
    if (!stateTouched && mode == gLastMode && indexType == gLastIndexType) {
        return;
    }
    stateTouched = false;
    gLastMode = mode;
    gLastIndexType = indexType;
    // insert reports added as false for a line already in the set, and then nothing is written.
    const auto [line, added] = gRecorded.insert(Describe(mode, indexType));
    if (added && gRecordFile != nullptr) {
        std::fprintf(gRecordFile, "%s\n", line->c_str());
        std::fflush(gRecordFile);
    }
}

// Tracks the texture bound to GL_TEXTURE_2D, because the upload call carries no texture name.
// Level 0, or a paletted upload's negative level, replaces the entry: level 0 gives 1 level and -2
// gives 3. A positive level only raises the count, so uploading level 3 makes it at least 4.
void ObserveTexture(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                    GLsizei height, GLenum type) {
    if (target != GL_TEXTURE_2D) {
        return;
    }
    GLint bound = 0;
    ::glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    auto& info = PipelineStates::gTextures[static_cast<GLuint>(bound)];
    if (level <= 0) {
        // A paletted upload gives its level count as a level of 1 - count.
        info = {internalFormat, type, PipelineStates::IsPowerOfTwo(width),
                PipelineStates::IsPowerOfTwo(height), 1 - level};
    } else {
        info.levels = std::max(info.levels, level + 1);
    }
}

} // namespace gl::detail
