/*
 * Builds display-less GL ES 1.1 contexts for tests and reads their pixels back. One surfaceless
 * EGL display is set up on first use and shared by every context in the process. Each GLContext
 * chooses a config, creates a context and a pbuffer and makes them current; it stops at the first
 * failed step with mError set and its handles null. Pixel reads turn GL's bottom-up rows into
 * top-down order. GLTest makes a fresh context for each test.
 */
#include "GLContext.h"

#include "graphics/GL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace test {

namespace {

// The surfaceless display, initialised once per process and kept to its end
// (creating it is the slow part; contexts come and go cheaply).
EGLDisplay SurfacelessDisplay(std::string& error) {
    // The lambda runs only on the first call and a failure is cached too, so later calls get
    // EGL_NO_DISPLAY without retrying, with the error text set again each time.
    static EGLDisplay display = [] {
        // No GPU: the software rasteriser gives the same pixels on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) != EGL_TRUE) {
            d = EGL_NO_DISPLAY;
        }
        return d;
    }();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL surfaceless display (Mesa's libEGL with the surfaceless platform)";
    }
    return display;
}

std::string EglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return text;
}

} // namespace

GLContext::GLContext(int width, int height) : mWidth(width), mHeight(height) {
    EGLDisplay display = SurfacelessDisplay(mError);
    if (display == EGL_NO_DISPLAY) {
        return;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       16,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first matching config is taken; a count of 0 means nothing matched, which
    // eglChooseConfig still reports as success.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        mError = EglError("eglChooseConfig (ES 1 pbuffer RGBA8888)");
        return;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        mError = EglError("eglBindAPI");
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        mError = EglError("eglCreateContext (ES 1.1)");
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    // From here each failure frees what the earlier steps created, so an invalid object holds no
    // EGL resources.
    if (surface == EGL_NO_SURFACE) {
        mError = EglError("eglCreatePbufferSurface");
        eglDestroyContext(display, context);
        return;
    }
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        mError = EglError("eglMakeCurrent");
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return;
    }
    // The handles are stored only after every step succeeded, so IsValid, MakeCurrent and the
    // destructor see null after any failure.
    mDisplay = display;
    mContext = context;
    mSurface = surface;
    gl::Viewport(0, 0, width, height);
}

GLContext::~GLContext() {
    if (mContext == nullptr) {
        return;
    }
    // Unbinding first means the surface and context are not still current when they are destroyed.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(mDisplay, mSurface);
    eglDestroyContext(mDisplay, mContext);
}

void GLContext::MakeCurrent() {
    if (mContext != nullptr) {
        eglMakeCurrent(mDisplay, mSurface, mSurface, mContext);
    }
}

bool GLContext::HasExtension(const char* name) const {
    const char* list = reinterpret_cast<const char*>(gl::GetString(GL_EXTENSIONS));
    if (list == nullptr || name == nullptr || *name == '\0') {
        return false;
    }
    const size_t n = std::strlen(name);
    // A name can match inside a longer one, such as "GL_A" inside "GL_AB", so the search resumes
    // one past each hit until a hit is bounded by spaces or the list's ends.
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[n] == ' ' || p[n] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

std::vector<GLContext::Rgba> GLContext::ReadPixels() const {
    std::vector<Rgba> pixels;
    ReadPixels(pixels);
    return pixels;
}

void GLContext::ReadPixels(std::vector<Rgba>& pixels) const {
    const size_t width = static_cast<size_t>(mWidth);
    pixels.resize(width * mHeight);
    // Alignment 1 makes GL write the rows back to back, matching the vector's layout.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL gives the bottom row first.
    for (int top = 0, bottom = mHeight - 1; top < bottom; ++top, --bottom) {
        // Rows swap pairwise towards the middle: with height 4, rows 0 and 3 swap, then 1 and 2;
        // an odd height leaves the middle row in place.
        const auto row = pixels.begin() + static_cast<ptrdiff_t>(top * width);
        std::swap_ranges(row, row + static_cast<ptrdiff_t>(width),
                         pixels.begin() + static_cast<ptrdiff_t>(bottom * width));
    }
}

GLContext::Rgba GLContext::PixelAt(int x, int y) const {
    Rgba p{};
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // y is turned into GL's bottom-up row: with height 480, y 0 reads GL row 479.
    gl::ReadPixels(x, mHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

void GLTest::SetUp() {
    mContext = std::make_unique<GLContext>();
    // ASSERT ends SetUp here, so a missing context fails the test with its reason before the
    // counters are reset.
    ASSERT_TRUE(mContext->IsValid()) << mContext->Error();
    gl::ResetStats();
}

void GLTest::TearDown() {
    mContext.reset();
}

} // namespace test
