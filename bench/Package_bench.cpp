// Package loading and owner lookup.
#include <benchmark/benchmark.h>

#include <vector>

#include <zlib.h>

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

void LoadFrom(benchmark::State& state, std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()));
        Package package;
        package.SyncLoad(stream);
        if (!package.IsLoaded()) {
            state.SkipWithError("load failed");
        }
        package.Unload();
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
    LoadFrom(state, bytes);
}
BENCHMARK(BM_LoadCompressed)->Unit(benchmark::kMillisecond);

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
