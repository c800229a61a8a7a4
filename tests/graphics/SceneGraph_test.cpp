/*
 * Tests the scene-graph nodes with small trees. Some trees are built in code, others are read from
 * package bytes written with PackageWriter and the scene fixtures. Each test then draws the tree
 * into a Window, picks it with a segment, or checks whether the package loaded. Probe leaves copy
 * the Window they are drawn with, so a test can see the model transform built up at that depth and
 * then check that the caller's Window is put back. Nodes made with new are passed to SetChild or
 * InsertChild and are not deleted by the tests. The suite registers the scene-graph types once,
 * before any package is read.
 */
#include "graphics/Node.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/Controller.h"
#include "graphics/Camera.h"
#include "graphics/IndexBuffer.h"
#include "graphics/MeshNode.h"
#include "graphics/Messages.h"
#include "graphics/RenderState.h"
#include "graphics/VertexBuffer.h"
#include "tests/graphics/SceneFixtures.h"

namespace {

// F and the helpers below it build VnFixed scalars, vectors and quaternions from plain floats, so
// expectations can be written as decimals.
VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}
FVec3 V(float x, float y, float z) {
    return FVec3(F(x), F(y), F(z));
}
// The quaternion is (cos(θ/2), 0, 0, sin(θ/2)) with w first, as the identity FQuaternion(1, 0, 0,
// 0) used later shows. For π/2 this gives about (0.7071, 0, 0, 0.7071), a quarter turn about z.
FQuaternion AboutZ(float radians) {
    return FQuaternion(F(std::cos(radians / 2)), F(0), F(0), F(std::sin(radians / 2)));
}

// A leaf that records the window it is drawn with.
class Probe : public GroupNode {
public:
    // Draw is const, so the fields it writes are mutable. Copying the whole window keeps the
    // position, orientation and scaling in effect when the leaf is reached.
    void Draw(Window& window) const override {
        ++draws;
        seen = window;
    }
    mutable int draws = 0;
    mutable Window seen;
};

// Types are registered once for the suite, so the package tests can create nodes from their type
// ids.
class SceneGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterSceneGraphTypes(); }
};

// Scalings multiply: the outer 3 times the inner 2 gives 6 per axis at the probe, with noScaling
// cleared inside. Afterwards the caller's window is back to 1 with noScaling set.
TEST_F(SceneGraph, NestedScalingsMultiplyAndAreRestored) {
    auto* probe = new Probe();
    auto* inner = new ScalingNode();
    inner->SetScaling(V(2, 2, 2));
    inner->SetChild(probe);
    ScalingNode outer;
    outer.SetScaling(V(3, 3, 3));
    outer.SetChild(inner);
    Window window;
    outer.Draw(window);
    EXPECT_EQ(probe->seen.modelScaling, V(6, 6, 6));
    EXPECT_FALSE(probe->seen.noScaling);
    EXPECT_EQ(window.modelScaling, V(1, 1, 1));
    EXPECT_TRUE(window.noScaling);
}

// Trace: the translation (1, 0, 0) is scaled by 2 to (2, 0, 0), then turned a quarter about z to
// (0, 2, 0). The tolerance allows for rounding in the fixed-value conversions.
TEST_F(SceneGraph, TranslationUnderScalingUnderRotation) {
    auto* probe = new Probe();
    auto* translation = new TranslationNode();
    translation->SetPosition(V(1, 0, 0));
    translation->SetChild(probe);
    auto* scaling = new ScalingNode();
    scaling->SetScaling(V(2, 2, 2));
    scaling->SetChild(translation);
    RotationNode rotation;
    rotation.SetOrientation(AboutZ(static_cast<float>(M_PI / 2)));
    rotation.SetChild(scaling);
    Window window;
    rotation.Draw(window);
    EXPECT_NEAR(probe->seen.modelPosition.x.ToFloat(), 0.0f, 1e-6);
    EXPECT_NEAR(probe->seen.modelPosition.y.ToFloat(), 2.0f, 1e-6);
    EXPECT_NEAR(probe->seen.modelPosition.z.ToFloat(), 0.0f, 1e-6);
    // Everything is put back.
    EXPECT_EQ(window.modelPosition, V(0, 0, 0));
    EXPECT_EQ(window.modelOrientation, FQuaternion(F(1), F(0), F(0), F(0)));
    EXPECT_EQ(window.modelScaling, V(1, 1, 1));
    EXPECT_TRUE(window.noScaling);
}

