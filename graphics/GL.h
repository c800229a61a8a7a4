/*
 * Two X-macro lists hold one row per GL entry point, giving its kind, name, return type,
 * parameters and arguments. They are expanded several times: into the Function enum here, into the
 * name table in GL.cpp, and into one inline forwarder per row. A forwarder first adds to the
 * shared counters in detail::stats. Then, only for core rows and only while detail::recording is
 * set, it hands its arguments to Observe. Finally it calls the real entry point. Extension
 * forwarders cast the address from ExtensionEntry to the row's signature and, when it is null,
 * return a value-initialized result without calling anything.
 */
#pragma once

// The one door to OpenGL ES 1.1. Every GL call of the program goes through the
// inline forwarders of namespace gl (gl::Enable forwards to glEnable, and so on),
// and each forwarder counts itself, so tests can tell how many draw calls and
// state changes a frame issued. Constants and types stay the GL ones (GL_BLEND,
// GLuint ...). The framebuffer-object entry points of GL_OES_framebuffer_object
// are not exported by the ES 1.1 library; they are looked up through EGL once.
// GL is used from the main thread only, so the counters are plain integers. While the
// program records its pipeline states, draws and texture uploads are also observed.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <tuple>

// X(kind, name, return type, (parameters), (arguments)) for every core entry point.
#define TARNWICK_GL_CORE_FUNCTIONS(X)                                                              \
    X(State, AlphaFunc, void, (GLenum func, GLfloat ref), (func, ref))                             \
    X(State, ClearColor, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),          \
      (red, green, blue, alpha))                                                                   \
    X(State, ClearDepthf, void, (GLfloat d), (d))                                                  \
    X(State, ClipPlanef, void, (GLenum p, const GLfloat* eqn), (p, eqn))                           \
    X(State, Color4f, void, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),             \
      (red, green, blue, alpha))                                                                   \
    X(State, DepthRangef, void, (GLfloat n, GLfloat f), (n, f))                                    \
    X(State, Fogf, void, (GLenum pname, GLfloat param), (pname, param))                            \
    X(State, Fogfv, void, (GLenum pname, const GLfloat* params), (pname, params))                  \
    X(State, Frustumf, void, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f),   \
      (l, r, b, t, n, f))                                                                          \
    X(Other, GetClipPlanef, void, (GLenum plane, GLfloat * equation), (plane, equation))           \
    X(Other, GetFloatv, void, (GLenum pname, GLfloat * data), (pname, data))                       \
    X(Other, GetLightfv, void, (GLenum light, GLenum pname, GLfloat * params),                     \
      (light, pname, params))                                                                      \
    X(Other, GetMaterialfv, void, (GLenum face, GLenum pname, GLfloat * params),                   \
      (face, pname, params))                                                                       \
    X(Other, GetTexEnvfv, void, (GLenum target, GLenum pname, GLfloat * params),                   \
      (target, pname, params))                                                                     \
    X(Other, GetTexParameterfv, void, (GLenum target, GLenum pname, GLfloat * params),             \
      (target, pname, params))                                                                     \
    X(State, LightModelf, void, (GLenum pname, GLfloat param), (pname, param))                     \
    X(State, LightModelfv, void, (GLenum pname, const GLfloat* params), (pname, params))           \
    X(State, Lightf, void, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))     \
    X(State, Lightfv, void, (GLenum light, GLenum pname, const GLfloat* params),                   \
      (light, pname, params))                                                                      \
    X(State, LineWidth, void, (GLfloat width), (width))                                            \
    X(State, LoadMatrixf, void, (const GLfloat* m), (m))                                           \
    X(State, Materialf, void, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))    \
    X(State, Materialfv, void, (GLenum face, GLenum pname, const GLfloat* params),                 \
      (face, pname, params))                                                                       \
    X(State, MultMatrixf, void, (const GLfloat* m), (m))                                           \
    X(State, MultiTexCoord4f, void, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q),   \
      (target, s, t, r, q))                                                                        \
    X(State, Normal3f, void, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))                   \
    X(State, Orthof, void, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f),     \
      (l, r, b, t, n, f))                                                                          \
    X(State, PointParameterf, void, (GLenum pname, GLfloat param), (pname, param))                 \
    X(State, PointParameterfv, void, (GLenum pname, const GLfloat* params), (pname, params))       \
    X(State, PointSize, void, (GLfloat size), (size))                                              \
    X(State, PolygonOffset, void, (GLfloat factor, GLfloat units), (factor, units))                \
    X(State, Rotatef, void, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))    \
    X(State, Scalef, void, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                           \
    X(State, TexEnvf, void, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))  \
    X(State, TexEnvfv, void, (GLenum target, GLenum pname, const GLfloat* params),                 \
      (target, pname, params))                                                                     \
    X(State, TexParameterf, void, (GLenum target, GLenum pname, GLfloat param),                    \
      (target, pname, param))                                                                      \
    X(State, TexParameterfv, void, (GLenum target, GLenum pname, const GLfloat* params),           \
      (target, pname, params))                                                                     \
    X(State, Translatef, void, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))                       \
    X(State, ActiveTexture, void, (GLenum texture), (texture))                                     \
    X(State, AlphaFuncx, void, (GLenum func, GLfixed ref), (func, ref))                            \
    X(State, BindBuffer, void, (GLenum target, GLuint buffer), (target, buffer))                   \
    X(State, BindTexture, void, (GLenum target, GLuint texture), (target, texture))                \
    X(State, BlendFunc, void, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                \
    X(Resource, BufferData, void,                                                                  \
      (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                            \
      (target, size, data, usage))                                                                 \
    X(Resource, BufferSubData, void,                                                               \
      (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),                         \
      (target, offset, size, data))                                                                \
    X(Other, Clear, void, (GLbitfield mask), (mask))                                               \
    X(State, ClearColorx, void, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha),         \
      (red, green, blue, alpha))                                                                   \
    X(State, ClearDepthx, void, (GLfixed depth), (depth))                                          \
    X(State, ClearStencil, void, (GLint s), (s))                                                   \
    X(State, ClientActiveTexture, void, (GLenum texture), (texture))                               \
    X(State, ClipPlanex, void, (GLenum plane, const GLfixed* equation), (plane, equation))         \
    X(State, Color4ub, void, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha),            \
      (red, green, blue, alpha))                                                                   \
    X(State, Color4x, void, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha),             \
      (red, green, blue, alpha))                                                                   \
    X(State, ColorMask, void, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),   \
      (red, green, blue, alpha))                                                                   \
    X(State, ColorPointer, void, (GLint size, GLenum type, GLsizei stride, const void* pointer),   \
      (size, type, stride, pointer))                                                               \
    X(Resource, CompressedTexImage2D, void,                                                        \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,           \
       GLint border, GLsizei imageSize, const void* data),                                         \
      (target, level, internalformat, width, height, border, imageSize, data))                     \
    X(Resource, CompressedTexSubImage2D, void,                                                     \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,    \
       GLenum format, GLsizei imageSize, const void* data),                                        \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data))                   \
    X(Resource, CopyTexImage2D, void,                                                              \
      (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,         \
       GLsizei height, GLint border),                                                              \
      (target, level, internalformat, x, y, width, height, border))                                \
    X(Resource, CopyTexSubImage2D, void,                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,  \
       GLsizei height),                                                                            \
      (target, level, xoffset, yoffset, x, y, width, height))                                      \
    X(State, CullFace, void, (GLenum mode), (mode))                                                \
    X(Resource, DeleteBuffers, void, (GLsizei n, const GLuint* buffers), (n, buffers))             \
    X(Resource, DeleteTextures, void, (GLsizei n, const GLuint* textures), (n, textures))          \
    X(State, DepthFunc, void, (GLenum func), (func))                                               \
    X(State, DepthMask, void, (GLboolean flag), (flag))                                            \
    X(State, DepthRangex, void, (GLfixed n, GLfixed f), (n, f))                                    \
    X(State, Disable, void, (GLenum cap), (cap))                                                   \
    X(State, DisableClientState, void, (GLenum array), (array))                                    \
    X(Draw, DrawArrays, void, (GLenum mode, GLint first, GLsizei count), (mode, first, count))     \
    X(Draw, DrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* indices),    \
      (mode, count, type, indices))                                                                \
    X(State, Enable, void, (GLenum cap), (cap))                                                    \
    X(State, EnableClientState, void, (GLenum array), (array))                                     \
    X(Other, Finish, void, (), ())                                                                 \
    X(Other, Flush, void, (), ())                                                                  \
    X(State, Fogx, void, (GLenum pname, GLfixed param), (pname, param))                            \
    X(State, Fogxv, void, (GLenum pname, const GLfixed* param), (pname, param))                    \
    X(State, FrontFace, void, (GLenum mode), (mode))                                               \
    X(State, Frustumx, void, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f),   \
      (l, r, b, t, n, f))                                                                          \
    X(Other, GetBooleanv, void, (GLenum pname, GLboolean * data), (pname, data))                   \
    X(Other, GetBufferParameteriv, void, (GLenum target, GLenum pname, GLint * params),            \
      (target, pname, params))                                                                     \
    X(Other, GetClipPlanex, void, (GLenum plane, GLfixed * equation), (plane, equation))           \
    X(Resource, GenBuffers, void, (GLsizei n, GLuint * buffers), (n, buffers))                     \
    X(Resource, GenTextures, void, (GLsizei n, GLuint * textures), (n, textures))                  \
    X(Other, GetError, GLenum, (), ())                                                             \
    X(Other, GetFixedv, void, (GLenum pname, GLfixed * params), (pname, params))                   \
    X(Other, GetIntegerv, void, (GLenum pname, GLint * data), (pname, data))                       \
    X(Other, GetLightxv, void, (GLenum light, GLenum pname, GLfixed * params),                     \
      (light, pname, params))                                                                      \
    X(Other, GetMaterialxv, void, (GLenum face, GLenum pname, GLfixed * params),                   \
      (face, pname, params))                                                                       \
    X(Other, GetPointerv, void, (GLenum pname, void** params), (pname, params))                    \
    X(Other, GetString, const GLubyte*, (GLenum name), (name))                                     \
    X(Other, GetTexEnviv, void, (GLenum target, GLenum pname, GLint * params),                     \
      (target, pname, params))                                                                     \
    X(Other, GetTexEnvxv, void, (GLenum target, GLenum pname, GLfixed * params),                   \
      (target, pname, params))                                                                     \
    X(Other, GetTexParameteriv, void, (GLenum target, GLenum pname, GLint * params),               \
      (target, pname, params))                                                                     \
    X(Other, GetTexParameterxv, void, (GLenum target, GLenum pname, GLfixed * params),             \
      (target, pname, params))                                                                     \
    X(State, Hint, void, (GLenum target, GLenum mode), (target, mode))                             \
    X(Other, IsBuffer, GLboolean, (GLuint buffer), (buffer))                                       \
    X(Other, IsEnabled, GLboolean, (GLenum cap), (cap))                                            \
    X(Other, IsTexture, GLboolean, (GLuint texture), (texture))                                    \
    X(State, LightModelx, void, (GLenum pname, GLfixed param), (pname, param))                     \
    X(State, LightModelxv, void, (GLenum pname, const GLfixed* param), (pname, param))             \
    X(State, Lightx, void, (GLenum light, GLenum pname, GLfixed param), (light, pname, param))     \
    X(State, Lightxv, void, (GLenum light, GLenum pname, const GLfixed* params),                   \
      (light, pname, params))                                                                      \
    X(State, LineWidthx, void, (GLfixed width), (width))                                           \
    X(State, LoadIdentity, void, (), ())                                                           \
    X(State, LoadMatrixx, void, (const GLfixed* m), (m))                                           \
    X(State, LogicOp, void, (GLenum opcode), (opcode))                                             \
    X(State, Materialx, void, (GLenum face, GLenum pname, GLfixed param), (face, pname, param))    \
    X(State, Materialxv, void, (GLenum face, GLenum pname, const GLfixed* param),                  \
      (face, pname, param))                                                                        \
    X(State, MatrixMode, void, (GLenum mode), (mode))                                              \
    X(State, MultMatrixx, void, (const GLfixed* m), (m))                                           \
    X(State, MultiTexCoord4x, void, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q),  \
      (texture, s, t, r, q))                                                                       \
    X(State, Normal3x, void, (GLfixed nx, GLfixed ny, GLfixed nz), (nx, ny, nz))                   \
    X(State, NormalPointer, void, (GLenum type, GLsizei stride, const void* pointer),              \
      (type, stride, pointer))                                                                     \
    X(State, Orthox, void, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f),     \
      (l, r, b, t, n, f))                                                                          \
    X(State, PixelStorei, void, (GLenum pname, GLint param), (pname, param))                       \
    X(State, PointParameterx, void, (GLenum pname, GLfixed param), (pname, param))                 \
    X(State, PointParameterxv, void, (GLenum pname, const GLfixed* params), (pname, params))       \
    X(State, PointSizex, void, (GLfixed size), (size))                                             \
    X(State, PolygonOffsetx, void, (GLfixed factor, GLfixed units), (factor, units))               \
    X(State, PopMatrix, void, (), ())                                                              \
    X(State, PushMatrix, void, (), ())                                                             \
    X(Other, ReadPixels, void,                                                                     \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), \
      (x, y, width, height, format, type, pixels))                                                 \
    X(State, Rotatex, void, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z), (angle, x, y, z))    \
    X(State, SampleCoverage, void, (GLfloat value, GLboolean invert), (value, invert))             \
    X(State, SampleCoveragex, void, (GLclampx value, GLboolean invert), (value, invert))           \
    X(State, Scalex, void, (GLfixed x, GLfixed y, GLfixed z), (x, y, z))                           \
    X(State, Scissor, void, (GLint x, GLint y, GLsizei width, GLsizei height),                     \
      (x, y, width, height))                                                                       \
    X(State, ShadeModel, void, (GLenum mode), (mode))                                              \
    X(State, StencilFunc, void, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))          \
    X(State, StencilMask, void, (GLuint mask), (mask))                                             \
    X(State, StencilOp, void, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))     \
    X(State, TexCoordPointer, void,                                                                \
      (GLint size, GLenum type, GLsizei stride, const void* pointer),                              \
      (size, type, stride, pointer))                                                               \
    X(State, TexEnvi, void, (GLenum target, GLenum pname, GLint param), (target, pname, param))    \
    X(State, TexEnvx, void, (GLenum target, GLenum pname, GLfixed param), (target, pname, param))  \
    X(State, TexEnviv, void, (GLenum target, GLenum pname, const GLint* params),                   \
      (target, pname, params))                                                                     \
    X(State, TexEnvxv, void, (GLenum target, GLenum pname, const GLfixed* params),                 \
      (target, pname, params))                                                                     \
    X(Resource, TexImage2D, void,                                                                  \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,            \
       GLint border, GLenum format, GLenum type, const void* pixels),                              \
      (target, level, internalformat, width, height, border, format, type, pixels))                \
    X(State, TexParameteri, void, (GLenum target, GLenum pname, GLint param),                      \
      (target, pname, param))                                                                      \
    X(State, TexParameterx, void, (GLenum target, GLenum pname, GLfixed param),                    \
      (target, pname, param))                                                                      \
    X(State, TexParameteriv, void, (GLenum target, GLenum pname, const GLint* params),             \
      (target, pname, params))                                                                     \
    X(State, TexParameterxv, void, (GLenum target, GLenum pname, const GLfixed* params),           \
      (target, pname, params))                                                                     \
    X(Resource, TexSubImage2D, void,                                                               \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,    \
       GLenum format, GLenum type, const void* pixels),                                            \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                      \
    X(State, Translatex, void, (GLfixed x, GLfixed y, GLfixed z), (x, y, z))                       \
    X(State, VertexPointer, void, (GLint size, GLenum type, GLsizei stride, const void* pointer),  \
      (size, type, stride, pointer))                                                               \
    X(State, Viewport, void, (GLint x, GLint y, GLsizei width, GLsizei height),                    \
      (x, y, width, height))                                                                       \
    X(State, PointSizePointerOES, void, (GLenum type, GLsizei stride, const void* pointer),        \
      (type, stride, pointer))

