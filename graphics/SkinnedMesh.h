#pragma once

#include <cstdint>

#include "graphics/MeshNode.h"

class VnSkeleton;

// A mesh whose vertices follow the bones of a skeleton. Each vertex is the weighted blend of
// its bones (weights in 64ths) applied to offsets computed once from the bind pose.
//
// Bone-influence stream, per vertex in order: a bone byte (bits 0-6 the bone's index in the
// skeleton's list, bit 7 another influence follows), then, when bit 7 is set, a signed
// weight byte; the last influence takes 64 minus the other weights.
class SkinnedMeshNode : public MeshNode {
public:
    static constexpr int kTypeId = 100;

    SkinnedMeshNode() = default;
    ~SkinnedMeshNode() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void Draw(Window& window) const override;
    Sphere const* GetBoundingSphere() const override;

    // Reads the package form. A stream that does not match the vertex buffer or names a
    // bone outside the skeleton fails the load.
    void OnSerialize(Package& package);
    // Takes a skeleton (owned) and a copy of an influence stream for a mesh built in code,
    // then prepares the offsets; false (nothing taken) when the stream is not valid.
    bool SetSkin(VnSkeleton* skeleton, uint8_t const* stream, int16_t length);

    void PrecalculateVerticesForBone();
    int GetMatricesForBoneRecursively(Node* node, FMat44* matrices, FMat44 const& parent,
                                      int index) const;
    void TransformVertices(SimpleVertexBuffer& target) const;

    // The time system animating the skeleton (one controller per transform node).
    TimeSystem* Attach(PtrArray<KeyFrameSequence>* sequences);

    VnSkeleton* GetSkeleton() const { return mSkeleton; }
    int16_t GetInfluenceCount() const { return mInfluenceCount; }
    FVec3 const* GetInfluenceOffsets() const { return mOffsets; }

    // Whether a stream covers exactly `vertices` vertices with bones below `bones`;
    // gives its influence count.
    static bool ValidateStream(uint8_t const* stream, int length, int vertices, int bones,
                               int& influences);

private:
    void Prepare();

    VnSkeleton* mSkeleton = nullptr;
    uint8_t* mStream = nullptr;
    int16_t mStreamLength = 0;
    int16_t mInfluenceCount = 0;
    FVec3* mOffsets = nullptr;
    FVec3* mNormalOffsets = nullptr;
    mutable FMat44* mBoneMatrices = nullptr;
    FVec3 mRootTranslation{VnFixed(0), VnFixed(0), VnFixed(0)};
    Sphere* mResultSphere = nullptr;
};
