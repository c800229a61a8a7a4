#pragma once

#include <cstdint>

#include "graphics/DisplayContext.h"
#include "graphics/GL.h"

class Bitmap;
class Presenter;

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

    // Draws the whole bitmap once at (0, 0) without changing a pixel of the frame: the quads
    // queued before it are drawn first, then the bitmap with colour writes masked off, so its
    // texture is bound and sampled by a real draw now (the load-time draw of a bitmap) and
    // never shows on screen, whatever the frame draws or leaves uncovered afterwards.
    void DrawBitmapUnseen(const Bitmap& bitmap);

    void Set2DMode() const;
    void Set3DMode() const;
    void SetOrthogonalProjectionMatrix(int width, int height) const;
    // An outline through a line strip; alpha above 255 draws without blending.
    void DrawFrameByLineStrip(int16_t x, int16_t y, int16_t w, int16_t h, Color888 color, int alpha,
                              bool additive);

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
