/*
 * Deforms a mesh by the bones of its skeleton. Loading or SetSkin checks the bone-influence stream
 * against the vertex count and the skeleton size. Prepare then records the bind-pose root
 * translation, turns every influence into an offset in its bone's bind-pose frame, and allocates
 * the bone matrices and the result sphere. At each draw, TransformVertices rebuilds the bone
 * matrices from the current pose, in the same pre-order as the stream's bone indexes. It then
 * writes each vertex as the weighted blend of its offsets carried through those matrices. Attach
 * builds the controllers that move those bones.
 */
#include "graphics/SkinnedMesh.h"

#include <cstring>

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "graphics/Messages.h"
#include "graphics/Skeleton.h"
#include "graphics/VertexBuffer.h"

namespace {

// The parent matrix times a local one, for affine matrices (column-major).
FMat44 Compose(FMat44 const& p, FMat44 const& l) {
    // Multiplies only the 3x3 rotation-scale parts. The bottom row is treated as 0 0 0 1, which is
    // why it is overwritten after the loops.
    FMat44 r;
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            r.m[4 * col + row] = p.m[row] * l.m[4 * col] + p.m[4 + row] * l.m[4 * col + 1] +
                                 p.m[8 + row] * l.m[4 * col + 2];
        }
    }
    // Translation is the parent's rotation-scale applied to the local translation, plus the parent
    // translation. With identity rotations, a parent at (1,0,0) and a local (2,0,0) give (3,0,0).
    for (int row = 0; row < 3; ++row) {
        r.m[12 + row] =
            p.m[row] * l.m[12] + p.m[4 + row] * l.m[13] + p.m[8 + row] * l.m[14] + p.m[12 + row];
    }
    r.m[3] = r.m[7] = r.m[11] = VnFixed(0);
    r.m[15] = VnFixed(1);
    return r;
}

} // namespace

SkinnedMeshNode::~SkinnedMeshNode() {
    SafeRelease(mSkeleton);
    SafeReleaseBlock(mOffsets);
    SafeReleaseBlock(mNormalOffsets);
    SafeReleaseBlock(mBoneMatrices);
    SafeRelease(mResultSphere);
    SafeReleaseBlock(mStream);
}

ClassRecord const* SkinnedMeshNode::AsClass() {
    return LinkClass(kTypeId, MeshNode::AsClass());
}

ClassRecord const* SkinnedMeshNode::GetClass() const {
    return AsClass();
}

// Each vertex takes one or more bone bytes, and a set bit 7 must be followed by a weight byte.
// Example: two vertices with bytes {0x81, 32, 2, 1} pass with three influences when there are at
// least three bones.
bool SkinnedMeshNode::ValidateStream(uint8_t const* stream, int length, int vertices, int bones,
                                     int& influences) {
    influences = 0;
    int at = 0;
    for (int v = 0; v < vertices; ++v) {
        while (true) {
            if (at >= length) {
                return false;
            }
            const uint8_t bone = stream[at++];
            // Only the low seven bits index the bone, so a bone number must be below the
            // skeleton's node count.
            if ((bone & 0x7f) >= bones) {
                return false;
            }
            ++influences;
            if ((bone & 0x80) == 0) {
                break;
            }
            if (at >= length) {
                return false;
            }
            ++at; // weight byte
        }
    }
    // Trailing bytes fail the check. The cap keeps the count within the 16-bit mInfluenceCount.
    return at == length && influences <= 0x7fff;
}

