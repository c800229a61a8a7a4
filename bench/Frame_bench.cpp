// The frame's costs: an idle frame (nothing invalidated, nothing drawn) and the pacing of
// the 15 ms frame timer over ten seconds, headless with real GL.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "host/FrameBridge.h"
#include "host/FramePacer.h"
#include "host/GLSurface.h"

namespace {

class IdleApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

Application* NewIdleApp() {
    return new IdleApp();
}

// The framework up on a headless surface for the length of one benchmark.
class Framework {
public:
    Framework() {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        ok = surface.CreateHeadless(320, 480);
        SetApplicationFactory(&NewIdleApp);
        ok = ok && InitializeFrameworkApplication(&surface);
    }
    ~Framework() {
        TerminateFrameworkApplication();
        SetApplicationFactory(nullptr);
    }
    GLSurface surface;
    bool ok = false;
};

void BM_IdleFrame(benchmark::State& state) {
    Framework framework;
    if (!framework.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    IPhone_Iteration(); // the first frame draws; the rest have nothing to do
    const int64_t presented = framework.surface.GetPresentCount();
    for (auto _ : state) {
        IPhone_Iteration();
    }
    if (framework.surface.GetPresentCount() != presented) {
        state.SkipWithError("an idle frame was rendered");
    }
}
BENCHMARK(BM_IdleFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// Ten seconds of the frame timer: ticks (667 expected) and lateness of each tick.
void BM_FramePacing10s(benchmark::State& state) {
    Framework framework;
    if (!framework.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    using Clock = FramePacer::Clock;
    for (auto _ : state) {
        FramePacer pacer;
        std::vector<double> lateness;
        lateness.reserve(700);
        const Clock::time_point start = Clock::now();
        pacer.Start(start);
        const Clock::time_point end = start + std::chrono::seconds(10);
        while (pacer.GetDeadline() <= end) {
            std::this_thread::sleep_until(pacer.GetDeadline());
            const Clock::time_point now = Clock::now();
            lateness.push_back(
                std::chrono::duration<double, std::milli>(now - pacer.GetDeadline()).count());
            IPhone_Iteration();
            pacer.OnTicked(Clock::now());
        }
        std::sort(lateness.begin(), lateness.end());
        const size_t p99 = std::min(lateness.size() - 1,
                                    static_cast<size_t>(std::ceil(lateness.size() * 0.99)) - 1);
        state.counters["ticks"] = static_cast<double>(lateness.size());
        state.counters["p99_jitter_ms"] = lateness[p99];
        state.counters["max_jitter_ms"] = lateness.back();
    }
}
BENCHMARK(BM_FramePacing10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
