#pragma once

// A side-by-side measurement of this program's code against the library it is compared with:
// interleaved rounds, each timing a few calls of one side and then of the other in CPU time of
// the calling thread (load on a shared machine weighs on both sides alike, and time spent
// waiting for the processor counts on neither). It reports the minimum, median and maximum of
// both sides and of the ratio of each round, and prints them on one line.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"

namespace bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    spread.max = values.back();
    const size_t middle = values.size() / 2;
    spread.median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return spread;
}

struct Comparison {
    Spread ours;      // CPU seconds a call
    Spread reference; // CPU seconds a call
    Spread ratio;     // ours / reference, round by round
    int rounds = 0;
};

// `rounds` rounds, each of `runs` calls of `ours` and then `runs` calls of `reference`
// (a first call of each side, after the allocator is warmed, is not counted).
template <class Ours, class Reference>
Comparison Compare(int rounds, int runs, Ours&& ours, Reference&& reference) {
    WarmAllocator();
    CpuSecondsPerCall(1, ours);
    CpuSecondsPerCall(1, reference);
    std::vector<double> a, b, r;
    for (int round = 0; round < rounds; ++round) {
        const double x = CpuSecondsPerCall(runs, ours);
        const double y = CpuSecondsPerCall(runs, reference);
        a.push_back(x);
        b.push_back(y);
        r.push_back(y > 0 ? x / y : 0);
    }
    return {SpreadOf(a), SpreadOf(b), SpreadOf(r), rounds};
}

// The same with one call a round on each side, each call after `prepare` (not timed), for a
// call that needs a fresh start (an empty folder to unpack into).
template <class Prepare, class Ours, class Reference>
Comparison CompareEachFresh(int rounds, Prepare&& prepare, Ours&& ours, Reference&& reference) {
    const auto timed = [&](auto& call) {
        prepare();
        return CpuSecondsPerCall(1, call);
    };
    WarmAllocator();
    timed(ours);
    timed(reference);
    std::vector<double> a, b, r;
    for (int round = 0; round < rounds; ++round) {
        const double x = timed(ours);
        const double y = timed(reference);
        a.push_back(x);
        b.push_back(y);
        r.push_back(y > 0 ? x / y : 0);
    }
    return {SpreadOf(a), SpreadOf(b), SpreadOf(r), rounds};
}

// "what: ours min/median/max ms, library min/median/max ms, ratio min/median/max (target t)".
inline void Print(const std::string& what, const std::string& library, const Comparison& c,
                  double target) {
    std::printf("%s: ours %.3f/%.3f/%.3f ms, %s %.3f/%.3f/%.3f ms (min/median/max of %d "
                "rounds, CPU time); ratio %.2f/%.2f/%.2f (target %.2f)\n",
                what.c_str(), c.ours.min * 1e3, c.ours.median * 1e3, c.ours.max * 1e3,
                library.c_str(), c.reference.min * 1e3, c.reference.median * 1e3,
                c.reference.max * 1e3, c.rounds, c.ratio.min, c.ratio.median, c.ratio.max, target);
    std::fflush(stdout);
}

// The figures as counters of the benchmark: milliseconds of both sides and the ratio's spread.
inline void SetCounters(benchmark::State& state, const std::string& library, const Comparison& c,
                        double target) {
    state.counters["ms"] = c.ours.median * 1e3;
    state.counters[library + "_ms"] = c.reference.median * 1e3;
    state.counters["ratio_min"] = c.ratio.min;
    state.counters["ratio_median"] = c.ratio.median;
    state.counters["ratio_max"] = c.ratio.max;
    state.counters["target"] = target;
}

} // namespace bench
