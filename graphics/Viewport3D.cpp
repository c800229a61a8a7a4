/*
 * Renders a scene graph node tree through a GLWindowImp camera that the component owns. The window
 * settings are kept as floats, and each setter only clears mWindowValid. The camera itself is
 * rebuilt lazily by EnsureCorrectWindowParameters, which OnDraw calls before each draw, and only
 * when the cache is invalid or the clip or absolute position has changed. OnDraw then queues the
 * scene into mWindow and flushes that queue between the camera's BeginFrame and EndFrame.
 * OnSerialize reads every setting from a package and invalidates the window.
 */
#include "graphics/Viewport3D.h"

#include <algorithm>

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/DisplayContext.h"
#include "graphics/Node.h"

namespace {

// Copies 4 raw bytes from the package straight into the float, with no byte-order conversion, so
// the package must hold them in the host's float layout.
float ReadFloat(Package& package) {
    float f = 0.0f;
    package.SerializeBytes(&f, 4);
    return f;
}

} // namespace

// mWindow reaches the camera through cameraWindow, so scene nodes drawing into mWindow draw
// through this component's camera.
Viewport3D::Viewport3D() : mCamera(new GLWindowImp()) {
    mWindow.cameraWindow = mCamera;
}

Viewport3D::~Viewport3D() {
    // The scene root is owned from SetSceneGraph or OnSerialize on, so it is released here, before
    // the camera it was drawn through is deleted.
    SafeRelease(mSceneRoot);
    delete mCamera;
}

ClassRecord const* Viewport3D::AsClass() {
    return LinkClass(kTypeId, Component::AsClass());
}

ClassRecord const* Viewport3D::GetClass() const {
    return AsClass();
}

// Clearing mWindowValid and the cached key makes the next draw rebuild the camera window whatever
// the clip and position are.
void Viewport3D::Init() {
    mWindowValid = false;
    std::fill(mCachedClip, mCachedClip + 4, int16_t{0});
    std::fill(mCachedPosition, mCachedPosition + 2, int16_t{0});
    mSceneRoot = nullptr;
}

void Viewport3D::SetWindowClipping(VnFixed const& front, VnFixed const& back) {
    // Compares in float so that an unchanged setting keeps the cached window valid.
    if (front.ToFloat() != mFrontDistance || back.ToFloat() != mBackDistance) {
        mFrontDistance = front.ToFloat();
        mBackDistance = back.ToFloat();
        mWindowValid = false;
    }
}

// Zeroing the half height makes the width govern: EnsureCorrectWindowParameters derives the height
// from the aspect ratio, so 2 on a 320x480 component gives a half height of 2*480/320 = 3.
void Viewport3D::SetWindowHalfWidth(VnFixed const& halfWidth) {
    if (halfWidth.ToFloat() != mHalfWidth) {
        mHalfWidth = halfWidth.ToFloat();
        mHalfHeight = 0.0f;
        mWindowValid = false;
    }
}

// Zeroing the half width makes the height govern: 3 on a 320x480 component gives a half width of
// 3*320/480 = 2.
void Viewport3D::SetWindowHalfHeight(VnFixed const& halfHeight) {
    if (halfHeight.ToFloat() != mHalfHeight) {
        mHalfHeight = halfHeight.ToFloat();
        mHalfWidth = 0.0f;
        mWindowValid = false;
    }
}

