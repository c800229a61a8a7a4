#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Presenter.h"

struct SDL_Window;

// The program's one GL ES 1.1 surface. The frame is drawn into a framebuffer object of the
// screen's size with a colour and a 16-bit depth renderbuffer: headless in a surfaceless EGL
// context of Mesa's software renderer, with a display in the GL ES context of an SDL window.
// There a second context, sharing its textures, shows each presented frame in the window,
// scaled to fit it keeping its shape (PictureFit), so that a window of any size shows the
// whole screen. Every presented frame counts; the last one can be kept for a screenshot.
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
    // The window's display is gone: from now on nothing is asked of it (no context is made
    // current, no frame shown, and Destroy forgets the window and its contexts), since every
    // call through the lost connection may wait for good.
    void AbandonDisplay() { mDisplayLost = true; }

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
    bool CreatePictureTexture();
    // A window whose display is lost (headless there is none to lose).
    bool DisplayGone() const;
    // Copies the frame of the framebuffer bound in the current context (the game's, or the
    // more-games screen's) into the picture texture and draws it into the window.
    void ShowInWindow();

    std::string mError;
    int mWidth = 0;
    int mHeight = 0;
    SDL_Window* mWindow = nullptr;
    void* mGLContext = nullptr;      // SDL_GLContext of the window, where frames are drawn
    void* mPresentContext = nullptr; // SDL_GLContext that shows them in the window
    uint32_t mPictureTexture = 0;    // shared by the two contexts
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    bool mDisplayLost = false;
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
