#pragma once

#include <cstdint>
#include <vector>

#include "crosspromo/App/MoreGamesPlatform.h"
#include "crosspromo/OpenGLSupport/CoreGL.h"

// The screen's GL view: a view of the window (frame, bounds, alpha, rotation, clipping,
// hidden) that owns its own GL ES 1.1 context and surface. The surface is a framebuffer of
// the view's size at creation with a colour texture (RGB 565, or RGBA when 565 cannot be
// rendered) and, when asked, a 16-bit depth buffer. Presenting hands the frame to the window,
// which composes the view (and its labels) on screen. A view whose context or surface cannot
// be made is not created (Create answers null). Context failures and GL errors are printed,
// never fatal.
namespace moregames {

class MoreGames_Label;
class MoreGames_Window;
class MoreGames_EAGLView;

struct ViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct ViewPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class MoreGames_EAGLViewDelegate {
public:
    virtual ~MoreGames_EAGLViewDelegate() = default;
    virtual void DidResizeEAGLSurfaceForView(MoreGames_EAGLView* view) = 0;
};

class MoreGames_EAGLView {
public:
    // initWithFrame: RGB 565, no depth buffer, no retained backing.
    static MoreGames_EAGLView* Create(const ViewRect& frame);
    static MoreGames_EAGLView* Create(const ViewRect& frame, GLenum pixelFormat);
    static MoreGames_EAGLView* Create(const ViewRect& frame, GLenum pixelFormat, GLenum depthFormat,
                                      bool retained);
    // dealloc: destroys the surface and the context.
    virtual ~MoreGames_EAGLView();
    MoreGames_EAGLView(const MoreGames_EAGLView&) = delete;
    MoreGames_EAGLView& operator=(const MoreGames_EAGLView&) = delete;

    bool CreateSurface();
    void DestroySurface();
    void LayoutSubviews();
    void SetAutoresizesEAGLSurface(bool autoresize);
    bool AutoresizesSurface() const { return mAutoresize; }
    void SetAutoresizesSurface(bool autoresize) { mAutoresize = autoresize; }

    void SetCurrentContext();
    bool IsCurrentContext();
    void ClearCurrentContext();
    // Presents the frame: the window composes the view on screen.
    void SwapBuffers();

    ViewPoint ConvertPointFromViewToSurface(ViewPoint point) const;
    ViewRect ConvertRectFromViewToSurface(ViewRect rect) const;

    GLuint GetStencilbuffer() const { return mStencilbuffer; }
    GLuint GetRenderbuffer() const { return mRenderbuffer; }
    GLuint GetFramebuffer() const { return mFramebufferRender; }
    GLuint GetColourTexture() const { return mColourTexture; }
    int GetTextureSize() const { return mTextureSize; }
    GLenum GetDepthFormat() const { return mDepthFormat; }
    GLenum GetPixelFormat() const { return mPixelFormat; }
    const PlatformContext& GetContext() const { return mContext; }
    float GetSurfaceWidth() const { return mSizeRender[0]; }
    float GetSurfaceHeight() const { return mSizeRender[1]; }
    MoreGames_EAGLViewDelegate* GetDelegate() const { return mDelegate; }
    void SetDelegate(MoreGames_EAGLViewDelegate* delegate) { mDelegate = delegate; }

    // The view's side.
    void SetFrame(const ViewRect& frame);
    ViewRect GetFrame() const { return mFrame; }
    ViewRect GetBounds() const { return {0.0f, 0.0f, mFrame.width, mFrame.height}; }
    void SetAlpha(float alpha) { mAlpha = alpha; }
    float GetAlpha() const { return mAlpha; }
    // The view's transform: a rotation in radians about its centre (0: untransformed).
    void SetRotation(float radians) { mRotation = radians; }
    float GetRotation() const { return mRotation; }
    void SetClipsToBounds(bool clips) { mClipsToBounds = clips; }
    bool ClipsToBounds() const { return mClipsToBounds; }
    void SetHidden(bool hidden) { mHidden = hidden; }
    bool IsHidden() const { return mHidden; }
    void SetUserInteractionEnabled(bool enabled) { mUserInteraction = enabled; }
    bool IsUserInteractionEnabled() const { return mUserInteraction; }
    MoreGames_Window* GetSuperview() const { return mSuperview; }
    void SetSuperview(MoreGames_Window* window) { mSuperview = window; }
    void RemoveFromSuperview();
    // Labels laid over the view, drawn in order.
    void AddSubview(MoreGames_Label* label);
    void RemoveSubview(MoreGames_Label* label);
    const std::vector<MoreGames_Label*>& GetSubviews() const { return mSubviews; }
    // A point of the window in the view's coordinates (the inverse of its frame and rotation).
    ViewPoint PointFromWindow(ViewPoint point) const;

protected:
    MoreGames_EAGLView() = default;
    bool Init(const ViewRect& frame, GLenum pixelFormat, GLenum depthFormat, bool retained);

private:
    GLenum mPixelFormat = 0;
    GLenum mDepthFormat = 0;
    bool mAutoresize = false;
    PlatformContext mContext;
    GLuint mFramebufferRender = 0;
    GLuint mStencilbuffer = 0;
    GLuint mRenderbuffer = 0;
    GLuint mDepthbuffer = 0;
    float mSizeRender[2] = {0.0f, 0.0f};
    bool mHasBeenCurrent = false;
    MoreGames_EAGLViewDelegate* mDelegate = nullptr;

    GLuint mColourTexture = 0;
    int mTextureSize = 0;
    bool mRetained = false;
    ViewRect mFrame;
    float mLayerWidth = 0.0f; // the layer's size, which the surface follows
    float mLayerHeight = 0.0f;
    float mAlpha = 1.0f;
    float mRotation = 0.0f;
    bool mClipsToBounds = false;
    bool mHidden = false;
    bool mUserInteraction = false;
    MoreGames_Window* mSuperview = nullptr;
    std::vector<MoreGames_Label*> mSubviews;
};

} // namespace moregames
