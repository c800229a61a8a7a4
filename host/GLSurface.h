#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Presenter.h"

struct SDL_Window;

// The program's one GL ES 1.1 surface. The frame is drawn into a framebuffer object of the
// screen's size with a 16-bit depth renderbuffer: headless in a surfaceless EGL context of
// Mesa's software renderer, its colour a renderbuffer; with a display in a GL ES context made
// on an SDL window (current without the window where SDL allows it: it draws into its
// framebuffer alone), its colour a texture. There a second context, sharing its textures,
// shows each presented frame in the window by one draw of that texture, scaled to fit the
// window keeping its shape (PictureFit), so that a window of any size shows the whole screen.
// A frame presented from another framebuffer (the more-games screen's) is copied into a
// texture of its own first. The two contexts are ordered by EGL fences that each waits for on
// the GL side (the window's draw waits for the frame's, the next frame for the window's draw),
// so that neither context's commands wait on the processor for the other's; where the display
// has no such fences the frame is finished before it is shown. The last picture shown can be
// drawn into the window again without a frame (ShowAgain). Every presented frame counts; the
// last one can be kept for a screenshot.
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
    // Draws the picture last shown in the window into it again, as it stands (the window was
    // uncovered, restored or resized and shows something else until it is drawn), whatever the
    // game is doing: no frame is drawn for it. Nothing before the first frame is shown, nor
    // headless.
    void ShowAgain();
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
    // A texture of the screen's size that the contexts share; 0 with Error() set on failure.
    uint32_t CreatePictureTexture();
    // A window whose display is lost (headless there is none to lose).
    bool DisplayGone() const;
    // Shows the frame of the framebuffer bound in the current context in the window: the
    // game's own frame texture, or the picture texture the frame of another framebuffer (the
    // more-games screen's) is copied into.
    void ShowInWindow();
    // Makes the showing context current and draws `texture` into the window, after what the
    // current context has drawn into it; then the context that was current again, its next
    // commands after that draw.
    void DrawIntoWindow(uint32_t texture);
    // A fence after the commands given so far in the current context, or null where there
    // are no fences (they are then finished). `counted`: the drawing context's (through gl::).
    void* FenceOrFinish(bool counted);
    // The current context's next commands wait for the fence (then deleted).
    void WaitOnGL(void* fence);

    std::string mError;
    int mWidth = 0;
    int mHeight = 0;
    SDL_Window* mWindow = nullptr;
    void* mGLContext = nullptr;      // SDL_GLContext of the window, where frames are drawn
    void* mPresentContext = nullptr; // SDL_GLContext that shows them in the window
    uint32_t mFrameTexture = 0;      // the colour of the game's framebuffer, shared
    uint32_t mPictureTexture = 0;    // where a frame of another framebuffer is copied, shared
    uint32_t mShownTexture = 0;      // the one of the two last drawn into the window
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    bool mFences = false;      // the display's EGL fences order the contexts
    bool mSurfaceless = false; // the frames' context is current without the window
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
