/*
 * Builds the EGL state step by step in the constructor: it forces the software driver, gets a
 * surfaceless display through the extension, chooses a config, then creates a context and a
 * pbuffer and makes them current. mContext is the only success flag. Every failure path leaves it
 * at EGL_NO_CONTEXT, which IsValid() reports and the destructor uses to skip teardown.
 */
#pragma once

// A headless 320 x 480 GL ES 1.1 surface with a 16-bit depth buffer on the software
// rasteriser (Mesa's surfaceless EGL platform, llvmpipe), current from construction to
// destruction; IsValid() is false where no such context can be made.

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

class HeadlessSurface {
public:
    HeadlessSurface() {
        // Overwrite flag 0 keeps any value already set in the environment, so a caller can pick
        // another driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        // The platform-display call is an extension, so it is looked up at run time; a null
        // pointer leaves the surface invalid.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return;
        }
        mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY || eglInitialize(mDisplay, nullptr, nullptr) != EGL_TRUE) {
            mDisplay = EGL_NO_DISPLAY;
            return;
        }
        const EGLint config[] = {EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT,
                                 EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 16,
                                 EGL_NONE};
        EGLConfig chosen = nullptr;
        EGLint count = 0;
        // Asks for at most one matching config; count below 1 means none matched.
        if (eglChooseConfig(mDisplay, config, &chosen, 1, &count) != EGL_TRUE || count < 1 ||
            eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
            return;
        }
        // Client version 1 requests an OpenGL ES 1.x context.
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        mContext = eglCreateContext(mDisplay, chosen, EGL_NO_CONTEXT, contextAttributes);
        const EGLint size[] = {EGL_WIDTH, 320, EGL_HEIGHT, 480, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, chosen, size);
        if (mContext == EGL_NO_CONTEXT || mSurface == EGL_NO_SURFACE ||
            eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) != EGL_TRUE) {
            mContext = EGL_NO_CONTEXT;
        }
    }
    ~HeadlessSurface() {
        if (mContext != EGL_NO_CONTEXT) {
            // Unbinds the context and surface from this thread before destroying them.
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(mDisplay, mSurface);
            eglDestroyContext(mDisplay, mContext);
        }
    }
    bool IsValid() const { return mContext != EGL_NO_CONTEXT; }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE;
};
