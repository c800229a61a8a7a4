/*
 * Reads key-frame animations and their bindings to scene nodes from a package, and registers the
 * scene-graph types with the object reader. A VnAnimation holds one array of key-frame sequences;
 * a VnNodeAnimation pairs an animation with a node and a list of child node animations. Once its
 * fields are read without failure, a node animation asks its animation for a time system driving
 * its node and registers its children's time systems under it, so the tree advances through the
 * root's system.
 */
#include "graphics/NodeAnimation.h"

#include "framework/Controller.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "graphics/Node.h"
#include "graphics/RenderState.h"
#include "graphics/Skeleton.h"
#include "graphics/SkinnedMesh.h"

namespace {

constexpr int kSequenceArrayTypeId = 105;

// The package form of a sequence array: int32 n, then n references to sequences (no type
// byte). The element table lives on the heap.
void ReadSequenceArray(PtrArray<KeyFrameSequence>& array, Package& package) {
    int32_t count = 0;
    package.SerializeBytes(&count, 4);
    // A negative count, or one above the buffer size, fails the load before any storage is
    // reserved.
    if (count < 0 || count > package.GetBufferSize()) {
        package.FailLoad();
        return;
    }
    array.Reserve(count);
    // On a failed read the loop stops, keeping the references read so far; null references are
    // kept as entries.
    for (int32_t i = 0; i < count && !package.IsReadFailing(); ++i) {
        array.Add(static_cast<KeyFrameSequence*>(
            package.SerializePointer(KeyFrameSequence::kTypeId, false, false)));
    }
}

} // namespace

VnAnimation::~VnAnimation() {
    // The animation owns its sequence array.
    SafeRelease(mSequences);
}

ClassRecord const* VnAnimation::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

void VnAnimation::OnSerialize(Package& package) {
    // The whole field is one reference to an array that ReadSequenceArray reads.
    mSequences = static_cast<PtrArray<KeyFrameSequence>*>(
        package.SerializePointer(kSequenceArrayTypeId, false, false));
}

TimeSystem* VnAnimation::AttachToThisNode(Node* node) {
    // No node still gets a time system, empty, so callers can register into it.
    if (node == nullptr) {
        return new TimeSystem();
    }
    // Skinned meshes are tested first; a node of any kind other than these two gets null.
    if (auto* skinned = AsKind<SkinnedMeshNode>(node)) {
        return skinned->Attach(mSequences);
    }
    if (auto* transform = AsKind<TransformNode>(node)) {
        return transform->Attach(mSequences);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

VnNodeAnimation::~VnNodeAnimation() {
    SafeRelease(mAnimation);
    // Only the KeyFrameController children, the kind Attach creates, are released here; other
    // registered children are left alone.
    if (mTimeSystem != nullptr) {
        for (int32_t i = 0; i < mTimeSystem->GetNbChildren(); ++i) {
            TimeControlled* child = mTimeSystem->GetChild(i);
            if (auto* controller = AsKind<KeyFrameController>(child)) {
                KeyFrameController* owned = controller;
                SafeRelease(owned);
            }
        }
        // The system is emptied, then released; the child node animations are released last.
        mTimeSystem->UnRegisterAll();
        SafeRelease(mTimeSystem);
    }
    mChildren.ReleaseAll();
}

ClassRecord const* VnNodeAnimation::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

void VnNodeAnimation::OnSerialize(Package& package) {
    // Stream order: animation reference, node reference, int32 child count, then one reference per
    // child.
    mAnimation =
        static_cast<VnAnimation*>(package.SerializePointer(VnAnimation::kTypeId, true, false));
    mNode = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    int32_t count = 0;
    package.SerializeBytes(&count, 4);
    mChildren.SetCount(0);
    if (count < 0 || count > package.GetBufferSize()) {
        package.FailLoad();
        return;
    }
    mChildren.Reserve(count);
    for (int32_t i = 0; i < count && !package.IsReadFailing(); ++i) {
        mChildren.Add(static_cast<VnNodeAnimation*>(
            package.SerializePointer(VnNodeAnimation::kTypeId, true, false)));
    }
    // Binding happens only after a clean read; a failed load builds no time system.
    if (!package.IsReadFailing()) {
        AttachOnLoad();
    }
}

void VnNodeAnimation::AttachOnLoad() {
    // A missing node or animation still gets an empty system, so the children's systems have
    // somewhere to register.
    if (mNode == nullptr || mAnimation == nullptr) {
        mTimeSystem = new TimeSystem();
    } else {
        mTimeSystem = mAnimation->AttachToThisNode(mNode);
    }
    // A node the animation cannot drive leaves no system, and the children are not registered.
    if (mTimeSystem == nullptr) {
        return;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        VnNodeAnimation* child = mChildren[i];
        // A child whose time system is still null is skipped.
        if (child != nullptr && child->mTimeSystem != nullptr) {
            mTimeSystem->Register(child->mTimeSystem);
        }
    }
}

// ---------------------------------------------------------------------------------------------

void RegisterSceneGraphTypes() {
    // A function-local static, so the table is filled once however often this is called, and C++11
    // makes its initialisation thread-safe.
    static const bool done = [] {
        // Render state and controller types go in first.
        RegisterRenderStateTypes();
        RegisterControllerTypes();
        constexpr int kTimeControlled = TimeControlled::kTypeId;
        TypeTable::RegisterSizeOnly<Node>(Node::kTypeId, kTimeControlled);
        TypeTable::RegisterClass<GroupNode>(GroupNode::kTypeId, Node::kTypeId);
        TypeTable::RegisterClass<MeshNode>(MeshNode::kTypeId, Node::kTypeId);
        TypeTable::RegisterSizeOnly<TransformNode>(TransformNode::kTypeId, Node::kTypeId);
        TypeTable::RegisterClass<TranslationNode>(TranslationNode::kTypeId, TransformNode::kTypeId);
        TypeTable::RegisterClass<RotationNode>(RotationNode::kTypeId, TransformNode::kTypeId);
        TypeTable::RegisterClass<ScalingNode>(ScalingNode::kTypeId, TransformNode::kTypeId);
        TypeTable::RegisterClass<SkinnedMeshNode>(SkinnedMeshNode::kTypeId, MeshNode::kTypeId);
        // Reserved node ids weigh what the nearest class of this system does, so a
        // package that counts them keeps room for them and loads.
        TypeTable::RegisterSizeOnly<GroupNode>(kLODNodeTypeId);
        TypeTable::RegisterSizeOnly<TransformNode>(kAlwaysFacingNodeTypeId);
        TypeTable::RegisterSizeOnly<Node>(kNode2DTypeId);
        TypeTable::RegisterClass<VnAnimation>(VnAnimation::kTypeId);
        TypeTable::RegisterClass<VnNodeAnimation>(VnNodeAnimation::kTypeId);
        TypeTable::RegisterClass<VnSkeleton>(VnSkeleton::kTypeId);
        // The sequence array reader is installed only when id 105 has none, so a reader already
        // registered is kept.
        if (TypeTable::Get(kSequenceArrayTypeId).read == nullptr) {
            TypeTable::RegisterClass<PtrArray<KeyFrameSequence>>(kSequenceArrayTypeId,
                                                                 &ReadSequenceArray);
        }
        return true;
    }();
    (void)done;
}
