/*
 * Draws 2D shapes and bitmap sections through fixed-function OpenGL and hands queued 3D meshes to
 * the GL window, switching the projection between an orthographic 2D mode and the window's 3D
 * mode. Sections of one bitmap collect as quads in a batch of vertex, texture-coordinate and
 * colour arrays, which FlushRenderRequests2D draws as one indexed triangle strip. Shapes, matrix
 * changes, orientation changes and mesh drawing flush that batch first, so earlier quads stay
 * underneath. The state setters compare against mCache and skip GL calls for state that is already
 * set, and Set2DMode restarts that cache. InitializeGL runs before any drawing, and
 * GLESDisplayContext adds creation and presenting at scene end.
 */
#include "graphics/GLDisplayContext.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Bitmap.h"
#include "graphics/Camera.h"
#include "graphics/Presenter.h"

namespace {

// Turns the fixed-point screen rotation, read as radians, into the degrees that gl::Rotatef takes
// in RotateScreen.
constexpr float kRadiansToDegrees = 57.295895f;

// The pixel format the bitmap's texture was (or will be) uploaded in: a bitmap that
// changes it (a paletted one expanded to direct colour) cannot share a batch with its
// earlier quads.
int UploadFormatOf(const Bitmap& bitmap) {
    // Only a BitmapImplementor reports a separate upload format; any other bitmap is taken to
    // upload in its own pixel format.
    if (auto* implementor = dynamic_cast<const BitmapImplementor*>(&bitmap)) {
        return implementor->GetUploadFormat();
    }
    return bitmap.GetPixelFormat();
}

// Shape alpha for the low opacity byte: o / 256 up to 128, (o + 1) / 256 above, so 255
// is exactly opaque.
float ShapeAlpha(int o) {
    // Worked values: 128 gives 0.5, 200 gives 201 / 256 ≈ 0.785, and 255 gives 256 / 256 = 1.0.
    return static_cast<float>(o <= 128 ? o : o + 1) / 256.0f;
}

// Intersects (x, y, w, h) with the clip rectangle; false when nothing is left.
bool ClipToRect(int& x, int& y, int& w, int& h, const DisplayContext& context) {
    // Example: x = -5, w = 20 against a clip from 0 to 100 leaves x = 0, w = 15; a rectangle
    // wholly outside gets w or h of zero or less and returns false.
    const int left = std::max(x, static_cast<int>(context.GetClipX()));
    const int top = std::max(y, static_cast<int>(context.GetClipY()));
    const int right = std::min(x + w, context.GetClipX() + context.GetClipWidth());
    const int bottom = std::min(y + h, context.GetClipY() + context.GetClipHeight());
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return w > 0 && h > 0;
}

} // namespace

GLDisplayContext::GLDisplayContext(const VideoMode& mode)
    : DisplayContext(mode), mDeviceMode(mode) {
    // Each quad k owns vertices 4k to 4k+3 (top-left, top-right, bottom-right, bottom-left) and
    // six strip indices: 4k, 4k+1, 4k+3, 4k+2 make the two triangles, and the repeated 4k+2 with
    // 4k+4 form degenerate triangles that join it to the next quad. For two quads the flush draws
    // 0,1,3,2,2,4,4,5,7,6; the last two indices of the final quad are never drawn.
    for (int k = 0; k < kMaxBatchQuads; ++k) {
        uint16_t* six = mBatchIndices + 6 * k;
        const auto base = static_cast<uint16_t>(4 * k);
        six[0] = base;
        six[1] = static_cast<uint16_t>(base + 1);
        six[2] = static_cast<uint16_t>(base + 3);
        six[3] = static_cast<uint16_t>(base + 2);
        six[4] = static_cast<uint16_t>(base + 2);
        six[5] = static_cast<uint16_t>(base + 4);
    }
    // Untinted quads write only alpha into the colour array, so red, green and blue must start at
    // 1.0 for them to draw untinted.
    ResetBatchColours();
    // The batch holds a raw bitmap pointer until flushed; this listener drops the batch if that
    // bitmap is destroyed first.
    Bitmap::AddDestroyedListener(&GLDisplayContext::OnBitmapDestroyed, this);
}

GLDisplayContext::~GLDisplayContext() {
    Bitmap::RemoveDestroyedListener(&GLDisplayContext::OnBitmapDestroyed, this);
    // The window's queue is cleared only while it still points at this context's queue, so a queue
    // installed by another context is left in place.
    if (auto* window = dynamic_cast<GLWindowImp*>(GetWindow());
        window != nullptr && window->GetMeshQueue() == &mMeshQueue) {
        window->SetMeshQueue(nullptr);
    }
}

void GLDisplayContext::OnBitmapDestroyed(const Bitmap* bitmap, void* user) {
    auto* self = static_cast<GLDisplayContext*>(user);
    // The queued quads are discarded, not drawn, because their texture belongs to the destroyed
    // bitmap.
    if (self->mBatchBitmap == bitmap) {
        self->DropBatch();
    }
}

