/*
 * Builds the GL view on a platform context: Create runs Init, which makes the context and then
 * CreateSurface, and a failure at either step deletes the view. CreateSurface renders into a
 * square colour texture attached to a framebuffer, records the drawn size in mSizeRender and tells
 * the delegate. DestroySurface deletes those GL objects with the view's context made current for
 * the call. Resizing goes from SetFrame or SetAutoresizesEAGLSurface to LayoutSubviews, which
 * rebuilds the surface only when autoresizing is on and the rounded layer size differs from
 * mSizeRender; presenting and coordinate conversion read that same stored size.
 */
#include "crosspromo/OpenGLSupport/MoreGamesEAGLView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crosspromo/App/MoreGamesWindow.h"
#include "crosspromo/Core/CoreLabel.h"

namespace moregames {

namespace {

// Makes the view's context current for the time of a call and restores the previous one.
class ScopedContext {
public:
    // Contexts are compared by their second handle only; when the view's context is already
    // current nothing is switched, and the destructor then restores nothing.
    explicit ScopedContext(const PlatformContext& context) {
        Platform& platform = GetPlatform();
        mPrevious = platform.GetCurrentContext();
        mChanged = mPrevious.handle[1] != context.handle[1];
        if (mChanged) {
            platform.MakeCurrent(context);
        }
    }
    ~ScopedContext() {
        if (mChanged) {
            GetPlatform().MakeCurrent(mPrevious);
        }
    }

private:
    PlatformContext mPrevious;
    bool mChanged = false;
};

} // namespace

MoreGames_EAGLView* MoreGames_EAGLView::Create(const ViewRect& frame) {
    return Create(frame, GL_RGB565_OES, 0, false);
}

MoreGames_EAGLView* MoreGames_EAGLView::Create(const ViewRect& frame, GLenum pixelFormat) {
    return Create(frame, pixelFormat, 0, false);
}

// Init can fail after the context exists, at surface creation; deleting the view then runs the
// destructor, which destroys the surface and the context.
MoreGames_EAGLView* MoreGames_EAGLView::Create(const ViewRect& frame, GLenum pixelFormat,
                                               GLenum depthFormat, bool retained) {
    auto* view = new MoreGames_EAGLView();
    if (!view->Init(frame, pixelFormat, depthFormat, retained)) {
        delete view;
        return nullptr;
    }
    return view;
}

// The layer size is taken from the frame before CreateSurface, which reads mLayerWidth and
// mLayerHeight rather than the frame; a null context returns false before the formats are stored.
bool MoreGames_EAGLView::Init(const ViewRect& frame, GLenum pixelFormat, GLenum depthFormat,
                              bool retained) {
    mFrame = frame;
    mLayerWidth = frame.width;
    mLayerHeight = frame.height;
    mRetained = retained;
    mContext = GetPlatform().CreateContext();
    if (mContext.IsNull()) {
        return false;
    }
    mPixelFormat = pixelFormat;
    mDepthFormat = depthFormat;
    return CreateSurface();
}

// A view whose context was never made has no GL objects, so only the window link is dropped.
MoreGames_EAGLView::~MoreGames_EAGLView() {
    // The labels belong to whoever made them; the window forgets the view.
    RemoveFromSuperview();
    if (!mContext.IsNull()) {
        DestroySurface();
        GetPlatform().DestroyContext(mContext);
    }
}

bool MoreGames_EAGLView::CreateSurface() {
    Platform& platform = GetPlatform();
    const CoreGLExtensions& ext = CoreGLExt();
    // The view's context stays current after this method returns; without the complete framebuffer
    // extension nothing is created.
    if (!platform.MakeCurrent(mContext) || !ext.complete) {
        return false;
    }
    // The layer size is rounded to whole pixels, so 319.6 by 480.2 gives 320 by 480; a zero or
    // negative side refuses the surface before any GL object is made.
    const int width = static_cast<int>(std::lround(mLayerWidth));
    const int height = static_cast<int>(std::lround(mLayerHeight));
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The current bindings are saved so that a failed attempt, and a later rebuild, can put them
    // back.
    GLint oldRenderbuffer = 0;
    GLint oldFramebuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &oldRenderbuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &oldFramebuffer);

