// Skinning 3,000 vertices with two influences each, every frame (target: under 150 us,
// no allocation).

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/AllocationCounter.h"
#include "graphics/IndexBuffer.h"
#include "graphics/Node.h"
#include "graphics/Skeleton.h"
#include "graphics/SkinnedMesh.h"
#include "graphics/VertexBuffer.h"

namespace {

VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}

// Root group, then two chains of translation and rotation ending in a group: 7 bones.
Node* MakeSkeletonTree() {
    auto* root = new GroupNode(8);
    root->SetIsInSkeleton(true);
    for (int chain = 0; chain < 2; ++chain) {
        auto* translation = new TranslationNode();
        translation->SetPosition(FVec3(F(chain == 0 ? 1.0f : -1.0f), F(0.5f), F(0)));
        auto* rotation = new RotationNode();
        rotation->SetOrientation(FQuaternion(F(0.96f), F(0), F(0.28f), F(0)));
        auto* end = new GroupNode(8);
        translation->SetChild(rotation);
        rotation->SetChild(end);
        for (Node* n : {static_cast<Node*>(translation), static_cast<Node*>(rotation),
                        static_cast<Node*>(end)}) {
            n->SetIsInSkeleton(true);
        }
        root->InsertChild(translation);
    }
    return root;
}

// Each iteration turns bone 2 a little further and skins all 3,000 vertices again, so every timed
// call works on a new pose.
void BM_SkinThreeThousandVertices(benchmark::State& state) {
    constexpr int kVertices = 3000;
    auto* vertices = new SimpleVertexBuffer(kVertices);
    std::vector<uint8_t> stream;
    // Each vertex adds three bytes to the stream, 9,000 in all, which still fits the int16_t
    // length SetSkin takes (at most 32,767).
    for (short v = 0; v < kVertices; ++v) {
        vertices->SetVertexPos(v, FVec3(F(v * 0.001f), F(v * 0.002f), F(1)));
        vertices->SetVertexNormal(v, FVec3(F(0), F(0), F(1)));
        // Bone 2 (first rotation) at 40/64, bone 5 (second rotation) takes the rest.
        stream.push_back(0x82);
        stream.push_back(40);
        stream.push_back(0x05);
    }
    const uint16_t indices[] = {0, 1, 2};
    SkinnedMeshNode mesh;
    mesh.SetGeometry(vertices, new IndexBuffer(IndexBuffer::kTriangles, indices, 3));
    mesh.SetIsLightable(true);
    auto* skeleton = new VnSkeleton();
    // The skeleton is built before the skin is set, since the stream names bones by their index in
    // it; if either step fails, the benchmark is skipped.
    if (!skeleton->Build(MakeSkeletonTree()) ||
        !mesh.SetSkin(skeleton, stream.data(), static_cast<int16_t>(stream.size()))) {
        state.SkipWithError("could not build the skinned mesh");
        return;
    }
    // The cast relies on index 2 being the first chain's RotationNode, the bone the stream weights
    // at 40/64.
    auto* rotation = static_cast<RotationNode*>(skeleton->GetNode(2));
    // One call before the count starts, so allocations made on a first pass are not counted.
    mesh.TransformVertices(*vertices);
    const long long before = bench::AllocationCount();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.01f;
        // The angle grows by 0.01 each iteration; after 10 it is 0.1, giving w = 1 - 0.01 / 2 =
        // 0.995 beside a y part of 0.1.
        rotation->SetOrientation(FQuaternion(F(1.0f - angle * angle / 2), F(0), F(angle), F(0)));
        mesh.TransformVertices(*vertices);
        benchmark::DoNotOptimize(vertices->GetPositions());
    }
    state.counters["allocations"] = static_cast<double>(bench::AllocationCount() - before);
    // Items are vertices, so the reported rate is vertices skinned per second.
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinThreeThousandVertices)->Unit(benchmark::kMicrosecond);

} // namespace
