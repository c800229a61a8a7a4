// Sequential reading of a 4 MiB file: FileStream (1024-byte window, as resource
// libraries are read) against plain stdio fread in pieces of the same size. The target
// is at least a third of fread's speed.
#include "framework/FileStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void BM_FileStreamSequentialRead(benchmark::State& state) {
    const String path = Widen(BenchFile());
    const int32_t piece = static_cast<int32_t>(state.range(0));
    std::vector<signed char> buffer(static_cast<size_t>(piece));
    for (auto _ : state) {
        FileStream stream(path, FileStream::kRead, 1024, false);
        int64_t total = 0;
        int32_t got;
        while ((got = stream.Read(buffer.data(), piece)) > 0) {
            total += got;
        }
        stream.Close();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_FreadSequentialRead(benchmark::State& state) {
    const std::string& path = BenchFile();
    const size_t piece = static_cast<size_t>(state.range(0));
    std::vector<char> buffer(piece);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        int64_t total = 0;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, piece, file)) > 0) {
            total += static_cast<int64_t>(got);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

} // namespace

BENCHMARK(BM_FileStreamSequentialRead)->Arg(4)->Arg(64)->Arg(4096);
BENCHMARK(BM_FreadSequentialRead)->Arg(4)->Arg(64)->Arg(4096);
