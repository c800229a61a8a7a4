#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Presenter.h"

struct SDL_Window;

// The program's one GL ES 1.1 surface. With a display it is an SDL window with its own
// GL ES context; headless it is a surfaceless EGL context of Mesa's software renderer,
// drawing into a framebuffer object with a colour and a 16-bit depth renderbuffer.
// Every presented frame counts; the last one can be kept for a screenshot.
class GLSurface : public Presenter {
public:
    GLSurface() = default;
    ~GLSurface() override;
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    // False with Error() set when no context or no complete framebuffer can be made.
    bool CreateHeadless(int width, int height);
    bool CreateWindow(const char* title, int width, int height);
    void Destroy();

    const std::string& Error() const { return mError; }
    bool IsHeadless() const { return mWindow == nullptr; }
    SDL_Window* GetWindow() const { return mWindow; }

    // Binds the framebuffer the frame is drawn into.
    void PrepareBuffers();
    // Clears the colour buffer to opaque black and presents it, three times.
    void ClearVideoBuffers();

    // Presenter.
    void Present() override;
    int GetSurfaceWidth() const override { return mWidth; }
    int GetSurfaceHeight() const override { return mHeight; }

    int64_t GetPresentCount() const { return mPresentCount; }
    // Keep a copy of each presented frame (RGBA, top row first).
    void SetKeepLastFrame(bool keep) { mKeepLastFrame = keep; }
    const std::vector<uint8_t>& GetLastFrame() const { return mLastFrame; }
    // The pixels now in the colour buffer (RGBA, top row first).
    std::vector<uint8_t> ReadPixels() const;

private:
    bool CreateFramebuffer();
    void DestroyFramebuffer();

    std::string mError;
    int mWidth = 0;
    int mHeight = 0;
    SDL_Window* mWindow = nullptr;
    void* mGLContext = nullptr; // SDL_GLContext of the window
    void* mEglDisplay = nullptr;
    void* mEglContext = nullptr;
    uint32_t mFramebuffer = 0;
    uint32_t mColourRenderbuffer = 0;
    uint32_t mDepthRenderbuffer = 0;
    int64_t mPresentCount = 0;
    bool mKeepLastFrame = false;
    std::vector<uint8_t> mLastFrame;
};

// Writes RGBA pixels (top row first) as a PNG file; false on any failure.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