void GLDisplayContext::DropBatch() const {
    // Only a tinted quad writes red, green and blue; without the reset, those values would carry
    // over into untinted quads placed in the same slots later.
    if (mBatchBlendingColour) {
        ResetBatchColours();
    }
    mBatchQuadCount = 0;
    mBatchBitmap = nullptr;
    mBatchOpaque = true;
    mBatchBlendingColour = false;
}

void GLDisplayContext::ResetBatchColours() const {
    std::fill(std::begin(mBatchColours), std::end(mBatchColours), 1.0f);
}

// ---- GL state by difference ----

void GLDisplayContext::SetTexture2D(bool on) const {
    // Every setter below follows the same pattern: the GL call is made only when the cached value
    // differs. A cached -1 never matches, so it forces the next call through.
    if (mCache.texture2D != static_cast<int>(on)) {
        on ? gl::Enable(GL_TEXTURE_2D) : gl::Disable(GL_TEXTURE_2D);
        mCache.texture2D = on;
    }
}

void GLDisplayContext::SetBlend(bool on) const {
    if (mCache.blend != static_cast<int>(on)) {
        on ? gl::Enable(GL_BLEND) : gl::Disable(GL_BLEND);
        mCache.blend = on;
    }
}

void GLDisplayContext::SetBlendFunc(GLenum dst) const {
    if (mCache.blendDst != static_cast<int>(dst)) {
        gl::BlendFunc(GL_SRC_ALPHA, dst);
        mCache.blendDst = static_cast<int>(dst);
    }
}

void GLDisplayContext::SetColourArray(bool on) const {
    if (mCache.colourArray != static_cast<int>(on)) {
        on ? gl::EnableClientState(GL_COLOR_ARRAY) : gl::DisableClientState(GL_COLOR_ARRAY);
        mCache.colourArray = on;
    }
}

void GLDisplayContext::SetTexCoordArray(bool on) const {
    if (mCache.texCoordArray != static_cast<int>(on)) {
        on ? gl::EnableClientState(GL_TEXTURE_COORD_ARRAY)
           : gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        mCache.texCoordArray = on;
    }
}

void GLDisplayContext::SetTexEnvMode(GLenum mode) const {
    if (mCache.texEnvMode != static_cast<int>(mode)) {
        gl::TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(mode));
        mCache.texEnvMode = static_cast<int>(mode);
    }
}

void GLDisplayContext::SetColour(float r, float g, float b, float a) const {
    float* c = mCache.colour;
    // Floats are compared exactly, so any change at all reissues gl::Color4f.
    if (c[0] != r || c[1] != g || c[2] != b || c[3] != a) {
        gl::Color4f(r, g, b, a);
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
}

void GLDisplayContext::SetVertexPointer(int size, const float* pointer) const {
    // Client-side arrays are read at draw time, so reusing the same buffer with new contents needs
    // no new pointer call; only a change of buffer or component count does.
    if (mCache.vertexPointer != pointer || mCache.vertexSize != size) {
        gl::VertexPointer(size, GL_FLOAT, 0, pointer);
        mCache.vertexPointer = pointer;
        mCache.vertexSize = size;
    }
}

void GLDisplayContext::SetTexCoordPointer(const float* pointer) const {
    if (mCache.texCoordPointer != pointer) {
        gl::TexCoordPointer(2, GL_FLOAT, 0, pointer);
        mCache.texCoordPointer = pointer;
    }
}

void GLDisplayContext::SetColourPointer(const float* pointer) const {
    if (mCache.colourPointer != pointer) {
        gl::ColorPointer(4, GL_FLOAT, 0, pointer);
        mCache.colourPointer = pointer;
    }
}

float GLDisplayContext::SetShapeBlend(int o) const {
    // Opacity 255 turns blending off; any other value blends source-over with the returned alpha.
    if (o == 255) {
        SetBlend(false);
    } else {
        SetBlend(true);
        SetBlendFunc(GL_ONE_MINUS_SRC_ALPHA);
    }
    return ShapeAlpha(o);
}

// ---- modes ----

void GLDisplayContext::Set2DMode() const {
    // Re-entering 2D costs nothing, which lets every drawing call invoke this freely.
    if (mProjectionState == k2DMode) {
        return;
    }
    // Only a switch from 3D keeps the 3D matrices; from kNotSetUp they are simply overwritten.
    const bool from3D = mProjectionState == k3DMode;
    gl::ShadeModel(GL_FLAT);
    gl::Disable(GL_FOG);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_ALPHA_TEST);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_TEXTURE_2D);
    gl::DisableClientState(GL_COLOR_ARRAY);
    gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::DisableClientState(GL_NORMAL_ARRAY);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    // The alpha channel of the colour buffer is not written in 2D.
    gl::ColorMask(1, 1, 1, 0);
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    gl::Disable(GL_CULL_FACE);
    gl::Viewport(0, 0, mDeviceMode.width, mDeviceMode.height);

    // Whatever ran in between (the 3D pass, a host) may have changed any state: start the
    // tracking again from what was just set.
    mCache = StateCache{};
    // The four states just disabled above are recorded as off, so the next setter asking for them
    // off is skipped.
    mCache.texture2D = 0;
    mCache.blend = 0;
    mCache.colourArray = 0;
    mCache.texCoordArray = 0;

    gl::MatrixMode(GL_PROJECTION);
    if (from3D) {
        gl::PushMatrix();
    }
    // Loads the cached orthographic matrix built from the device size.
    SetOrthogonalProjectionMatrix(mDeviceMode.width, mDeviceMode.height);
    gl::MatrixMode(GL_TEXTURE);
    // Bitmap texture coordinates are given directly in 0 to 1, so the texture matrix must be left
    // as identity.
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    if (from3D) {
        // Both 3D matrices are kept for the return to 3D; the next 3D mode pops them.
        gl::PushMatrix();
        mMatricesPushed = true;
    }
    gl::LoadIdentity();
    // Applied after the identity, so the rotation becomes the whole 2D model-view matrix.
    RotateScreen(k2DMode);
    mProjectionState = k2DMode;
}

