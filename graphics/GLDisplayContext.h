#pragma once

#include <cstdint>

#include "graphics/DisplayContext.h"
#include "graphics/GL.h"
#include "graphics/MeshQueue.h"

class Bitmap;
class Font;
class Presenter;
class String;

// The device-independent drawing operations every display context offers: bitmap sections
// with clipping and mirrors, split bitmaps, tiles, and shapes built from the context's
// lines, pixels and rectangles. Coordinates are relative to the drawing origin unless the
// name says Absolute; every routine ends in the context's primitives.
namespace drawing {

// The w x h section at (srcX, srcY) with its top-left corner at (x, y), clipped to the clip
// rectangle unless the context's no-clip flag is set. flags: bits 0-7 opacity, bits 16-18
// the transform code (1-3 mirrors, 4-7 swap the section's width and height).
void DrawBitmapSection(DisplayContext& context, const Bitmap& bitmap, int16_t x, int16_t y,
                       int16_t srcX, int16_t srcY, int16_t w, int16_t h, int flags);

// Fills (x, y, w, h) with a grid of periodX x periodY cells; each cell shows the section
// (srcX, srcY, srcW, srcH) at (cellX, cellY) inside the cell, cut at the cell's edges and
// at the clip rectangle.
void DrawTiledBitmapSection(DisplayContext& context, const Bitmap& bitmap, int16_t periodX,
                            int16_t periodY, int16_t cellX, int16_t cellY, int16_t srcX,
                            int16_t srcY, int16_t srcW, int16_t srcH, int16_t x, int16_t y,
                            int16_t w, int16_t h, int flags);

// A section of a bitmap stored as a main piece with a right and a lower extension piece,
// in screen coordinates and already clipped: each piece's part goes to the context's
// primitive, and the parts tile the destination exactly (mirrors swap their places).
void DrawAbsoluteBitmapSectionWithHExtension(DisplayContext& context, const Bitmap& bitmap, int x,
                                             int y, int srcX, int srcY, int w, int h,
                                             DisplayContext::BmpTransform transform,
                                             int16_t opacity);
void DrawAbsoluteBitmapSectionWithVExtension(DisplayContext& context, const Bitmap& bitmap, int x,
                                             int y, int srcX, int srcY, int w, int h,
                                             DisplayContext::BmpTransform transform,
                                             int16_t opacity);

// The whole bitmap (all pieces) at a screen position, clipped unless no-clip is set.
void DrawAbsoluteBitmapBypassClipping(DisplayContext& context, const Bitmap& bitmap, int x, int y);
// ResetClip, then the same.
void DrawAbsoluteBitmap(DisplayContext& context, const Bitmap& bitmap, int x, int y);

// count characters of the string from start (count < 0: to the end) in the box (x, y, w, h),
// aligned inside it by textWidth, with the font's decoration components (background behind,
// overlays over the text). A box wholly inside the clip rectangle is drawn without clipping.
void DrawString(DisplayContext& context, const String& string, int16_t x, int16_t y, int16_t w,
                int16_t h, const Font& font, DisplayContext::Alignment alignment, int start,
                int count, int16_t textWidth, int opacity);
// Prepared lines: each record holds its first character index in the low 16 bits and its
// last (inclusive) in the high 16 bits; line firstLine is drawn at y, each next one a line
// lower, until the clip rectangle or the block ends.
void DrawMultilineString(DisplayContext& context, const String& string, const int32_t* lines,
                         int lineCount, int16_t x, int16_t y, int16_t w, int16_t h, int firstLine,
                         const Font* font, DisplayContext::Alignment alignment,
                         const int16_t* lineWidths, int opacity);

// Shapes. Angles are whole degrees, 0 pointing right, counting anticlockwise on screen.
void GenericDrawRoundRectangle(DisplayContext& context, int16_t x, int16_t y, int16_t w, int16_t h,
                               int16_t arcW, int16_t arcH, bool filled, const Color888& color,
                               int opacity);
void GenericDrawArc(DisplayContext& context, int16_t x, int16_t y, int16_t w, int16_t h,
                    int16_t startAngle, int16_t arcAngle, bool filled, const Color888& color,
                    int opacity);
void GenericDrawCircle(DisplayContext& context, int16_t cx, int16_t cy, int16_t r, bool filled,
                       const Color888& color, int opacity);
// Fills the sector between a0 and a1 (degrees, both inside one quadrant).
void FillArcImpl(DisplayContext& context, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int a0,
                 int a1, const Color888& color, int opacity);
void GenericDrawTriangle(DisplayContext& context, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         int16_t x3, int16_t y3, bool filled, const Color888& color, int opacity);
// Fills a triangle given in screen coordinates, one horizontal line per row.
void GenericFillAbsoluteTriangle(DisplayContext& context, int16_t x1, int16_t y1, int16_t x2,
                                 int16_t y2, int16_t x3, int16_t y3, const Color888& color,
                                 int opacity);

} // namespace drawing

