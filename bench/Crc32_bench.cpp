// CRC-32 of the framework (table built at every call) against zlib's crc32 on the
// same buffers. BM_CrcRatio reports how many times slower the framework's is.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "framework/StringUtils.h"

namespace {

// Produces the same bytes on every run from a fixed seed and a linear congruential step, so all
// three benchmarks and both checksums work on identical input of the requested size.
std::vector<signed char> MakeBuffer(size_t size) {
    std::vector<signed char> data(size);
    uint32_t seed = 1;
    for (signed char& b : data) {
        seed = seed * 1664525u + 1013904223u;
        // Only the top eight bits of each 32-bit state are kept, because the low bits of such a
        // generator repeat with short periods.
        b = static_cast<signed char>(seed >> 24);
    }
    return data;
}

// Starts zlib's running checksum from 0 and reads the signed bytes as zlib's unsigned Bytef.
uint32_t Zlib(const std::vector<signed char>& data) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

uint32_t Ours(const std::vector<signed char>& data) {
    // Checksums the whole vector: offset 0, length the element count as int.
    return Memory::CalculateCRC(data.data(), 0, static_cast<int>(data.size()));
}

void BM_CalculateCRC(benchmark::State& state) {
    const auto data = MakeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ours(data));
    }
    // Bytes per iteration times iterations, so the report shows throughput for each buffer size.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const auto data = MakeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Zlib(data));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Both on the same buffer in every iteration; the counter is ours / zlib's time.
void BM_CrcRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto data = MakeBuffer(static_cast<size_t>(state.range(0)));
    // Two separate sums, each built from the span between its own pair of clock reads, so the
    // ratio compares only the two calls.
    Clock::duration ours{}, zlib{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Ours(data));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(Zlib(data));
        const auto t2 = Clock::now();
        ours += t1 - t0;
        zlib += t2 - t1;
    }
    // Checked after the loop, so the comparison costs no measured time; a mismatch marks the run
    // as an error.
    if (Ours(data) != Zlib(data)) {
        state.SkipWithError("results differ");
    }
    // When zlib's total is zero ticks, the ratio is reported as 0 rather than divided by zero.
    state.counters["ours/zlib"] =
        zlib.count() > 0 ? double(ours.count()) / double(zlib.count()) : 0.0;
}

} // namespace

// Three sizes: 64 bytes, 4 KiB and 256 KiB.
BENCHMARK(BM_CalculateCRC)->Arg(64)->Arg(4096)->Arg(256 * 1024);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(4096)->Arg(256 * 1024);
BENCHMARK(BM_CrcRatio)->Arg(64)->Arg(4096)->Arg(256 * 1024);
