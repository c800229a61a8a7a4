/*
 * Times the preparation and texture upload of a 512 x 512 paletted bitmap under a headless OpenGL
 * ES 1.1 context. HeadlessContext builds the display, config, pbuffer and context in that order
 * and reports itself valid only when all of them succeeded and the context was made current;
 * otherwise the benchmark skips. Each iteration builds a fresh bitmap, fills its pixels, attaches
 * a new palette and ends by asking for its texture object.
 */
#include "graphics/Bitmap.h"
#include "graphics/Palette.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A current OpenGL ES 1.1 context on a small pbuffer of EGL's surfaceless platform.
class HeadlessContext {
public:
    HeadlessContext() {
        // eglGetPlatformDisplayEXT is an extension, so it is looked up at run time; when it is
        // absent the constructor returns early and mValid stays false.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return;
        }
        mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY || eglInitialize(mDisplay, nullptr, nullptr) != EGL_TRUE) {
            return;
        }
        eglBindAPI(EGL_OPENGL_ES_API);
        // The config must render OpenGL ES and allow pbuffer surfaces; only the first match is
        // asked for.
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(mDisplay, attributes, &config, 1, &count) != EGL_TRUE || count < 1) {
            return;
        }
        // An 8 x 8 pbuffer is enough, since nothing is drawn to it: it only lets the context be
        // made current.
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 8, EGL_HEIGHT, 8, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, config, surfaceAttributes);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttributes);
        mValid = mSurface != EGL_NO_SURFACE && mContext != EGL_NO_CONTEXT &&
                 eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) == EGL_TRUE;
    }
    // The context is released from the thread before the context and surface are destroyed, and
    // nothing is touched when no display was obtained.
    ~HeadlessContext() {
        if (mDisplay != EGL_NO_DISPLAY) {
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (mContext != EGL_NO_CONTEXT) {
                eglDestroyContext(mDisplay, mContext);
            }
            if (mSurface != EGL_NO_SURFACE) {
                eglDestroySurface(mDisplay, mSurface);
            }
        }
    }
    bool IsValid() const { return mValid; }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
    bool mValid = false;
};

// A 512 x 512 paletted bitmap prepared, padded and uploaded as a texture (target: under 5 ms).
void BM_PalettedBitmapLoadAndUpload(benchmark::State& state) {
    HeadlessContext context;
    if (!context.IsValid()) {
        state.SkipWithError("no OpenGL ES 1.1 context");
        return;
    }
    std::vector<uint16_t> entries(256);
    for (int i = 0; i < 256; ++i) {
        // Both bytes of each entry equal the index, e.g. i = 3 gives 0x0303.
        entries[i] = static_cast<uint16_t>(i * 0x0101);
    }
    for (auto _ : state) {
        BitmapImplementor bitmap;
        bitmap.SetFlags(PixelFormat::I8_RGB565);
        bitmap.SetSize(512, 512);
        signed char* pixels = bitmap.GetPixels();
        // The index wraps through signed char, so every run of 256 pixels refers to all 256
        // palette entries.
        for (int i = 0; i < 512 * 512; ++i) {
            pixels[i] = static_cast<signed char>(i);
        }
        auto* palette = new Palette;
        palette->SetEntries(PixelFormat::RGB565, 256, entries.data());
        bitmap.SetPalette(palette);
        // DoNotOptimize keeps the texture request, the step that uploads, from being dropped.
        benchmark::DoNotOptimize(bitmap.GetTextureObject());
    }
}
BENCHMARK(BM_PalettedBitmapLoadAndUpload)->Unit(benchmark::kMillisecond);

} // namespace