void GLDisplayContext::Set3DMode() const {
    // Without a window there is no 3D state to apply, and the context stays in its current mode.
    if (mProjectionState == k3DMode || mWindow == nullptr) {
        return;
    }
    // Depth testing follows the z-buffer setting on each entry to 3D, because the 2D mode disabled
    // it.
    if (IsZBufferActive()) {
        gl::Enable(GL_DEPTH_TEST);
    } else {
        gl::Disable(GL_DEPTH_TEST);
    }
    // Only what a 2D mode pushed is popped: a 2D mode entered from the start (or after a
    // change of orientation) pushed nothing, and popping then would underflow the stacks.
    if (mMatricesPushed) {
        gl::MatrixMode(GL_MODELVIEW);
        gl::PopMatrix();
        gl::MatrixMode(GL_PROJECTION);
        gl::PopMatrix();
        gl::MatrixMode(GL_MODELVIEW);
        mMatricesPushed = false;
    }
    // The window applies the rotation to its own 3D projection.
    mWindow->SetScreenRotation(mScreenRotation);
    mProjectionState = k3DMode;
}

void GLDisplayContext::SetOrthogonalProjectionMatrix(int width, int height) const {
    // Maps x from 0..width to -1..1 and y from 0..height to 1..-1 (y down), in column-major order.
    // Width 320 gives m[0] = 0.00625, so x = 320 lands on 1. The max with 1 avoids dividing by
    // zero for an empty mode. The matrix is rebuilt only after a mode or orientation change
    // invalidates it.
    if (!mOrthoMatrixValid) {
        std::fill(std::begin(mOrthoMatrix), std::end(mOrthoMatrix), 0.0f);
        mOrthoMatrix[0] = 2.0f / static_cast<float>(std::max(width, 1));
        mOrthoMatrix[5] = -2.0f / static_cast<float>(std::max(height, 1));
        mOrthoMatrix[10] = 1.0f;
        mOrthoMatrix[12] = -1.0f;
        mOrthoMatrix[13] = 1.0f;
        mOrthoMatrix[15] = 1.0f;
        mOrthoMatrixValid = true;
    }
    // A z of -1 maps to depth 0 and a z of 0 to depth 0.5, which the depth-buffer clipping relies
    // on.
    gl::LoadMatrixf(mOrthoMatrix);
}

void GLDisplayContext::RotateScreen(ProjectionState state) const {
    const float radians = mScreenRotation.ToFloat();
    // A zero rotation leaves the matrix alone.
    if (radians == 0.0f) {
        return;
    }
    const float degrees = radians * kRadiansToDegrees;
    if (state == k2DMode) {
        // Turns about the device centre and then moves by half the video mode, so the logical
        // screen's centre lands on the device's centre even when rotation swaps width and height.
        gl::Translatef(static_cast<float>(mDeviceMode.width) / 2.0f,
                       static_cast<float>(mDeviceMode.height) / 2.0f, 0.0f);
        gl::Rotatef(degrees, 0.0f, 0.0f, 1.0f);
        gl::Translatef(-static_cast<float>(mVideoMode.width) / 2.0f,
                       -static_cast<float>(mVideoMode.height) / 2.0f, 0.0f);
    } else {
        // The other state rotates by the complementary angle, which is the opposite sense.
        gl::Rotatef(360.0f - degrees, 0.0f, 0.0f, 1.0f);
    }
}