void SkinnedMeshNode::OnSerialize(Package& package) {
    MeshNode::OnSerialize(package);
    mSkeleton =
        static_cast<VnSkeleton*>(package.SerializePointer(VnSkeleton::kTypeId, true, false));
    if (mSkeleton != nullptr) {
        // The skeleton is put back in its bind pose before any offsets are taken from it.
        mSkeleton->RestoreBindPose();
    }
    int16_t length = 0;
    package.SerializeBytes(&length, 2);
    if (length < 0) {
        package.FailLoad();
        return;
    }
    mStream = static_cast<uint8_t*>(package.PlaceData(length));
    if (mStream == nullptr) {
        return;
    }
    package.SerializeBytes(mStream, length);
    mStreamLength = length;
    package.SerializeBytes(&mInfluenceCount, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // The stream must cover every vertex, name bones of the skeleton and agree with the
    // influence count: skinning reads the offsets and matrices by these numbers.
    int influences = 0;
    // With no vertex buffer, the vertex count is zero and the load then fails below.
    const int vertices = mVertexBuffer != nullptr ? mVertexBuffer->GetVertexCount() : 0;
    // Validation must come first: Prepare dereferences the skeleton and indexes the matrices and
    // offsets by the stream's bone numbers and influence count without any checks.
    if (mSkeleton == nullptr || mVertexBuffer == nullptr ||
        !ValidateStream(mStream, mStreamLength, vertices, mSkeleton->GetNbNodes(), influences) ||
        influences != mInfluenceCount) {
        package.FailLoad();
        return;
    }
    Prepare();
}

bool SkinnedMeshNode::SetSkin(VnSkeleton* skeleton, uint8_t const* stream, int16_t length) {
    int influences = 0;
    // A mesh that already has a skeleton is refused, so nothing is replaced or leaked.
    if (skeleton == nullptr || mVertexBuffer == nullptr || mSkeleton != nullptr || length < 0 ||
        !ValidateStream(stream, length, mVertexBuffer->GetVertexCount(), skeleton->GetNbNodes(),
                        influences)) {
        return false;
    }
    mSkeleton = skeleton;
    mSkeleton->RestoreBindPose();
    // At least one byte is allocated, so mStream is never null, even for an empty stream.
    mStream = new uint8_t[length > 0 ? length : 1];
    if (length > 0) {
        std::memcpy(mStream, stream, length);
    }
    mStreamLength = length;
    // This cannot overflow: ValidateStream rejects counts above 0x7fff.
    mInfluenceCount = static_cast<int16_t>(influences);
    Prepare();
    return true;
}

void SkinnedMeshNode::Prepare() {
    if (auto* root = AsKind<TranslationNode>(mSkeleton->GetRootNode())) {
        // The bind-pose root position is remembered so GetBoundingSphere can follow later root
        // moves.
        mRootTranslation = root->GetPosition();
    }
    PrecalculateVerticesForBone();
    mResultSphere = new Sphere();
    mBoneMatrices = new FMat44[mSkeleton->GetNbNodes()];
}

// Walks the in-skeleton nodes in pre-order and writes one world matrix per node entered. It
// returns the next free slot, so slot i matches the stream's bone index i. Group nodes store their
// parent's matrix and pass it unchanged to their children. Transform nodes compose their own local
// matrix onto the parent.
int SkinnedMeshNode::GetMatricesForBoneRecursively(Node* node, FMat44* matrices,
                                                   FMat44 const& parent, int index) const {
    if (node == nullptr) {
        return index;
    }
    if (auto* group = AsKind<GroupNode>(node)) {
        matrices[index++] = parent;
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            Node* child = group->GetChild(i);
            if (child != nullptr && child->GetIsInSkeleton()) {
                index = GetMatricesForBoneRecursively(child, matrices, parent, index);
            }
        }
        return index;
    }
    auto* transform = AsKind<TransformNode>(node);
    if (transform == nullptr) {
        return index;
    }
    // A transform of a kind other than the three below keeps the identity as its local matrix.
    FMat44 local = FMat44::Identity();
    if (auto* t = AsKind<TranslationNode>(node)) {
        local.m[12] = t->GetPosition().x;
        local.m[13] = t->GetPosition().y;
        local.m[14] = t->GetPosition().z;
    } else if (auto* r = AsKind<RotationNode>(node)) {
        local = RotationMatrix(r->GetOrientation());
    } else if (auto* s = AsKind<ScalingNode>(node)) {
        const FVec3 scaling = s->GetScaling();
        local.m[0] = scaling.x;
        local.m[5] = scaling.y;
        local.m[10] = scaling.z;
    }
    const FMat44 mine = Compose(parent, local);
    matrices[index++] = mine;
    Node* child = transform->GetChild();
    if (child != nullptr && child->GetIsInSkeleton()) {
        index = GetMatricesForBoneRecursively(child, matrices, mine, index);
    }
    return index;
}

