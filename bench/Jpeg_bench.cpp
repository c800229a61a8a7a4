// Decoding a 50x50 colour JPEG from memory into an RGB565 bitmap, against libjpeg used
// directly (its own memory source, RGB rows converted into a newly allocated RGB565 block,
// as every decode makes a new image).
// Target: within 10% of the direct decode; the ratio is printed as a counter.
#include "bench/BenchTiming.h"
#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegDecoder.h"
#include "tests/support/JpegFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const std::vector<unsigned char>& Jpeg50() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
                pixels.insert(pixels.end(),
                              {static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 5),
                               static_cast<unsigned char>((x * y) & 0xFF)});
            }
        }
        return test::CompressJpeg(50, 50, 3, pixels, false, 85);
    }();
    return bytes;
}

std::vector<uint16_t> DecodeDirect(const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<uint16_t> pixels(static_cast<size_t>(cinfo.output_width) * cinfo.output_height);
    std::vector<unsigned char> row(static_cast<size_t>(cinfo.output_width) * 3);
    size_t k = 0;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (size_t x = 0; x < cinfo.output_width; ++x) {
            const unsigned char* p = &row[x * 3];
            pixels[k++] =
                static_cast<uint16_t>(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

void DecodeOurs(const std::vector<unsigned char>& bytes) {
    BitmapImplementor* bitmap = CreateImageFromJPGData(
        reinterpret_cast<signed char const*>(bytes.data()), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(bitmap);
    SafeRelease(bitmap);
}

void BM_JpegDecode50x50(benchmark::State& state) {
    const auto& bytes = Jpeg50();
    for (auto _ : state) {
        DecodeOurs(bytes);
    }
    // The best of interleaved rounds in CPU time, so that load on the machine weighs on
    // neither side.
    const auto [ours, direct] = bench::BestOfRounds(
        10, 300, [&] { DecodeOurs(bytes); },
        [&] { benchmark::DoNotOptimize(DecodeDirect(bytes).data()); });
    state.counters["ratio_to_libjpeg"] = ours / direct;
}
BENCHMARK(BM_JpegDecode50x50);

void BM_LibjpegDirect50x50(benchmark::State& state) {
    const auto& bytes = Jpeg50();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeDirect(bytes).data());
    }
}
BENCHMARK(BM_LibjpegDirect50x50);

// Hostile progressive files: the largest image accepted (4096 x 4096 grey) whose last, tiny
// scan (a refinement of every block) is repeated, each copy making the decoder walk every
// block again. With 1,000 copies (about 100 KB) and with 50 (66 KB, below the scan limit but
// 56 passes over the picture) the target is the whole decode, refused from the file's headers
// before any scan is decoded, under 100 ms; the legitimate file alone is decoded for
// comparison.
const std::vector<unsigned char>& Grey4096() {
    static const std::vector<unsigned char> bytes = [] {
        const int side = 4096;
        std::vector<unsigned char> grey(static_cast<size_t>(side) * side, 128);
        return test::CompressJpeg(side, side, 1, grey, true, 75);
    }();
    return bytes;
}

void BM_JpegScanFlood4096(benchmark::State& state) {
    const std::vector<unsigned char> bytes =
        test::RepeatLastScan(Grey4096(), static_cast<int>(state.range(0)));
    bool refused = true;
    for (auto _ : state) {
        BitmapImplementor* bitmap = CreateImageFromJPGData(
            reinterpret_cast<signed char const*>(bytes.data()), static_cast<int>(bytes.size()));
        refused = bitmap == nullptr;
        SafeRelease(bitmap);
    }
    state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_JpegScanFlood4096)
    ->Arg(1000)
    ->Arg(50)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