void GLDisplayContext::SetDeviceMode(const VideoMode& mode) {
    // Invalidating the state makes the next Set2DMode rebuild the viewport and the orthographic
    // matrix for the new size.
    if (!(mode == mDeviceMode)) {
        mDeviceMode = mode;
        mOrthoMatrixValid = false;
        mProjectionState = kNotSetUp;
    }
}

// ---- set-up and scenes ----

void GLDisplayContext::InitializeGL() {
    ResetBatchColours();
    SetModelViewMatrixToIdentity();
    GLint units = 1;
    gl::GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // A query that fails or reports zero still leaves one texture unit for the mesh queue.
    mTextureUnitCount = units > 0 ? units : 1;
    gl::DepthFunc(GL_LEQUAL);
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    InitialClearScreen();
    InitializeGLExtensions();
    // Sets up the 2D state and the cache before the mesh queue learns its unit count.
    Set2DMode();
    mMeshQueue.SetTextureUnitsCount(mTextureUnitCount);
}

void GLDisplayContext::InitialClearScreen() {
    ClearFullscreen(Color888{0, 0, 0});
    ClearDepthBuffer();
}

void GLDisplayContext::InitializeGLExtensions() {
    mVertexBufferObjects = false;
}

void GLDisplayContext::BeginScene() {
    // Each scene starts clipped to the whole screen rectangle.
    SetAbsoluteClippingRect(mScreenRect[0], mScreenRect[1], mScreenRect[2], mScreenRect[3]);
    Set2DMode();
}

void GLDisplayContext::EndScene() {
    // Draws queued meshes; see FlushRenderRequests for when the 2D batch is drawn with them.
    FlushRenderRequests();
}

void GLDisplayContext::UpdateOrientation(const VideoMode& mode) {
    // Queued quads were placed for the old orientation, so they are drawn before it changes.
    FlushRenderRequests2D();
    DisplayContext::UpdateOrientation(mode);
    mProjectionState = kNotSetUp;
    mOrthoMatrixValid = false;
}

void GLDisplayContext::SetScreenRotation(VnFixed angle) {
    FlushRenderRequests2D();
    DisplayContext::SetScreenRotation(angle);
    // Only the projection is marked stale: the orthographic matrix depends on the device size, not
    // the rotation.
    mProjectionState = kNotSetUp;
}

void GLDisplayContext::SetWindow(WindowImp* window) {
    DisplayContext::SetWindow(window);
    // The camera window queues its meshes here.
    if (auto* glWindow = dynamic_cast<GLWindowImp*>(window)) {
        glWindow->SetMeshQueue(&mMeshQueue);
    }
    // Set3DMode returns early while in 3D, so the state is reset to let the next 3D pass apply its
    // rotation to the new window.
    if (mProjectionState == k3DMode) {
        mProjectionState = kNotSetUp;
    }
}

void GLDisplayContext::FlushRenderRequests() {
    // With no meshes queued it returns at once and leaves any 2D batch pending.
    if (mMeshQueue.GetCount() == 0) {
        return;
    }
    // Quads queued before the meshes lie behind them.
    FlushRenderRequests2D();
    Set3DMode();
    // A window that is not a GLWindowImp reaches the queue as null.
    mMeshQueue.Flush(dynamic_cast<GLWindowImp*>(mWindow));
    // Mesh drawing may leave another texture unit active, and all 2D drawing assumes unit 0.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::ClientActiveTexture(GL_TEXTURE0);
    if (mProjectionState != k3DMode) {
        // Drawn without a window: the 2D state was changed under the tracking.
        mProjectionState = kNotSetUp;
    }
}

// ---- matrices ----

FMat44T<VnFixed> GLDisplayContext::GetModelViewMatrix() const {
    GLfloat values[16] = {};
    gl::GetFloatv(GL_MODELVIEW_MATRIX, values);
    FMat44T<VnFixed> result;
    for (int i = 0; i < 16; ++i) {
        // Truncated to 16.16 fixed point, as the matrix is handed on in that precision.
        const auto fixed = static_cast<int32_t>(values[i] * 65536.0f);
        result.m[i] = VnFixed::FromFloat(static_cast<float>(fixed) / 65536.0f);
    }
    return result;
}

void GLDisplayContext::SetModelViewMatrix(const FMat44T<VnFixed>& matrix) {
    // Batched quads are drawn with whatever model-view matrix is current at flush time, so they
    // must be drawn before it changes.
    FlushRenderRequests2D();
    GLfloat values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = matrix.m[i].ToFloat();
    }
    // Other code may leave another matrix mode current, so model-view is selected explicitly.
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadMatrixf(values);
}

void GLDisplayContext::MultModelViewMatrix(const FMat44T<VnFixed>& matrix) {
    // Flushed first for the same reason as in SetModelViewMatrix.
    FlushRenderRequests2D();
    GLfloat values[16];
    for (int i = 0; i < 16; ++i) {
        values[i] = matrix.m[i].ToFloat();
    }
    gl::MatrixMode(GL_MODELVIEW);
    gl::MultMatrixf(values);
}