// The same for the extension entry points resolved at run time.
#define TARNWICK_GL_EXTENSION_FUNCTIONS(X)                                                         \
    X(Other, IsRenderbufferOES, GLboolean, (GLuint renderbuffer), (renderbuffer))                  \
    X(State, BindRenderbufferOES, void, (GLenum target, GLuint renderbuffer),                      \
      (target, renderbuffer))                                                                      \
    X(Resource, DeleteRenderbuffersOES, void, (GLsizei n, const GLuint* renderbuffers),            \
      (n, renderbuffers))                                                                          \
    X(Resource, GenRenderbuffersOES, void, (GLsizei n, GLuint * renderbuffers),                    \
      (n, renderbuffers))                                                                          \
    X(Resource, RenderbufferStorageOES, void,                                                      \
      (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),                       \
      (target, internalformat, width, height))                                                     \
    X(Other, GetRenderbufferParameterivOES, void, (GLenum target, GLenum pname, GLint * params),   \
      (target, pname, params))                                                                     \
    X(Other, IsFramebufferOES, GLboolean, (GLuint framebuffer), (framebuffer))                     \
    X(State, BindFramebufferOES, void, (GLenum target, GLuint framebuffer), (target, framebuffer)) \
    X(Resource, DeleteFramebuffersOES, void, (GLsizei n, const GLuint* framebuffers),              \
      (n, framebuffers))                                                                           \
    X(Resource, GenFramebuffersOES, void, (GLsizei n, GLuint * framebuffers), (n, framebuffers))   \
    X(Other, CheckFramebufferStatusOES, GLenum, (GLenum target), (target))                         \
    X(Resource, FramebufferRenderbufferOES, void,                                                  \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),          \
      (target, attachment, renderbuffertarget, renderbuffer))                                      \
    X(Resource, FramebufferTexture2DOES, void,                                                     \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),           \
      (target, attachment, textarget, texture, level))                                             \
    X(Other, GetFramebufferAttachmentParameterivOES, void,                                         \
      (GLenum target, GLenum attachment, GLenum pname, GLint * params),                            \
      (target, attachment, pname, params))                                                         \
    X(Resource, GenerateMipmapOES, void, (GLenum target), (target))