// The display context over OpenGL ES 1.1. It switches between a 2D mode (a pixel
// projection for components, bitmaps and text) and a 3D mode (the camera window's
// projection), batches bitmap sections of one bitmap into one indexed triangle strip of
// up to 48 quads, draws shapes directly, clips transformed 2D drawing through the depth
// buffer and owns the queue of 3D mesh requests. GL state of the 2D mode is tracked so
// that a call is issued only when its value changes.
class GLDisplayContext : public DisplayContext {
public:
    enum ProjectionState { kNotSetUp = 0, k3DMode = 1, k2DMode = 2 };
    static constexpr int kDisplayAPI = 6;
    static constexpr int kMaxBatchQuads = 48;

    // Needs the GL context current; call InitializeGL once before drawing.
    explicit GLDisplayContext(const VideoMode& mode);
    ~GLDisplayContext() override;

    // DisplayContext.
    void DrawRGB(int*, int, int, int, int, int, int, bool) override {}
    void DrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, bool filled, int r, int g, int b,
                       int opacity) override;
    void DrawRoundRectangle(int16_t x, int16_t y, int16_t w, int16_t h, int16_t arcW, int16_t arcH,
                            bool filled, const Color888& color, int opacity) override;
    void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, const Color888& color,
                   int opacity) override;
    void DrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                      bool filled, const Color888& color, int opacity) override;
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Color888& color,
                  int opacity) override;
    void DrawPixel(int16_t x, int16_t y, const Color888& color, int opacity) override;
    void DrawArc(int16_t x, int16_t y, int16_t w, int16_t h, int16_t startAngle, int16_t arcAngle,
                 bool filled, const Color888& color, int opacity) override;
    void Clear(const Color888& color) override;
    void ClearFullscreen(const Color888& color) override;
    void ClearDepthBuffer() const override;
    void FlushRenderRequests() override;
    void SetWindow(WindowImp* window) override;
    void FlushRenderRequests2D() const override;
    void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY, int w,
                                   int h, int flags) override;
    void DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX, int srcY, int w,
                                   int h, BmpTransform transform, int16_t opacity) override;
    void DrawClipRectInZBuffer() override;
    void ClearClipRectInZBuffer() override;
    void BeginScene() override;
    void EndScene() override;
    void UpdateOrientation(const VideoMode& mode) override;
    int GetDisplayAPI() const override { return kDisplayAPI; }
    FMat44T<VnFixed> GetModelViewMatrix() const override;
    void SetModelViewMatrix(const FMat44T<VnFixed>& matrix) override;
    void MultModelViewMatrix(const FMat44T<VnFixed>& matrix) override;
    void SetModelViewMatrixToIdentity() override;
    void SetScreenRotation(VnFixed angle) override;

    // Own operations.
    virtual bool IsModelViewMatrixIdentity() const;
    // The GL set-up, once, with the GL context current.
    virtual void InitializeGL();
    virtual void InitialClearScreen();
    virtual void RotateScreen(ProjectionState state) const;
    virtual void ConcreteDrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, float r, float g,
                                       float b, float a, bool unused);
    virtual void ConcreteDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float r, float g,
                                  float b, float a, bool unused);
    virtual void ConcreteFlushRenderRequests2D(int indexCount) const;
    virtual void InitializeGLExtensions();

    void Set2DMode() const;
    void Set3DMode() const;
    void SetOrthogonalProjectionMatrix(int width, int height) const;
    // An outline through a line strip; alpha above 255 draws without blending.
    void DrawFrameByLineStrip(int16_t x, int16_t y, int16_t w, int16_t h, Color888 color, int alpha,
                              bool additive);

    // The mesh queue: a slot for the caller to fill; FlushRenderRequests draws the queue.
    MeshRenderRequest* EnqueueMeshRenderRequest() { return mMeshQueue.EnqueueMeshRenderRequest(); }
    MeshQueue& GetMeshQueue() { return mMeshQueue; }

    // The physical screen's mode: the 2D viewport and pixel projection cover it. It is the
    // construction mode until the display manager sets it.
    void SetDeviceMode(const VideoMode& mode);
    const VideoMode& GetDeviceMode() const { return mDeviceMode; }

    ProjectionState GetProjectionState() const { return mProjectionState; }
    int GetTextureUnitCount() const { return mTextureUnitCount; }
    bool UsesVertexBufferObjects() const { return mVertexBufferObjects; }
    // The pending 2D batch.
    int GetBatchQuadCount() const { return mBatchQuadCount; }
    bool IsBatchOpaque() const { return mBatchOpaque; }
    const Bitmap* GetBatchBitmap() const { return mBatchBitmap; }
    // Vertex and texture coordinates of queued quad i (corners top-left, top-right,
    // bottom-right, bottom-left; x, y then u, v for each).
    const float* GetBatchVertices(int quad) const { return mBatchVertices + quad * 8; }
    const float* GetBatchTexCoords(int quad) const { return mBatchTexCoords + quad * 8; }
    const float* GetBatchColours(int quad) const { return mBatchColours + quad * 16; }

