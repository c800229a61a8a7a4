/*
 * Holds the geometry behind a 3D window: picking tests for segments against spheres and triangles,
 * a window region and screen rectangle that clipping shrinks together, and an eye transform.
 * GLWindowImp turns this state into fixed-function GL calls. It keeps lazily rebuilt caches (view,
 * model-view, screen rotation, projection), each guarded by a flag that the setters clear. Draw
 * refreshes the model-view matrix and copies it into a request taken from mMeshQueue. Draw needs a
 * display context and a mesh queue first.
 */
#include "graphics/Camera.h"

#include <algorithm>
#include <cmath>

#include "graphics/DisplayContext.h"
#include "graphics/GL.h"
#include "graphics/IndexBuffer.h"
#include "graphics/MeshNode.h"
#include "graphics/MeshQueue.h"
#include "graphics/RenderPass.h"

namespace {

// Builds a rotation matrix from the quaternion in m[0..2], m[4..6] and m[8..10], with the position
// in m[12..14]. With w=1 and x=y=z=0 the rotation part is the identity. A quaternion that is not
// unit length also scales the result.
FMat44 MatrixOf(FVec3 const& position, FQuaternion const& q) {
    FMat44 r = FMat44::Identity();
    const float w = q.w.ToFloat(), x = q.x.ToFloat(), y = q.y.ToFloat(), z = q.z.ToFloat();
    r.m[0] = VnFixed::FromFloat(1 - 2 * (y * y + z * z));
    r.m[1] = VnFixed::FromFloat(2 * (x * y + w * z));
    r.m[2] = VnFixed::FromFloat(2 * (x * z - w * y));
    r.m[4] = VnFixed::FromFloat(2 * (x * y - w * z));
    r.m[5] = VnFixed::FromFloat(1 - 2 * (x * x + z * z));
    r.m[6] = VnFixed::FromFloat(2 * (y * z + w * x));
    r.m[8] = VnFixed::FromFloat(2 * (x * z + w * y));
    r.m[9] = VnFixed::FromFloat(2 * (y * z - w * x));
    r.m[10] = VnFixed::FromFloat(1 - 2 * (x * x + y * y));
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    return r;
}

void ToFloats(FMat44 const& m, GLfloat out[16]) {
    for (int i = 0; i < 16; ++i) {
        out[i] = m.m[i].ToFloat();
    }
}

// Maps 0..255 to 16.16 fixed point with integer division: 255 gives 65536 (1.0) and 128 gives
// 32896.
GLfixed ColourComponent(uint8_t byte) {
    return static_cast<GLfixed>(byte) * 65536 / 255;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Picking tests

bool SegmentIntersection::SegmentIntersectsSphere(FVec3 const& origin, FVec3 const& direction,
                                                  VnFixed length, Sphere const& sphere) {
    // t is the projection of the centre onto direction. A negative t leaves the origin as the
    // nearest point; otherwise t is clamped to length. Example: origin 0, direction (1,0,0),
    // length 5, centre (8,1,0) gives t=8, clamped to 5, so v=(3,1,0) and 10 is compared with
    // radiusSquared.
    FVec3 v = sphere.centre - origin;
    const VnFixed t = v.Dot(direction);
    if (t >= VnFixed(0)) {
        v -= direction * std::min(t, length);
    }
    return v.LengthSquared() <= sphere.radiusSquared;
}

bool SegmentIntersection::IntersectTriangleWithCull(FVec3 const& origin, FVec3 const& direction,
                                                    FVec3 const& p0, FVec3 const& p1,
                                                    FVec3 const& p2, VnFixed& t, VnFixed& u,
                                                    VnFixed& v) {
    const FVec3 e1 = p1 - p0;
    const FVec3 e2 = p2 - p0;
    const FVec3 p = direction.Cross(e2);
    const VnFixed det = e1.Dot(p);
    // A negative det (triangle facing away from direction) or a near-zero one (segment almost
    // parallel) is rejected. This is the culling.
    if (det < VnFixed(10, 16)) {
        return false;
    }
    const FVec3 s = origin - p0;
    u = s.Dot(p);
    // u and v are still scaled by det. Testing them against det avoids dividing before the
    // triangle is accepted, and det is positive here.
    if (u < VnFixed(0) || u > det) {
        return false;
    }
    const FVec3 q = s.Cross(e1);
    v = direction.Dot(q);
    if (v < VnFixed(0) || u + v > det) {
        return false;
    }
    // Dividing only now turns t, u and v into a ray parameter and barycentric coordinates, with u
    // and v in 0..1.
    t = e2.Dot(q) / det;
    u = u / det;
    v = v / det;
    return true;
}

// ---------------------------------------------------------------------------------------------
// WindowImp

WindowImp::WindowImp()
    : mWindowRegion(VnFixed(-1), VnFixed::FromFloat(-0.75f), VnFixed(1), VnFixed::FromFloat(0.75f)),
      mFrontZ(VnFixed::FromFloat(-0.05f)), mBackZ(VnFixed(-200)),
      mEye(FVec3(VnFixed(0), VnFixed(0), VnFixed(0)),
           FQuaternion(VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)), 16),
      mLightDirection(VnFixed(0), VnFixed(0), VnFixed(-1)) {
    // The transform list starts with one default entry, so a model transform exists before any is
    // added.
    mModelTransforms.Add(ModelTransform());
}

WindowImp::~WindowImp() = default;

// The context is told which window it serves; SetDisplayContext ignores null, so it cannot detach
// a window.
void WindowImp::Init(DisplayContext* context) {
    mDisplayContext = context;
    context->SetWindow(this);
}

void WindowImp::SetDisplayContext(DisplayContext* context) {
    if (context != nullptr) {
        Init(context);
    }
}

void WindowImp::SetEye(FVec3 const& position, FQuaternion const& orientation) {
    mEye = RigidTransform(position, orientation, 16);
    EyeChanged();
}

// Stored as left, top, right, bottom; rect (10,20,100,50) becomes {10,20,110,70}.
void WindowImp::SetScreenRect(VnRect const& rect) {
    mScreenRect[0] = rect.x;
    mScreenRect[1] = rect.y;
    mScreenRect[2] = static_cast<float>(rect.x + rect.width);
    mScreenRect[3] = static_cast<float>(rect.y + rect.height);
}

// Clamps the clip to the screen when a context exists, then intersects it with the current rect,
// so repeated calls can only shrink it. Each moved edge moves the matching region edge in
// proportion. Screen y grows downward, so top trims maxY and bottom trims minY. Example: old
// {0,0,320,240}, region width 2, clip left 40 gives edge 39.5 and minX += 2/320*39.5.
void WindowImp::SetClipRect(VnRect const& clip) {
    int left = clip.x, top = clip.y, right = clip.Right(), bottom = clip.Bottom();
    if (mDisplayContext != nullptr) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, static_cast<int>(mDisplayContext->GetScreenWidth()));
        bottom = std::min(bottom, static_cast<int>(mDisplayContext->GetScreenHeight()));
    }
    const float old[4] = {mScreenRect[0], mScreenRect[1], mScreenRect[2], mScreenRect[3]};
    const float edges[4] = {std::max(left - 0.5f, old[0]), std::max(top - 0.5f, old[1]),
                            std::min(static_cast<float>(right), old[2]),
                            std::min(static_cast<float>(bottom), old[3])};
    // Nothing changed, so the region is left untouched.
    if (edges[0] == old[0] && edges[1] == old[1] && edges[2] == old[2] && edges[3] == old[3]) {
        return;
    }
    const float kx = mWindowRegion.Width().ToFloat() / (old[2] - old[0]);
    const float ky = mWindowRegion.Height().ToFloat() / (old[3] - old[1]);
    mWindowRegion.minX += VnFixed::FromFloat(kx * (edges[0] - old[0]));
    mWindowRegion.maxX -= VnFixed::FromFloat(kx * (old[2] - edges[2]));
    mWindowRegion.maxY -= VnFixed::FromFloat(ky * (edges[1] - old[1]));
    mWindowRegion.minY += VnFixed::FromFloat(ky * (old[3] - edges[3]));
    std::copy(edges, edges + 4, mScreenRect);
}

