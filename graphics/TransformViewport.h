#pragma once

#include <cstdint>

#include "framework/Matrix.h"
#include "framework/Quaternion.h"
#include "graphics/Viewport.h"

// A viewport whose children are drawn rotated and scaled about its content origin. Clipping
// goes through the depth buffer, so that rotated content is still cut to the rectangle.
class VnTransformViewport : public Viewport {
public:
    static constexpr int kTypeId = 116;

    VnTransformViewport() = default;
    ~VnTransformViewport() override = default;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnDraw(DisplayContext& context) const override;
    Component* GetHitTestComponent(int16_t x, int16_t y) override;
    void OnRectChange() override {
        mDirty = true;
        Viewport::OnRectChange();
    }
    void OnOffsetChange() override { mDirty = true; }

    // A new rotation or scale rebuilds the matrix at the next drawing and asks for that
    // drawing (an animation through the channels shows by itself).
    void ResetRotation();
    void SetRotation(FQuaternion const& rotation);
    void SetScale(FVec3 const& scale);
    FQuaternion const& GetRotation() const { return mRotation; }
    FVec3 const& GetScale() const { return mScale; }
    FMat44 const& GetMatrix() const { return mMatrix; }

    // Rebuilds the matrix T R S for the context's drawing origin.
    void ComputeTransformMatrix(DisplayContext& context) const;

private:
    mutable FMat44 mMatrix = FMat44::Identity();
    mutable bool mDirty = true;
    mutable FQuaternion mRotation{VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)};
    mutable Vector2<short> mCachedOrigin;
    FVec3 mScale{VnFixed(1), VnFixed(1), VnFixed(1)};
};