namespace gl {

// What a call does, for the counters: draws primitives, changes pipeline state,
// creates or fills GL objects, or anything else (clear, queries, flush).
enum class Kind : uint8_t { Draw, State, Resource, Other };

// One value per forwarder, core entry points first.
enum class Function : uint16_t {
// Each row contributes only its name followed by a comma, giving one enumerator per entry point.
#define TARNWICK_GL_ENUM(kind, name, ret, params, args) name,
    // Expanding core rows before extension rows gives each Function the same index as its name in
    // kNames and its counter in Stats::calls. Count, placed after the last row, equals the number
    // of rows. Adding a row to either list adds its enumerator, name, counter and forwarder
    // together.
    TARNWICK_GL_CORE_FUNCTIONS(TARNWICK_GL_ENUM) TARNWICK_GL_EXTENSION_FUNCTIONS(TARNWICK_GL_ENUM)
#undef TARNWICK_GL_ENUM
        Count
};

// A compile-time int so that Stats::calls and kNames can both be sized from the enum.
constexpr int kFunctionCount = static_cast<int>(Function::Count);

// Call counters since the last ResetStats().
struct Stats {
    // The four kind counters partition the calls: each forwarder call raises exactly one of them,
    // chosen by the first column of its row.
    uint64_t draw = 0;     // DrawArrays, DrawElements
    // Binds such as BindTexture and BindFramebufferOES count here, as do client array setups like
    // VertexPointer and PointSizePointerOES.
    uint64_t state = 0;    // enable/disable, blend, matrices, bindings, pointers ...
    // GenerateMipmapOES and FramebufferTexture2DOES also count here, because their rows are
    // Resource.
    uint64_t resource = 0; // Gen/Delete, texture and buffer data, framebuffer set-up
    // GetError, the Is* queries and CheckFramebufferStatusOES count here even though they return
    // values.
    uint64_t other = 0;    // Clear, Get*, Is*, ReadPixels, Flush, Finish ...
    // One counter per Function, indexed by its enum value; zero-initialized, so a default Stats
    // reads zero everywhere.
    uint64_t calls[kFunctionCount] = {};