// A node cannot be its own descendant: a transform node holding itself, or a group whose
// child holds the group, fails to load instead of recursing without end when drawn.
TEST_F(SceneGraph, ANodeThatWouldBeItsOwnDescendantFailsToLoad) {
    // The first byte after each inline type id is the in-skeleton flag. OwnRef(0) makes the
    // translation's child object 0, which is the translation itself.
    PackageWriter self;
    self.Entry().Inline(TranslationNode::kTypeId).Int8(0).OwnRef(0);
    self.Float(0).Float(0).Float(0);
    // Object 0 is a group (skeleton 0, visible 1, one child). Its inline translation child refers
    // back to object 0, the group.
    PackageWriter ancestor;
    ancestor.Entry().Inline(GroupNode::kTypeId).Int8(0).Int8(1).Int32(1);
    ancestor.Inline(TranslationNode::kTypeId).Int8(0).OwnRef(0);
    ancestor.Float(0).Float(0).Float(0);
    for (PackageWriter* w : {&self, &ancestor}) {
        scene::Loaded loaded(w->Finish());
        EXPECT_TRUE(loaded.package.HasLoadFailed());
    }
    // A child read before its parent is no cycle and loads.
    PackageWriter shared;
    // Entry 0 is a childless translation. Entry 1 is a group whose only child is that already-read
    // object 0.
    shared.Entry().Inline(TranslationNode::kTypeId).Int8(0).Null();
    shared.Float(0).Float(0).Float(0);
    shared.Entry().Inline(GroupNode::kTypeId).Int8(0).Int8(1).Int32(1).OwnRef(0);
    scene::Loaded loaded(shared.Finish());
    EXPECT_TRUE(loaded.package.IsLoaded());
}

TEST_F(SceneGraph, IdentityFlagsFromPackageBytes) {
    PackageWriter w;
    w.Entry().Inline(TranslationNode::kTypeId).Int8(0).Null();
    // A translation of (-0, 0, 0) still counts as identity.
    w.Float(-0.0f).Float(0).Float(0);
    w.Entry().Inline(RotationNode::kTypeId).Int8(0).Null();
    // w = -1 with a zero vector part is not reported as identity, even though q and -q describe
    // the same rotation. Entry 2 uses w = +1 and is identity, with its skeleton flag set to 1.
    w.Float(-1).Float(0).Float(0).Float(0);
    w.Entry().Inline(RotationNode::kTypeId).Int8(1).Null();
    w.Float(1).Float(0).Float(0).Float(0);
    w.Entry().Inline(ScalingNode::kTypeId).Int8(0).Null();
    // Only z differs from 1, and that is enough to make the scaling non-identity.
    w.Float(1).Float(1).Float(2);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    EXPECT_TRUE(loaded.Entry<TranslationNode>(0)->IsIdentity());
    EXPECT_FALSE(loaded.Entry<RotationNode>(1)->IsIdentity());
    EXPECT_TRUE(loaded.Entry<RotationNode>(2)->IsIdentity());
    EXPECT_TRUE(loaded.Entry<RotationNode>(2)->GetIsInSkeleton());
    EXPECT_FALSE(loaded.Entry<ScalingNode>(3)->IsIdentity());
}

// A group made with capacity 0 grows to 32 on the first insert. Duplicates are allowed: the list
// a, b, a loses its later a, leaving a, b. Removing an absent node, index -1, or index 2 of two
// children leaves the count at 2.
TEST_F(SceneGraph, GroupChildList) {
    GroupNode group(0);
    EXPECT_EQ(group.GetCapacity(), 0);
    auto* a = new Probe();
    auto* b = new Probe();
    EXPECT_EQ(group.InsertChild(a), 0);
    EXPECT_EQ(group.GetCapacity(), 32);
    group.InsertChild(b);
    group.InsertChild(a);
    group.RemoveChild(a); // the later entry goes
    ASSERT_EQ(group.GetNumChildren(), 2);
    EXPECT_EQ(group.GetChild(0), a);
    EXPECT_EQ(group.GetChild(1), b);
    Probe stranger;
    group.RemoveChild(&stranger);
    group.RemoveChildAt(-1);
    group.RemoveChildAt(2);
    EXPECT_EQ(group.GetNumChildren(), 2);

    // A capacity of 40 grows by 32, to 72, when the 41st child is inserted.
    GroupNode big(40);
    EXPECT_EQ(big.GetCapacity(), 40);
    for (int i = 0; i < 41; ++i) {
        big.InsertChild(new Probe());
    }
    EXPECT_EQ(big.GetCapacity(), 72);
}