private:
    // The GL state the 2D drawing sets, as last issued; -1 where not known.
    struct StateCache {
        int texture2D = -1;
        int blend = -1;
        int blendDst = -1;
        int colourArray = -1;
        int texCoordArray = -1;
        int texEnvMode = -1;
        float colour[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        const void* vertexPointer = nullptr;
        int vertexSize = 0;
        const void* texCoordPointer = nullptr;
        const void* colourPointer = nullptr;
    };

    static void OnBitmapDestroyed(const Bitmap* bitmap, void* user);
    void DropBatch() const;
    void ResetBatchColours() const;
    void SetTexture2D(bool on) const;
    void SetBlend(bool on) const;
    void SetBlendFunc(GLenum dst) const;
    void SetColourArray(bool on) const;
    void SetTexCoordArray(bool on) const;
    void SetTexEnvMode(GLenum mode) const;
    void SetColour(float r, float g, float b, float a) const;
    void SetVertexPointer(int size, const float* pointer) const;
    void SetTexCoordPointer(const float* pointer) const;
    void SetColourPointer(const float* pointer) const;
    // Blending of lines and filled rectangles for the low opacity byte; returns the alpha.
    float SetShapeBlend(int opacity) const;

    mutable ProjectionState mProjectionState = kNotSetUp;
    int mTextureUnitCount = 1;
    bool mVertexBufferObjects = false;

    mutable const Bitmap* mBatchBitmap = nullptr;
    mutable float mBatchVertices[kMaxBatchQuads * 4 * 2] = {};
    mutable float mBatchTexCoords[kMaxBatchQuads * 4 * 2] = {};
    mutable float mBatchColours[kMaxBatchQuads * 4 * 4] = {};
    mutable int mBatchQuadCount = 0;
    mutable bool mBatchOpaque = true;
    mutable int mBatchUploadFormat = 0;
    mutable bool mBatchBlendingColour = false;

    mutable float mOrthoMatrix[16] = {};
    mutable bool mOrthoMatrixValid = false;
    uint16_t mBatchIndices[kMaxBatchQuads * 6] = {};
    float mShapeVertices[12] = {};

    // Whether the 2D mode pushed the 3D matrices (taken back by the next 3D mode).
    mutable bool mMatricesPushed = false;
    mutable StateCache mCache;
    VideoMode mDeviceMode;
    MeshQueue mMeshQueue;
};

// The GL context that presents every rendered frame: EndScene ends with the buffer swap.
class GLESDisplayContext : public GLDisplayContext {
public:
    // The presenter is not owned; null presents nothing.
    GLESDisplayContext(const VideoMode& mode, Presenter* presenter);

    // The context for the mode, GL set up; null when it cannot be initialised.
    static GLESDisplayContext* Create(const VideoMode& mode, Presenter* presenter);

    // InitializeGL; true.
    virtual bool Initialize();
    void EndScene() override;
    virtual void SwapBuffers();

    Presenter* GetPresenter() const { return mPresenter; }

private:
    Presenter* mPresenter;
};