// The view matrix is the inverse of the eye transform, mapping world into eye space. It stays
// cached until mEyeCacheValid is cleared.
void WindowImp::EnsureValidEyeCachedValues() {
    if (mEyeCacheValid) {
        return;
    }
    RigidTransform inverse;
    FQuaternion conjugate;
    mEye.Inverse(inverse, conjugate);
    mViewMatrix = inverse.Matrix();
    mEyeCacheValid = true;
}

// ---------------------------------------------------------------------------------------------
// GLWindowImp

GLWindowImp::~GLWindowImp() {
    // Clears the context's window only if it still points here, so a window registered later is
    // kept.
    if (mDisplayContext != nullptr && mDisplayContext->GetWindow() == this) {
        mDisplayContext->SetWindow(nullptr);
    }
}

// The model-view matrix contains the view matrix, so it must be rebuilt.
void GLWindowImp::EyeChanged() {
    WindowImp::EyeChanged();
    mModelViewDirty = true;
}

// The projection is rotation times frustum, so both caches are invalidated; an unchanged angle
// keeps them.
void GLWindowImp::SetScreenRotation(VnFixed const& angle) {
    if (angle == mScreenRotation) {
        return;
    }
    WindowImp::SetScreenRotation(angle);
    mProjectionValid = false;
    mScreenRotationValid = false;
}

