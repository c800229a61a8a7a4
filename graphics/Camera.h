#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "framework/FixedPoint.h"
#include "framework/Matrix.h"
#include "framework/Quaternion.h"
#include "framework/Rect.h"
#include "framework/RigidTransform.h"
#include "framework/Sphere.h"
#include "framework/Vector.h"
#include "graphics/PixelFormat.h"

class DisplayContext;
class MeshNode;
class MeshQueue;
class WindowImp;

// An axis-aligned box in the plane: minimum corner, then maximum corner.
template <class T> struct Box2t {
    T minX, minY, maxX, maxY;

    Box2t() = default;
    Box2t(T x0, T y0, T x1, T y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}
    T Width() const { return maxX - minX; }
    T Height() const { return maxY - minY; }
};

// The draw context a 3D viewport passes down its scene graph: the camera window that
// receives the meshes and the current model transform T(position) R(orientation)
// S(scaling), scaling applied first. While `noScaling` is set the scaling counts as
// (1, 1, 1) whatever the vector holds.
struct Window {
    WindowImp* cameraWindow = nullptr;
    FVec3 modelPosition{VnFixed(0), VnFixed(0), VnFixed(0)};
    FQuaternion modelOrientation{VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)};
    FVec3 modelScaling{VnFixed(1), VnFixed(1), VnFixed(1)};
    bool noScaling = true;
};

// The picking record carried down the scene graph: the nearest mesh hit so far and its
// distance along the segment's direction.
struct SegmentIntersection {
    MeshNode const* mesh = nullptr;
    VnFixed distance = VnFixed(0);

    // Whether the segment (origin, unit direction, length) comes within the sphere.
    static bool SegmentIntersectsSphere(FVec3 const& origin, FVec3 const& direction, VnFixed length,
                                        Sphere const& sphere);
    // Ray against triangle, triangles seen from behind rejected. On a hit t is the
    // distance along the direction and (u, v) the barycentric coordinates of the hit.
    static bool IntersectTriangleWithCull(FVec3 const& origin, FVec3 const& direction,
                                          FVec3 const& p0, FVec3 const& p1, FVec3 const& p2,
                                          VnFixed& t, VnFixed& u, VnFixed& v);
};

// The camera of a 3D view: eye pose, the screen rectangle, the perspective volume (a region
// on the plane at unit distance, near and far planes), screen rotation, one directional
// light, an ambient colour and the model transform of the mesh being drawn.
class WindowImp {
public:
    // One model transform record; the last record of the window is the current one.
    struct ModelTransform {
        FVec3 position{VnFixed(0), VnFixed(0), VnFixed(0)};
        FQuaternion orientation{VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)};
        int32_t precision = 16;
        FVec3 scaling{VnFixed(1), VnFixed(1), VnFixed(1)};
    };

    WindowImp();
    virtual ~WindowImp();
    WindowImp(WindowImp const&) = delete;
    WindowImp& operator=(WindowImp const&) = delete;

    virtual void SetScreenRotation(VnFixed const& angle) { mScreenRotation = angle; }
    virtual void SetDirectionalLightDirection(FVec3 const& direction) {
        mLightDirection = direction;
    }
    virtual FVec3 GetDirectionalLightDirection() const { return mLightDirection; }
    virtual void SetDirectionalLightColor(Color888 const& colour) { mLightColour = colour; }
    virtual Color888 GetDirectionalLightColor() const { return mLightColour; }
    virtual void SetAmbientLightColor(Color888 const& colour) { mAmbientColour = colour; }
    virtual Color888 GetAmbientLightColor() const { return mAmbientColour; }
    virtual void EnsureReadyToTransform() {}
    virtual void ModelToEye(FVec3 const& in, FVec3& out) const = 0;
    virtual bool Draw(MeshNode const* mesh, bool flag, int number) = 0;
    virtual void Clear(Color888 const& colour) = 0;
    virtual void ClearZ(VnFixed z) = 0;
    virtual void DisplayContextIsShuttingDown() = 0;
    virtual void DisplayContextIsBackOnline() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void ActivateWindow() = 0;
    virtual void Init(DisplayContext* context);
    virtual void UpdatedScreenOrWindow() {}
    virtual void ModelPositionChanged() {}
    virtual void ModelOrientationChanged() {}
    virtual void ModelScalingChanged() {}
    virtual void EyeChanged() { mEyeCacheValid = false; }

    // Init when the context is not null.
    void SetDisplayContext(DisplayContext* context);
    DisplayContext* GetDisplayContext() const { return mDisplayContext; }

    void SetEye(FVec3 const& position, FQuaternion const& orientation);
    FVec3 const& GetEyePosition() const { return mEye.GetTranslation(); }
    FQuaternion GetEyeOrientation() const { return mEye.GetRotation(); }

    void SetFrontZ(VnFixed z) { mFrontZ = z; }
    void SetBackZ(VnFixed z) { mBackZ = z; }
    void SetWindowRegion(Box2t<VnFixed> const& region) { mWindowRegion = region; }
    void SetScreenRect(VnRect const& rect);
    // Narrows the view to the clip rectangle, cutting the picture rather than squeezing it.
    void SetClipRect(VnRect const& clip);

    VnFixed GetFrontZ() const { return mFrontZ; }
    VnFixed GetBackZ() const { return mBackZ; }
    Box2t<VnFixed> const& GetWindowRegion() const { return mWindowRegion; }
    // left, top, right, bottom in screen pixels.
    float const* GetScreenRect() const { return mScreenRect; }
    VnFixed GetScreenRotation() const { return mScreenRotation; }

    // The current model transform, written by mesh nodes before each draw.
    ModelTransform& CurrentModel() { return mModelTransforms[mModelTransforms.GetCount() - 1]; }
    ModelTransform const& CurrentModel() const {
        return mModelTransforms[mModelTransforms.GetCount() - 1];
    }

    void EnsureValidEyeCachedValues();
    FMat44 const& GetViewMatrix() const { return mViewMatrix; }

