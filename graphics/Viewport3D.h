#pragma once

#include <cstdint>

#include "graphics/Camera.h"
#include "graphics/Component.h"
#include "graphics/MeshQueue.h"

class GLWindowImp;
class Node;

// A component that renders a scene graph through its own camera window inside its
// rectangle. The window is set up lazily for the current clipping rectangle and absolute
// position, and again whenever either changes.
class Viewport3D : public Component {
public:
    static constexpr int kTypeId = 69;

    Viewport3D();
    ~Viewport3D() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void OnDraw(DisplayContext& context) const override;
    void OnRectChange() override { mWindowValid = false; }
    void OnAbsoluteRectChange() override { mWindowValid = false; }

    // The scene drawn (owned from now on).
    void SetSceneGraph(Node* root) { mSceneRoot = root; }
    Node* GetSceneGraph() const { return mSceneRoot; }
    // Near and far distances.
    void SetWindowClipping(VnFixed const& front, VnFixed const& back);
    void SetWindowHalfWidth(VnFixed const& halfWidth);
    void SetWindowHalfHeight(VnFixed const& halfHeight);
    void SetWindowCentre(float x, float y) {
        mCentre[0] = x;
        mCentre[1] = y;
        mWindowValid = false;
    }
    void Init();

    // The window settings as set or read from a package.
    float GetWindowFrontDistance() const { return mFrontDistance; }
    float GetWindowBackDistance() const { return mBackDistance; }
    float GetWindowHalfWidth() const { return mHalfWidth; }
    float GetWindowHalfHeight() const { return mHalfHeight; }
    float GetWindowCentreX() const { return mCentre[0]; }
    float GetWindowCentreY() const { return mCentre[1]; }

    // Sets the camera window up for a clipping rectangle and the component's absolute
    // position; false when nothing of the component is visible.
    bool EnsureCorrectWindowParameters(int16_t clipX, int16_t clipY, int16_t clipW, int16_t clipH,
                                       int16_t absLeft, int16_t absTop) const;

    GLWindowImp& GetCameraWindow() const { return *mCamera; }
    Window& GetDrawContext() const { return mWindow; }
    bool IsWindowValid() const { return mWindowValid; }

    // Package form: the Component fields, eye position and orientation, scene root,
    // back and front distances, window centre, half width, half height.
    void OnSerialize(Package& package);

private:
    GLWindowImp* mCamera;
    mutable Window mWindow;
    float mBackDistance = 30.0f;
    float mFrontDistance = 0.25f;
    float mCentre[2] = {0.0f, 0.0f};
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    mutable bool mWindowValid = false;
    mutable int16_t mCachedClip[4] = {0, 0, 0, 0};
    // The absolute left and top the window was set up for.
    mutable int16_t mCachedPosition[2] = {0, 0};
    Node* mSceneRoot = nullptr;
    // Used when the display context keeps no mesh queue of its own.
    mutable MeshQueue mOwnQueue;
};

// Adds the 3D viewport to the object reader's type table (with the scene-graph classes).
void RegisterViewport3DTypes();