void GLDisplayContext::SetModelViewMatrixToIdentity() {
    FlushRenderRequests2D();
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
}

bool GLDisplayContext::IsModelViewMatrixIdentity() const {
    // Compares the truncated fixed-point values exactly, so a float within 1/65536 below 1.0, such
    // as 0.99999, counts as not identity.
    return GetModelViewMatrix() == FMat44T<VnFixed>::Identity();
}

// ---- shapes ----

void GLDisplayContext::DrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, bool filled, int r,
                                     int g, int b, int opacity) {
    // Only the low byte of opacity counts, and zero draws nothing.
    const int o = opacity & 0xFF;
    if (o == 0) {
        return;
    }
    // Flushing first keeps quads queued earlier beneath the shape.
    FlushRenderRequests2D();
    Set2DMode();
    const Color888 colour{static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                          static_cast<uint8_t>(b)};
    if (!filled) {
        DrawFrame(x, y, w, h, colour, opacity);
        return;
    }
    // Coordinates are relative to the origin; clipping works in absolute ones.
    int cx = x + mOriginX;
    int cy = y + mOriginY;
    int cw = w;
    int ch = h;
    if (!ClipToRect(cx, cy, cw, ch, *this)) {
        return;
    }
    const float alpha = SetShapeBlend(o);
    // An opaque rectangle covering the whole video mode is done as a buffer clear instead of a
    // draw.
    if (cx == 0 && cy == 0 && cw == mVideoMode.width && ch == mVideoMode.height && o == 255) {
        ClearFullscreen(colour);
        return;
    }
    // Channels are divided by 256, so 255 becomes 0.996 rather than 1.0.
    ConcreteDrawRectangle(static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                          static_cast<int16_t>(cw), static_cast<int16_t>(ch),
                          static_cast<float>(colour.red) / 256.0f,
                          static_cast<float>(colour.green) / 256.0f,
                          static_cast<float>(colour.blue) / 256.0f, alpha, false);
}

void GLDisplayContext::ConcreteDrawRectangle(int16_t x, int16_t y, int16_t w, int16_t h, float r,
                                             float g, float b, float a, bool) {
    // Two triangles over the corners in order top-left, top-right, bottom-right, bottom-left.
    static const GLushort kIndices[6] = {0, 1, 2, 0, 2, 3};
    SetTexture2D(false);
    SetColourArray(false);
    SetColour(r, g, b, a);
    const auto x0 = static_cast<float>(x);
    const auto y0 = static_cast<float>(y);
    const auto x1 = static_cast<float>(x + w);
    const auto y1 = static_cast<float>(y + h);
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::copy(std::begin(corners), std::end(corners), mShapeVertices);
    SetVertexPointer(2, mShapeVertices);
    gl::DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kIndices);
}

void GLDisplayContext::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                const Color888& color, int opacity) {
    FlushRenderRequests2D();
    Set2DMode();
    // Lines are not clipped here; only the origin offset is applied.
    const float alpha = SetShapeBlend(opacity & 0xFF);
    ConcreteDrawLine(static_cast<int16_t>(x1 + mOriginX), static_cast<int16_t>(y1 + mOriginY),
                     static_cast<int16_t>(x2 + mOriginX), static_cast<int16_t>(y2 + mOriginY),
                     static_cast<float>(color.red) / 256.0f,
                     static_cast<float>(color.green) / 256.0f,
                     static_cast<float>(color.blue) / 256.0f, alpha, false);
}

void GLDisplayContext::ConcreteDrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float r,
                                        float g, float b, float a, bool) {
    static const GLushort kIndices[2] = {0, 1};
    SetTexture2D(false);
    SetColourArray(false);
    SetColour(r, g, b, a);
    mShapeVertices[0] = static_cast<float>(x1);
    mShapeVertices[1] = static_cast<float>(y1);
    mShapeVertices[2] = static_cast<float>(x2);
    mShapeVertices[3] = static_cast<float>(y2);
    SetVertexPointer(2, mShapeVertices);
    gl::DrawElements(GL_LINES, 2, GL_UNSIGNED_SHORT, kIndices);
}

void GLDisplayContext::DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, const Color888& color,
                                 int opacity) {
    FlushRenderRequests2D();
    const int o = opacity & 0xFF;
    int cx = x + mOriginX;
    int cy = y + mOriginY;
    int cw = w;
    int ch = h;
    // Opacity zero, or a frame clipped away entirely, draws nothing.
    if (o == 0 || !ClipToRect(cx, cy, cw, ch, *this)) {
        return;
    }
    Set2DMode();
    SetTexture2D(false);
    DrawFrameByLineStrip(static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                         static_cast<int16_t>(cw), static_cast<int16_t>(ch), color,
                         o > 128 ? o + 1 : o, false);
}

