// MD5 of the framework against OpenSSL's, over the same buffers in the same run.
#include "framework/MD5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Fills the buffer from a shift-and-xor generator with a fixed seed and keeps the low byte of each
// state, so every call of a given size yields the same bytes for both digests.
std::vector<unsigned char> MakeBuffer(size_t size) {
    std::vector<unsigned char> bytes(size);
    uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return bytes;
}

// A fresh context for each digest, so no state carries over between passes; the size is cast to
// unsigned int, which holds the largest buffer here, 1 MiB.
void OwnDigest(std::vector<unsigned char> const& bytes, unsigned char out[16]) {
    md5 context;
    context.Update(bytes.data(), static_cast<unsigned int>(bytes.size()));
    context.Finalize();
    std::memcpy(out, context.GetDigest(), 16);
}

void OpenSslDigest(std::vector<unsigned char> const& bytes, unsigned char out[16]) {
    unsigned int length = 0;
    // One-shot digest with the default engine (nullptr); `length` receives the digest length and
    // is not checked.
    EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_md5(), nullptr);
}

// The digest is a template argument, so both implementations run the same timing loop;
// DoNotOptimize on `out` keeps the work from being dropped.
template <void (*Digest)(std::vector<unsigned char> const&, unsigned char*)>
void BM_Digest(benchmark::State& state) {
    std::vector<unsigned char> bytes = MakeBuffer(static_cast<size_t>(state.range(0)));
    unsigned char out[16];
    for (auto _ : state) {
        Digest(bytes, out);
        benchmark::DoNotOptimize(out);
    }
    // Bytes processed give a throughput figure; Range(64, 1 << 20) with its default multiplier of
    // 8 runs 64, 512, 4096, 32768, 262144 and 1048576 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HexText(benchmark::State& state) {
    std::vector<unsigned char> bytes = MakeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The returned text is owned by unique_ptr<char[]>, so each pass also pays for its release
        // with delete[].
        std::unique_ptr<char[]> text(MD5Bytes(reinterpret_cast<signed char const*>(bytes.data()),
                                              static_cast<int>(bytes.size())));
        benchmark::DoNotOptimize(text.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK_TEMPLATE(BM_Digest, OwnDigest)->Name("MD5/own")->Range(64, 1 << 20);
BENCHMARK_TEMPLATE(BM_Digest, OpenSslDigest)->Name("MD5/openssl")->Range(64, 1 << 20);
BENCHMARK(BM_HexText)->Name("MD5Bytes/hex")->Arg(64)->Arg(4096);

// Seconds per pass of a digest function over a buffer, the best of a few rounds.
template <class Fn> double SecondsPerPass(Fn fn, int passes) {
    double best = 1e30;
    // The fastest of five rounds is kept, since the minimum is the least disturbed by other load.
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i) {
            fn();
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / passes);
    }
    return best;
}

// Prints the time ratio own / OpenSSL for each buffer size, after the digests are compared.
void PrintRatios() {
    std::printf("\nMD5 own / OpenSSL time ratio (1.00 = as fast, higher = slower)\n");
    for (size_t size : {size_t{64}, size_t{4096}, size_t{1} << 20}) {
        std::vector<unsigned char> bytes = MakeBuffer(size);
        unsigned char own[16], ssl[16];
        OwnDigest(bytes, own);
        OpenSslDigest(bytes, ssl);
        // Differing digests skip the timing, as their ratio would mean nothing.
        if (std::memcmp(own, ssl, 16) != 0) {
            std::printf("%8zu bytes: DIGESTS DIFFER\n", size);
            continue;
        }
        // About 4 MiB hashed per round: 64 bytes gives 65536 passes, 4096 gives 1024, and 1 MiB
        // gives 4 through the floor of 4.
        int passes = static_cast<int>(std::max<size_t>(4, (size_t{16} << 20) / size / 4));
        double a = SecondsPerPass(
            [&] {
                OwnDigest(bytes, own);
                benchmark::DoNotOptimize(own);
            },
            passes);
        double b = SecondsPerPass(
            [&] {
                OpenSslDigest(bytes, ssl);
                benchmark::DoNotOptimize(ssl);
            },
            passes);
        std::printf("%8zu bytes: own %.3f us, OpenSSL %.3f us, ratio %.2f\n", size, a * 1e6,
                    b * 1e6, a / b);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown, so the ratios print below the benchmark report.
    PrintRatios();
    return 0;
}
