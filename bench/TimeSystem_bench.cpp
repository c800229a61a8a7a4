// Ticking a time system with 10,000 registered objects, against a plain loop
// over a std::vector of the same objects calling the same virtual. Every heap
// allocation in the process is counted, so that a steady tick can be shown to
// allocate nothing.

#include "bench/AllocationCounter.h"
#include "framework/TimeSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kObjects = 10000;

class Ticker : public TimeControlled {
public:
    void OnTime(int32_t total, int32_t delta) override {
        mTotal = total;
        mElapsed += delta;
    }
    int32_t mTotal = 0;
    int64_t mElapsed = 0;
};

// Seconds and ticks are summed over every call Google Benchmark makes to a benchmark function, so
// PerTick averages all of them; for example 0.03 s over 100 ticks gives 300 us. With no ticks it
// gives 0.
struct Measured {
    double seconds = 0;
    long long ticks = 0;
    double PerTick() const { return ticks != 0 ? seconds / static_cast<double>(ticks) : 0; }
};
// Filled in by the three benchmarks and read by main only after all the benchmarks have run.
Measured gTimeSystem;
Measured gPlainLoop;
Measured gChurn;

// Reports the heap allocations made since `before`. The per-tick figure is 0 when no tick ran, so
// it never divides by zero.
void ReportAllocations(benchmark::State& state, long long before, long long ticks) {
    long long const allocations = bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["alloc_per_tick"] =
        ticks != 0 ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
}

void BM_TimeSystemTick(benchmark::State& state) {
    auto* time = new TimeSystem;
    for (int i = 0; i < kObjects; ++i) {
        time->Register(new Ticker);
    }
    // Runs outside the counted and timed span, so anything the first tick sets up is left out of
    // the allocation count.
    time->OnTime(0, 15); // warm-up tick
    long long const before = bench::AllocationCount();
    long long ticks = 0;
    // Timed separately from Google Benchmark's own figures, over the whole loop, so that main can
    // compare the benchmarks' totals.
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        time->OnTime(0, 15);
        ++ticks;
    }
    std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
    ReportAllocations(state, before, ticks);
    benchmark::DoNotOptimize(time->GetTotalTime());
    gTimeSystem.seconds += spent.count();
    gTimeSystem.ticks += ticks;
    delete time; // deletes the tickers
}
BENCHMARK(BM_TimeSystemTick)->Unit(benchmark::kMicrosecond);

void BM_PlainVectorLoop(benchmark::State& state) {
    std::vector<TimeControlled*> objects;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(new Ticker);
    }
    int32_t total = 0;
    long long const before = bench::AllocationCount();
    long long ticks = 0;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The plain loop passes a growing total, while the time system is given OnTime(0, 15) each
        // tick; both pass a delta of 15.
        total += 15;
        for (TimeControlled* object : objects) {
            object->OnTime(total, 15);
        }
        ++ticks;
    }
    std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
    ReportAllocations(state, before, ticks);
    benchmark::DoNotOptimize(total);
    gPlainLoop.seconds += spent.count();
    gPlainLoop.ticks += ticks;
    for (TimeControlled* object : objects) {
        delete object;
    }
}
BENCHMARK(BM_PlainVectorLoop)->Unit(benchmark::kMicrosecond);

// A tick in which 1% of the objects leave and come back, so that the compaction
// runs every tick (after the first round the table keeps its capacity). Target: within
// twice the plain tick.
void BM_TimeSystemTickWithChurn(benchmark::State& state) {
    auto* time = new TimeSystem;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kObjects; ++i) {
        tickers.push_back(new Ticker);
        time->Register(tickers.back());
    }
    // Steps by 7 modulo 10,000, so the sequence runs 0, 7, 14, and so on. Because 7 and 10,000
    // share no factor, every ticker is churned once before any repeats, at 100 tickers a tick.
    int next = 0;
    auto churn = [&] {
        for (int k = 0; k < kObjects / 100; ++k) {
            Ticker* t = tickers[next];
            next = (next + 7) % kObjects;
            // Leaves the ticker's object alive and registers it again at once, so the count stays
            // at 10,000 while the table changes.
            time->UnRegister(t);
            time->Register(t);
        }
        time->OnTime(0, 15);
    };
    churn(); // grows the table once
    long long const before = bench::AllocationCount();
    long long ticks = 0;
    auto const start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        churn();
        ++ticks;
    }
    std::chrono::duration<double> const spent = std::chrono::steady_clock::now() - start;
    ReportAllocations(state, before, ticks);
    gChurn.seconds += spent.count();
    gChurn.ticks += ticks;
    delete time;
}
BENCHMARK(BM_TimeSystemTickWithChurn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ratios are printed only when both benchmarks ran, since a filter may skip either one, and a
    // zero PerTick would divide by zero.
    if (gTimeSystem.ticks != 0 && gPlainLoop.ticks != 0) {
        std::printf("time system tick of %d objects: %.1f us (target under 300 us)\n", kObjects,
                    gTimeSystem.PerTick() * 1e6);
        std::printf("plain vector loop: %.1f us; ratio time system / plain loop: %.2f\n",
                    gPlainLoop.PerTick() * 1e6, gTimeSystem.PerTick() / gPlainLoop.PerTick());
    }
    if (gTimeSystem.ticks != 0 && gChurn.ticks != 0) {
        // The churn tick is compared with the steady time-system tick, not with the plain loop;
        // "%%" prints a single percent sign.
        std::printf("tick with 1%% churn: %.1f us; ratio to the plain tick: %.2f (target 2)\n",
                    gChurn.PerTick() * 1e6, gChurn.PerTick() / gTimeSystem.PerTick());
    }
    return 0;
}
