// 10,000 key-frame controllers in one time system, each driving a two-word channel of
// its own target from a shared looping track: one tick reads every track (cached key
// lookups and integer interpolation) and applies every changed value. Every heap
// allocation in the process is counted, so that a steady tick can be shown to allocate
// nothing. Target: under 1 ms per tick.

#include "bench/AllocationCounter.h"
#include "framework/Controller.h"
#include "framework/TimeSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kControllers = 10000;

// A target with a position channel, like a component's.
class Target : public TimeControlled {
public:
    void ControlValue(int channel, bool set, Controller* controller) override {
        if (channel != 1) {
            return;
        }
        if (set) {
            x = controller->GetCoord2ValueX();
            y = controller->GetCoord2ValueY();
        } else {
            controller->SetValue(x, y);
        }
    }
    short x = 0;
    short y = 0;
};

void BM_KeyFrameControllersTick(benchmark::State& state) {
    const bool relative = state.range(0) != 0;
    // A looping 4-key glide of screen positions, 2-byte values.
    KeyFrameSequence track(4, 2, 0, 2);
    int32_t keys[4][2] = {{0, 0}, {300, 40}, {120, 480}, {-20, 200}};
    for (int k = 0; k < 4; ++k) {
        track.SetKeyFrame(k, k * 700, keys[k]);
    }
    track.SetLoopPeriod(2800);
    std::vector<Target> targets(kControllers);
    auto* time = new TimeSystem;
    for (int i = 0; i < kControllers; ++i) {
        auto* controller = new KeyFrameController(&track);
        controller->SetControlParameters(&targets[i], 1);
        controller->SetIsAbsolute(!relative);
        time->Register(controller);
    }
    time->OnTime(0, 15); // first tick reads every base
    const long long before = bench::AllocationCount();
    long long ticks = 0;
    for (auto _ : state) {
        time->OnTime(0, 15);
        ++ticks;
    }
    const long long allocations = bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["alloc_per_tick"] =
        ticks != 0 ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
    benchmark::DoNotOptimize(targets[kControllers - 1].x);
    delete time; // deletes the controllers
}
BENCHMARK(BM_KeyFrameControllersTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