void GLDisplayContext::DrawFrameByLineStrip(int16_t x, int16_t y, int16_t w, int16_t h,
                                            Color888 color, int alpha, bool additive) {
    // The fifth index returns to the first corner to close the outline.
    static const GLushort kIndices[5] = {0, 1, 2, 3, 0};
    // Alpha above 255 means opaque; otherwise the additive flag picks between adding and
    // source-over blending.
    if (alpha > 255) {
        SetBlend(false);
    } else {
        SetBlend(true);
        SetBlendFunc(additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    SetColourArray(false);
    SetColour(static_cast<float>(color.red) / 256.0f, static_cast<float>(color.green) / 256.0f,
              static_cast<float>(color.blue) / 256.0f, static_cast<float>(alpha) / 256.0f);
    const auto x0 = static_cast<float>(x);
    const auto y0 = static_cast<float>(y);
    const auto x1 = static_cast<float>(x + w);
    const auto y1 = static_cast<float>(y + h);
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::copy(std::begin(corners), std::end(corners), mShapeVertices);
    SetVertexPointer(2, mShapeVertices);
    gl::DrawElements(GL_LINE_STRIP, 5, GL_UNSIGNED_SHORT, kIndices);
}

void GLDisplayContext::DrawRoundRectangle(int16_t x, int16_t y, int16_t w, int16_t h, int16_t arcW,
                                          int16_t arcH, bool filled, const Color888& color,
                                          int opacity) {
    GenericDrawRoundRectangle(x, y, w, h, arcW, arcH, filled, color, opacity);
}

void GLDisplayContext::DrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                    int16_t y3, bool filled, const Color888& color, int opacity) {
    GenericDrawTriangle(x1, y1, x2, y2, x3, y3, filled, color, opacity);
}

void GLDisplayContext::DrawArc(int16_t x, int16_t y, int16_t w, int16_t h, int16_t startAngle,
                               int16_t arcAngle, bool filled, const Color888& color, int opacity) {
    GenericDrawArc(x, y, w, h, startAngle, arcAngle, filled, color, opacity);
}

void GLDisplayContext::DrawPixel(int16_t x, int16_t y, const Color888& color, int opacity) {
    // Origin, clipping and opacity are all handled by the filled rectangle.
    DrawRectangle(x, y, 1, 1, true, color.red, color.green, color.blue, opacity);
}

void GLDisplayContext::Clear(const Color888& color) {
    // The negated origin cancels the offset DrawRectangle adds, so the rectangle starts at 0,0;
    // with a full clip this reaches the ClearFullscreen path.
    DrawRectangle(static_cast<int16_t>(-mOriginX), static_cast<int16_t>(-mOriginY),
                  mVideoMode.width, mVideoMode.height, true, color.red, color.green, color.blue,
                  255);
}

void GLDisplayContext::ClearFullscreen(const Color888& color) {
    // Alpha writes are opened for the clear so the buffer's alpha becomes 1.0, then closed again
    // to match 2D mode.
    gl::ColorMask(1, 1, 1, 1);
    gl::ClearColor(static_cast<float>(color.red) / 256.0f, static_cast<float>(color.green) / 256.0f,
                   static_cast<float>(color.blue) / 256.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::ColorMask(1, 1, 1, 0);
}

void GLDisplayContext::ClearDepthBuffer() const {
    gl::Clear(GL_DEPTH_BUFFER_BIT);
}

// ---- clipping through the depth buffer ----

void GLDisplayContext::DrawClipRectInZBuffer() {
    // Strip order top-left, top-right, bottom-left, bottom-right covers the rectangle with two
    // triangles.
    static const GLushort kIndices[4] = {0, 1, 3, 2};
    FlushRenderRequests2D();
    Set2DMode();
    // Only alpha and depth are written, so the clip rectangle leaves the colour channels
    // untouched.
    gl::ColorMask(0, 0, 0, 1);
    gl::DepthMask(1);
    gl::DepthFunc(GL_LESS);
    // Depth test and the masks are set directly because mCache does not track them;
    // ClearClipRectInZBuffer undoes them.
    gl::Enable(GL_DEPTH_TEST);
    SetTexture2D(false);
    SetColourArray(false);
    const auto left = static_cast<float>(mClip[0]);
    const auto top = static_cast<float>(mClip[1]);
    const auto right = static_cast<float>(mClip[0] + mClip[2]);
    const auto bottom = static_cast<float>(mClip[1] + mClip[3]);
    const float corners[12] = {left,  top,    -1.0f, right, top,    -1.0f,
                               right, bottom, -1.0f, left,  bottom, -1.0f};
    std::copy(std::begin(corners), std::end(corners), mShapeVertices);
    SetVertexPointer(3, mShapeVertices);
    gl::DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kIndices);
    // 2D drawing lies at depth 0.5: it passes only where the rectangle wrote depth 0.
    gl::DepthMask(0);
    gl::DepthFunc(GL_GREATER);
    gl::ColorMask(1, 1, 1, 1);
}

void GLDisplayContext::ClearClipRectInZBuffer() {
    FlushRenderRequests2D();
    // A clear writes depth only while the depth mask is on, and DrawClipRectInZBuffer left it off.
    gl::DepthMask(1);
    ClearDepthBuffer();
    gl::Disable(GL_DEPTH_TEST);
    // Leaves the colour mask as 2D mode expects, without alpha writes.
    gl::ColorMask(1, 1, 1, 0);
}

// ---- the 2D batch ----

void GLDisplayContext::DrawBitmapUnseen(const Bitmap& bitmap) {
    FlushRenderRequests2D();
    // Draws with all colour writes off so that the bitmap's texture is created and bound without
    // changing the screen.
    GLboolean mask[4] = {1, 1, 1, 0};
    gl::GetBooleanv(GL_COLOR_WRITEMASK, mask);
    const bool noClip = IsNoClip();
    SetNoClip(true);
    gl::ColorMask(0, 0, 0, 0);
    DrawAbsoluteBitmap(bitmap, 0, 0);
    // The batched quad must be drawn while the mask is still closed, before the saved mask is
    // restored.
    FlushRenderRequests2D();
    gl::ColorMask(mask[0], mask[1], mask[2], mask[3]);
    SetNoClip(noClip);
}

void GLDisplayContext::DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX,
                                                 int srcY, int w, int h, int flags) {
    // Bits 16 to 18 select the transform, with 1 to 3 cast to BmpTransform as they stand and any
    // other value giving none; the low byte is the opacity. Example: 0x200C0 gives code 2 and
    // opacity 192.
    const int code = (flags >> 16) & 7;
    const auto transform = code >= 1 && code <= 3 ? static_cast<BmpTransform>(code) : kNoTransform;
    DrawAbsoluteBitmapSection(bitmap, x, y, srcX, srcY, w, h, transform,
                              static_cast<int16_t>(flags & 0xFF));
}