void SkinnedMeshNode::PrecalculateVerticesForBone() {
    const int bones = mSkeleton->GetNbNodes();
    auto* matrices = new FMat44[bones];
    // Runs on the bind pose that RestoreBindPose applied before Prepare.
    GetMatricesForBoneRecursively(mSkeleton->GetRootNode(), matrices, FMat44::Identity(), 0);
    SafeReleaseBlock(mOffsets);
    SafeReleaseBlock(mNormalOffsets);
    // Both arrays hold at least one element, so they are never null even with zero influences.
    mOffsets = new FVec3[mInfluenceCount > 0 ? mInfluenceCount : 1];
    const bool normals = mVertexBuffer->HasNormals();
    if (normals) {
        mNormalOffsets = new FVec3[mInfluenceCount > 0 ? mInfluenceCount : 1];
    }
    int at = 0;
    int k = 0;
    const int vertices = mVertexBuffer->GetVertexCount();
    for (int v = 0; v < vertices; ++v) {
        FVec3 p, n;
        mVertexBuffer->GetVertexPos(static_cast<short>(v), p);
        if (normals) {
            mVertexBuffer->GetVertexNormal(static_cast<short>(v), n);
        }
        bool more = true;
        while (more) {
            const uint8_t bone = mStream[at++];
            more = (bone & 0x80) != 0;
            if (more) {
                ++at;
            }
            FMat44 const& b = matrices[bone & 0x7f];
            // This is the squared length of the matrix's first row. For a rotation times a uniform
            // scale s, it equals s squared, so transposing and dividing by it inverts the
            // rotation-scale.
            const VnFixed l = b.m[0] * b.m[0] + b.m[4] * b.m[4] + b.m[8] * b.m[8];
            // Offset = inverse of the bone's rotation-scale applied to the vertex minus the bone
            // origin. Example: a bone at (0,1,0) with identity rotation and a vertex at (1,1,0)
            // gives the offset (1,0,0).
            const FVec3 d = p - FVec3(b.m[12], b.m[13], b.m[14]);
            mOffsets[k] = FVec3((b.m[0] * d.x + b.m[1] * d.y + b.m[2] * d.z) / l,
                                (b.m[4] * d.x + b.m[5] * d.y + b.m[6] * d.z) / l,
                                (b.m[8] * d.x + b.m[9] * d.y + b.m[10] * d.z) / l);
            // Normals use the same inverse, without the translation.
            if (normals) {
                mNormalOffsets[k] = FVec3((b.m[0] * n.x + b.m[1] * n.y + b.m[2] * n.z) / l,
                                          (b.m[4] * n.x + b.m[5] * n.y + b.m[6] * n.z) / l,
                                          (b.m[8] * n.x + b.m[9] * n.y + b.m[10] * n.z) / l);
            }
            ++k;
        }
    }
    delete[] matrices;
}

void SkinnedMeshNode::TransformVertices(SimpleVertexBuffer& target) const {
    // mBoneMatrices is mutable, so this const method can allocate it lazily and reuse it on every
    // frame.
    if (mBoneMatrices == nullptr) {
        mBoneMatrices = new FMat44[mSkeleton->GetNbNodes()];
    }
    GetMatricesForBoneRecursively(mSkeleton->GetRootNode(), mBoneMatrices, FMat44::Identity(), 0);
    const bool normals = mLightable && mNormalOffsets != nullptr;
    int at = 0;
    int k = 0;
    const int vertices = target.GetVertexCount();
    // The stream length also bounds the loop, so a buffer with more vertices than the stream
    // describes leaves the extra ones untouched.
    for (int v = 0; v < vertices && at < mStreamLength; ++v) {
        float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
        int remaining = 64;
        bool more = true;
        while (more) {
            const uint8_t bone = mStream[at++];
            more = (bone & 0x80) != 0;
            // Each influence followed by another uses its own signed weight. The last one takes
            // whatever remains of 64. Example: a first weight of 40 leaves 24 for the last, giving
            // factors 0.625 and 0.375.
            int weight = remaining;
            if (more) {
                weight = static_cast<int8_t>(mStream[at++]);
                remaining -= weight;
            }
            const float f = static_cast<float>(weight) / 64.0f;
            FMat44 const& b = mBoneMatrices[bone & 0x7f];
            FVec3 const& o = mOffsets[k];
            const float ox = o.x.ToFloat(), oy = o.y.ToFloat(), oz = o.z.ToFloat();
            // Position = weight times (bone rotation-scale applied to the offset, plus the bone
            // translation), summed over the vertex's influences.
            px += f * (b.m[0].ToFloat() * ox + b.m[4].ToFloat() * oy + b.m[8].ToFloat() * oz +
                       b.m[12].ToFloat());
            py += f * (b.m[1].ToFloat() * ox + b.m[5].ToFloat() * oy + b.m[9].ToFloat() * oz +
                       b.m[13].ToFloat());
            pz += f * (b.m[2].ToFloat() * ox + b.m[6].ToFloat() * oy + b.m[10].ToFloat() * oz +
                       b.m[14].ToFloat());
            if (normals) {
                FVec3 const& q = mNormalOffsets[k];
                const float qx = q.x.ToFloat(), qy = q.y.ToFloat(), qz = q.z.ToFloat();
                // Normals are blended without translation and are not renormalized.
                nx += f * (b.m[0].ToFloat() * qx + b.m[4].ToFloat() * qy + b.m[8].ToFloat() * qz);
                ny += f * (b.m[1].ToFloat() * qx + b.m[5].ToFloat() * qy + b.m[9].ToFloat() * qz);
                nz += f * (b.m[2].ToFloat() * qx + b.m[6].ToFloat() * qy + b.m[10].ToFloat() * qz);
            }
            ++k;
        }
        target.SetVertexPos(
            static_cast<short>(v),
            FVec3(VnFixed::FromFloat(px), VnFixed::FromFloat(py), VnFixed::FromFloat(pz)));
        if (normals) {
            target.SetVertexNormal(
                static_cast<short>(v),
                FVec3(VnFixed::FromFloat(nx), VnFixed::FromFloat(ny), VnFixed::FromFloat(nz)));
        }
    }
}

