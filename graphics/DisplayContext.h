#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "framework/Matrix.h"
#include "graphics/ComponentHost.h"
#include "graphics/PixelFormat.h"
#include "graphics/Viewport.h"

class Bitmap;
class WindowImp;

// A video mode: size in pixels and colour depth.
struct VideoMode {
    int16_t width = 0;
    int16_t height = 0;
    int16_t bitsPerPixel = 16;

    VideoMode() = default;
    VideoMode(int16_t w, int16_t h, int16_t bpp) : width(w), height(h), bitsPerPixel(bpp) {}
    bool operator==(const VideoMode&) const = default;
};

// The abstract drawing surface every component renders through. It keeps the drawing
// state that does not depend on the graphics library (origin, software clip rectangle,
// screen rectangle and rotation, depth-buffer switch, camera window) and leaves the
// primitives to a concrete context.
//
// Components draw in coordinates relative to the drawing origin; operations with
// Absolute in their name take screen coordinates.
class DisplayContext {
public:
    enum Alignment { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
    enum ScreenResolution { kPortrait = 0, kLandscape = 1 };
    enum BmpTransform {
        kNoTransform = 0,
        kMirrorVertical = 1,
        kMirrorHorizontal = 2,
        kHalfTurn = 3
    };

    explicit DisplayContext(const VideoMode& mode) : mVideoMode(mode) {
        mScreenRect[2] = mode.width;
        mScreenRect[3] = mode.height;
    }
    virtual ~DisplayContext() = default;
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    // Primitives, in drawing-origin coordinates unless named Absolute.
    virtual void DrawRGB(int* pixels, int offset, int scanLength, int x, int y, int w, int h,
                         bool alpha) = 0;
    virtual void DrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, bool filled, int r,
                               int g, int b, int opacity) = 0;
    virtual void DrawRoundRectangle(int16_t x, int16_t y, int16_t w, int16_t h, int16_t arcW,
                                    int16_t arcH, bool filled, const Color888& color,
                                    int opacity) = 0;
    // Outline of a rectangle (last row and column included).
    virtual void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, const Color888& color,
                           int opacity) {
        const auto right = static_cast<int16_t>(x + w - 1);
        const auto bottom = static_cast<int16_t>(y + h - 1);
        DrawLine(x, y, right, y, color, opacity);
        DrawLine(x, bottom, right, bottom, color, opacity);
        DrawLine(x, y, x, bottom, color, opacity);
        DrawLine(right, y, right, bottom, color, opacity);
    }
    virtual void DrawAbsoluteSolidRectangle(int16_t x, int16_t y, int16_t w, int16_t h, int r,
                                            int g, int b, int opacity) {
        DrawRectangle(static_cast<int16_t>(x - mOriginX), static_cast<int16_t>(y - mOriginY), w, h,
                      true, r, g, b, opacity);
    }
    virtual void DrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                              int16_t y3, bool filled, const Color888& color, int opacity) = 0;
    virtual void DrawAbsoluteLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                  const Color888& color, int opacity) {
        DrawLine(static_cast<int16_t>(x1 - mOriginX), static_cast<int16_t>(y1 - mOriginY),
                 static_cast<int16_t>(x2 - mOriginX), static_cast<int16_t>(y2 - mOriginY), color,
                 opacity);
    }
    virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Color888& color,
                          int opacity) = 0;
    virtual void DrawPixel(int16_t x, int16_t y, const Color888& color, int opacity) = 0;
    virtual void DrawArc(int16_t x, int16_t y, int16_t w, int16_t h, int16_t startAngle,
                         int16_t arcAngle, bool filled, const Color888& color, int opacity) = 0;
    // Fills the screen rectangle through the clip rectangle.
    virtual void Clear(const Color888& color) = 0;
    // Clears the whole colour buffer.
    virtual void ClearFullscreen(const Color888& color) = 0;

    virtual void ActivateZBuffer(bool active) { mZBufferActive = active; }
    virtual bool IsZBufferActive() const { return mZBufferActive; }
    virtual void ClearDepthBuffer() const {}
    virtual void FlushRenderRequests() {}
    virtual void SetWindow(WindowImp* window) { mWindow = window; }
    virtual WindowImp* GetWindow() { return mWindow; }
    virtual void FlushRenderRequests2D() const {}

    // Draw flags word: bits 0-7 opacity, bits 16-18 transform code.
    virtual void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY,
                                           int w, int h, int flags) = 0;
    virtual void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY,
                                           int w, int h, BmpTransform transform,
                                           int16_t opacity) = 0;
    virtual void ResetClip() const {}

    virtual bool ApplicationIsPortrait() const { return IsResolution(false, kPortrait); }
    virtual bool ApplicationIsLandscape() const { return IsResolution(false, kLandscape); }
    virtual bool DeviceIsPortrait() const { return IsResolution(true, kPortrait); }
    virtual bool DeviceIsLandscape() const { return IsResolution(true, kLandscape); }
    virtual bool IsResolution(bool device, ScreenResolution resolution) const {
        return GetResolution(device) == resolution;
    }
    // Landscape when the video mode is wider than high; the device flag changes nothing.
    virtual ScreenResolution GetResolution(bool /*device*/) const {
        return mVideoMode.width > mVideoMode.height ? kLandscape : kPortrait;
    }

    // Stores the clip rectangle (screen coordinates) as given.
    virtual void SetAbsoluteClippingRect(int16_t x, int16_t y, int16_t w, int16_t h) {
        mClip[0] = x;
        mClip[1] = y;
        mClip[2] = w;
        mClip[3] = h;
    }
    virtual void DrawClipRectInZBuffer() {}
    virtual void ClearClipRectInZBuffer() {}

    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void UpdateOrientation(const VideoMode& mode) {
        mVideoMode = mode;
        mScreenRect[0] = 0;
        mScreenRect[1] = 0;
        mScreenRect[2] = mode.width;
        mScreenRect[3] = mode.height;
    }
    virtual int GetDisplayAPI() const = 0;
    virtual void EnableVSync(bool) {}
    virtual FMat44T<VnFixed> GetModelViewMatrix() const { return FMat44T<VnFixed>(); }
    virtual void SetModelViewMatrix(const FMat44T<VnFixed>&) {}
    virtual void MultModelViewMatrix(const FMat44T<VnFixed>&) {}
    virtual void SetModelViewMatrixToIdentity() {}
    virtual void SetScreenRotation(VnFixed angle) { mScreenRotation = angle; }
    virtual VnFixed GetScreenRotation() const { return mScreenRotation; }

    // 0 for left, half the difference (arithmetic shift, 16-bit) centred, else the
    // whole difference.
    static int16_t GetAlignmentOffsetX(Alignment alignment, int16_t width, int16_t textWidth) {
        const auto difference = static_cast<int16_t>(width - textWidth);
        if (alignment == kAlignLeft) {
            return 0;
        }
        return alignment == kAlignCentre ? static_cast<int16_t>(difference >> 1) : difference;
    }

    // Moves the drawing origin.
    void OffsetBy(int16_t dx, int16_t dy) {
        mOriginX = static_cast<int16_t>(mOriginX + dx);
        mOriginY = static_cast<int16_t>(mOriginY + dy);
    }
    int16_t GetOriginX() const { return mOriginX; }
    int16_t GetOriginY() const { return mOriginY; }

    // Clip rectangle in screen coordinates: x, y, width, height.
    int16_t GetClipX() const { return mClip[0]; }
    int16_t GetClipY() const { return mClip[1]; }
    int16_t GetClipWidth() const { return mClip[2]; }
    int16_t GetClipHeight() const { return mClip[3]; }

    const VideoMode& GetVideoMode() const { return mVideoMode; }
    int16_t GetScreenWidth() const { return mScreenRect[2]; }
    int16_t GetScreenHeight() const { return mScreenRect[3]; }

    bool IsNoClip() const { return mNoClip; }
    void SetNoClip(bool noClip) { mNoClip = noClip; }

    // One frame of the whole component tree: BeginScene, the application draws itself,
    // FlushRenderRequests2D, EndScene, then the redraw flag is cleared.
    void RenderApplication() {
        BeginScene();
        ComponentHost* host = GetComponentHost();
        if (host != nullptr) {
            if (Viewport* root = host->GetRootComponent()) {
                root->OnDraw(*this);
            }
        }
        FlushRenderRequests2D();
        EndScene();
        if (host != nullptr) {
            host->ClearRedrawRequest();
        }
    }

protected:
    bool mZBufferActive = false;
    VideoMode mVideoMode;
    int16_t mClip[4] = {0, 0, 0, 0};
    bool mNoClip = false;
    int16_t mOriginX = 0;
    int16_t mOriginY = 0;
    int16_t mScreenRect[4] = {0, 0, 0, 0};
    VnFixed mScreenRotation = VnFixed::FromFloat(0.0f);
    WindowImp* mWindow = nullptr;
};
