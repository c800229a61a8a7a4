/*
 * Loads skinned meshes whose skeleton and per-vertex influence stream are written by
 * PackageWriter. The tests check the skeleton's bone list, skinned vertex positions for moved
 * bones and negative weights, and the rejection of broken influence streams. They also check how
 * key-frame sequences are attached to transform nodes through time systems. The helpers write
 * track, skeleton and mesh bodies in the order the reader takes them, and scene::Loaded loads the
 * bytes and hands out typed entry points.
 */
#include "graphics/SkinnedMesh.h"

#include <gtest/gtest.h>

#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Skeleton.h"
#include "graphics/VertexBuffer.h"
#include "tests/graphics/SceneFixtures.h"

namespace {

// Converts to the fixed-point VnFixed used by the scene nodes.
VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}
FVec3 V(float x, float y, float z) {
    return FVec3(F(x), F(y), F(z));
}

// A key-frame track body (type 89): linear, 4-byte values, keys at the given times.
void SequenceBody(PackageWriter& w, int16_t type, const std::vector<int16_t>& times,
                  const std::vector<std::vector<int32_t>>& values) {
    // The body is a run of int16 entries: a header, the key times, then each value split into its
    // high and low 16 bits. For example, 10 * 65536 = 655360 gives 10 and 0.
    const auto keys = static_cast<int16_t>(times.size());
    const auto components = static_cast<int16_t>(values[0].size());
    std::vector<int16_t> block = {keys, type, components, 4, 0, 0, 1, 0, 0};
    block.insert(block.end(), times.begin(), times.end());
    for (const auto& key : values) {
        for (int32_t v : key) {
            block.push_back(static_cast<int16_t>(static_cast<uint32_t>(v) >> 16));
            block.push_back(static_cast<int16_t>(v & 0xffff));
        }
    }
    // The length prefix counts int16 entries, while InPlace takes bytes, hence the factor 2.
    w.Int16(static_cast<int16_t>(block.size()));
    w.InPlace(block.data(), block.size() * 2);
}

// A translation track from (0, 0, 0) at 0 ms to (x, 0, 0) at 1000 ms.
void TranslationTrack(PackageWriter& w, float x) {
    w.Inline(KeyFrameSequence::kTypeId, false);
    // x is turned into 16.16 fixed point, so x = 10 stores 655360 in the second key.
    SequenceBody(w, 7, {0, 1000}, {{0, 0, 0}, {static_cast<int32_t>(x * 65536), 0, 0}});
}

// Two bone chains under a root group:
//   0 root group
//   1   translation A (1, 0, 0)      2 group A (holds a plain mesh: visible)
//   3   translation B (0, 2, 0)  4 rotation B  5 group B (empty: hidden)
void SkeletonBody(PackageWriter& w) {
    // Six nodes, written as nested inline objects in the pre-order the comment lists; the braces
    // only mark the two chains.
    w.Int16(6);
    w.Inline(GroupNode::kTypeId).Int8(1).Int8(1).Int32(2);
    {
        w.Inline(TranslationNode::kTypeId).Int8(1);
        w.Inline(GroupNode::kTypeId).Int8(1).Int8(1).Int32(1);
        w.Inline(MeshNode::kTypeId);
        scene::MeshBody(w, false, scene::QuadPositions(0.1f), scene::QuadIndices(), {0, 0, 0}, 1);
        // The trailing floats of each chain hold its node values, as listed in the comment above.
        w.Float(1).Float(0).Float(0);
    }
    {
        w.Inline(TranslationNode::kTypeId).Int8(1);
        w.Inline(RotationNode::kTypeId).Int8(1);
        w.Inline(GroupNode::kTypeId).Int8(1).Int8(1).Int32(0);
        w.Float(1).Float(0).Float(0).Float(0);
        w.Float(0).Float(2).Float(0);
    }
}

