// Package loading and owner lookup. The compressed load prints its time relative to the
// uncompressed one, and the load from a library file its time relative to the same package
// read from memory (target: within 1.5x).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "bench/BenchTiming.h"
#include "framework/Library.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "tests/support/PackageWriter.h"

namespace {

// 10,000 strings of about 50 units: about 1 MB of package stream.
PackageWriter MakeWriter() {
    PackageWriter w;
    const std::u16string text(49, u'x');
    for (int i = 0; i < 10000; ++i) {
        w.Entry().Inline(35).StringBody(text);
    }
    return w;
}

bool LoadFromMemory(std::vector<uint8_t>& bytes) {
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    const bool loaded = package.IsLoaded();
    package.Unload();
    return loaded;
}

// Loads the bytes from memory per iteration.
void LoadFrom(benchmark::State& state, std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        if (!LoadFromMemory(bytes)) {
            state.SkipWithError("load failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadUncompressed(benchmark::State& state) {
    std::vector<uint8_t> bytes = MakeWriter().Finish(false);
    LoadFrom(state, bytes);
}
BENCHMARK(BM_LoadUncompressed)->Unit(benchmark::kMillisecond);

void BM_LoadCompressed(benchmark::State& state) {
    std::vector<uint8_t> bytes = MakeWriter().Finish(true);
    std::vector<uint8_t> plain = MakeWriter().Finish(false);
    LoadFrom(state, bytes);
    const auto [compressed, uncompressed] = bench::BestOfRounds(
        10, 5, [&] { LoadFromMemory(bytes); }, [&] { LoadFromMemory(plain); });
    state.counters["vs_uncompressed"] = compressed / uncompressed;
}
BENCHMARK(BM_LoadCompressed)->Unit(benchmark::kMillisecond);

// The same package from a resource library file, read through the library's window (a load
// opens the library, as the game's first load does). The ratio comes from the best of
// interleaved rounds of both loads in CPU time (reading the file is system time of this
// thread, counted too).
void BM_LoadFromLibraryFile(benchmark::State& state) {
    const std::string base =
        (std::filesystem::temp_directory_path() / "tarnwick_package_bench").string();
    std::vector<uint8_t> bytes = MakeWriter().Finish(false);
    LibraryWriter library;
    library.AddPackage(bytes);
    if (!library.WriteFile(base + ".rlb")) {
        state.SkipWithError("cannot write the library");
        return;
    }
    const String name(std::u16string(base.begin(), base.end()).c_str());
    auto loadFromFile = [&] {
        Library file(name);
        Package* package = file.NewPackage(0);
        package->Load(false);
        const bool loaded = package->IsLoaded();
        package->Unload();
        delete package;
        return loaded;
    };
    for (auto _ : state) {
        if (!loadFromFile()) {
            state.SkipWithError("load failed");
        }
    }
    const auto [fromFile, fromMemory] =
        bench::BestOfRounds(10, 10, loadFromFile, [&] { LoadFromMemory(bytes); });
    std::filesystem::remove(base + ".rlb");
    state.counters["vs_memory"] = fromFile / fromMemory;
    state.counters["target_vs_memory"] = 1.5;
}
BENCHMARK(BM_LoadFromLibraryFile)->Unit(benchmark::kMillisecond);

// The reference for the compressed load: zlib's one-call uncompress of the same body.
void BM_ZlibUncompressSameBody(benchmark::State& state) {
    std::vector<uint8_t> body = MakeWriter().FinishBody();
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(body.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()),
              Z_BEST_SPEED);
    std::vector<uint8_t> out(body.size());
    for (auto _ : state) {
        uLongf length = static_cast<uLongf>(out.size());
        uncompress(out.data(), &length, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ZlibUncompressSameBody)->Unit(benchmark::kMillisecond);

void BM_GetOwnerWith200Packages(benchmark::State& state) {
    PackageWriter w;
    w.Entry().Inline(5).Int32(1);
    std::vector<uint8_t> bytes = w.Finish();
    std::vector<Package> packages(200);
    for (Package& p : packages) {
        MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()));
        p.SyncLoad(stream);
    }
    int heap = 0;
    size_t i = 0;
    for (auto _ : state) {
        const void* probe = (i & 1) ? static_cast<const void*>(&heap)
                                    : static_cast<const void*>(packages[i % 200].GetBuffer());
        benchmark::DoNotOptimize(ObjectManager::GetInstance()->GetOwner(probe));
        ++i;
    }
    for (Package& p : packages) {
        p.Unload();
    }
}
BENCHMARK(BM_GetOwnerWith200Packages);

} // namespace
