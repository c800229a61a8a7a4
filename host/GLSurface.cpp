#include "host/GLSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "framework/FileStream.h"
#include "graphics/GL.h"

namespace {

// ": <why>" when the process has no file descriptor left, which the display needs (EGL does
// not say why it failed); else nothing.
std::string DescriptorShortage() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return std::string();
    }
    return errno == EMFILE || errno == ENFILE ? ": " + FileStream::DescribeError(errno)
                                              : std::string();
}

std::string EglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, eglGetError());
    return text;
}

} // namespace

GLSurface::~GLSurface() {
    Destroy();
}

bool GLSurface::CreateHeadless(int width, int height) {
    mWidth = width;
    mHeight = height;
    // No GPU: the software rasteriser draws the same pixels on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        mError = "EGL has no platform displays";
        return false;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        mError = "no EGL surfaceless display" + DescriptorShortage();
        return false;
    }
    mEglDisplay = display;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        mError = EglError("eglChooseConfig (ES 1)");
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        mError = EglError("eglCreateContext (ES 1.1)");
        return false;
    }
    mEglContext = context;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        mError = EglError("eglMakeCurrent (surfaceless)");
        return false;
    }
    return CreateFramebuffer();
}

bool GLSurface::CreateWindow(const char* title, int width, int height) {
    mWidth = width;
    mHeight = height;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (mWindow == nullptr) {
        mError = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    mGLContext = SDL_GL_CreateContext(mWindow);
    if (mGLContext == nullptr) {
        mError = std::string("cannot create a GL ES 1.1 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(mWindow, mGLContext);
    SDL_GL_SetSwapInterval(0); // the frame timer paces the program, not the display
    // The window's own framebuffer is the frame's target; it must be complete as well.
    const GLenum status = gl::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES && status != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "failed to make complete framebuffer object %x", status);
        mError = text;
        return false;
    }
    return true;
}

bool GLSurface::CreateFramebuffer() {
    GLuint names[1] = {};
    gl::GenFramebuffersOES(1, names);
    mFramebuffer = names[0];
    gl::GenRenderbuffersOES(1, names);
    mColourRenderbuffer = names[0];
    gl::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFramebuffer);
    gl::BindRenderbufferOES(GL_RENDERBUFFER_OES, mColourRenderbuffer);
    gl::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, mWidth, mHeight);
    gl::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                   GL_RENDERBUFFER_OES, mColourRenderbuffer);
    GLint w = 0;
    GLint h = 0;
    gl::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    gl::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    gl::GenRenderbuffersOES(1, names);
    mDepthRenderbuffer = names[0];
    gl::BindRenderbufferOES(GL_RENDERBUFFER_OES, mDepthRenderbuffer);
    gl::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, w, h);
    gl::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                   mDepthRenderbuffer);
    gl::BindRenderbufferOES(GL_RENDERBUFFER_OES, mColourRenderbuffer);
    const GLenum status = gl::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        // Drawing into an incomplete framebuffer shows nothing: start-up fails instead.
        char text[80];
        std::snprintf(text, sizeof text, "failed to make complete framebuffer object %x", status);
        mError = text;
        return false;
    }
    mWidth = w;
    mHeight = h;
    gl::Viewport(0, 0, mWidth, mHeight);
    return true;
}

void GLSurface::DestroyFramebuffer() {
    if (mFramebuffer != 0) {
        GLuint name = mFramebuffer;
        gl::DeleteFramebuffersOES(1, &name);
        mFramebuffer = 0;
    }
    for (uint32_t* rb : {&mColourRenderbuffer, &mDepthRenderbuffer}) {
        if (*rb != 0) {
            GLuint name = *rb;
            gl::DeleteRenderbuffersOES(1, &name);
            *rb = 0;
        }
    }
}

void GLSurface::Destroy() {
    if (mEglContext != nullptr || mGLContext != nullptr) {
        DestroyFramebuffer();
    }
    if (mEglContext != nullptr) {
        eglMakeCurrent(mEglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(mEglDisplay, mEglContext);
        mEglContext = nullptr;
    }
    if (mGLContext != nullptr) {
        SDL_GL_DeleteContext(mGLContext);
        mGLContext = nullptr;
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
}

void GLSurface::PrepareBuffers() {
    if (mWindow != nullptr) {
        SDL_GL_MakeCurrent(mWindow, mGLContext);
    } else if (mEglContext != nullptr) {
        gl::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFramebuffer);
    }
}

void GLSurface::ClearVideoBuffers() {
    for (int i = 0; i < 3; ++i) {
        gl::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        Present();
    }
}

std::vector<uint8_t> GLSurface::ReadPixels() const {
    const size_t row = static_cast<size_t>(mWidth) * 4;
    std::vector<uint8_t> bottomUp(row * mHeight);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < mHeight; ++y) {
        std::copy_n(bottomUp.data() + (mHeight - 1 - y) * row, row, topDown.data() + y * row);
    }
    return topDown;
}

void GLSurface::Present() {
    ++mPresentCount;
    if (mKeepLastFrame) {
        mLastFrame = ReadPixels();
    }
    if (mWindow != nullptr) {
        SDL_GL_SwapWindow(mWindow);
    } else {
        gl::Flush();
    }
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}
