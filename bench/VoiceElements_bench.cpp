// One tick of the vocal scene's voice elements (the carpet position, judging the element in
// the hit zone, placing the visible elements on the carpet viewport) for a chart of 100
// elements against one of 5,000, with a tap on every element. Each tick visits only the
// elements around the visible stretch, so both must cost the same (target: within 2x). Every
// heap allocation of the process is counted: a tick allocates nothing.

#include "bench/AllocationCounter.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/vocals/VoiceElement.h"
#include "gameplay/vocals/VoiceElementsManager.h"
#include "graphics/Viewport.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int32_t kSpacingMs = 125;
constexpr int32_t kTickMs = 16;
// Every run plays 12 s of the chart from its middle, again and again.
constexpr int32_t kWindowMs = 12000;

struct Measured {
    double seconds = 0;
    long long ticks = 0;
    long long allocations = 0;
    double PerTickUs() const { return ticks != 0 ? 1e6 * seconds / static_cast<double>(ticks) : 0; }
};
Measured gSmall;
Measured gLarge;

// A vocal chart of `count` elements a sixteenth apart at 120 beats a minute, with a tempo
// change every 8 s: cues on the four tracks (every fourth held for 250 ms) and every fifth a
// clap.
void MakeChart(SongData& chart, int32_t count) {
    chart.SetupSongData(TWTypes::kVocals, TWTypes::kEasy);
    const int32_t duration = count * kSpacingMs + 1000;
    for (int32_t t = 0, i = 0; t < duration; t += 8000, ++i) {
        chart.AddTempo(new TempoEvent(i % 2 == 0 ? 500000 : 480000, t));
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t start = 1000 + i * kSpacingMs;
        const int32_t track = i % 5 == 4 ? VocalGemEvent::kClap : 124 + i % 4;
        const int32_t length = i % 4 == 0 ? 250 : 1;
        chart.AddGem(new VocalGemEvent(track, start, start + length));
    }
    chart.SetDuration(duration);
}

void RunTicks(benchmark::State& state, int32_t count, Measured& measured) {
    SongData chart;
    MakeChart(chart, count);
    Viewport carpet;
    carpet.SetRect(0, 228, 320, 247);
    GameplayEventSender sender; // no receiver: the messages go nowhere
    auto* manager = new VoiceElementsManager();
    manager->SetGameplayEventSender(&sender);
    manager->SetCarpetViewport(&carpet);
    manager->Initialize(chart);
    const int32_t from = 1000 + (count / 2) * kSpacingMs - kWindowMs / 2;
    int32_t t = from;
    int32_t held = -1;
    const auto restart = [&] {
        manager->Reset();
        t = from;
        manager->Update(t, chart); // jumps over the first half of the chart once
    };
    restart();
    // The restarts (a reset of every element and the jump to the middle) are not ticks of
    // play: their time is left out.
    std::chrono::duration<double> restarts{0};
    long long ticks = 0;
    const long long before = bench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t += kTickMs;
        if (t > from + kWindowMs) {
            state.PauseTiming();
            const auto paused = std::chrono::steady_clock::now();
            restart();
            restarts += std::chrono::steady_clock::now() - paused;
            state.ResumeTiming();
        }
        manager->Update(t, chart);
        if (held >= 0) {
            manager->OnTrackReleased(held);
            held = -1;
        }
        const int32_t hit = manager->GetHitIndex();
        if (hit >= 0 && manager->GetElement(hit)->IsPlayable()) {
            const int32_t track = manager->GetVoiceElementTargetTrack(hit);
            held = track == VocalGemEvent::kClap ? 124 : track;
            manager->OnTrackHit(held);
        }
        ++ticks;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start - restarts;
    const long long allocations = bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    measured.seconds += spent.count();
    measured.ticks += ticks;
    measured.allocations += allocations;
    delete manager;
}

void BM_VoiceUpdate100(benchmark::State& state) {
    RunTicks(state, 100, gSmall);
}
BENCHMARK(BM_VoiceUpdate100)->Unit(benchmark::kMicrosecond);

void BM_VoiceUpdate5000(benchmark::State& state) {
    RunTicks(state, 5000, gLarge);
}
BENCHMARK(BM_VoiceUpdate5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gSmall.ticks != 0 && gLarge.ticks != 0) {
        std::printf("voice update, 100 elements: %.3f us a tick, 5,000 elements: %.3f us a tick, "
                    "ratio %.2f (target under 2)\n",
                    gSmall.PerTickUs(), gLarge.PerTickUs(),
                    gLarge.PerTickUs() / gSmall.PerTickUs());
        std::printf("allocations while playing: %lld and %lld (target 0)\n", gSmall.allocations,
                    gLarge.allocations);
    }
    return 0;
}