void GLDisplayContext::DrawAbsoluteBitmapSection(const Bitmap& bitmap, int x, int y, int srcX,
                                                 int srcY, int w, int h, BmpTransform transform,
                                                 int16_t opacity) {
    // Opacity outside 0..255 is clamped; zero, or an empty section, queues nothing.
    const int o = std::clamp<int>(opacity, 0, 255);
    if (o == 0 || w <= 0 || h <= 0) {
        return;
    }
    // The texture is made on first draw: its padded size, which the texture coordinates
    // below are computed in, and its upload format are known only from then on (a bitmap
    // made at run time has no texture size before).
    if (bitmap.GetTexture() < 0) {
        const_cast<Bitmap&>(bitmap).GetTextureObject();
    }
    const int format = UploadFormatOf(bitmap);
    // A new batch starts on a different bitmap, a full batch or a changed upload format; the flush
    // draws the old quads first.
    if (&bitmap != mBatchBitmap || mBatchQuadCount == kMaxBatchQuads ||
        format != mBatchUploadFormat) {
        FlushRenderRequests2D();
        mBatchBitmap = &bitmap;
        mBatchUploadFormat = format;
    }
    const float textureWidth = bitmap.GetTextureWidth();
    const float textureHeight = bitmap.GetTextureHeight();
    if (textureWidth <= 0.0f || textureHeight <= 0.0f) {
        // No texture to map the section onto.
        if (mBatchQuadCount == 0) {
            // The bitmap is forgotten only when no queued quad refers to it.
            mBatchBitmap = nullptr;
        }
        return;
    }
    if (o != 255) {
        // One translucent quad makes the whole batch draw blended through the per-vertex colour
        // array.
        mBatchOpaque = false;
    }

    // The texture holds the image bottom row first at the top of its padded height: source
    // row y lies at v = (texture height - y) / texture height.
    float uStart = static_cast<float>(srcX);
    float du = static_cast<float>(w);
    // Example: on a 64 by 64 texture, srcX 8, srcY 0, w 16 and h 16 give u 0.125 to 0.375 and v
    // 1.0 to 0.75. Horizontal mirroring swaps u to 0.375 to 0.125, and vertical mirroring gives v
    // 0.75 to 1.0.
    float vStart = textureHeight - static_cast<float>(srcY);
    float dv = -static_cast<float>(h);
    if (transform == kMirrorHorizontal || transform == kHalfTurn) {
        uStart = static_cast<float>(srcX + w);
        du = -du;
    }
    if (transform == kMirrorVertical || transform == kHalfTurn) {
        vStart -= static_cast<float>(h);
        dv = static_cast<float>(h);
    }
    const float u0 = uStart / textureWidth;
    const float u1 = (uStart + du) / textureWidth;
    const float v0 = vStart / textureHeight;
    const float v1 = (vStart + dv) / textureHeight;

    // Quad k fills 8 floats of positions, 8 of texture coordinates and 16 of colours, four corners
    // each.
    const int k = mBatchQuadCount;
    const auto x0 = static_cast<float>(x);
    const auto y0 = static_cast<float>(y);
    const auto x1 = static_cast<float>(x + w);
    const auto y1 = static_cast<float>(y + h);
    float* vertices = mBatchVertices + 8 * k;
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::copy(std::begin(corners), std::end(corners), vertices);
    float* uv = mBatchTexCoords + 8 * k;
    const float texCorners[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    std::copy(std::begin(texCorners), std::end(texCorners), uv);

    float* colours = mBatchColours + 16 * k;
    // Unlike ShapeAlpha, every opacity is raised by one: 255 gives 1.0 and 127 gives 0.5.
    const float alpha = static_cast<float>(o + 1) / 256.0f;
    const bool tinted = bitmap.IsBlendingColor();
    const Color888& tint = bitmap.GetBlendingColor();
    for (int corner = 0; corner < 4; ++corner) {
        float* c = colours + 4 * corner;
        if (tinted) {
            c[0] = static_cast<float>(tint.red) / 256.0f;
            c[1] = static_cast<float>(tint.green) / 256.0f;
            c[2] = static_cast<float>(tint.blue) / 256.0f;
        }
        c[3] = alpha;
    }
    // Recorded so that DropBatch restores the white colours a tint overwrote.
    mBatchBlendingColour = mBatchBlendingColour || tinted;
    ++mBatchQuadCount;
}

void GLDisplayContext::FlushRenderRequests2D() const {
    if (mBatchQuadCount > 0) {
        // A batch of n quads uses 6n - 2 strip indices: 4 for one quad and 10 for two.
        ConcreteFlushRenderRequests2D(6 * mBatchQuadCount - 2);
    }
    // The batch is dropped even when empty, so the next section starts a fresh batch.
    DropBatch();
}

void GLDisplayContext::ConcreteFlushRenderRequests2D(int indexCount) const {
    Set2DMode();
    SetTexture2D(true);
    auto* bitmap = const_cast<Bitmap*>(mBatchBitmap);
    // If no texture can be made, nothing is drawn and the caller drops the quads.
    if (bitmap->GetTextureObject() < 0) {
        return;
    }
    bitmap->UseDefaultParameters();
    // The bitmap binds its texture and sets the blending its pixel format calls for.
    mCache.blend = -1;
    mCache.blendDst = -1;

    // An opaque batch draws with one constant colour and no colour array; its blend state stays as
    // the bitmap set it.
    if (mBatchOpaque) {
        SetColourArray(false);
        if (bitmap->IsBlendingColor()) {
            // Replace would ignore the colour: a tint needs modulation, opaque or not.
            const Color888& tint = bitmap->GetBlendingColor();
            SetColour(static_cast<float>(tint.red) / 256.0f,
                      static_cast<float>(tint.green) / 256.0f,
                      static_cast<float>(tint.blue) / 256.0f, 1.0f);
            SetTexEnvMode(GL_MODULATE);
        } else {
            SetColour(1.0f, 1.0f, 1.0f, 1.0f);
            SetTexEnvMode(GL_REPLACE);
        }
    } else {
        // The translucent path modulates the texture by the per-vertex colours, adding for bitmaps
        // with AdditiveFlag and blending source-over otherwise.
        SetBlend(true);
        SetBlendFunc(bitmap->HasFlag(Bitmap::AdditiveFlag) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        SetColour(1.0f, 1.0f, 1.0f, 1.0f);
        SetTexEnvMode(GL_MODULATE);
        SetColourPointer(mBatchColours);
        SetColourArray(true);
    }
    SetVertexPointer(2, mBatchVertices);
    SetTexCoordArray(true);
    SetTexCoordPointer(mBatchTexCoords);
    gl::DrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT, mBatchIndices);
}

// ---- the presenting context ----

GLESDisplayContext::GLESDisplayContext(const VideoMode& mode, Presenter* presenter)
    : GLDisplayContext(mode), mPresenter(presenter) {}

GLESDisplayContext* GLESDisplayContext::Create(const VideoMode& mode, Presenter* presenter) {
    auto* context = new GLESDisplayContext(mode, presenter);
    // A failed set-up deletes the context and returns null, so the caller owns only fully set-up
    // contexts.
    if (!context->Initialize()) {
        delete context;
        return nullptr;
    }
    return context;
}

bool GLESDisplayContext::Initialize() {
    InitializeGL();
    // Always succeeds once the GL set-up has run.
    return true;
}

void GLESDisplayContext::EndScene() {
    // Queued work is flushed before the frame is presented.
    GLDisplayContext::EndScene();
    SwapBuffers();
}

void GLESDisplayContext::SwapBuffers() {
    // With no presenter, the frame is left unpresented.
    if (mPresenter != nullptr) {
        mPresenter->Present();
    }
}
