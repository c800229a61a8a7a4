// 600 particle sprites plus the head-up display, drawn through the game's renderer on Mesa's
// software OpenGL ES 1.1 (llvmpipe) at 320 x 480 until the pixels are finished, against a
// hand-batched draw of the same 600 quads.
//
// The head-up display is the instrument scene's display places (streak meter, overdrive, solo
// meter and the 3D anchors of package 0x330066) with the crowd meter (0x380070) and the score
// box (0x398073) put in their places as the game scene does; the highway's 3D view and the
// stage behind it are hidden. The sprites show frames of the play line's explosion atlas
// (0x35006a entry 5). The hand-batched reference draws exactly the quads the renderer sent to
// GL (captured from one frame: the same positions, texture coordinates, textures, texture
// parameters, blending and texture environment), one draw call per texture.
//
// Printed, as medians of wall time per frame over interleaved rounds:
//   frame   = the display and the 600 sprites (target 8 ms),
//   sprites = the 600 sprites alone through the renderer, against quads = the hand-batched
//             600 quads (target within 2x),
//   and the whole frame against the display plus the hand-batched quads.

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "bench/HeadlessSurface.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "game/PackageEntries.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/SongFiles.h"

namespace {

constexpr int kSprites = 600;
constexpr int kSide = 8;
constexpr double kTargetMs = 8.0;
constexpr double kTargetRatio = 2.0;
constexpr int kRounds = 7;
constexpr int kRunsPerRound = 15;

// Where sprite i stands: spread over the screen like a few fountains' particles.
void Place(int i, int& x, int& y) {
    x = (i * 37) % (320 - kSide);
    y = (i * 53) % (480 - kSide);
}

// One batch the renderer sent to GL, as it sent it.
struct Batch {
    Bitmap* bitmap;
    bool opaque;
    std::vector<GLfloat> vertices;  // 4 corners x (x, y)
    std::vector<GLfloat> texCoords; // 4 corners x (u, v)
    std::vector<GLfloat> colours;   // 4 corners x rgba
};

// The game's GL context, able to hand over the batches it draws.
class CapturingContext : public GLDisplayContext {
public:
    using GLDisplayContext::GLDisplayContext;
    std::vector<Batch>* capture = nullptr;

    void ConcreteFlushRenderRequests2D(int indexCount) const override {
        if (capture != nullptr) {
            const int quads = GetBatchQuadCount();
            Batch batch{const_cast<Bitmap*>(GetBatchBitmap()), IsBatchOpaque(), {}, {}, {}};
            batch.vertices.assign(GetBatchVertices(0), GetBatchVertices(0) + 8 * quads);
            batch.texCoords.assign(GetBatchTexCoords(0), GetBatchTexCoords(0) + 8 * quads);
            batch.colours.assign(GetBatchColours(0), GetBatchColours(0) + 16 * quads);
            capture->push_back(std::move(batch));
        }
        GLDisplayContext::ConcreteFlushRenderRequests2D(indexCount);
    }
};

// The captured quads of one texture as separate triangles, drawn in one call.
struct HandBatch {
    Bitmap* bitmap;
    bool opaque;
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> texCoords;
    std::vector<GLfloat> colours;
};

struct Frames {
    HeadlessSurface surface;
    songtest::TempFolder data{"sprites-bench"};
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::unique_ptr<CapturingContext> display;
    std::vector<MetaPackage*> packages;
    Viewport* root = nullptr;
    Viewport* particles = nullptr;
    std::vector<HandBatch> handBatches;
    int capturedQuads = 0;

    MetaPackage* Load(int32_t id) {
        MetaPackage* package = library->GetPackage(id);
        if (package != nullptr) {
            packages.push_back(package);
        }
        return package;
    }