// Alpha is fixed at 65536, which is 1.0 in 16.16.
void GLWindowImp::SetDirectionalLightColor(Color888 const& colour) {
    WindowImp::SetDirectionalLightColor(colour);
    const GLfixed value[4] = {ColourComponent(colour.red), ColourComponent(colour.green),
                              ColourComponent(colour.blue), 65536};
    gl::Lightxv(GL_LIGHT0, GL_DIFFUSE, value);
}

void GLWindowImp::SetAmbientLightColor(Color888 const& colour) {
    WindowImp::SetAmbientLightColor(colour);
    const GLfixed value[4] = {ColourComponent(colour.red), ColourComponent(colour.green),
                              ColourComponent(colour.blue), 65536};
    gl::Lightxv(GL_LIGHT0, GL_AMBIENT, value);
}

// A const method that still refreshes the mutable cache through const_cast.
void GLWindowImp::ModelToEye(FVec3 const& in, FVec3& out) const {
    const_cast<GLWindowImp*>(this)->EnsureValidModelView();
    out = mModelViewMatrix.TransformPoint(in);
}

// A rotation about z by a, rebuilt only after SetScreenRotation clears mScreenRotationValid.
FMat44 const& GLWindowImp::GetScreenRotationMatrix() {
    if (!mScreenRotationValid) {
        const float a = 6.2831726f - mScreenRotation.ToFloat();
        mScreenRotationMatrix = FMat44::Identity();
        mScreenRotationMatrix.m[0] = VnFixed::FromFloat(std::cos(a));
        mScreenRotationMatrix.m[5] = VnFixed::FromFloat(std::cos(a));
        mScreenRotationMatrix.m[1] = VnFixed::FromFloat(std::sin(a));
        mScreenRotationMatrix.m[4] = VnFixed::FromFloat(-std::sin(a));
        mScreenRotationValid = true;
    }
    return mScreenRotationMatrix;
}

// Frustum bounds are the window region scaled by the near distance. Defaults: n=0.05, f=200, x
// -1..1, y -0.75..0.75 give m[0]=1, m[5]≈1.333, m[8]=m[9]=0, m[10]≈-1.0005 and m[14]≈-0.1.
// Multiplying the rotation on the left turns clip-space x and y after projection.
FMat44 const& GLWindowImp::GetProjectionMatrix() {
    if (mProjectionValid) {
        return mProjectionMatrix;
    }
    const float n = -mFrontZ.ToFloat();
    const float f = -mBackZ.ToFloat();
    const float l = n * mWindowRegion.minX.ToFloat();
    const float r = n * mWindowRegion.maxX.ToFloat();
    const float b = n * mWindowRegion.minY.ToFloat();
    const float t = n * mWindowRegion.maxY.ToFloat();
    FMat44 p;
    for (auto& e : p.m) {
        e = VnFixed(0);
    }
    p.m[0] = VnFixed::FromFloat(2 * n / (r - l));
    p.m[5] = VnFixed::FromFloat(2 * n / (t - b));
    p.m[8] = VnFixed::FromFloat((r + l) / (r - l));
    p.m[9] = VnFixed::FromFloat((t + b) / (t - b));
    p.m[10] = VnFixed::FromFloat(-(f + n) / (f - n));
    p.m[11] = VnFixed(-1);
    p.m[14] = VnFixed::FromFloat(-2 * f * n / (f - n));
    mProjectionMatrix = GetScreenRotationMatrix() * p;
    mProjectionValid = true;
    return mProjectionMatrix;
}

