/*
 * Draws a viewport's children through a rotation-and-scale matrix and maps hit points back through
 * the same matrix. SetRotation, SetScale and rect or offset changes only mark the matrix dirty.
 * OnDraw rebuilds it with ComputeTransformMatrix when it is dirty or when the context's drawing
 * origin has moved, because the translation holds that origin. Drawing marks the visible rectangle
 * in the depth buffer, then draws the children under the matrix with a very wide clipping
 * rectangle, so the depth mark cuts the turned content. Hit testing reuses the cached matrix, so
 * it follows the last drawing.
 */
#include "graphics/TransformViewport.h"

#include <algorithm>
#include <cmath>

#include "framework/Controller.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "graphics/Node.h"

ClassRecord const* VnTransformViewport::AsClass() {
    return LinkClass(kTypeId, Viewport::AsClass());
}

ClassRecord const* VnTransformViewport::GetClass() const {
    return AsClass();
}

void VnTransformViewport::ResetRotation() {
    // FQuaternion takes w first, as the normalisation in ComputeTransformMatrix shows, so this is
    // the identity rotation. It goes through SetRotation, so an unchanged value causes no redraw.
    SetRotation(FQuaternion(VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)));
}

void VnTransformViewport::SetRotation(FQuaternion const& rotation) {
    // Equal values return early, so a controller that repeats a value each frame marks nothing
    // dirty and asks for no drawing.
    if (!(rotation == mRotation)) {
        mRotation = rotation;
        mDirty = true;
        Invalidate();
    }
}

void VnTransformViewport::SetScale(FVec3 const& scale) {
    if (!(scale == mScale)) {
        mScale = scale;
        mDirty = true;
        Invalidate();
    }
}

void VnTransformViewport::ControlValue(int channel, bool set, Controller* controller) {
    // A missing controller, or any channel other than content rotation and scale, goes to Viewport
    // unchanged.
    if (controller == nullptr ||
        (channel != Channel::kContentRotation && channel != Channel::kContentScale)) {
        Viewport::ControlValue(channel, set, controller);
        return;
    }
    if (channel == Channel::kContentRotation) {
        // With set, the controller's value is applied; otherwise the current value is written into
        // the controller.
        if (set) {
            SetRotation(controller->GetFQuaternionValue());
        } else {
            controller->SetValue(mRotation);
        }
    } else {
        if (set) {
            SetScale(controller->GetFVec3Value());
        } else {
            controller->SetValue(mScale);
        }
    }
}

void VnTransformViewport::ComputeTransformMatrix(DisplayContext& context) const {
    // q refers to the mutable mRotation, so the normalised quaternion is stored back. A zero
    // quaternion is left as it is.
    FQuaternion& q = mRotation;
    const VnFixed length = Sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > VnFixed(0)) {
        q = FQuaternion(q.w / length, q.x / length, q.y / length, q.z / length);
    }
    mMatrix = RotationMatrix(q);
    // The first three entries of each of the first three columns are multiplied by the x, y and z
    // scale, giving R times S. With scale (2,1,1) only the first column doubles.
    for (int row = 0; row < 3; ++row) {
        mMatrix.m[row] *= mScale.x;
        mMatrix.m[4 + row] *= mScale.y;
        mMatrix.m[8 + row] *= mScale.z;
    }
    const Vector2<short> offset = GetOffset();
    // The translation is where content (0,0) lands in absolute coordinates: context origin plus
    // left minus offset. For example, origin 100, left 20 and offset 5 give 115.
    mMatrix.m[12] = VnFixed(context.GetOriginX() + GetLeft() - offset.x);
    mMatrix.m[13] = VnFixed(context.GetOriginY() + GetTop() - offset.y);
    mMatrix.m[14] = VnFixed(0);
}