    bool Open() {
        if (!surface.IsValid()) {
            return false;
        }
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                                data.Path().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        display = std::make_unique<CapturingContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
        display->ActivateZBuffer(true);
        MetaPackage* scene = Load(PackageIds::kInstrumentScene);
        MetaPackage* line = Load(PackageIds::kPlayLine);
        MetaPackage* crowd = Load(PackageIds::kCrowdMeter);
        MetaPackage* score = Load(PackageIds::kScoreBox);
        if (scene == nullptr || line == nullptr || crowd == nullptr || score == nullptr) {
            return false;
        }
        root = PackageEntries::As<Viewport>(scene->GetPackage(), 0);
        auto* highway = PackageEntries::As<Component>(scene->GetPackage(), 7);
        auto* stage = PackageEntries::As<Component>(scene->GetPackage(), 154);
        auto* crowdPlace = PackageEntries::As<Viewport>(scene->GetPackage(), 155);
        auto* scorePlace = PackageEntries::As<Viewport>(scene->GetPackage(), 156);
        auto* crowdMeter = PackageEntries::As<Viewport>(crowd->GetPackage(), 0);
        auto* scoreBox = PackageEntries::As<Viewport>(score->GetPackage(), 0);
        BitmapMap* atlas = PackageEntries::As<BitmapMap>(line->GetPackage(), 5);
        if (root == nullptr || atlas == nullptr || crowdPlace == nullptr || scorePlace == nullptr ||
            crowdMeter == nullptr || scoreBox == nullptr) {
            return false;
        }
        root->SetRect(0, 0, 320, 480);
        for (Component* hidden : {highway, stage}) {
            if (hidden != nullptr) {
                hidden->SetVisible(false);
            }
        }
        crowdMeter->SetViewport(crowdPlace);
        scoreBox->SetViewport(scorePlace);
        particles = new Viewport();
        particles->SetRect(0, 0, 320, 480);
        for (int i = 0; i < kSprites; ++i) {
            auto* sprite = new IndexedSprite();
            sprite->SetBitmapMap(atlas);
            sprite->SetCurrentFrame(i % 15);
            int x = 0;
            int y = 0;
            Place(i, x, y);
            sprite->SetRect(static_cast<int16_t>(x), static_cast<int16_t>(y), kSide, kSide);
            sprite->SetViewport(particles);
        }
        CaptureQuads();
        particles->SetViewport(root);
        return capturedQuads == kSprites;
    }

    // One frame of the sprites alone, its batches kept and joined per texture.
    void CaptureQuads() {
        std::vector<Batch> batches;
        display->capture = &batches;
        DrawSprites();
        display->capture = nullptr;
        for (Batch& batch : batches) {
            if (handBatches.empty() || handBatches.back().bitmap != batch.bitmap ||
                handBatches.back().opaque != batch.opaque) {
                handBatches.push_back({batch.bitmap, batch.opaque, {}, {}, {}});
            }
            HandBatch& hand = handBatches.back();
            const int quads = static_cast<int>(batch.vertices.size() / 8);
            for (int q = 0; q < quads; ++q) {
                // Corners 0 1 2 0 2 3 of each quad.
                for (int corner : {0, 1, 2, 0, 2, 3}) {
                    const int at = 8 * q + 2 * corner;
                    hand.vertices.insert(hand.vertices.end(),
                                         {batch.vertices[at], batch.vertices[at + 1]});
                    hand.texCoords.insert(hand.texCoords.end(),
                                          {batch.texCoords[at], batch.texCoords[at + 1]});
                    const GLfloat* c = &batch.colours[16 * q + 4 * corner];
                    hand.colours.insert(hand.colours.end(), c, c + 4);
                }
            }
            capturedQuads += quads;
        }
    }

    void Begin() {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(Color888{0, 0, 0});
    }
    void End() {
        display->FlushRenderRequests2D();
        display->EndScene();
    }

    // The display and the sprites, as the game draws them.
    void DrawFrame() {
        particles->SetVisible(true);
        Begin();
        root->OnDraw(*display);
        End();
    }
    // The display alone.
    void DrawHud() {
        particles->SetVisible(false);
        Begin();
        root->OnDraw(*display);
        End();
        particles->SetVisible(true);
    }
    // The sprites alone through the renderer.
    void DrawSprites() {
        Begin();
        particles->OnDraw(*display);
        End();
    }
    // The display through the renderer, then the sprites' quads by hand.
    void DrawHudThenQuads() {
        DrawHud();
        HandDraw();
    }
    // The sprites' quads by hand after a clear.
    void DrawQuads() {
        Begin();
        End();
        HandDraw();
    }

