/*
 * Draws the screen's window by hand with fixed-function GL: a copy of the host's last frame, then
 * the attached view's texture and labels. CaptureBackground must run before Compose for a
 * background to appear, and AddView must run first for the view to be drawn. Compose makes the
 * background texture and any own framebuffer lazily in the view's context. RemoveView, also run by
 * the destructor, deletes them in that same context.
 */
#include "crosspromo/App/MoreGamesWindow.h"

#include <algorithm>
#include <cmath>

#include "crosspromo/Core/CoreLabel.h"

namespace moregames {

namespace {

// Two triangles share the x0,y0 and x1,y1 corners, with u0,v0 at x0,y0 and u1,v1 at x1,y1; callers
// swap v0 and v1 to flip rows stored bottom first. The texture stays bound and the colour stays
// white with the given alpha.
void DrawTexturedQuad(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, float alpha) {
    const GLfloat vertices[] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
    const GLfloat coords[] = {u0, v0, u1, v0, u1, v1, u0, v0, u1, v1, u0, v1};
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

MoreGames_Window::~MoreGames_Window() {
    if (mView != nullptr) {
        RemoveView(mView);
    }
}

// Each side is clamped to 0..4096, so a 5000-wide viewport keeps its first 4096 columns. The
// buffer is zero-filled first, and a zero-sized viewport leaves it empty, so Compose draws no
// background.
void MoreGames_Window::CaptureBackground() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = std::clamp(static_cast<int>(viewport[2]), 0, 4096);
    const int h = std::clamp(static_cast<int>(viewport[3]), 0, 4096);
    mBackground.assign(static_cast<size_t>(w) * h * 4, 0);
    mBackgroundWidth = w;
    mBackgroundHeight = h;
    if (w > 0 && h > 0) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0], viewport[1], w, h, GL_RGBA, GL_UNSIGNED_BYTE, mBackground.data());
    }
    glGetError(); // no framebuffer to read is no background
}

// Attaching a different view first detaches the old one, freeing the GL objects made in its
// context; the same view again only resets its superview.
void MoreGames_Window::AddView(MoreGames_EAGLView* view) {
    if (mView != nullptr && mView != view) {
        RemoveView(mView);
    }
    mView = view;
    if (view != nullptr) {
        view->SetSuperview(this);
    }
}

void MoreGames_Window::RemoveView(MoreGames_EAGLView* view) {
    if (view == nullptr || view != mView) {
        return;
    }
    // The window's GL objects live in the view's context.
    if (!view->GetContext().IsNull()) {
        Platform& platform = GetPlatform();
        const PlatformContext previous = platform.GetCurrentContext();
        // Only the second handle word is compared; the context is switched only when it differs
        // and is switched back after the release. With a null view context the names are not
        // deleted, but the view is still detached.
        const bool switched = previous.handle[1] != view->GetContext().handle[1];
        if (switched) {
            platform.MakeCurrent(view->GetContext());
        }
        ReleaseGL();
        if (switched) {
            platform.MakeCurrent(previous);
        }
    }
    view->SetSuperview(nullptr);
    mView = nullptr;
}

// Each deleted name is zeroed, so a second call does nothing. The framebuffer and renderbuffer can
// only be deleted through the extension functions.
void MoreGames_Window::ReleaseGL() {
    const CoreGLExtensions& ext = CoreGLExt();
    if (mBackgroundTexture != 0) {
        glDeleteTextures(1, &mBackgroundTexture);
        mBackgroundTexture = 0;
    }
    if (ext.complete) {
        if (mScreenFramebuffer != 0) {
            ext.DeleteFramebuffers(1, &mScreenFramebuffer);
            mScreenFramebuffer = 0;
        }
        if (mScreenRenderbuffer != 0) {
            ext.DeleteRenderbuffers(1, &mScreenRenderbuffer);
            mScreenRenderbuffer = 0;
        }
    }
}

bool MoreGames_Window::BindScreen() {
    const CoreGLExtensions& ext = CoreGLExt();
    if (GetPlatform().HasWindowFramebuffer()) {
        ext.BindFramebuffer(GL_FRAMEBUFFER_OES, 0);
        return true;
    }
    // Made once, sized to the rounded bounds: 480.4 by 320.6 gives 480 by 321.
    if (mScreenFramebuffer == 0) {
        const int w = static_cast<int>(std::lround(mBounds.width));
        const int h = static_cast<int>(std::lround(mBounds.height));
        ext.GenFramebuffers(1, &mScreenFramebuffer);
        ext.GenRenderbuffers(1, &mScreenRenderbuffer);
        ext.BindFramebuffer(GL_FRAMEBUFFER_OES, mScreenFramebuffer);
        ext.BindRenderbuffer(GL_RENDERBUFFER_OES, mScreenRenderbuffer);
        ext.RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, w, h);
        ext.FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                    GL_RENDERBUFFER_OES, mScreenRenderbuffer);
    }
    ext.BindFramebuffer(GL_FRAMEBUFFER_OES, mScreenFramebuffer);
    return ext.CheckFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
}

