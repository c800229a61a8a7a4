#include "host/GLSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/FileStream.h"
#include "graphics/GL.h"
#include "host/DisplayLoss.h"
#include "host/TouchView.h"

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

// The EGL fences that order the window's two contexts, where the display has them: a fence
// after a context's commands, and a wait for it on the GL side of another context.
struct Fences {
    EGLDisplay display = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    PFNEGLWAITSYNCKHRPROC wait = nullptr;
};
Fences gFences;

bool HasWord(const char* list, const char* word) {
    const size_t length = std::strlen(word);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, word)) != nullptr;
         at += length) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) {
            return true;
        }
    }
    return false;
}

// Looks the fences up for the display of the current context (the window's, through SDL's
// EGL); false where the display is no EGL display or lacks them, or the GL ES context cannot
// make them.
bool FindFences() {
    gFences = Fences();
    const EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY) {
        return false;
    }
    const char* egl = eglQueryString(display, EGL_EXTENSIONS);
    const char* gles = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!HasWord(egl, "EGL_KHR_fence_sync") || !HasWord(egl, "EGL_KHR_wait_sync") ||
        !HasWord(gles, "GL_OES_EGL_sync")) {
        return false;
    }
    gFences.create =
        reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    gFences.destroy =
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    gFences.wait = reinterpret_cast<PFNEGLWAITSYNCKHRPROC>(eglGetProcAddress("eglWaitSyncKHR"));
    if (gFences.create == nullptr || gFences.destroy == nullptr || gFences.wait == nullptr) {
        gFences = Fences();
        return false;
    }
    gFences.display = display;
    return true;
}

// The window manager places the window, as it places those of other programs (a second
// window beside the first, where the screen has room): SDL asks for a place of its own on X
// (the middle of the screen), which is taken back before the window is shown.
void LetWindowManagerPlace(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return;
    }
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    if (hints != nullptr &&
        XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    }
    if (hints != nullptr) {
        XFree(hints);
    }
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
    mWindow =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (mWindow == nullptr) {
        mError = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    LetWindowManagerPlace(mWindow);
    SDL_ShowWindow(mWindow);
    // The context that shows the frames comes first; the frames' context, and every context
    // made on the window after it (the more-games screen's), share its textures.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    mPresentContext = SDL_GL_CreateContext(mWindow);
    if (mPresentContext == nullptr) {
        mError = std::string("cannot create a GL ES 1.1 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(mWindow, mPresentContext);
    SDL_GL_SetSwapInterval(0); // the frame timer paces the program, not the display
    mFences = FindFences();
    mFrameTexture = CreatePictureTexture();
    mPictureTexture = CreatePictureTexture();
    if (mFrameTexture == 0 || mPictureTexture == 0) {
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    mGLContext = SDL_GL_CreateContext(mWindow);
    if (mGLContext == nullptr) {
        mError = std::string("cannot create a GL ES 1.1 context: ") + SDL_GetError();
        return false;
    }
    // The frames' context draws into its framebuffer alone: made current without the window
    // where SDL can, it leaves the window's surface to the showing context (no wait on the
    // display for the window's size, which the frames do not need).
    mSurfaceless = SDL_GL_MakeCurrent(nullptr, mGLContext) == 0;
    if (!mSurfaceless) {
        SDL_GL_MakeCurrent(mWindow, mGLContext);
    }
    return CreateFramebuffer();
}

uint32_t GLSurface::CreatePictureTexture() {
    // A texture of the screen's size where the driver takes sizes other than powers of two,
    // else the smallest power of two that holds it (the frame then fills its lower left).
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool anySize = extensions != nullptr && (std::strstr(extensions, "_texture_npot") ||
                                                   std::strstr(extensions, "_non_power_of_two"));
    const auto size = [anySize](int n) {
        int p = 1;
        while (!anySize && p < n) {
            p *= 2;
        }
        return anySize ? n : p;
    };
    mTextureWidth = size(mWidth);
    mTextureHeight = size(mHeight);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mTextureWidth, mTextureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        mError = "cannot create the texture that shows the frames in the window";
        return 0;
    }
    return texture;
}

bool GLSurface::CreateFramebuffer() {
    GLuint names[1] = {};
    gl::GenFramebuffersOES(1, names);
    mFramebuffer = names[0];
    gl::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFramebuffer);
    GLint w = 0;
    GLint h = 0;
    if (mFrameTexture != 0) {
        // In a window the frame is drawn into the texture the window's context draws from.
        gl::FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                    mFrameTexture, 0);
        w = mTextureWidth;
        h = mTextureHeight;
    } else {
        gl::GenRenderbuffersOES(1, names);
        mColourRenderbuffer = names[0];
        gl::BindRenderbufferOES(GL_RENDERBUFFER_OES, mColourRenderbuffer);
        gl::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, mWidth, mHeight);
        gl::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                       GL_RENDERBUFFER_OES, mColourRenderbuffer);
        gl::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
        gl::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    }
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
    if (mFrameTexture == 0) {
        mWidth = w;
        mHeight = h;
    }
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
    if (DisplayGone()) {
        // Nothing goes through a lost connection: the window and its contexts end with the
        // process.
        mGLContext = nullptr;
        mPresentContext = nullptr;
        mFrameTexture = 0;
        mPictureTexture = 0;
        mShownTexture = 0;
        mFramebuffer = 0;
        mColourRenderbuffer = 0;
        mDepthRenderbuffer = 0;
        mWindow = nullptr;
        return;
    }
    if (mGLContext != nullptr) {
        SDL_GL_MakeCurrent(mWindow, mGLContext);
    }
    if (mEglContext != nullptr || mGLContext != nullptr) {
        DestroyFramebuffer();
    }
    if (mEglContext != nullptr) {
        eglMakeCurrent(mEglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(mEglDisplay, mEglContext);
        mEglContext = nullptr;
    }
    if (mPresentContext != nullptr) {
        SDL_GL_MakeCurrent(mWindow, mPresentContext);
        for (uint32_t* texture : {&mFrameTexture, &mPictureTexture}) {
            if (*texture != 0) {
                GLuint name = *texture;
                glDeleteTextures(1, &name);
            }
        }
    }
    mFrameTexture = 0;
    mPictureTexture = 0;
    mShownTexture = 0;
    for (void** context : {&mGLContext, &mPresentContext}) {
        if (*context != nullptr) {
            SDL_GL_DeleteContext(*context);
            *context = nullptr;
        }
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
        mWindow = nullptr;
    }
}

