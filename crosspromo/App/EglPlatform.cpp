/*
 * Provides the default Platform on top of EGL. A context is made on the thread's current EGL
 * display or, if there is none, on a software surfaceless display that is set up once per process.
 * Each context is passed around as a PlatformContext holding four handles. GetPlatform returns
 * gDefaultPlatform until SetPlatform installs another. The timer and the became-active observer
 * only store a callback and its data, which run when FireTimer or NotifyBecameActive is called.
 */
#include "crosspromo/App/EglPlatform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "framework/Device.h"
#include "framework/Lang.h"

namespace moregames {

namespace {

EGLDisplay SurfacelessDisplay() {
    // The lambda runs only on the first call, and its result is kept for every later call, so a
    // failed setup, stored as EGL_NO_DISPLAY, is never tried again.
    static EGLDisplay display = [] {
        // The last argument 0 keeps any value the environment already sets.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A failed eglInitialize also gives EGL_NO_DISPLAY, so callers need just one check.
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) != EGL_TRUE) {
            d = EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}

// handle: display, context, draw surface, read surface.
PlatformContext Make(EGLDisplay display, EGLContext context, EGLSurface draw, EGLSurface read) {
    PlatformContext c;
    c.handle[0] = display;
    c.handle[1] = context;
    c.handle[2] = draw;
    c.handle[3] = read;
    return c;
}

EglPlatform gDefaultPlatform;
Platform* gPlatform = nullptr;

} // namespace

void SetPlatform(Platform* platform) {
    gPlatform = platform;
}

Platform& GetPlatform() {
    return gPlatform != nullptr ? *gPlatform : gDefaultPlatform;
}

EglPlatform::EglPlatform() : mFontFolder(TARNWICK_FONT_DIR) {}

PlatformContext EglPlatform::GetCurrentContext() {
    EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) {
        return {};
    }
    return Make(eglGetCurrentDisplay(), context, eglGetCurrentSurface(EGL_DRAW),
                eglGetCurrentSurface(EGL_READ));
}

PlatformContext EglPlatform::CreateContext() {
    EGLDisplay display = eglGetCurrentDisplay();
    // A display already current on this thread is reused, so the new context shares it with the
    // caller.
    if (display == EGL_NO_DISPLAY) {
        display = SurfacelessDisplay();
    }
    if (display == EGL_NO_DISPLAY) {
        return {};
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first OpenGL ES config with pbuffer support is taken; a count below 1 means none
    // matched.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        return {};
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return {};
    }
    // The context becomes current with no surfaces, and on failure it is destroyed so it does not
    // leak.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        eglDestroyContext(display, context);
        return {};
    }
    return Make(display, context, EGL_NO_SURFACE, EGL_NO_SURFACE);
}

bool EglPlatform::MakeCurrent(const PlatformContext& context) {
    if (context.IsNull()) {
        EGLDisplay display = eglGetCurrentDisplay();
        // A null context means release; with no current display there is nothing to release, which
        // counts as success.
        return display == EGL_NO_DISPLAY ||
               eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    return eglMakeCurrent(context.handle[0], context.handle[2], context.handle[3],
                          context.handle[1]) == EGL_TRUE;
}

void EglPlatform::DestroyContext(const PlatformContext& context) {
    if (context.IsNull()) {
        return;
    }
    // The context is released from this thread before it is destroyed.
    if (eglGetCurrentContext() == context.handle[1]) {
        eglMakeCurrent(context.handle[0], EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(context.handle[0], context.handle[1]);
}

void EglPlatform::StartTimer(double seconds, void (*fire)(void*), void* data) {
    mTimerInterval = seconds;
    mTimerFire = fire;
    mTimerData = data;
}

void EglPlatform::StopTimer() {
    mTimerFire = nullptr;
    mTimerData = nullptr;
}

bool EglPlatform::FireTimer() {
    if (mTimerFire == nullptr) {
        return false;
    }
    mTimerFire(mTimerData);
    return true;
}

void EglPlatform::SetBecameActiveObserver(void (*observer)(void*), void* data) {
    mActiveObserver = observer;
    mActiveData = data;
}

void EglPlatform::NotifyBecameActive() {
    if (mActiveObserver != nullptr) {
        mActiveObserver(mActiveData);
    }
}

const char* EglPlatform::GetUniqueDeviceID() {
    return gUniqueDeviceID;
}

void EglPlatform::GetPreferredLanguage(char* dst, int size) {
    IPhoneApp_GetOSLanguage(dst, size);
}

} // namespace moregames
