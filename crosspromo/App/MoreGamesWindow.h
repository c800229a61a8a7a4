#pragma once

#include <cstdint>
#include <vector>

#include "crosspromo/OpenGLSupport/MoreGamesEAGLView.h"

// The screen's window on this machine: it covers the main screen, holds the GL view, and
// composes it on screen as a window server would: what lay beneath when the window was made
// (the host's last frame, read from the host's framebuffer), then the view's surface with
// the view's alpha and rotation inside its frame, then the view's labels, clipped to the view
// when it clips. The composition runs in the view's context into the platform's window
// framebuffer, or into a screen framebuffer of the window's own when the platform has none,
// and ends with the platform's Present.
namespace moregames {

class MoreGames_Window {
public:
    explicit MoreGames_Window(const ViewRect& bounds) : mBounds(bounds) {}
    ~MoreGames_Window();
    MoreGames_Window(const MoreGames_Window&) = delete;
    MoreGames_Window& operator=(const MoreGames_Window&) = delete;

    // Reads the current context's framebuffer: the picture beneath the window.
    void CaptureBackground();
    void AddView(MoreGames_EAGLView* view);
    void RemoveView(MoreGames_EAGLView* view);
    MoreGames_EAGLView* GetView() const { return mView; }
    void MakeKeyAndVisible() { mVisible = true; }
    bool IsKeyAndVisible() const { return mVisible; }
    ViewRect GetBounds() const { return mBounds; }

    // Composes the view on screen and presents it; the view's framebuffer is bound again
    // afterwards. False when the view's context cannot be used.
    bool Compose(MoreGames_EAGLView& view);

private:
    void ReleaseGL();
    bool BindScreen();

    ViewRect mBounds;
    MoreGames_EAGLView* mView = nullptr;
    bool mVisible = false;
    std::vector<uint8_t> mBackground; // RGBA, bottom row first
    int mBackgroundWidth = 0;
    int mBackgroundHeight = 0;
    GLuint mBackgroundTexture = 0;
    int mBackgroundTextureSize = 0;
    GLuint mScreenFramebuffer = 0;
    GLuint mScreenRenderbuffer = 0;
};

} // namespace moregames