bool GLSurface::DisplayGone() const {
    return mWindow != nullptr && (mDisplayLost || display_loss::IsLost());
}

void GLSurface::PrepareBuffers() {
    if (DisplayGone()) {
        return;
    }
    if (mWindow != nullptr) {
        SDL_GL_MakeCurrent(mSurfaceless ? nullptr : mWindow, mGLContext);
    }
    if (mFramebuffer != 0) {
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
    if (DisplayGone()) {
        return;
    }
    if (mWindow != nullptr) {
        ShowInWindow();
    } else {
        gl::Flush();
    }
}

void GLSurface::ShowInWindow() {
    // The calls made in the drawing context go through gl:: (they count as the frame's);
    // those of the showing context are the window's own and are not the game's draws.
    GLint framebuffer = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    if (SDL_GL_GetCurrentContext() == mGLContext &&
        static_cast<uint32_t>(framebuffer) == mFramebuffer) {
        DrawIntoWindow(mFrameTexture);
        return;
    }
    // Another framebuffer's frame (the more-games screen's) is copied where the showing
    // context reads it.
    GLint bound = 0;
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl::BindTexture(GL_TEXTURE_2D, mPictureTexture);
    gl::CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, mWidth, mHeight);
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    DrawIntoWindow(mPictureTexture);
}

void GLSurface::ShowAgain() {
    if (mWindow == nullptr || mShownTexture == 0 || DisplayGone()) {
        return;
    }
    DrawIntoWindow(mShownTexture);
}

void* GLSurface::FenceOrFinish(bool counted) {
    if (mFences) {
        const EGLSyncKHR fence = gFences.create(gFences.display, EGL_SYNC_FENCE_KHR, nullptr);
        if (fence != EGL_NO_SYNC_KHR) {
            // The fence is signalled once the commands before it are done: they are sent on.
            if (counted) {
                gl::Flush();
            } else {
                glFlush();
            }
            return fence;
        }
    }
    if (counted) {
        gl::Finish();
    } else {
        glFinish();
    }
    return nullptr;
}

void GLSurface::WaitOnGL(void* fence) {
    if (fence != nullptr) {
        gFences.wait(gFences.display, static_cast<EGLSyncKHR>(fence), 0);
        gFences.destroy(gFences.display, static_cast<EGLSyncKHR>(fence));
    }
}

void GLSurface::DrawIntoWindow(uint32_t texture) {
    SDL_Window* drawingWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext drawing = SDL_GL_GetCurrentContext();
    // The window's draw reads the texture once what was drawn into it is done.
    void* drawn = drawing != nullptr ? FenceOrFinish(true) : nullptr;
    SDL_GL_MakeCurrent(mWindow, mPresentContext);
    WaitOnGL(drawn);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    const PictureFit fit(width, height, mWidth, mHeight);
    glViewport(0, 0, std::max(1, width), std::max(1, height));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height)),
             0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The texture holds the frame bottom row first: the window's top edge shows its top row.
    const float left = fit.Left();
    const float top = fit.Top();
    const float right = left + fit.Width();
    const float bottom = top + fit.Height();
    const float u = static_cast<float>(mWidth) / static_cast<float>(mTextureWidth);
    const float v = static_cast<float>(mHeight) / static_cast<float>(mTextureHeight);
    const GLfloat corners[] = {left, top, right, top, left, bottom, right, bottom};
    const GLfloat texels[] = {0.0f, v, u, v, 0.0f, 0.0f, u, 0.0f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // A texture changed in another context is seen anew once it is bound again.
    glBindTexture(GL_TEXTURE_2D, 0);
    mShownTexture = texture;
    if (!DisplayGone()) {
        SDL_GL_SwapWindow(mWindow);
    }
    // What the drawing context draws next (into the texture just read) waits for the draw.
    void* shown = drawing != nullptr ? FenceOrFinish(false) : nullptr;
    SDL_GL_MakeCurrent(drawingWindow, drawing);
    WaitOnGL(shown);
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
