#pragma once

// Timing helpers for benchmarks that print a ratio to a reference measured in the same run:
// CPU time of the calling thread (time spent waiting for a busy machine is left out), and the
// best of interleaved rounds of both sides (load on the machine weighs on neither).

#include <time.h>

#include <algorithm>
#include <utility>

namespace bench {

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
    double a = 1e30;
    double b = 1e30;
    for (int round = 0; round < rounds; ++round) {
        a = std::min(a, CpuSecondsPerCall(runs, ours));
        b = std::min(b, CpuSecondsPerCall(runs, reference));
    }
    return {a, b};
}

} // namespace bench