// A transform with no child behaves as an empty subtree: it draws nothing, reports no drawn mesh
// and picks nothing. It stays invisible even after SetVisible(true).
TEST_F(SceneGraph, TransformWithoutChildIsAnEmptySubtree) {
    TranslationNode translation;
    translation.SetPosition(V(1, 2, 3));
    Window window;
    translation.Draw(window);
    EXPECT_FALSE(translation.ContainsLocallyDrawnMeshRecursively(window));
    SegmentIntersection hit;
    translation.FindFirstSegmentIntersection(hit, V(0, 0, 0), V(0, 0, -1), F(10));
    EXPECT_EQ(hit.mesh, nullptr);
    EXPECT_FALSE(translation.IsVisible());
    translation.SetVisible(true);
    EXPECT_FALSE(translation.IsVisible());
}

// Offering the controller's (5, 5, 5) on the translation channel leaves the rotation node at
// identity. The translation node also stays identity after both calls.
TEST_F(SceneGraph, ControlValueAnswersOnlyItsChannel) {
    RotationNode rotation;
    KeyFrameController controller;
    controller.SetValue(V(5, 5, 5));
    rotation.ControlValue(Channel::kTranslation, true, &controller);
    EXPECT_TRUE(rotation.IsIdentity());
    TranslationNode translation;
    translation.ControlValue(Channel::kTranslation, false, &controller);
    translation.ControlValue(Channel::kTranslation, true, &controller);
    EXPECT_TRUE(translation.IsIdentity());
}

// A quad mesh at z = 0 (facing +z) below a group, read from package bytes.
std::vector<uint8_t> QuadScene(bool visibleGroup, bool boxBounds) {
    // The entry is a translation (skeleton 0). Its inline child is a group (skeleton 0, visibility
    // flag, one child), and the group's child is an inline mesh. The sphere variant centres the
    // bound at the origin with radius 1.5 and marks the mesh lightable.
    PackageWriter w;
    w.Entry().Inline(TranslationNode::kTypeId).Int8(0);
    w.Inline(GroupNode::kTypeId).Int8(0).Int8(visibleGroup ? 1 : 0).Int32(1);
    w.Inline(MeshNode::kTypeId);
    if (!boxBounds) {
        scene::MeshBody(w, false, scene::QuadPositions(), scene::QuadIndices(), {0, 0, 0}, 1.5f,
                        true);
    } else {
        // The box variant writes the mesh fields by hand: node flags, the vertex and index buffers
        // inline, a null appearance, then box bound values where the sphere's centre and radius
        // would go.
        w.Int8(0).Int8(1).Int8(1);
        w.Inline(28, false);
        scene::VertexBufferBody(w, scene::QuadPositions());
        w.Inline(50, false);
        scene::IndexBufferBody(w, scene::QuadIndices());
        w.Null();
        // A box far from the quad: a sphere test would miss it.
        w.Float(-1).Float(-1).Float(0).Float(1).Float(1).Float(0);
        w.Float(100).Float(100).Float(100).Int8(0);
    }
    // The root translation's position is written after its whole child subtree, which places the
    // quad at z = -5.
    w.Float(0).Float(0).Float(-5);
    return w.Finish();
}

// This runs for both a visible and an invisible group. Drawing status follows the group's
// visibility, but picking reaches the mesh either way. The radius 1.5 is stored squared as 2.25. A
// segment from (0.5, 0, 0) heading -z hits the quad at z = -5, at distance 5.
TEST_F(SceneGraph, PickingThroughTransformsAndInvisibleGroups) {
    for (bool visible : {true, false}) {
        scene::Loaded loaded(QuadScene(visible, false));
        ASSERT_TRUE(loaded.package.IsLoaded());
        auto* root = loaded.Entry<TranslationNode>(0);
        Window window;
        EXPECT_EQ(root->ContainsLocallyDrawnMeshRecursively(window), visible);
        auto* group = static_cast<GroupNode*>(root->GetChild());
        auto* mesh = static_cast<MeshNode*>(group->GetChild(0));
        EXPECT_TRUE(mesh->IsLightable());
        ASSERT_NE(mesh->GetBoundingSphere(), nullptr);
        EXPECT_FLOAT_EQ(mesh->GetBoundingSphere()->radiusSquared.ToFloat(), 2.25f);

        SegmentIntersection hit;
        root->FindFirstSegmentIntersection(hit, V(0.5f, 0, 0), V(0, 0, -1), F(10));
        EXPECT_EQ(hit.mesh, mesh);
        EXPECT_FLOAT_EQ(hit.distance.ToFloat(), 5.0f);

        SegmentIntersection tooShort;
        // The segment's length is 2, so it stops 3 short of the quad.
        root->FindFirstSegmentIntersection(tooShort, V(0, 0, 0), V(0, 0, -1), F(2));
        EXPECT_EQ(tooShort.mesh, nullptr);
        SegmentIntersection fromBehind;
        // From z = -10 heading +z, the quad is 10 away, within the length of 10. No hit is
        // reported, because the segment meets the quad's back face.
        root->FindFirstSegmentIntersection(fromBehind, V(0, 0, -10), V(0, 0, 1), F(10));
        EXPECT_EQ(fromBehind.mesh, nullptr);
    }
}

