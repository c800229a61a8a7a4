// Every particle system of the instrument scene's play line ticking without GL: twelve
// explosion fountains (three per lane) of 50 particles each, 600 particles in all, over a
// simulated 5-minute song of 15 ms ticks. Targets: a median of 50 us or less per tick (all
// systems) and no allocation from the first tick to the last.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "framework/VnMath.h"
#include "game/ParticleGenerator.h"
#include "gameplay/particles/ConeEffect.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "graphics/Viewport.h"

namespace {

constexpr int kSystems = 12;
constexpr int kPerSystem = 50;
constexpr int kTickMs = 15;
// 5 * 60 * 1000 / 15 gives 20,000 ticks for the song.
constexpr int kSongTicks = 5 * 60 * 1000 / kTickMs;

// The systems hold raw pointers to their effect and renderer, and the renderers hold the
// viewport's address. Members are destroyed in reverse order, so the systems go first and the
// viewport last.
struct PlayLine {
    PlayLine() {
        VnMath::Seed(7);
        for (int i = 0; i < kSystems; ++i) {
            auto effect = std::make_unique<ExplosionEffect>();
            // i / 3 is the lane, 0 to 3, so x is 40, 120, 200 or 280, with three systems at each
            // x.
            effect->SetSourcePosition({static_cast<float>(40 + 80 * (i / 3)), 400, 0});
            effect->SetInitialDirection({0, -1, 0});
            effect->SetOpeningAngle(0.6f);
            effect->SetEmissionRadius(4);
            effect->SetParticleSpeed(150, 300);
            effect->SetMaxParticles(kPerSystem);
            effect->SetEmissionCount(3);
            effect->SetEmissionTimeInterval(10);
            effect->SetMaxLifeTime(240);
            auto renderer = std::make_unique<FadingIndexedSpriteRenderer>(&viewport, nullptr, 0);
            renderer->SetStartingOpacity(85, 100);
            renderer->SetFading(150, 240);
            // The effect and renderer live on the heap, so moving their unique_ptrs into the
            // vectors leaves the system's pointers valid.
            auto system = std::make_unique<ParticleSystem>(effect.get(), renderer.get());
            system->Start();
            effects.push_back(std::move(effect));
            renderers.push_back(std::move(renderer));
            systems.push_back(std::move(system));
        }
    }
    // Stops each system while its effect and renderer still exist.
    ~PlayLine() {
        for (auto& system : systems) {
            system->Stop();
        }
    }
    // total is the cumulative song time in ms, and each system also gets the 15 ms step.
    void Tick(int32_t total) {
        for (auto& system : systems) {
            system->OnTime(total, kTickMs);
        }
    }
    int Count() const {
        int count = 0;
        for (const auto& system : systems) {
            count += system->GetCount();
        }
        return count;
    }

    Viewport viewport;
    ParticleGenerator generator;
    std::vector<std::unique_ptr<ExplosionEffect>> effects;
    std::vector<std::unique_ptr<FadingIndexedSpriteRenderer>> renderers;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
};

void BM_PlayLineParticlesTick(benchmark::State& state) {
    PlayLine line;
    int32_t total = 0;
    // 100 untimed ticks, 1.5 s of song time, so the timed ticks start from systems that are
    // already emitting.
    for (int i = 0; i < 100; ++i) {
        line.Tick(total += kTickMs);
    }
    for (auto _ : state) {
        // total is never reset, so song time keeps advancing across iterations.
        line.Tick(total += kTickMs);
    }
    state.counters["particles"] = line.Count();
}
BENCHMARK(BM_PlayLineParticlesTick)->Unit(benchmark::kMicrosecond);

// The whole song, tick by tick: the median tick and the allocations.
void BM_FiveMinuteSong(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh line per iteration. Its construction happens before the allocation count starts,
        // so it is not counted.
        PlayLine line;
        std::vector<double> ticks;
        // Reserving up front keeps push_back from allocating inside the counted window.
        ticks.reserve(kSongTicks);
        int32_t total = 0;
        const long long before = bench::AllocationCount();
        for (int i = 0; i < kSongTicks; ++i) {
            const auto start = std::chrono::steady_clock::now();
            line.Tick(total += kTickMs);
            ticks.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        const long long allocations = bench::AllocationCount() - before;
        // With 20,000 ticks, nth_element puts index 10,000 in place: the upper of the two middle
        // values.
        std::nth_element(ticks.begin(), ticks.begin() + ticks.size() / 2, ticks.end());
        const double median = ticks[ticks.size() / 2];
        state.counters["median_us"] = median;
        state.counters["allocations"] = static_cast<double>(allocations);
        state.counters["particles"] = line.Count();
        // median / 50 is the share of the target, e.g. 40 us prints 0.80x.
        std::printf("5-minute song: %d ticks, %d particles live, median %.1f us per tick "
                    "(target 50 us: %.2fx of it), %lld allocations (target 0)\n",
                    kSongTicks, line.Count(), median, median / 50.0, allocations);
    }
}
// One iteration already times 20,000 ticks.
BENCHMARK(BM_FiveMinuteSong)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