// Converts the top-left, y-down rect into a bottom-left GL viewport for each orientation value.
// Case 8 swaps the axes and case 2 swaps and mirrors them. Default example: rect {10,20,110,70} at
// device height 240 gives {10,170,100,50}.
void GLWindowImp::ComputeViewport(int orientation, float const rect[4], int deviceWidth,
                                  int deviceHeight, int out[4]) {
    const int x0 = static_cast<int>(std::floor(rect[0]));
    const int y0 = static_cast<int>(std::floor(rect[1]));
    const int w = static_cast<int>(std::floor(rect[2] - rect[0]));
    const int h = static_cast<int>(std::floor(rect[3] - rect[1]));
    switch (orientation) {
    case 2:
        out[0] = deviceWidth - y0 - h, out[1] = deviceHeight - x0 - w, out[2] = h, out[3] = w;
        break;
    case 4:
        out[0] = x0, out[1] = y0, out[2] = w, out[3] = h;
        break;
    case 8:
        out[0] = y0, out[1] = x0, out[2] = h, out[3] = w;
        break;
    default:
        out[0] = x0, out[1] = deviceHeight - y0 - h, out[2] = w, out[3] = h;
        break;
    }
}

// Matrix mode is left at GL_MODELVIEW. The viewport is set only when a context exists, falling
// back to the video mode when the device size is not positive.
void GLWindowImp::SetProjection() {
    GLfloat m[16];
    ToFloats(GetProjectionMatrix(), m);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadMatrixf(m);
    gl::MatrixMode(GL_MODELVIEW);
    if (mDisplayContext == nullptr) {
        return;
    }
    int width = mDeviceWidth, height = mDeviceHeight;
    if (width <= 0 || height <= 0) {
        width = mDisplayContext->GetVideoMode().width;
        height = mDisplayContext->GetVideoMode().height;
    }
    int viewport[4];
    ComputeViewport(mGameOrientation, mScreenRect, width, height, viewport);
    gl::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// The flag is cleared first. Scaling columns 0..2 by x, y and z applies scale before rotation and
// translation (T·R·S). Then model-view = view × model.
void GLWindowImp::EnsureValidModelView() {
    if (!mModelViewDirty) {
        return;
    }
    mModelViewDirty = false;
    ModelTransform const& model = CurrentModel();
    mModelMatrix = MatrixOf(model.position, model.orientation);
    for (int col = 0; col < 3; ++col) {
        const VnFixed s = col == 0 ? model.scaling.x : col == 1 ? model.scaling.y : model.scaling.z;
        for (int row = 0; row < 3; ++row) {
            mModelMatrix.m[4 * col + row] *= s;
        }
    }
    EnsureValidEyeCachedValues();
    mModelViewMatrix = mViewMatrix * mModelMatrix;
}

void GLWindowImp::UpdateLightDirectionForCurrentModel() {
    UpdateLightDirectionForModel(CurrentModel().orientation);
}

// The light direction is taken into model space with the inverse rotation and negated to point
// toward the light. w=0 makes GL treat it as directional.
void GLWindowImp::UpdateLightDirectionForModel(FQuaternion const& q) {
    const FVec3 d = q.Conjugate().Rotate(mLightDirection);
    const GLfixed position[4] = {static_cast<GLfixed>(-d.x.ToFloat() * 65536.0f),
                                 static_cast<GLfixed>(-d.y.ToFloat() * 65536.0f),
                                 static_cast<GLfixed>(-d.z.ToFloat() * 65536.0f), 0};
    gl::Lightxv(GL_LIGHT0, GL_POSITION, position);
}

// Rebinds the context to this window if needed. Returns false when there is no context, an empty
// or missing index buffer, no queue, or the queue returns no request.
bool GLWindowImp::Draw(MeshNode const* mesh, bool, int) {
    if (mDisplayContext == nullptr) {
        return false;
    }
    if (mDisplayContext->GetWindow() != this) {
        mDisplayContext->SetWindow(this);
    }
    IndexBuffer const* indices = mesh->GetIndexBuffer();
    if (indices == nullptr || indices->GetCount() <= 0 || mMeshQueue == nullptr) {
        return false;
    }
    MeshRenderRequest* request = mMeshQueue->EnqueueMeshRenderRequest();
    if (request == nullptr) {
        return false;
    }
    EnsureValidModelView();
    request->vertexBuffer = mesh->GetVertexBuffer();
    request->indexBuffer = mesh->GetIndexBuffer();
    // The 16 values are copied into the request, so later model changes do not alter it.
    for (int i = 0; i < 16; ++i) {
        request->modelViewMatrix[i] = mModelViewMatrix.m[i];
    }
    request->SetAppearance(mesh->GetAppearance());
    request->lightable = mesh->IsLightable();
    request->modelOrientation = CurrentModel().orientation;
    return true;
}
