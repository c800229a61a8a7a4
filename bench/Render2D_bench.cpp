// A menu-like frame through the 2D renderer: a background rectangle and 300 bitmap sections
// from 10 bitmaps (30 consecutive sections per bitmap, as a menu draws its atlas items),
// clipped and batched by the GL display context on Mesa's software OpenGL ES 1.1.
//
// Render2D_Cpu times the renderer's own work on the CPU (clipping, batching and handing the
// batches to GL, without waiting for the rasteriser); Render2D_Frame times the whole frame
// until the pixels are finished. Both report their milliseconds beside the 15 ms budget of
// one frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/HeadlessSurface.h"
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "tests/support/TextureBitmap.h"

namespace {

constexpr double kFrameBudgetMs = 15.0;
constexpr int kBitmaps = 10;
constexpr int kQuads = 300;

// A 64 x 64 atlas with alpha, its texture made on first use.
class AtlasBitmap : public test::TextureBitmap {
public:
    explicit AtlasBitmap(uint8_t shade) : TextureBitmap(64, 64, 64, 64), mShade(shade) {}
    void UseDefaultParameters() override {
        TextureBitmap::UseDefaultParameters();
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

protected:
    void FillTexels(std::vector<uint8_t>& texels) const override {
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = mShade;
            texels[i + 1] = static_cast<uint8_t>(i >> 6);
            texels[i + 2] = static_cast<uint8_t>(255 - mShade);
            texels[i + 3] = static_cast<uint8_t>(i % 7 == 0 ? 128 : 255);
        }
    }

private:
    uint8_t mShade;
};

struct Scene {
    HeadlessSurface surface;
    std::unique_ptr<GLDisplayContext> context;
    std::vector<std::unique_ptr<AtlasBitmap>> bitmaps;

    Scene() {
        if (!surface.IsValid()) {
            return;
        }
        context = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        context->InitializeGL();
        for (int i = 0; i < kBitmaps; ++i) {
            bitmaps.push_back(std::make_unique<AtlasBitmap>(static_cast<uint8_t>(25 * i)));
        }
    }

    // One frame: background, then 30 sections of each bitmap in turn, some translucent
    // and some mirrored, a few reaching past the screen edge.
    void DrawFrame() {
        GLDisplayContext& c = *context;
        c.BeginScene();
        c.DrawRectangle(0, 0, 320, 480, true, 20, 30, 40, 255);
        for (int q = 0; q < kQuads; ++q) {
            const AtlasBitmap& bitmap = *bitmaps[q / (kQuads / kBitmaps)];
            const auto x = static_cast<int16_t>((q * 37) % 340 - 10);
            const auto y = static_cast<int16_t>((q * 53) % 500 - 10);
            const int opacity = q % 5 == 0 ? 200 : 255;
            const int transform = q % 11 == 0 ? 2 : 0;
            c.DrawBitmapSection(bitmap, x, y, static_cast<int16_t>((q % 4) * 16),
                                static_cast<int16_t>((q % 3) * 16), 24, 20,
                                (transform << 16) | opacity);
        }
        c.FlushRenderRequests2D();
        c.EndScene();
    }
};

// The time column gives the milliseconds per frame; these stand beside it.
void Report(benchmark::State& state, double targetMs) {
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(gl::GetStats().draw),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = targetMs;
    state.counters["budget_ms"] = kFrameBudgetMs;
    state.counters["quads"] = kQuads;
}

void Render2D_Cpu(benchmark::State& state) {
    Scene scene;
    if (!scene.context) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    scene.DrawFrame();
    gl::Finish();
    gl::ResetStats();
    for (auto _ : state) {
        scene.DrawFrame();
        // The rasteriser's work is not the renderer's: let it finish outside the timing.
        state.PauseTiming();
        gl::Finish();
        state.ResumeTiming();
    }
    Report(state, 0.5);
}
BENCHMARK(Render2D_Cpu)->Unit(benchmark::kMillisecond);

void Render2D_Frame(benchmark::State& state) {
    Scene scene;
    if (!scene.context) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    scene.DrawFrame();
    gl::Finish();
    gl::ResetStats();
    for (auto _ : state) {
        scene.DrawFrame();
        gl::Finish();
    }
    Report(state, 5.0);
}
BENCHMARK(Render2D_Frame)->Unit(benchmark::kMillisecond);

} // namespace
