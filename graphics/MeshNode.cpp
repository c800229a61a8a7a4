/*
 * Implements the geometry leaf. The destructor hands every buffer and bound it holds back for
 * release. Draw pushes the window's model transform to the camera window through PrepareDraw and
 * then queues the mesh. Picking pre-tests the bounding sphere, then walks the index buffer three
 * indices at a time, keeping the nearest positive hit in the shared SegmentIntersection.
 * OnSerialize reads a fixed order (two flag bytes, three pointers, bounds, a lightable byte) and
 * then checks the indices against the vertex count.
 */
#include "graphics/MeshNode.h"

#include "framework/Package.h"
#include "graphics/IndexBuffer.h"
#include "graphics/RenderState.h"
#include "graphics/VertexBuffer.h"

namespace {

// Copies the next four bytes of the package straight into a float that starts at 0.0.
float ReadFloat(Package& package) {
    float f = 0.0f;
    package.SerializeBytes(&f, 4);
    return f;
}

} // namespace

MeshNode::~MeshNode() {
    SafeRelease(mVertexBuffer);
    SafeRelease(mIndexBuffer);
    SafeRelease(mAppearance);
    // The box comes from new float[6] in OnSerialize, so it goes through the block release, not
    // SafeRelease.
    SafeReleaseBlock(mBox);
    SafeRelease(mSphere);
}

ClassRecord const* MeshNode::AsClass() {
    return LinkClass(kTypeId, Node::AsClass());
}

ClassRecord const* MeshNode::GetClass() const {
    return AsClass();
}

void MeshNode::SetGeometry(SimpleVertexBuffer* vertices, IndexBuffer* indices) {
    mVertexBuffer = vertices;
    mIndexBuffer = indices;
}

void MeshNode::SetBoundingSphere(Sphere const& sphere) {
    // The sphere is allocated on the first call only; later calls copy into it. Clearing the box
    // flag makes the stored centre the sphere's.
    if (mSphere == nullptr) {
        mSphere = new Sphere(sphere);
    } else {
        *mSphere = sphere;
    }
    mBoundsCentre = sphere.centre;
    mBoundsAreBox = false;
}

int MeshNode::PrepareDraw(Window& window) const {
    if (!mVisible) {
        return -1;
    }
    WindowImp* camera = window.cameraWindow;
    WindowImp::ModelTransform& model = camera->CurrentModel();
    // Each part of the transform is set and then announced to the camera before the next one.
    model.position = window.modelPosition;
    camera->ModelPositionChanged();
    model.orientation = window.modelOrientation;
    camera->ModelOrientationChanged();
    model.scaling = window.modelScaling;
    camera->ModelScalingChanged();
    return 0;
}

void MeshNode::Draw(Window& window) const {
    if (!mVisible || window.cameraWindow == nullptr) {
        return;
    }
    // Visibility was checked above, so PrepareDraw's -1 cannot occur here.
    PrepareDraw(window);
    window.cameraWindow->Draw(this, false, 16);
}

void MeshNode::FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                            FVec3 const& direction, VnFixed length) {
    // A mesh bounded by a box has no sphere to pre-test: its triangles are tested directly.
    if (mSphere != nullptr &&
        !SegmentIntersection::SegmentIntersectsSphere(origin, direction, length, *mSphere)) {
        return;
    }
    if (mIndexBuffer == nullptr || mVertexBuffer == nullptr) {
        return;
    }
    uint16_t const* indices = mIndexBuffer->GetIndices();
    const int32_t count = mIndexBuffer->GetCount();
    const int32_t vertexCount = mVertexBuffer->GetVertexCount();
    // A trailing partial triangle is never tested: with 7 indices, the triangles at 0 and 3 are
    // tested and index 6 is ignored.
    for (int32_t i = 0; i + 2 < count; i += 3) {
        // A triangle naming a vertex past the buffer is skipped instead of read.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount ||
            indices[i + 2] >= vertexCount) {
            continue;
        }
        FVec3 p0, p1, p2;
        mVertexBuffer->GetVertexPos(static_cast<short>(indices[i]), p0);
        mVertexBuffer->GetVertexPos(static_cast<short>(indices[i + 1]), p1);
        mVertexBuffer->GetVertexPos(static_cast<short>(indices[i + 2]), p2);
        VnFixed t, u, v;
        // hit may already hold a mesh from an earlier node; only a hit in front of the origin (t >
        // 0) and nearer than it replaces it.
        if (SegmentIntersection::IntersectTriangleWithCull(origin, direction, p0, p1, p2, t, u,
                                                           v) &&
            t > VnFixed(0) && (hit.mesh == nullptr || t < hit.distance)) {
            hit.mesh = this;
            hit.distance = t;
        }
    }
}

void MeshNode::OnSerialize(Package& package) {
    Node::OnSerialize(package);
    uint8_t box = 0, visible = 0;
    package.SerializeBytes(&box, 1);
    package.SerializeBytes(&visible, 1);
    mBoundsAreBox = box != 0;
    mVisible = visible != 0;
    mVertexBuffer = static_cast<SimpleVertexBuffer*>(
        package.SerializePointer(SimpleVertexBuffer::kTypeId, false, false));
    mIndexBuffer =
        static_cast<IndexBuffer*>(package.SerializePointer(IndexBuffer::kTypeId, false, false));
    mAppearance =
        static_cast<Appearance*>(package.SerializePointer(Appearance::kTypeId, true, false));
    // The sphere form is centre x, y, z and then the radius; the box form is six floats followed
    // by the centre.
    if (!mBoundsAreBox) {
        const float x = ReadFloat(package), y = ReadFloat(package), z = ReadFloat(package);
        const float r = ReadFloat(package);
        mBoundsCentre = FVec3(VnFixed::FromFloat(x), VnFixed::FromFloat(y), VnFixed::FromFloat(z));
        mSphere = new Sphere(mBoundsCentre, VnFixed::FromFloat(r));
    } else {
        mBox = new float[6];
        for (int i = 0; i < 6; ++i) {
            mBox[i] = ReadFloat(package);
        }
        const float x = ReadFloat(package), y = ReadFloat(package), z = ReadFloat(package);
        mBoundsCentre = FVec3(VnFixed::FromFloat(x), VnFixed::FromFloat(y), VnFixed::FromFloat(z));
    }
    uint8_t lightable = 0;
    package.SerializeBytes(&lightable, 1);
    if (lightable != 0) {
        SetIsLightable(true);
    }
    // Every index must name a vertex: a mesh that breaks this would draw and pick
    // outside its arrays.
    if (mIndexBuffer != nullptr) {
        // A missing vertex buffer counts as zero vertices.
        const int32_t vertices = mVertexBuffer != nullptr ? mVertexBuffer->GetVertexCount() : 0;
        if (!mIndexBuffer->IndicesBelow(vertices)) {
            package.FailLoad();
        }
    }
}