// With box bounds no sphere exists, yet a segment through the origin still finds the mesh by
// testing its triangles.
TEST_F(SceneGraph, BoxBoundedMeshIsPickedByItsTriangles) {
    scene::Loaded loaded(QuadScene(true, true));
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* root = loaded.Entry<TranslationNode>(0);
    auto* mesh = static_cast<MeshNode*>(static_cast<GroupNode*>(root->GetChild())->GetChild(0));
    EXPECT_TRUE(mesh->BoundsAreBox());
    EXPECT_EQ(mesh->GetBoundingSphere(), nullptr);
    SegmentIntersection hit;
    root->FindFirstSegmentIntersection(hit, V(0, 0, 0), V(0, 0, -1), F(10));
    EXPECT_EQ(hit.mesh, mesh);
}

TEST_F(SceneGraph, ScalingKeepsPickDistancesInTheCallersUnits) {
    auto* mesh = new MeshNode();
    auto* vertices = new SimpleVertexBuffer(4);
    const auto quad = scene::QuadPositions();
    for (short v = 0; v < 4; ++v) {
        vertices->SetVertexPos(v, V(quad[v].x, quad[v].y, quad[v].z));
    }
    const auto indices = scene::QuadIndices();
    // Six indices make two triangles over the four corners.
    mesh->SetGeometry(vertices, new IndexBuffer(IndexBuffer::kTriangles, indices.data(), 6));
    mesh->SetBoundingSphere(Sphere(V(0, 0, 0), F(1.5f)));
    auto* scaling = new ScalingNode();
    scaling->SetScaling(V(2, 2, 2));
    scaling->SetChild(mesh);
    TranslationNode root;
    root.SetPosition(V(0, 0, -6));
    root.SetChild(scaling);
    SegmentIntersection hit;
    // The quad spans +-2 after scaling: a segment at x = 1.5 hits it at distance 6.
    root.FindFirstSegmentIntersection(hit, V(1.5f, 0, 0), V(0, 0, -1), F(10));
    EXPECT_EQ(hit.mesh, mesh);
    // In the scaled mesh's own units the hit is at x = 0.75 and distance 3. The reported 6 is the
    // distance in the caller's units.
    EXPECT_NEAR(hit.distance.ToFloat(), 6.0f, 1e-5);
}

// Index 4 is past the four vertices 0 to 3, and this fails the whole package rather than only the
// mesh.
TEST_F(SceneGraph, IndexPastTheVertexBufferFailsTheLoad) {
    PackageWriter w;
    w.Entry().Inline(MeshNode::kTypeId);
    scene::MeshBody(w, false, scene::QuadPositions(), {0, 1, 4}, {0, 0, 0}, 1.0f);
    scene::Loaded loaded(w.Finish());
    EXPECT_TRUE(loaded.package.HasLoadFailed());
    EXPECT_FALSE(loaded.package.IsLoaded());
}

// AsKind walks up the class records from a node's own class. A translation is a TransformNode and
// a Node, but not a RotationNode or a GroupNode. Probe has no class record of its own, so it
// reports GroupNode's class and matches GroupNode.
TEST_F(SceneGraph, ClassRecordsFollowTheParents) {
    TranslationNode translation;
    Node* node = &translation;
    EXPECT_NE(AsKind<TransformNode>(node), nullptr);
    EXPECT_NE(AsKind<Node>(node), nullptr);
    EXPECT_EQ(AsKind<RotationNode>(node), nullptr);
    EXPECT_EQ(AsKind<GroupNode>(node), nullptr);
    Probe probe;
    Node* probeNode = &probe;
    EXPECT_NE(AsKind<GroupNode>(probeNode), nullptr);
    EXPECT_EQ(node->GetTypeID(), 26);
}

} // namespace