    // The texture is square, its side derived from the longer of the two sides, while the viewport
    // and mSizeRender use the unrounded-up width and height.
    mTextureSize = NextPowerOfTwo(std::max(width, height));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLuint framebuffer = 0;
    ext.GenFramebuffers(1, &framebuffer);
    ext.BindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    GLuint depth = 0;
    // The depth buffer is sized to the square texture rather than the drawn size, so both
    // attachments have the same dimensions.
    if (mDepthFormat != 0) {
        ext.GenRenderbuffers(1, &depth);
        ext.BindRenderbuffer(GL_RENDERBUFFER_OES, depth);
        ext.RenderbufferStorage(GL_RENDERBUFFER_OES, mDepthFormat, mTextureSize, mTextureSize);
    }
    // RGB 565 as asked; RGBA when the renderer cannot draw into 565.
    bool complete = false;
    // Attempt 0 allocates RGB 565 storage and attempt 1 RGBA bytes into the same texture name; the
    // loop stops at the first complete framebuffer.
    for (int attempt = 0; attempt < 2 && !complete; ++attempt) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (attempt == 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, mTextureSize, mTextureSize, 0, GL_RGB,
                         GL_UNSIGNED_SHORT_5_6_5, nullptr);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mTextureSize, mTextureSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        ext.FramebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                 texture, 0);
        if (depth != 0) {
            ext.FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                        GL_RENDERBUFFER_OES, depth);
        }
        complete = ext.CheckFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    }
    // Every object made here is deleted and both saved bindings are restored, so the view's
    // handles keep their previous values.
    if (!complete) {
        ext.BindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFramebuffer));
        ext.DeleteFramebuffers(1, &framebuffer);
        if (depth != 0) {
            ext.DeleteRenderbuffers(1, &depth);
        }
        glDeleteTextures(1, &texture);
        ext.BindRenderbuffer(GL_RENDERBUFFER_OES, static_cast<GLuint>(oldRenderbuffer));
        return false;
    }
    mColourTexture = texture;
    mFramebufferRender = framebuffer;
    mDepthbuffer = depth;
    mSizeRender[0] = static_cast<float>(width);
    mSizeRender[1] = static_cast<float>(height);
    // The first surface leaves its framebuffer bound and sets viewport and scissor to the drawn
    // size; later rebuilds rebind the previously bound framebuffer and leave the viewport as it
    // was.
    if (!mHasBeenCurrent) {
        glViewport(0, 0, width, height);
        glScissor(0, 0, width, height);
        mHasBeenCurrent = true;
    } else {
        ext.BindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFramebuffer));
    }
    ext.BindRenderbuffer(GL_RENDERBUFFER_OES, static_cast<GLuint>(oldRenderbuffer));
    Core_PrintGLError("-[MoreGames_EAGLView _createSurface]");
    // The delegate hears of each successful creation, rebuilds from LayoutSubviews included.
    if (mDelegate != nullptr) {
        mDelegate->DidResizeEAGLSurfaceForView(this);
    }
    return true;
}

// Without the framebuffer extension nothing is deleted; otherwise each handle is zeroed after
// deletion, so a second call deletes nothing.
void MoreGames_EAGLView::DestroySurface() {
    ScopedContext scope(mContext);
    const CoreGLExtensions& ext = CoreGLExt();
    if (!ext.complete) {
        return;
    }
    if (mDepthFormat != 0 && mDepthbuffer != 0) {
        ext.DeleteRenderbuffers(1, &mDepthbuffer);
    }
    mDepthbuffer = 0;
    if (mRenderbuffer != 0) {
        ext.DeleteRenderbuffers(1, &mRenderbuffer);
        mRenderbuffer = 0;
    }
    if (mColourTexture != 0) {
        glDeleteTextures(1, &mColourTexture);
        mColourTexture = 0;
    }
    if (mFramebufferRender != 0) {
        ext.DeleteFramebuffers(1, &mFramebufferRender);
        mFramebufferRender = 0;
    }
}

// Sizes are compared after rounding, so 320.4 against a 320 surface keeps the surface; whatever
// CreateSurface returns is ignored here.
void MoreGames_EAGLView::LayoutSubviews() {
    const float w = std::round(mLayerWidth);
    const float h = std::round(mLayerHeight);
    if (mAutoresize && (w != mSizeRender[0] || h != mSizeRender[1])) {
        DestroySurface();
        CreateSurface();
    }
}

// Turning autoresizing on copies the frame to the layer size and rebuilds at once if the size
// changed; turning it off keeps the current surface.
void MoreGames_EAGLView::SetAutoresizesEAGLSurface(bool autoresize) {
    mAutoresize = autoresize;
    if (autoresize) {
        mLayerWidth = mFrame.width;
        mLayerHeight = mFrame.height;
        LayoutSubviews();
    }
}

