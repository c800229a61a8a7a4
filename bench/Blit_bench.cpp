// Software blitter throughput on a 320 x 480 RGB565 screen, and the same transfers
// through SDL2's surface blitter on RGB565 surfaces for comparison.

#include "graphics/Blitters.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 480;

// Seeds 1 and 2 give source and destination different contents that are the same on every run.
std::vector<uint16_t> RandomPixels(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> v(kW * kH);
    for (auto& p : v) {
        // About one pixel in eight is the key colour (magenta).
        p = (rng() & 7) == 0 ? uint16_t(0xF81F) : uint16_t(rng());
    }
    return v;
}

// A full-screen transfer of equal size; the pitch is kW here, while the SDL surfaces below take kW
// * 2 bytes.
BlitParams Screen(const std::vector<uint16_t>& src, std::vector<uint16_t>& dst) {
    BlitParams p;
    p.dst = dst.data();
    p.src = src.data();
    p.dstWidth = p.srcWidth = kW;
    p.dstHeight = p.srcHeight = kH;
    p.dstPitch = p.srcPitch = kW;
    return p;
}

// DoNotOptimize and ClobberMemory keep the blit's stores from being removed as unused; items are
// pixels, 320 * 480 = 153,600 per iteration.
void Run(benchmark::State& state, const BlitParams& p) {
    for (auto _ : state) {
        Blit_RGB565(p);
        benchmark::DoNotOptimize(p.dst[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_Blit_RGB565_Replace(benchmark::State& state) {
    const auto src = RandomPixels(1);
    auto dst = RandomPixels(2);
    Run(state, Screen(src, dst));
}
BENCHMARK(BM_Blit_RGB565_Replace);

void BM_Blit_RGB565_ReplaceMirrored(benchmark::State& state) {
    const auto src = RandomPixels(1);
    auto dst = RandomPixels(2);
    BlitParams p = Screen(src, dst);
    // Only scaleX differs from the plain replace, so the difference in time is that of the
    // mirrored transfer.
    p.scaleX = -0x10000;
    Run(state, p);
}
BENCHMARK(BM_Blit_RGB565_ReplaceMirrored);

void BM_Blit_RGB565_Partial(benchmark::State& state) {
    const auto src = RandomPixels(1);
    auto dst = RandomPixels(2);
    BlitParams p = Screen(src, dst);
    // Half opacity, matched by the alpha modulation of 128 in the SDL partial case.
    p.opacity = 128;
    Run(state, p);
}
BENCHMARK(BM_Blit_RGB565_Partial);

void BM_Blit_RGB565_Key(benchmark::State& state) {
    const auto src = RandomPixels(1);
    auto dst = RandomPixels(2);
    BlitParams p = Screen(src, dst);
    p.key = true;
    // The key is given as 8-bit components here, while SDL takes the packed value 0xF81F; both
    // name magenta.
    p.keyColor = {0xFF, 0x00, 0xFF};
    Run(state, p);
}
BENCHMARK(BM_Blit_RGB565_Key);

// SDL2 on the same pixels: RGB565 surfaces over the same buffers.
struct SdlPair {
    // The pixel vectors are declared before the surfaces, so they are filled first and their
    // data() is valid when the surfaces wrap that memory without copying it.
    std::vector<uint16_t> srcPixels = RandomPixels(1);
    std::vector<uint16_t> dstPixels = RandomPixels(2);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(srcPixels.data(), kW, kH, 16, kW * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(dstPixels.data(), kW, kH, 16, kW * 2,
                                                          SDL_PIXELFORMAT_RGB565);
    ~SdlPair() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
};

void RunSdl(benchmark::State& state, SdlPair& s) {
    // SDL returns null when it cannot make a surface; its error text is reported instead.
    if (s.src == nullptr || s.dst == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        SDL_BlitSurface(s.src, nullptr, s.dst, nullptr);
        benchmark::DoNotOptimize(s.dstPixels[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_SDL_RGB565_Replace(benchmark::State& state) {
    SdlPair s;
    // No blending makes SDL copy the pixels as they are, the counterpart of the plain replace.
    SDL_SetSurfaceBlendMode(s.src, SDL_BLENDMODE_NONE);
    RunSdl(state, s);
}
BENCHMARK(BM_SDL_RGB565_Replace);

void BM_SDL_RGB565_Partial(benchmark::State& state) {
    SdlPair s;
    SDL_SetSurfaceBlendMode(s.src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(s.src, 128);
    RunSdl(state, s);
}
BENCHMARK(BM_SDL_RGB565_Partial);

void BM_SDL_RGB565_Key(benchmark::State& state) {
    SdlPair s;
    SDL_SetSurfaceBlendMode(s.src, SDL_BLENDMODE_NONE);
    // With blending off, only pixels equal to the key are left out of the copy.
    SDL_SetColorKey(s.src, SDL_TRUE, 0xF81F);
    RunSdl(state, s);
}
BENCHMARK(BM_SDL_RGB565_Key);

} // namespace
