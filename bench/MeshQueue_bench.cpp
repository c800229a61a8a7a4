// Queuing and sorting 500 mesh render requests by appearance (target: under 1 ms CPU).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/MeshQueue.h"
#include "graphics/RenderState.h"

namespace {

// Each iteration queues 500 requests into the one reused queue, sorts them, reads the first so the
// work is observed, and clears the queue, so every iteration starts from an empty queue.
void BM_QueueAndSortFiveHundredMeshes(benchmark::State& state) {
    constexpr int kMeshes = 500;
    std::vector<std::unique_ptr<Appearance>> appearances;
    for (int i = 0; i < 24; ++i) {
        appearances.push_back(std::make_unique<Appearance>());
        // (i * 7) % 5 - 2 spreads the 24 appearances over layers -2 to 2: i = 0 gives -2, i = 1
        // gives 0, i = 2 gives 2, i = 3 gives -1.
        appearances.back()->SetLayer(static_cast<int8_t>((i * 7) % 5 - 2));
    }
    MeshQueue queue;
    for (auto _ : state) {
        for (int i = 0; i < kMeshes; ++i) {
            MeshRenderRequest* request = queue.EnqueueMeshRenderRequest();
            request->vertexBuffer = nullptr;
            request->indexBuffer = nullptr;
            request->lightable = (i & 1) != 0;
            for (int k = 0; k < 16; ++k) {
                request->modelViewMatrix[k] = VnFixed::FromFloat(static_cast<float>(i + k));
            }
            // Every ninth request (i = 0, 9, 18, ...) has no appearance; the others take
            // appearance (i * 13) % 24, so i = 1 takes 13 and i = 2 takes 2.
            request->SetAppearance(i % 9 == 0 ? nullptr
                                              : appearances[(i * 13) % appearances.size()].get());
        }
        queue.Sort();
        benchmark::DoNotOptimize(&queue.GetRequest(0));
        // Without the clear, each iteration would add 500 more requests to the queue.
        queue.Clear();
    }
    // Items are counted per request, so the reported rate is requests per second.
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_QueueAndSortFiveHundredMeshes)->Unit(benchmark::kMicrosecond);

} // namespace
