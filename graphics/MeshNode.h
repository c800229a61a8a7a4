#pragma once

#include <cstdint>

#include "framework/Sphere.h"
#include "graphics/Node.h"

class Appearance;
class IndexBuffer;
class SimpleVertexBuffer;

// The leaf that carries geometry: vertex and index buffers, an appearance, bounds and a
// lightable flag. Drawing queues one render request through the camera window; picking
// tests the bounding sphere and then the triangles.
class MeshNode : public Node {
public:
    static constexpr int kTypeId = 25;

    MeshNode() = default;
    ~MeshNode() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void Draw(Window& window) const override;
    bool ContainsLocallyDrawnMeshRecursively(Window&) const override { return true; }
    void FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                      FVec3 const& direction, VnFixed length) override;
    void SetVisible(bool visible) override { mVisible = visible; }
    bool IsVisible() const override { return mVisible; }

    virtual void SetIsLightable(bool lightable) { mLightable = lightable; }
    // Replaces the appearance; the previous one goes back to the caller.
    virtual void SetAppearance(Appearance* appearance) { mAppearance = appearance; }
    // The bounding sphere; null when the bounds are a box.
    virtual Sphere const* GetBoundingSphere() const { return mSphere; }

    // Hands the window's model transform to the camera window: 0, or -1 when invisible.
    int PrepareDraw(Window& window) const;

    // Takes the buffers (owned from now on) and a bounding sphere.
    void SetGeometry(SimpleVertexBuffer* vertices, IndexBuffer* indices);
    void SetBoundingSphere(Sphere const& sphere);

    SimpleVertexBuffer* GetVertexBuffer() const { return mVertexBuffer; }
    IndexBuffer* GetIndexBuffer() const { return mIndexBuffer; }
    Appearance* GetAppearance() const { return mAppearance; }
    bool IsLightable() const { return mLightable; }
    bool BoundsAreBox() const { return mBoundsAreBox; }
    float const* GetBoundingBox() const { return mBox; }
    FVec3 const& GetBoundsCentre() const { return mBoundsCentre; }

    // Reads the package form. Indices that reach past the vertex buffer fail the load.
    void OnSerialize(Package& package);

protected:
    SimpleVertexBuffer* mVertexBuffer = nullptr;
    IndexBuffer* mIndexBuffer = nullptr;
    Appearance* mAppearance = nullptr;
    Sphere* mSphere = nullptr;
    float* mBox = nullptr;
    FVec3 mBoundsCentre{VnFixed(0), VnFixed(0), VnFixed(0)};
    bool mLightable = false;
    bool mVisible = true;
    bool mBoundsAreBox = false;
};