    // The captured quads with the state the renderer set for them: the texture with its own
    // parameters and blending, replace for opaque quads and modulate by the vertex colours
    // for translucent ones.
    void HandDraw() {
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (HandBatch& batch : handBatches) {
            batch.bitmap->UseDefaultParameters();
            if (batch.opaque) {
                glDisableClientState(GL_COLOR_ARRAY);
                glColor4f(1, 1, 1, 1);
                glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, batch.bitmap->HasFlag(Bitmap::AdditiveFlag)
                                              ? GL_ONE
                                              : GL_ONE_MINUS_SRC_ALPHA);
                glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_FLOAT, 0, batch.colours.data());
            }
            glVertexPointer(2, GL_FLOAT, 0, batch.vertices.data());
            glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size() / 2));
        }
        glDisableClientState(GL_COLOR_ARRAY);
        // The renderer tracks the GL state it set: it sets its 2D state again in full next time.
        display->SetScreenRotation(VnFixed(0));
    }

    ~Frames() {
        if (particles != nullptr) {
            particles->SetViewport(nullptr);
            delete particles;
        }
        if (library != nullptr) {
            for (auto it = packages.rbegin(); it != packages.rend(); ++it) {
                library->ReleasePackage(*it);
            }
        }
        display.reset();
        library.reset();
        languages.reset();
    }
};

// The frame's pixels as read back.
std::vector<uint8_t> ReadBack() {
    std::vector<uint8_t> pixels(320 * 480 * 4);
    gl::Finish();
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Per-frame wall times of each drawing, rounds interleaved so that the machine's load falls on
// all of them alike; returns the median of each.
template <size_t N>
std::vector<double> Medians(Frames& frames, void (Frames::*const (&draws)[N])()) {
    std::vector<std::vector<double>> times(N);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t d = 0; d < N; ++d) {
            for (int run = 0; run < kRunsPerRound; ++run) {
                const auto start = std::chrono::steady_clock::now();
                (frames.*draws[d])();
                gl::Finish();
                times[d].push_back(Ms(std::chrono::steady_clock::now() - start));
            }
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

void BM_SpritesAndTheHud(benchmark::State& state) {
    Frames frames;
    if (!frames.Open()) {
        state.SkipWithError(
            "no headless OpenGL ES 1.1 context, no built bundle, or not 600 quads drawn");
        return;
    }
    static void (Frames::*const kDraws[])() = {&Frames::DrawFrame, &Frames::DrawHud,
                                               &Frames::DrawSprites, &Frames::DrawQuads,
                                               &Frames::DrawHudThenQuads};
    // Both sides must put the same pixels on the screen.
    frames.DrawSprites();
    const std::vector<uint8_t> renderer = ReadBack();
    frames.DrawQuads();
    const std::vector<uint8_t> byHand = ReadBack();
    size_t differing = 0;
    for (size_t i = 0; i < renderer.size(); i += 4) {
        differing +=
            std::equal(renderer.begin() + i, renderer.begin() + i + 3, byHand.begin() + i) ? 0 : 1;
    }
    std::vector<double> m;
    for (auto _ : state) {
        // Warm: textures made, caches filled.
        for (auto draw : kDraws) {
            (frames.*draw)();
        }
        gl::Finish();
        m = Medians(frames, kDraws);
    }
    const double frame = m[0], hud = m[1], sprites = m[2], quads = m[3], hudQuads = m[4];
    state.counters["frame_ms"] = frame;
    state.counters["hud_ms"] = hud;
    state.counters["sprites_ms"] = sprites;
    state.counters["quads_ms"] = quads;
    state.counters["ratio"] = sprites / quads;
    double load[3] = {0, 0, 0};
    const int loads = getloadavg(load, 3);
    std::printf("600 sprites plus the head-up display: median %.2f ms a frame (target %.0f ms); "
                "the display alone "
                "%.2f ms\n",
                frame, kTargetMs, hud);
    std::printf("600 sprites through the renderer %.2f ms, the same 600 quads hand-batched (%zu "
                "draw calls) %.2f ms: "
                "%.2fx (target within %.0fx)\n",
                sprites, frames.handBatches.size(), quads, sprites / quads, kTargetRatio);
    std::printf(
        "whole frame %.2f ms against the display plus the hand-batched quads %.2f ms: %.2fx\n",
        frame, hudQuads, frame / hudQuads);
    std::printf("pixels differing between the renderer's sprites and the hand-batched quads: %zu\n",
                differing);
    if (loads > 0) {
        std::printf("machine load average %.2f\n", load[0]);
    }
}
BENCHMARK(BM_SpritesAndTheHud)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