void MoreGames_EAGLView::SetCurrentContext() {
    if (!GetPlatform().MakeCurrent(mContext)) {
        std::printf("Failed to set current context %p in %s\n", mContext.handle[1],
                    "-[MoreGames_EAGLView setCurrentContext]");
    }
}

// Compares the second handle only, as ScopedContext does.
bool MoreGames_EAGLView::IsCurrentContext() {
    return GetPlatform().GetCurrentContext().handle[1] == mContext.handle[1];
}

// An empty context value makes no context current.
void MoreGames_EAGLView::ClearCurrentContext() {
    if (!GetPlatform().MakeCurrent(PlatformContext{})) {
        std::printf("Failed to clear current context in %s\n",
                    "-[MoreGames_EAGLView clearCurrentContext]");
    }
}

// The view's context is current while errors are read and the window composes; a view without a
// window, or a refused composition, only prints.
void MoreGames_EAGLView::SwapBuffers() {
    ScopedContext scope(mContext);
    Core_PrintGLError("-[MoreGames_EAGLView swapBuffers]");
    if (mSuperview == nullptr || !mSuperview->Compose(*this)) {
        std::printf("Failed to swap renderbuffer in %s\n", "-[MoreGames_EAGLView swapBuffers]");
    }
}

// Bounds map onto the drawn size: with bounds 160 by 240 and a 320 by 480 surface, the point (80,
// 60) becomes (160, 120). Empty bounds give the origin.
ViewPoint MoreGames_EAGLView::ConvertPointFromViewToSurface(ViewPoint point) const {
    const ViewRect bounds = GetBounds();
    if (bounds.width == 0.0f || bounds.height == 0.0f) {
        return {};
    }
    return {(point.x - bounds.x) / bounds.width * mSizeRender[0],
            (point.y - bounds.y) / bounds.height * mSizeRender[1]};
}

// The origin maps as a point and the size scales by the same ratios; zero-width or zero-height
// bounds give an empty rect.
ViewRect MoreGames_EAGLView::ConvertRectFromViewToSurface(ViewRect rect) const {
    const ViewRect bounds = GetBounds();
    const ViewPoint origin = ConvertPointFromViewToSurface({rect.x, rect.y});
    if (bounds.width == 0.0f || bounds.height == 0.0f) {
        return {};
    }
    return {origin.x, origin.y, rect.width * mSizeRender[0] / bounds.width,
            rect.height * mSizeRender[1] / bounds.height};
}

// Without autoresizing the surface keeps the size it was made at, whatever the new frame.
void MoreGames_EAGLView::SetFrame(const ViewRect& frame) {
    mFrame = frame;
    if (mAutoresize) {
        mLayerWidth = frame.width;
        mLayerHeight = frame.height;
        LayoutSubviews();
    }
}

void MoreGames_EAGLView::RemoveFromSuperview() {
    if (mSuperview != nullptr) {
        mSuperview->RemoveView(this);
    }
}

// A null label or one already present is ignored, so each label is listed once.
void MoreGames_EAGLView::AddSubview(MoreGames_Label* label) {
    if (label != nullptr &&
        std::find(mSubviews.begin(), mSubviews.end(), label) == mSubviews.end()) {
        mSubviews.push_back(label);
    }
}

void MoreGames_EAGLView::RemoveSubview(MoreGames_Label* label) {
    // Removes every occurrence; an absent label leaves the list as it is.
    mSubviews.erase(std::remove(mSubviews.begin(), mSubviews.end(), label), mSubviews.end());
}

// The point is taken relative to the frame's centre, rotated by the negative of mRotation, then
// shifted by half the frame size. With frame (0, 0, 100, 200) and rotation pi, window point (60,
// 120) gives dx 10, dy 20, hence (40, 80).
ViewPoint MoreGames_EAGLView::PointFromWindow(ViewPoint point) const {
    const float cx = mFrame.x + mFrame.width / 2.0f;
    const float cy = mFrame.y + mFrame.height / 2.0f;
    const float dx = point.x - cx;
    const float dy = point.y - cy;
    const float c = std::cos(-mRotation);
    const float s = std::sin(-mRotation);
    return {dx * c - dy * s + mFrame.width / 2.0f, dx * s + dy * c + mFrame.height / 2.0f};
}

} // namespace moregames
