#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "framework/Matrix.h"
#include "graphics/ComponentHost.h"
#include "graphics/MeshQueue.h"
#include "graphics/PixelFormat.h"
#include "graphics/Viewport.h"

class Bitmap;
class Font;
class Presenter;
class String;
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
    // The whole bitmap (all its pieces) at a screen position, clipped to the clip rectangle
    // unless no-clip is set; opaque and untransformed.
    virtual void DrawAbsoluteBitmapBypassClipping(const Bitmap& bitmap, int x, int y);
    // ResetClip, then DrawAbsoluteBitmapBypassClipping.
    virtual void DrawAbsoluteBitmap(const Bitmap& bitmap, int x, int y);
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

    // The platform's context for the video mode (an OpenGL ES context presenting through the
    // presenter, which is not owned); null when it cannot be initialised.
    static DisplayContext* CreateContext(const VideoMode& mode, Presenter* presenter = nullptr);

    // The w x h section at (srcX, srcY) with its top-left corner at (x, y), clipped to the
    // clip rectangle unless no-clip is set. flags: bits 0-7 opacity, bits 16-18 the transform
    // code (1-3 mirrors, 4-7 swap the section's width and height and draw it unmirrored).
    void DrawBitmapSection(const Bitmap& bitmap, int16_t x, int16_t y, int16_t srcX, int16_t srcY,
                           int16_t w, int16_t h, int flags);
    // Fills (x, y, w, h) with a grid of periodX x periodY cells; each cell shows the section
    // (srcX, srcY, srcW, srcH) at (cellX, cellY) inside the cell, cut at the cell's edges and
    // at the clip rectangle.
    void DrawTiledBitmapSection(const Bitmap& bitmap, int16_t periodX, int16_t periodY,
                                int16_t cellX, int16_t cellY, int16_t srcX, int16_t srcY,
                                int16_t srcW, int16_t srcH, int16_t x, int16_t y, int16_t w,
                                int16_t h, int flags);
    // count characters of the string from start (count < 0: to the end) in the box
    // (x, y, w, h), aligned inside it by textWidth, with the font's decoration components
    // (background behind, overlays over the text). A box wholly inside the clip rectangle is
    // drawn without clipping.
    void DrawString(const String& string, int16_t x, int16_t y, int16_t w, int16_t h,
                    const Font& font, Alignment alignment, int start, int count, int16_t textWidth,
                    int opacity);
    // Prepared lines: each record holds its first character index in the low 16 bits and its
    // last (inclusive) in the high 16 bits; line firstLine is drawn at y, each next one a line
    // lower, until the clip rectangle or the block ends.
    void DrawMultilineString(const String& string, const int32_t* lines, int lineCount, int16_t x,
                             int16_t y, int16_t w, int16_t h, int firstLine, const Font* font,
                             Alignment alignment, const int16_t* lineWidths, int opacity);

    // A section of a bitmap stored as a main piece with a right and a lower extension piece,
    // in screen coordinates and already clipped: each piece's part goes to the primitive
    // DrawAbsoluteBitmapSection, and the parts tile the destination exactly (mirrors swap
    // their places).
    void DrawAbsoluteBitmapSectionWithHExtension(const Bitmap& bitmap, int x, int y, int srcX,
                                                 int srcY, int w, int h, BmpTransform transform,
                                                 int16_t opacity);
    void DrawAbsoluteBitmapSectionWithVExtension(const Bitmap& bitmap, int x, int y, int srcX,
                                                 int srcY, int w, int h, BmpTransform transform,
                                                 int16_t opacity);

    // Shapes built from DrawLine, DrawPixel, DrawRectangle and DrawAbsoluteLine. Angles are
    // whole degrees, 0 pointing right, counting anticlockwise on screen.
    void GenericDrawRoundRectangle(int16_t x, int16_t y, int16_t w, int16_t h, int16_t arcW,
                                   int16_t arcH, bool filled, const Color888& color, int opacity);
    void GenericDrawArc(int16_t x, int16_t y, int16_t w, int16_t h, int16_t startAngle,
                        int16_t arcAngle, bool filled, const Color888& color, int opacity);
    void GenericDrawCircle(int16_t cx, int16_t cy, int16_t r, bool filled, const Color888& color,
                           int opacity);
    // Fills the sector between a0 and a1 (degrees, both inside one quadrant).
    void FillArcImpl(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int a0, int a1,
                     const Color888& color, int opacity);
    void GenericDrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                             bool filled, const Color888& color, int opacity);
    // Fills a triangle given in screen coordinates, one horizontal line per row.
    void GenericFillAbsoluteTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                     int16_t y3, const Color888& color, int opacity);

    // The mesh queue: a slot for the caller to fill (its fields are left from an earlier
    // frame). The queue grows by 32 slots at a time and is drawn by FlushRenderRequests.
    MeshRenderRequest* EnqueueMeshRenderRequest() { return mMeshQueue.EnqueueMeshRenderRequest(); }
    MeshQueue& GetMeshQueue() { return mMeshQueue; }
    // Orders two queued requests (MeshRenderRequest pointers) by appearance: negative, 0 or
    // positive.
    static int MeshRenderRequestCompare(const void* a, const void* b);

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
    MeshQueue mMeshQueue;
    WindowImp* mWindow = nullptr;
};