void SkinnedMeshNode::Draw(Window& window) const {
    if (!mVisible || window.cameraWindow == nullptr) {
        return;
    }
    PrepareDraw(window);
    if (mVertexBuffer != nullptr && mSkeleton != nullptr) {
        // The buffer is marked dynamic before its vertices are rewritten on every draw.
        mVertexBuffer->SetDynamic(true);
        TransformVertices(*mVertexBuffer);
    }
    window.cameraWindow->Draw(this, false, 16);
    if (mSkeleton != nullptr && mSkeleton->GetRootNode() != nullptr) {
        // The skeleton's own nodes are drawn after the mesh.
        mSkeleton->GetRootNode()->Draw(window);
    }
}

Sphere const* SkinnedMeshNode::GetBoundingSphere() const {
    if (mSphere == nullptr || mResultSphere == nullptr) {
        return nullptr;
    }
    mResultSphere->radius = mSphere->radius;
    mResultSphere->radiusSquared = mSphere->radiusSquared;
    mResultSphere->centre = mSphere->centre;
    if (mSkeleton != nullptr) {
        if (auto* root = AsKind<TranslationNode>(mSkeleton->GetRootNode())) {
            // The stored sphere is moved by however far the root translation has travelled since
            // the bind pose. Example: a bind root at (0,0,0), now at (2,0,0), moves a centre of
            // (1,1,1) to (3,1,1).
            mResultSphere->centre = mSphere->centre - mRootTranslation + root->GetPosition();
        }
    }
    return mResultSphere;
}

TimeSystem* SkinnedMeshNode::Attach(PtrArray<KeyFrameSequence>* sequences) {
    // A time system is returned even without a skeleton, empty in that case.
    auto* system = new TimeSystem();
    if (mSkeleton == nullptr) {
        return system;
    }
    // Sequences are matched by skeleton node index, not by a count of transform nodes. The slot of
    // each group node is skipped.
    const int available = sequences != nullptr ? sequences->GetCount() : 0;
    for (int i = 0; i < mSkeleton->GetNbNodes(); ++i) {
        Node* node = mSkeleton->GetNode(i);
        if (AsKind<TransformNode>(node) == nullptr) {
            continue;
        }
        // Nodes past the end of the array get no controller.
        if (i >= available) {
            break;
        }
        auto* controller = new KeyFrameController((*sequences)[i]);
        if (AsKind<TranslationNode>(node) != nullptr) {
            controller->SetControlParameters(node, Channel::kTranslation);
        } else if (AsKind<RotationNode>(node) != nullptr) {
            controller->SetControlParameters(node, Channel::kRotation);
        } else if (AsKind<ScalingNode>(node) != nullptr) {
            controller->SetControlParameters(node, Channel::kScale);
        }
        // Controllers set absolute values on their nodes.
        controller->SetIsAbsolute(true);
        system->Register(controller);
    }
    return system;
}
