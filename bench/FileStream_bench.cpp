// Sequential reading of a 4 MiB file: FileStream (1024-byte window, as resource
// libraries are read) against plain stdio fread in pieces of the same size. The target
// is at least a third of fread's speed; the speed relative to fread is printed.
#include "framework/FileStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFileSize = 4 * 1024 * 1024;

const std::string& BenchFile() {
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "tarnwick_filestream_bench.dat").string();
        std::vector<char> bytes(kFileSize);
        for (int32_t i = 0; i < kFileSize; ++i) {
            bytes[static_cast<size_t>(i)] = static_cast<char>(i * 131);
        }
        std::ofstream(p, std::ios::binary).write(bytes.data(), kFileSize);
        std::atexit([] { std::filesystem::remove(BenchFile()); });
        return p;
    }();
    return path;
}

String Widen(const std::string& s) {
    return String(std::u16string(s.begin(), s.end()).c_str());
}

int64_t ReadWithFileStream(const String& path, std::vector<signed char>& buffer) {
    FileStream stream(path, FileStream::kRead, 1024, false);
    int64_t total = 0;
    int32_t got;
    while ((got = stream.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0) {
        total += got;
    }
    stream.Close();
    return total;
}

int64_t ReadWithFread(const std::string& path, std::vector<char>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int64_t total = 0;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        total += static_cast<int64_t>(got);
    }
    std::fclose(file);
    return total;
}

// Seconds of one fread pass in pieces of the given size, measured once per size.
double FreadSeconds(size_t piece) {
    static std::map<size_t, double> seconds;
    auto it = seconds.find(piece);
    if (it == seconds.end()) {
        std::vector<char> buffer(piece);
        const int runs = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            benchmark::DoNotOptimize(ReadWithFread(BenchFile(), buffer));
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
        it = seconds.emplace(piece, s).first;
    }
    return it->second;
}

void BM_FileStreamSequentialRead(benchmark::State& state) {
    const String path = Widen(BenchFile());
    std::vector<signed char> buffer(static_cast<size_t>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadWithFileStream(path, buffer));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
    const double ours = total / static_cast<double>(state.iterations());
    // Speed as a share of fread's (target: 0.33 or more).
    state.counters["speed_vs_fread"] = FreadSeconds(buffer.size()) / ours;
}

void BM_FreadSequentialRead(benchmark::State& state) {
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWithFread(BenchFile(), buffer));
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

} // namespace

BENCHMARK(BM_FileStreamSequentialRead)->Arg(4)->Arg(64)->Arg(4096);
BENCHMARK(BM_FreadSequentialRead)->Arg(4)->Arg(64)->Arg(4096);