bool Viewport3D::EnsureCorrectWindowParameters(int16_t clipX, int16_t clipY, int16_t clipW,
                                               int16_t clipH, int16_t absLeft,
                                               int16_t absTop) const {
    // The window is keyed on the clip and on the absolute position: a scrolling parent
    // moves the component without telling it.
    if (mWindowValid && mCachedClip[0] == clipX && mCachedClip[1] == clipY &&
        mCachedClip[2] == clipW && mCachedClip[3] == clipH && mCachedPosition[0] == absLeft &&
        mCachedPosition[1] == absTop) {
        return true;
    }
    // Intersects the component's rectangle with the clip in int, so sums such as absLeft + width
    // cannot wrap in int16. For example, left 300 and width 100 against a 0..320 clip gives x0 =
    // 300 and x1 = 320, so 20 columns are visible.
    const int x0 = std::max<int>(absLeft, clipX);
    const int y0 = std::max<int>(absTop, clipY);
    const int x1 = std::min<int>(absLeft + GetWidth(), clipX + clipW);
    const int y1 = std::min<int>(absTop + GetHeight(), clipY + clipH);
    // Nothing visible leaves the cache untouched, so the next draw tests again. This also returns
    // before the divisions below whenever the width or height is 0, since the intersection is then
    // empty.
    if (x1 - x0 <= 0 || y1 - y0 <= 0) {
        return false;
    }
    mCamera->SetScreenRect(VnRect(absLeft, absTop, GetWidth(), GetHeight()));
    // The distances are stored as positive values in front of the eye; the camera takes them as
    // negated Z values.
    mCamera->SetBackZ(VnFixed::FromFloat(-mBackDistance));
    mCamera->SetFrontZ(VnFixed::FromFloat(-mFrontDistance));
    const float width = GetWidth();
    const float height = GetHeight();
    float halfWidth = mHalfWidth;
    float halfHeight = mHalfHeight;
    // A nonzero half height wins; otherwise the half width drives, and if both are 0 the window
    // collapses to its centre point.
    if (halfHeight != 0.0f) {
        halfWidth = halfHeight * width / height;
    } else {
        halfHeight = halfWidth * height / width;
    }
    mCamera->SetWindowRegion(Box2t<VnFixed>(
        VnFixed::FromFloat(mCentre[0] - halfWidth), VnFixed::FromFloat(mCentre[1] - halfHeight),
        VnFixed::FromFloat(mCentre[0] + halfWidth), VnFixed::FromFloat(mCentre[1] + halfHeight)));
    mCamera->SetClipRect(VnRect(clipX, clipY, clipW, clipH));
    // The key is stored only after every camera setter has run, so a return before this point
    // never leaves a stale key marked valid.
    mCachedClip[0] = clipX;
    mCachedClip[1] = clipY;
    mCachedClip[2] = clipW;
    mCachedClip[3] = clipH;
    mCachedPosition[0] = absLeft;
    mCachedPosition[1] = absTop;
    // Called once after all screen and window setters, so the camera applies them together.
    mCamera->UpdatedScreenOrWindow();
    mWindowValid = true;
    return true;
}

void Viewport3D::OnDraw(DisplayContext& context) const {
    if (mSceneRoot == nullptr) {
        return;
    }
    // Set before the window setup so that the camera's setup and the frame below both use this
    // context.
    mCamera->SetDisplayContext(&context);
    if (!EnsureCorrectWindowParameters(context.GetClipX(), context.GetClipY(),
                                       context.GetClipWidth(), context.GetClipHeight(),
                                       GetAbsoluteLeft(), GetAbsoluteTop())) {
        return;
    }
    // A display context with a mesh queue hands it to the window when the window registers;
    // otherwise the viewport's own queue is drawn here.
    const bool ownQueue =
        mCamera->GetMeshQueue() == nullptr || mCamera->GetMeshQueue() == &mOwnQueue;
    // The camera's queue is replaced only when it has none or already holds this viewport's own; a
    // queue handed over by the display context stays.
    if (ownQueue) {
        mCamera->SetMeshQueue(&mOwnQueue);
    }
    // 2D requests queued so far are drawn first, so whatever lies behind the viewport is under the
    // 3D scene.
    context.FlushRenderRequests2D();
    mSceneRoot->Draw(mWindow);
    mCamera->BeginFrame();
    // The depth buffer is cleared so the scene is not depth-tested against earlier drawing.
    context.ClearDepthBuffer();
    if (ownQueue) {
        mOwnQueue.Flush(mCamera);
    } else {
        context.FlushRenderRequests();
    }
    mCamera->EndFrame();
}

void Viewport3D::OnSerialize(Package& package) {
    Component::OnSerialize(package);
    // The 7 floats are the eye position (x, y, z) followed by an orientation quaternion. They are
    // applied only after every field has been read, because the scene root sits between them and
    // the window settings in the package.
    float eye[7];
    for (float& value : eye) {
        value = ReadFloat(package);
    }
    // The scene root is read as a reference to a Node-typed object and becomes owned by this
    // component.
    mSceneRoot = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    mBackDistance = ReadFloat(package);
    mFrontDistance = ReadFloat(package);
    mCentre[0] = ReadFloat(package);
    mCentre[1] = ReadFloat(package);
    mHalfWidth = ReadFloat(package);
    mHalfHeight = ReadFloat(package);
    mCamera->SetEye(
        FVec3(VnFixed::FromFloat(eye[0]), VnFixed::FromFloat(eye[1]), VnFixed::FromFloat(eye[2])),
        FQuaternion(VnFixed::FromFloat(eye[3]), VnFixed::FromFloat(eye[4]),
                    VnFixed::FromFloat(eye[5]), VnFixed::FromFloat(eye[6])));
    // Every window setting may have changed, so the camera is rebuilt on the next draw.
    mWindowValid = false;
}

void RegisterViewport3DTypes() {
    // The lambda runs once per process, on the first call. It registers the scene-graph classes
    // before Viewport3D itself.
    static const bool done = [] {
        RegisterSceneGraphTypes();
        TypeTable::RegisterClass<Viewport3D>(Viewport3D::kTypeId, Component::kTypeId);
        return true;
    }();
    (void)done;
}