bool MoreGames_Window::Compose(MoreGames_EAGLView& view) {
    const CoreGLExtensions& ext = CoreGLExt();
    if (!ext.complete || !view.IsCurrentContext()) {
        return false;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    // On this early exit only the view's framebuffer needs rebinding, since viewport and
    // capabilities are still untouched.
    if (!BindScreen()) {
        ext.BindFramebuffer(GL_FRAMEBUFFER_OES, view.GetFramebuffer());
        return false;
    }
    const float width = mBounds.width;
    const float height = mBounds.height;
    glViewport(0, 0, static_cast<GLsizei>(std::lround(width)),
               static_cast<GLsizei>(std::lround(height)));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped so y grows downward, as in view frames.
    glOrthof(0.0f, width, height, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // What lay beneath the window (rows bottom first, as read).
    if (!mBackground.empty()) {
        // Made once, as a square texture sized from the larger captured side; only the captured
        // rectangle is filled, from the lower-left corner.
        if (mBackgroundTexture == 0) {
            mBackgroundTextureSize = NextPowerOfTwo(std::max(mBackgroundWidth, mBackgroundHeight));
            glGenTextures(1, &mBackgroundTexture);
            glBindTexture(GL_TEXTURE_2D, mBackgroundTexture);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mBackgroundTextureSize, mBackgroundTextureSize,
                         0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mBackgroundWidth, mBackgroundHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, mBackground.data());
        }
        const float s = static_cast<float>(mBackgroundTextureSize);
        // Blending is off so captured alpha values cannot let the black clear show through.
        glDisable(GL_BLEND);
        // The top edge takes v = height / size and the bottom v = 0, flipping bottom-first rows:
        // with a 512 texture, a 480 x 320 capture gives u up to 0.9375 and v from 0.625 at the
        // top.
        DrawTexturedQuad(mBackgroundTexture, 0.0f, 0.0f, width, height, 0.0f,
                         static_cast<float>(mBackgroundHeight) / s,
                         static_cast<float>(mBackgroundWidth) / s, 0.0f, 1.0f);
        glEnable(GL_BLEND);
    }

    if (mVisible && !view.IsHidden() && view.GetSuperview() == this) {
        const ViewRect frame = view.GetFrame();
        // Origin to the frame centre, rotate (radians converted to degrees), back by half the
        // size: the quad drawn from 0,0 turns about its own centre.
        glTranslatef(frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f, 0.0f);
        glRotatef(view.GetRotation() * 180.0f / static_cast<float>(M_PI), 0.0f, 0.0f, 1.0f);
        glTranslatef(-frame.width / 2.0f, -frame.height / 2.0f, 0.0f);
        const float alpha = std::clamp(view.GetAlpha(), 0.0f, 1.0f);
        // The surface (rows bottom first) stretched over the view's bounds.
        const float s = static_cast<float>(view.GetTextureSize());
        DrawTexturedQuad(view.GetColourTexture(), 0.0f, 0.0f, frame.width, frame.height, 0.0f,
                         view.GetSurfaceHeight() / s, view.GetSurfaceWidth() / s, 0.0f, alpha);
        // Scissoring is axis-aligned, so clipping applies only when the rotation is an exact
        // multiple of 2 pi.
        const bool clip = view.ClipsToBounds() && std::fmod(view.GetRotation(), 6.2831855f) == 0.0f;
        if (clip) {
            // GL scissor y counts from the bottom: frame y 20, height 100 in a 320-high window
            // gives 200.
            glScissor(static_cast<GLint>(frame.x),
                      static_cast<GLint>(height - frame.y - frame.height),
                      static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height));
            glEnable(GL_SCISSOR_TEST);
        }
        for (MoreGames_Label* label : view.GetSubviews()) {
            label->Draw(alpha);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    GetPlatform().Present();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The view's framebuffer is bound rather than whatever was bound before, and the blend
    // function is set rather than restored.
    ext.BindFramebuffer(GL_FRAMEBUFFER_OES, view.GetFramebuffer());
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_SCISSOR_TEST, scissor);
    restore(GL_DEPTH_TEST, depth);
    restore(GL_LIGHTING, lighting);
    restore(GL_BLEND, blend);
    restore(GL_TEXTURE_2D, texturing);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

} // namespace moregames