void VnTransformViewport::OnDraw(DisplayContext& context) const {
    // Both the matrix and the clip are changed below and restored at the end.
    const FMat44 savedMatrix = context.GetModelViewMatrix();
    const int16_t savedClip[4] = {context.GetClipX(), context.GetClipY(), context.GetClipWidth(),
                                  context.GetClipHeight()};
    const Vector2<short> origin(context.GetOriginX(), context.GetOriginY());
    // The matrix is rebuilt only when something marked it dirty or when the origin differs from
    // the one built into its translation.
    if (mDirty || !(origin == mCachedOrigin)) {
        ComputeTransformMatrix(context);
        mCachedOrigin = origin;
        mDirty = false;
    }
    const Vector2<short> offset = GetOffset();
    const auto dx = static_cast<int16_t>(GetLeft() - offset.x);
    const auto dy = static_cast<int16_t>(GetTop() - offset.y);
    // The shift into content coordinates is applied only to work out and mark the clip area. It is
    // undone before the matrix is multiplied in.
    context.OffsetBy(dx, dy);
    // The visible area as a plain viewport computes it, in content coordinates.
    const int originX = context.GetOriginX();
    const int originY = context.GetOriginY();
    int x0 = context.GetClipX() - originX;
    int y0 = context.GetClipY() - originY;
    int x1 = x0 + context.GetClipWidth();
    int y1 = y0 + context.GetClipHeight();
    if (IsClipping()) {
        x0 = std::max(x0, static_cast<int>(offset.x));
        y0 = std::max(y0, static_cast<int>(offset.y));
        x1 = std::min(x1, offset.x + GetWidth());
        y1 = std::min(y1, offset.y + GetHeight());
    }
    const bool visible = x1 - x0 > 0 && y1 - y0 > 0;
    if (visible) {
        context.SetAbsoluteClippingRect(
            static_cast<int16_t>(x0 + originX), static_cast<int16_t>(y0 + originY),
            static_cast<int16_t>(x1 - x0), static_cast<int16_t>(y1 - y0));
        // The visible rectangle goes into the depth buffer, so drawing the children is still cut
        // to it after rotation.
        context.DrawClipRectInZBuffer();
    }
    context.OffsetBy(static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
    // The matrix already carries the origin, so the context origin is zeroed to avoid adding it
    // twice. The clip is widened so that only the depth mark limits the children.
    context.MultModelViewMatrix(mMatrix);
    const int16_t baseX = context.GetOriginX();
    const int16_t baseY = context.GetOriginY();
    context.OffsetBy(static_cast<int16_t>(-baseX), static_cast<int16_t>(-baseY));
    context.SetAbsoluteClippingRect(-15000, -15000, 30000, 30000);
    if (visible) {
        DrawChildList(context);
        // The depth mark is cleared only when it was drawn, so later siblings are not cut by it.
        context.ClearClipRectInZBuffer();
    }
    // State is restored in reverse order: origin, then matrix, then clip.
    context.OffsetBy(baseX, baseY);
    context.SetModelViewMatrix(savedMatrix);
    context.SetAbsoluteClippingRect(savedClip[0], savedClip[1], savedClip[2], savedClip[3]);
}

Component* VnTransformViewport::GetHitTestComponent(int16_t x, int16_t y) {
    if (!IsVisible() || !HitTest(x, y)) {
        return nullptr;
    }
    Viewport* parent = GetViewport();
    const int parentLeft = parent != nullptr ? parent->GetAbsoluteLeft() : 0;
    const int parentTop = parent != nullptr ? parent->GetAbsoluteTop() : 0;
    // The parent's absolute position is added to the point, so it matches the absolute translation
    // stored in mMatrix.
    const float px = static_cast<float>(x + parentLeft);
    const float py = static_cast<float>(y + parentTop);
    FMat44 const& m = mMatrix;
    const float tx = m.m[12].ToFloat(), ty = m.m[13].ToFloat(), tz = m.m[14].ToFloat();
    const float r0 = m.m[0].ToFloat(), r1 = m.m[4].ToFloat(), r2 = m.m[8].ToFloat();
    // k is the squared length of the first column. A zero x scale makes k 0; the matrix then
    // cannot be inverted, so nothing is hit.
    const float k = r0 * r0 + r1 * r1 + r2 * r2;
    if (k <= 0.0f) {
        return nullptr;
    }
    const float vx = px - tx, vy = py - ty, vz = -tz;
    // These are dot products of v with the first two columns, divided by k. For rotation R and a
    // uniform scale s this gives R transposed times v over s. With scale 2 and no rotation, k is 4
    // and qx is vx / 2.
    const float qx = (m.m[0].ToFloat() * vx + m.m[1].ToFloat() * vy + m.m[2].ToFloat() * vz) / k;
    const float qy = (m.m[4].ToFloat() * vx + m.m[5].ToFloat() * vy + m.m[6].ToFloat() * vz) / k;
    // The translation is added back and the parent position removed, giving parent coordinates.
    // floor rounds negative fractions downward.
    const auto lx = static_cast<int16_t>(std::floor(tx + qx - parentLeft));
    const auto ly = static_cast<int16_t>(std::floor(ty + qy - parentTop));
    // The point was tested against the rectangle on screen above; turned back it may lie
    // outside the unturned rectangle, so the children are asked directly (front-most
    // first) with it in content coordinates.
    const Vector2<short> offset = GetOffset();
    const auto cx = static_cast<int16_t>(lx - GetLeft() + offset.x);
    const auto cy = static_cast<int16_t>(ly - GetTop() + offset.y);
    // Children are tried from the highest index, the front-most first, as in Viewport; null
    // entries are skipped.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        Component* child = GetChild(i);
        if (child == nullptr) {
            continue;
        }
        if (Component* hit = child->GetHitTestComponent(cx, cy)) {
            return hit;
        }
    }
    // No child took the point, so the viewport itself is tested as a plain component.
    return Component::GetHitTestComponent(x, y);
}
