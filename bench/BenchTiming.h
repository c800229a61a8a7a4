#pragma once

// Timing helpers for benchmarks that print a ratio to a reference measured in the same run:
// CPU time of the calling thread (time spent waiting for a busy machine is left out), and the
// best of interleaved rounds of both sides (load on the machine weighs on neither).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace bench {

// Puts the C library's allocator in the state a program that has run a while is in. Until a
// large block has once been freed, the allocator hands the top of its heap back to the system
// whenever it is freed, so a side whose calls free a few hundred KB at their end pays for those
// pages being faulted in again at every call; the first large block freed raises that bar for
// the rest of the process. Without this, whichever side of a comparison frees its memory that
// way runs several times slower in the first measurement of a process than in the later ones.
inline void WarmAllocator() {
    static const bool warmed = [] {
        constexpr size_t kLarge = size_t{16} << 20;
        std::unique_ptr<char[]> block(new char[kLarge]);
        benchmark::DoNotOptimize(block.get());
        block[0] = 1;
        benchmark::ClobberMemory();
        return true;
    }();
    (void)warmed;
}

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Mean CPU seconds of one call over `runs` calls.
template <class F> double CpuSecondsPerCall(int runs, F&& f) {
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < runs; ++i) {
        f();
    }
    return (ThreadCpuSeconds() - start) / runs;
}

// {ours, reference}: the best per-call time of each over interleaved rounds.
template <class Ours, class Reference>
std::pair<double, double> BestOfRounds(int rounds, int runs, Ours&& ours, Reference&& reference) {
    WarmAllocator();
    double a = 1e30;
    double b = 1e30;
    for (int round = 0; round < rounds; ++round) {
        a = std::min(a, CpuSecondsPerCall(runs, ours));
        b = std::min(b, CpuSecondsPerCall(runs, reference));
    }
    return {a, b};
}

} // namespace bench