// A skinned quad over the skeleton: vertex 0 on bone 2, vertex 1 half bone 2 and half
// bone 5, vertex 2 on bone 5, vertex 3 on bone 4.
std::vector<uint8_t> SkinnedPackage(std::vector<uint8_t> stream, int16_t influences) {
    PackageWriter w;
    w.Entry().Inline(SkinnedMeshNode::kTypeId);
    scene::MeshBody(w, false, scene::QuadPositions(), scene::QuadIndices(), {0, 0, 0}, 2.0f, true,
                    {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    w.Inline(VnSkeleton::kTypeId);
    SkeletonBody(w);
    // The influence stream is prefixed with its byte length, and the influence count follows it.
    // The loader checks the two against each other and against the vertices, as
    // BrokenStreamsFailToLoad shows.
    w.Int16(static_cast<int16_t>(stream.size()));
    w.InPlace(stream.data(), stream.size());
    w.Int16(influences);
    return w.Finish();
}

// The influence stream used by most tests; it gives the vertex-to-bone layout described above
// SkinnedPackage.
const std::vector<uint8_t> kStream = {0x02, 0x82, 0x20, 0x05, 0x05, 0x04};

class Skinning : public ::testing::Test {
protected:
    // Registers the scene graph types once for the whole suite, before any package in it is
    // loaded.
    static void SetUpTestSuite() { RegisterSceneGraphTypes(); }

    // Reads a vertex position back from the mesh's vertex buffer, where TransformVertices writes
    // its results.
    static FVec3 Position(SkinnedMeshNode const& mesh, short v) {
        FVec3 p;
        mesh.GetVertexBuffer()->GetVertexPos(v, p);
        return p;
    }
};

TEST_F(Skinning, SkeletonListsBonesInPreOrderAndHidesEmptyBones) {
    scene::Loaded loaded(SkinnedPackage(kStream, 5));
    ASSERT_TRUE(loaded.package.IsLoaded());
    VnSkeleton* skeleton = loaded.Entry<SkinnedMeshNode>(0)->GetSkeleton();
    ASSERT_EQ(skeleton->GetNbNodes(), 6);
    // The ids follow the pre-order list in SkeletonBody's comment, so equal ids mark the same kind
    // of node: groups, translations and the rotation.
    const int expected[] = {23, 26, 23, 26, 27, 23};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(skeleton->GetNode(i)->GetTypeID(), expected[i]) << i;
    }
    auto* root = static_cast<GroupNode*>(skeleton->GetRootNode());
    // The root's first child is translation A, whose single child is node 2, the group it moves.
    EXPECT_EQ(static_cast<TransformNode*>(root->GetChild(0))->GetChild(), skeleton->GetNode(2));
    EXPECT_TRUE(skeleton->GetNode(0)->IsVisible());
    EXPECT_TRUE(skeleton->GetNode(2)->IsVisible());  // a mesh hangs below it
    EXPECT_FALSE(skeleton->GetNode(5)->IsVisible()); // nothing below
}

TEST_F(Skinning, BindPoseIsReproducedAndBonesMoveTheirVertices) {
    scene::Loaded loaded(SkinnedPackage(kStream, 5));
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* mesh = loaded.Entry<SkinnedMeshNode>(0);
    EXPECT_EQ(mesh->GetInfluenceCount(), 5);
    // With no bone moved, skinning must give back the bind pose, the quad as written.
    mesh->TransformVertices(*mesh->GetVertexBuffer());
    const auto quad = scene::QuadPositions();
    for (short v = 0; v < 4; ++v) {
        const FVec3 p = Position(*mesh, v);
        EXPECT_NEAR(p.x.ToFloat(), quad[v].x, 1e-5) << v;
        EXPECT_NEAR(p.y.ToFloat(), quad[v].y, 1e-5) << v;
        EXPECT_NEAR(p.z.ToFloat(), quad[v].z, 1e-5) << v;
    }

    // Moving chain B by (4, 0, 0) moves vertex 2 fully and vertex 1 by half (32/64).
    auto* translationB = static_cast<TranslationNode*>(mesh->GetSkeleton()->GetNode(3));
    // Translation B goes from (0, 2, 0) to (4, 2, 0), a move of 4 in x for everything below it.
    translationB->SetPosition(V(4, 2, 0));
    mesh->TransformVertices(*mesh->GetVertexBuffer());
    EXPECT_NEAR(Position(*mesh, 2).x.ToFloat(), quad[2].x + 4, 1e-5);
    EXPECT_NEAR(Position(*mesh, 1).x.ToFloat(), quad[1].x + 2, 1e-5);
    EXPECT_NEAR(Position(*mesh, 0).x.ToFloat(), quad[0].x, 1e-5);

    // A quarter turn of rotation B turns vertex 3 about B's origin (0, 2, 0).
    auto* rotationB = static_cast<RotationNode*>(mesh->GetSkeleton()->GetNode(4));
    const float h = std::sqrt(0.5f);
    // (h, 0, 0, h) with h = sqrt(0.5) is a unit quaternion. Translation B is put back first so
    // that only the turn acts.
    rotationB->SetOrientation(FQuaternion(F(h), F(0), F(0), F(h)));
    translationB->SetPosition(V(0, 2, 0));
    mesh->TransformVertices(*mesh->GetVertexBuffer());
    // (-1, 1) is (-1, -1) from B's origin; turned a quarter: (1, -1) from it.
    EXPECT_NEAR(Position(*mesh, 3).x.ToFloat(), 1.0f, 1e-5);
    // B's origin (0, 2) plus the turned offset (1, -1) gives (1, 1).
    EXPECT_NEAR(Position(*mesh, 3).y.ToFloat(), 1.0f, 1e-5);

    // The bind pose comes back with its identity flags.
    mesh->GetSkeleton()->RestoreBindPose();
    // Restoring the bind pose resets both the rotation's value and its identity flag.
    EXPECT_TRUE(rotationB->IsIdentity());
    EXPECT_EQ(translationB->GetPosition(), V(0, 2, 0));
}

TEST_F(Skinning, WeightsAboveSixtyFourGiveTheLastBoneANegativeWeight) {
    // Vertex 1: bone 2 at 80/64, bone 5 at -16/64.
    const std::vector<uint8_t> stream = {0x02, 0x82, 0x50, 0x05, 0x05, 0x04};
    scene::Loaded loaded(SkinnedPackage(stream, 5));
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* mesh = loaded.Entry<SkinnedMeshNode>(0);
    // Chain B moves by 4 in x while bone 2 stays. The weights still sum to 64/64, so the vertex
    // keeps its place except for bone 5's share of the move.
    static_cast<TranslationNode*>(mesh->GetSkeleton()->GetNode(3))->SetPosition(V(4, 2, 0));
    mesh->TransformVertices(*mesh->GetVertexBuffer());
    EXPECT_NEAR(Position(*mesh, 1).x.ToFloat(), 1.0f - 1.0f, 1e-5); // 4 x -16/64 = -1
}

TEST_F(Skinning, BrokenStreamsFailToLoad) {
    struct Case {
        std::vector<uint8_t> stream;
        int16_t influences;
        const char* what;
    } cases[] = {
        {{0x02, 0x82, 0x20, 0x09, 0x05, 0x04}, 5, "bone beyond the skeleton"},
        {{0x02, 0x82, 0x20, 0x05, 0x05}, 4, "a vertex without influence"},
        {{0x02, 0x82, 0x20, 0x05, 0x05, 0x04, 0x01}, 6, "more influences than vertices"},
        {kStream, 9, "influence count that disagrees"},
    };
    for (const Case& c : cases) {
        scene::Loaded loaded(SkinnedPackage(c.stream, c.influences));
        // Each case must fail the load instead of producing a mesh.
        EXPECT_TRUE(loaded.package.HasLoadFailed()) << c.what;
    }
}

TEST_F(Skinning, AttachMakesOneControllerPerTransformNodeOfTheArray) {
    scene::Loaded loaded(SkinnedPackage(kStream, 5));
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* mesh = loaded.Entry<SkinnedMeshNode>(0);
    PtrArray<KeyFrameSequence> sequences;
    for (int i = 0; i < 6; ++i) {
        // One sequence per entry of the skeleton's node list, all built with the same constructor
        // arguments.
        sequences.Add(new KeyFrameSequence(2, 4, 0, 3));
    }
    // Only transform nodes in the list get a controller: nodes 1, 3 and 4 out of six, so the
    // groups are passed over. The caller deletes the returned time system.
    TimeSystem* full = mesh->Attach(&sequences);
    EXPECT_EQ(full->GetNbChildren(), 3); // nodes 1, 3 and 4
    // An array shorter than the skeleton's list drives only the nodes it reaches.
    PtrArray<KeyFrameSequence> shortArray;
    shortArray.Add(new KeyFrameSequence(2, 4, 0, 3));
    shortArray.Add(new KeyFrameSequence(2, 4, 0, 3));
    // Two sequences reach nodes 0 and 1; node 0 is a group, so only node 1 is driven.
    TimeSystem* partial = mesh->Attach(&shortArray);
    ASSERT_EQ(partial->GetNbChildren(), 1);
    EXPECT_EQ(static_cast<Controller*>(partial->GetChild(0))->GetTarget(),
              mesh->GetSkeleton()->GetNode(1));
    delete full;
    delete partial;
}

TEST_F(Skinning, NodeAnimationPlayedThroughATimeSystemMovesItsNode) {
    PackageWriter w;
    w.Entry().Inline(TranslationNode::kTypeId).Int8(0);
    // The translation node carries a rotation node as its child.
    w.Inline(RotationNode::kTypeId).Int8(0).Null().Float(1).Float(0).Float(0).Float(0);
    w.Float(0).Float(0).Float(0);
    w.Entry().Inline(VnNodeAnimation::kTypeId);
    // The type-105 object is read as a PtrArray<KeyFrameSequence> later in this file; here it
    // holds one translation track. OwnRef(0) points the animation at the translation node.
    w.Inline(VnAnimation::kTypeId).Inline(105, false).Int32(1);
    TranslationTrack(w, 10.0f);
    w.OwnRef(0).Int32(0);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* node = loaded.Entry<TranslationNode>(0);
    auto* animation = loaded.Entry<VnNodeAnimation>(1);
    ASSERT_NE(animation->GetTimeSystem(), nullptr);
    EXPECT_EQ(animation->GetTimeSystem()->GetNbChildren(), 1);

    TimeSystem player;
    player.Register(animation->GetTimeSystem());
    // 500 ms is halfway through the track from 0 to 10 in x, so the node ends at 5 and is no
    // longer the identity.
    player.OnTime(0, 500);
    // The animation's time system is unregistered before the player goes out of scope.
    player.UnRegister(animation->GetTimeSystem());
    EXPECT_NEAR(node->GetPosition().x.ToFloat(), 5.0f, 1e-3);
    EXPECT_FALSE(node->IsIdentity());
}

TEST_F(Skinning, TransformAttachMatchesSequenceTypesDownTheChain) {
    auto* rotation = new RotationNode();
    TranslationNode translation;
    // Tracks are matched by type down the chain: the translation node passes a track it cannot
    // take to its child.
    translation.SetChild(rotation);
    // A single rotation track does not fit the translation and goes to the rotation.
    PackageWriter w;
    w.Entry().Inline(105).Int32(1);
    w.Inline(KeyFrameSequence::kTypeId, false);
    SequenceBody(w, 8, {0, 1000}, {{1 << 28, 0, 0, 0}, {1 << 28, 0, 0, 0}});
    w.Entry().Inline(105).Int32(0);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    TimeSystem* system = translation.Attach(loaded.Entry<PtrArray<KeyFrameSequence>>(0));
    ASSERT_EQ(system->GetNbChildren(), 1);
    EXPECT_EQ(static_cast<Controller*>(system->GetChild(0))->GetTarget(), rotation);
    // An empty array gives a time system with no controllers.
    TimeSystem* empty = translation.Attach(loaded.Entry<PtrArray<KeyFrameSequence>>(1));
    EXPECT_EQ(empty->GetNbChildren(), 0);
    delete system;
    delete empty;

    VnAnimation animation;
    // A null node gives an empty time system, while a group node, which is not a transform, gives
    // none at all.
    TimeSystem* none = animation.AttachToThisNode(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetNbChildren(), 0);
    delete none;
    GroupNode group;
    EXPECT_EQ(animation.AttachToThisNode(&group), nullptr);
}

} // namespace
