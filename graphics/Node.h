#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "framework/Matrix.h"
#include "framework/Quaternion.h"
#include "framework/TimeControlled.h"
#include "framework/Vector.h"
#include "graphics/Camera.h"

class KeyFrameSequence;
class Package;
class TimeSystem;

// Package type ids of node classes this system reserves but does not build: a package may
// count them in its size block, nothing reads them inline.
constexpr int kLODNodeTypeId = 24;
constexpr int kAlwaysFacingNodeTypeId = 77;
constexpr int kNode2DTypeId = 82;

// The rotation matrix of a quaternion (w, x, y, z), used as stored (not normalised).
FMat44 RotationMatrix(FQuaternion const& q);

// A node of the scene graph: drawn through a Window, picked with a segment, animated
// through ControlValue. Nodes form a tree in which each node has one owner.
class Node : public TimeControlled {
public:
    static constexpr int kTypeId = 22;

    Node() = default;
    ~Node() override = default;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    // Queues the meshes of the subtree through the window's camera window.
    virtual void Draw(Window& window) const = 0;
    // Whether the subtree holds a mesh that no invisible group cuts off.
    virtual bool ContainsLocallyDrawnMeshRecursively(Window& window) const = 0;
    // Updates the record with the nearest mesh of the subtree the segment meets (origin,
    // unit direction and length in the parent's frame).
    virtual void FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                              FVec3 const& direction, VnFixed length) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;

    bool GetIsInSkeleton() const { return mInSkeleton; }
    void SetIsInSkeleton(bool inSkeleton) { mInSkeleton = inSkeleton; }

    void OnSerialize(Package& package);

private:
    bool mInSkeleton = false;
};

// An ordered list of owned children, drawn in index order while the group is visible.
class GroupNode : public Node {
public:
    static constexpr int kTypeId = 23;

    // Capacity 0 or less takes no storage yet; otherwise room for max(capacity, 32).
    explicit GroupNode(int capacity = 8);
    ~GroupNode() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void Draw(Window& window) const override;
    bool ContainsLocallyDrawnMeshRecursively(Window& window) const override;
    void FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                      FVec3 const& direction, VnFixed length) override;
    void SetVisible(bool visible) override { mVisible = visible; }
    bool IsVisible() const override { return mVisible; }

    // Appends the child (the group takes it over); returns its index.
    int InsertChild(Node* child);
    // Removes the last occurrence; the caller takes the child back.
    void RemoveChild(Node* child) { mChildren.Remove(child); }
    void RemoveChildAt(int index) { mChildren.RemoveAt(index); }
    int GetNumChildren() const { return mChildren.GetCount(); }
    Node* GetChild(int index) const { return mChildren[index]; }
    int GetCapacity() const { return mChildren.GetCapacity(); }

    void OnSerialize(Package& package);

private:
    PtrArray<Node> mChildren{32};
    bool mVisible = true;
};

// A node that composes its own transform into the window while its one child draws.
class TransformNode : public Node {
public:
    static constexpr int kTypeId = 54;

    TransformNode() = default;
    ~TransformNode() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void Draw(Window& window) const override;
    bool ContainsLocallyDrawnMeshRecursively(Window& window) const override;
    void FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                      FVec3 const& direction, VnFixed length) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;

    // Replaces the child; a previous child goes back to the caller.
    void SetChild(Node* child) { mChild = child; }
    Node* GetChild() const { return mChild; }
    bool IsIdentity() const { return mIdentity; }

    // A time system animating this node and up to two transform nodes below it.
    TimeSystem* Attach(PtrArray<KeyFrameSequence>* sequences);

    void OnSerialize(Package& package);

protected:
    // The window state a transform changes, saved while the child draws.
    struct Saved {
        FVec3 position;
        FQuaternion orientation;
        FVec3 scaling;
        bool noScaling;
    };
    virtual void Apply(Window& window) const = 0;
    // The segment carried into the child's frame.
    virtual void MapSegment(FVec3& origin, FVec3& direction, VnFixed& length) const = 0;

    bool mIdentity = true;

private:
    Node* mChild = nullptr;
};

class TranslationNode : public TransformNode {
public:
    static constexpr int kTypeId = 26;

    TranslationNode() = default;
    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();
    void ControlValue(int channel, bool set, Controller* controller) override;

    void SetPosition(FVec3 const& position);
    FVec3 const& GetPosition() const { return mPosition; }
    void ApplyTransforms(Window& window) const;

    void OnSerialize(Package& package);

protected:
    void Apply(Window& window) const override { ApplyTransforms(window); }
    void MapSegment(FVec3& origin, FVec3& direction, VnFixed& length) const override;

private:
    FVec3 mPosition{VnFixed(0), VnFixed(0), VnFixed(0)};
};

class RotationNode : public TransformNode {
public:
    static constexpr int kTypeId = 27;

    RotationNode() = default;
    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();
    void ControlValue(int channel, bool set, Controller* controller) override;

    void SetOrientation(FQuaternion const& orientation);
    FQuaternion const& GetOrientation() const { return mOrientation; }
    void ApplyTransforms(Window& window) const;

    void OnSerialize(Package& package);

protected:
    void Apply(Window& window) const override { ApplyTransforms(window); }
    void MapSegment(FVec3& origin, FVec3& direction, VnFixed& length) const override;

private:
    FQuaternion mOrientation{VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0)};
};

class ScalingNode : public TransformNode {
public:
    static constexpr int kTypeId = 55;

    ScalingNode() = default;
    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();
    void ControlValue(int channel, bool set, Controller* controller) override;

    void SetScaling(FVec3 const& scaling);
    FVec3 GetScaling() const { return mScaling; }
    void ApplyTransforms(Window& window) const;

    void OnSerialize(Package& package);

protected:
    void Apply(Window& window) const override { ApplyTransforms(window); }
    void MapSegment(FVec3& origin, FVec3& direction, VnFixed& length) const override;

private:
    FVec3 mScaling{VnFixed(1), VnFixed(1), VnFixed(1)};
};

// Adds the scene-graph classes (groups, transform nodes, meshes, skinned meshes,
// skeletons, animations, node animations) and the render state classes to the object
// reader's type table. Repeated calls are harmless.
void RegisterSceneGraphTypes();