protected:
    DisplayContext* mDisplayContext = nullptr;
    float mScreenRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Box2t<VnFixed> mWindowRegion;
    VnFixed mFrontZ;
    VnFixed mBackZ;
    RigidTransform mEye;
    Array<ModelTransform> mModelTransforms{32};
    bool mEyeCacheValid = false;
    FMat44 mViewMatrix = FMat44::Identity();
    FVec3 mLightDirection;
    Color888 mLightColour;
    Color888 mAmbientColour;
    VnFixed mScreenRotation = VnFixed(0);
};

// The camera window over OpenGL ES: projection, viewport and one model-view matrix per
// mesh, each cached behind a validity flag. Meshes are queued into a mesh queue as render
// requests and drawn when the queue is flushed.
class GLWindowImp : public WindowImp {
public:
    GLWindowImp() = default;
    ~GLWindowImp() override;

    void SetScreenRotation(VnFixed const& angle) override;
    void SetDirectionalLightColor(Color888 const& colour) override;
    void SetAmbientLightColor(Color888 const& colour) override;
    void ModelToEye(FVec3 const& in, FVec3& out) const override;
    bool Draw(MeshNode const* mesh, bool flag, int number) override;
    void Clear(Color888 const&) override {}
    void ClearZ(VnFixed) override {}
    void DisplayContextIsShuttingDown() override {}
    void DisplayContextIsBackOnline() override {}
    void BeginFrame() override {}
    void EndFrame() override {}
    void ActivateWindow() override {}
    void UpdatedScreenOrWindow() override { mProjectionValid = false; }
    void ModelPositionChanged() override { mModelViewDirty = true; }
    void ModelOrientationChanged() override { mModelViewDirty = true; }
    void ModelScalingChanged() override { mModelViewDirty = true; }
    void EyeChanged() override;
    virtual int GetNumTrianglesDrawn() const { return 10; }

    // The queue that receives this window's render requests (owned by whoever flushes it).
    void SetMeshQueue(MeshQueue* queue) { mMeshQueue = queue; }
    MeshQueue* GetMeshQueue() const { return mMeshQueue; }
    // The application's game orientation (1 portrait, 2 a quarter turn, 4 upside down,
    // 8 three quarters), used to place the GL viewport on the device.
    void SetGameOrientation(int orientation) { mGameOrientation = orientation; }
    // The device size the viewport is placed on; without one the display context's
    // video mode is used.
    void SetDeviceSize(int width, int height) {
        mDeviceWidth = width;
        mDeviceHeight = height;
    }

    // Loads the projection matrix and sets the GL viewport.
    void SetProjection();
    FMat44 const& GetProjectionMatrix();
    FMat44 const& GetScreenRotationMatrix();
    void EnsureValidModelView();
    FMat44 const& GetModelViewMatrix() const { return mModelViewMatrix; }
    // Points GL_LIGHT0 along the light direction in the current model's frame.
    void UpdateLightDirectionForCurrentModel();
    // The same for a model of the given orientation (a queued mesh's own).
    void UpdateLightDirectionForModel(FQuaternion const& orientation);

    // The glViewport rectangle (x, y, width, height) for a screen rectangle on a device
    // of the given size in a game orientation.
    static void ComputeViewport(int orientation, float const screenRect[4], int deviceWidth,
                                int deviceHeight, int out[4]);

private:
    FMat44 mModelViewMatrix = FMat44::Identity();
    FMat44 mModelMatrix = FMat44::Identity();
    bool mModelViewDirty = true;
    FMat44 mProjectionMatrix = FMat44::Identity();
    bool mProjectionValid = false;
    FMat44 mScreenRotationMatrix = FMat44::Identity();
    bool mScreenRotationValid = false;
    MeshQueue* mMeshQueue = nullptr;
    int mGameOrientation = 1;
    int mDeviceWidth = 0;
    int mDeviceHeight = 0;
};