    // Reads one function's counter. After ResetStats and a frame with three indexed draws,
    // Of(Function::DrawElements) gives 3.
    uint64_t Of(Function f) const { return calls[static_cast<int>(f)]; }
    // Sum of the four kind counters. Count raises one kind counter and one per-function counter
    // per call, so this also equals the sum of calls[]. One DrawArrays and two Enable calls give
    // draw 1, state 2 and Total 3.
    uint64_t Total() const { return draw + state + resource + other; }
};

namespace detail {
// A C++17 inline variable, so every translation unit that includes this header shares the one
// instance the forwarders count into. The increments are plain and unsynchronized.
inline Stats stats;

// Runs first in every forwarder, before Observe and before the real call. A call is therefore
// counted even when a missing extension entry turns it into a no-op.
inline void Count(Function f, Kind k) {
    // f must be a real entry point; the forwarders only ever pass their own enumerator, never
    // Count.
    ++stats.calls[static_cast<int>(f)];
    // Each Kind value has its own case and counter. A value without a case would raise only
    // calls[], leaving Total short of the sum of calls.
    switch (k) {
    case Kind::Draw:
        ++stats.draw;
        break;
    case Kind::State:
        ++stats.state;
        break;
    case Kind::Resource:
        ++stats.resource;
        break;
    case Kind::Other:
        ++stats.other;
        break;
    }
}

// While the program records its pipeline states (see PipelineStates.h), draws and texture
// uploads are observed before they are forwarded.
inline bool recording = false;
// Set by every other call while recording: the next draw reads the state anew.
inline bool stateTouched = true;
// Receives the primitive mode and index type of a draw; DrawArrays passes 0 as the index type
// because it reads no indices.
void ObserveDraw(GLenum mode, GLenum indexType);
// Receives target, mip level, internal format, size and pixel type of an upload. Callers pass 0 as
// the type for compressed images and GL_UNSIGNED_BYTE for copies from the framebuffer.
void ObserveTexture(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                    GLsizei height, GLenum type);

// Instantiated per forwarder with its own Function and its arguments in declaration order, so
// std::get<i> is the i-th parameter of that entry point. if constexpr discards the branches for
// other functions, so an index such as 7 compiles even for one-argument calls.
template <Function F, class... A> inline void Observe(const A&... a) {
    // std::tie builds a tuple of references without copying the arguments. The final else branch
    // never reads it, hence maybe_unused.
    [[maybe_unused]] const auto args = std::tie(a...);
    // DrawArrays is (mode, first, count); only mode is passed on.
    if constexpr (F == Function::DrawArrays) {
        ObserveDraw(std::get<0>(args), 0);
    } else if constexpr (F == Function::DrawElements) {
        // DrawElements is (mode, count, type, indices); argument 2 is the index type, e.g.
        // GL_UNSIGNED_SHORT.
        ObserveDraw(std::get<0>(args), std::get<2>(args));
    } else if constexpr (F == Function::TexImage2D) {
        // TexImage2D takes internalformat as GLint (argument 2), so it is cast to GLenum. Argument
        // 7 is the pixel type; format (argument 6) and pixels are not observed.
        ObserveTexture(std::get<0>(args), std::get<1>(args), static_cast<GLenum>(std::get<2>(args)),
                       std::get<3>(args), std::get<4>(args), std::get<7>(args));
    } else if constexpr (F == Function::CompressedTexImage2D) {
        // CompressedTexImage2D already takes a GLenum internal format and has no pixel type, so 0
        // stands in the type position.
        ObserveTexture(std::get<0>(args), std::get<1>(args), std::get<2>(args), std::get<3>(args),
                       std::get<4>(args), 0);
    } else if constexpr (F == Function::CopyTexImage2D) {
        // CopyTexImage2D is (target, level, internalformat, x, y, width, height, border), so width
        // and height sit at 5 and 6 after the source origin. It has no type parameter, so
        // GL_UNSIGNED_BYTE is supplied.
        ObserveTexture(std::get<0>(args), std::get<1>(args), std::get<2>(args), std::get<5>(args),
                       std::get<6>(args), GL_UNSIGNED_BYTE);
    } else {
        // Every other core call made while recording marks the state as touched, including queries
        // such as GetIntegerv, Clear and sub-image updates. Extension forwarders never call
        // Observe, so framebuffer binds leave the flag as it is.
        stateTouched = true;
    }
}

// The address of an extension entry point, looked up once; null when the
// driver lacks it (the forwarder then does nothing and returns zero).
void* ExtensionEntry(Function f);
} // namespace detail

// Returns a reference to the live counters, so values read later include calls made after
// GetStats; copy the Stats to keep a snapshot.
inline const Stats& GetStats() {
    return detail::stats;
}
// Assigning a value-initialized Stats zeroes the kind counters and every per-function counter in
// one step.
inline void ResetStats() {
    detail::stats = Stats{};
}

// The forwarder's name without the gl prefix ("Enable"), for messages.
const char* FunctionName(Function f);

// True when every extension entry point above was found.
bool HasExtensionEntries();

// The row X(State, Enable, void, (GLenum cap), (cap)) expands to inline void Enable(GLenum cap).
// That function counts Function::Enable as State, observes cap while recording, then returns
// ::glEnable(cap). params and args carry their own parentheses, which is why they follow name and
// Observe<> directly. Returning a void expression is allowed, so one body serves void and non-void
// rows. The leading :: names the global C entry point.
#define TARNWICK_GL_FORWARD(kind, name, ret, params, args)                                         \
    inline ret name params {                                                                       \
        detail::Count(Function::name, Kind::kind);                                                 \
        if (detail::recording) [[unlikely]] {                                                      \
            detail::Observe<Function::name> args;                                                  \
        }                                                                                          \
        return ::gl##name args;                                                                    \
    }
// Only the core list gets these direct forwarders. Extension rows get forwarders that count the
// call, look up the address through ExtensionEntry and skip Observe.
TARNWICK_GL_CORE_FUNCTIONS(TARNWICK_GL_FORWARD)
#undef TARNWICK_GL_FORWARD

#define TARNWICK_GL_FORWARD_EXT(kind, name, ret, params, args)                                     \
    inline ret name params {                                                                       \
        detail::Count(Function::name, Kind::kind);                                                 \
        using Entry = ret(GL_APIENTRYP) params;                                                    \
        if (auto entry = reinterpret_cast<Entry>(detail::ExtensionEntry(Function::name)))          \
            return entry args;                                                                     \
        return ret();                                                                              \
    }
TARNWICK_GL_EXTENSION_FUNCTIONS(TARNWICK_GL_FORWARD_EXT)
#undef TARNWICK_GL_FORWARD_EXT

} // namespace gl
