// 600 particle sprites over the instrument scene (the highway, the play line and the head-up
// display's places of the built scene packages), drawn through the game's renderer on Mesa's
// software OpenGL ES 1.1 at 320 x 480 until the pixels are finished, against a hand-batched
// draw of 600 textured quads of the same size in one call. Prints the milliseconds of both
// and their ratio (target: 8 ms a frame, within 2x of the hand-batched draw).

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "bench/HeadlessSurface.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "tests/support/SongFiles.h"

namespace {

constexpr int kSprites = 600;
constexpr int kSide = 8;
constexpr double kTargetMs = 8.0;
constexpr double kTargetRatio = 2.0;

// The median of a frame's wall time over runs, milliseconds.
template <class Frame> double MedianMs(int runs, Frame&& frame) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        gl::Finish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Where sprite i stands: spread over the screen like a few fountains' particles.
void Place(int i, int& x, int& y) {
    x = (i * 37) % (320 - kSide);
    y = (i * 53) % (480 - kSide);
}

struct Frames {
    HeadlessSurface surface;
    songtest::TempFolder data{"sprites-bench"};
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::unique_ptr<GLDisplayContext> display;
    MetaPackage* scene = nullptr;
    MetaPackage* line = nullptr;
    Viewport* root = nullptr;
    Viewport* particles = nullptr;
    GLuint texture = 0;
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> uvs;

    bool Open() {
        if (!surface.IsValid()) {
            return false;
        }
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(), data.Path().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
        display->ActivateZBuffer(true);
        scene = library->GetPackage(0x330066);
        line = library->GetPackage(0x35006a);
        root = scene != nullptr ? PackageEntries::As<Viewport>(scene->GetPackage(), 0) : nullptr;
        BitmapMap* atlas = line != nullptr ? PackageEntries::As<BitmapMap>(line->GetPackage(), 5) : nullptr;
        if (root == nullptr || atlas == nullptr) {
            return false;
        }
        root->SetRect(0, 0, 320, 480);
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
        particles->SetViewport(root);
        MakeQuads();
        return true;
    }

    // The hand-batched reference: one texture, 600 quads as triangles in one draw call.
    void MakeQuads() {
        std::vector<uint8_t> texels(16 * 16 * 4, 200);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        for (int i = 0; i < kSprites; ++i) {
            int x = 0;
            int y = 0;
            Place(i, x, y);
            const GLfloat l = static_cast<GLfloat>(x), t = static_cast<GLfloat>(y);
            const GLfloat r = l + kSide, b = t + kSide;
            vertices.insert(vertices.end(), {l, t, r, t, r, b, l, t, r, b, l, b});
            uvs.insert(uvs.end(), {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1});
        }
    }

    void DrawScene() {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(Color888{0, 0, 0});
        root->OnDraw(*display);
        display->FlushRenderRequests2D();
        display->EndScene();
    }

    void DrawQuads() {
        glViewport(0, 0, 320, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, 320, 480, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 2));
    }

    ~Frames() {
        if (particles != nullptr) {
            particles->SetViewport(nullptr);
            delete particles;
        }
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
        if (library != nullptr) {
            for (MetaPackage* handle : {line, scene}) {
                if (handle != nullptr) {
                    library->ReleasePackage(handle);
                }
            }
        }
        display.reset();
        library.reset();
        languages.reset();
    }
};

void BM_SpritesOverTheInstrumentScene(benchmark::State& state) {
    Frames frames;
    if (!frames.Open()) {
        state.SkipWithError("no headless OpenGL ES 1.1 context or no built bundle");
        return;
    }
    double scene = 0;
    double quads = 0;
    for (auto _ : state) {
        frames.DrawScene();
        frames.DrawQuads();
        gl::Finish();
        scene = MedianMs(50, [&] { frames.DrawScene(); });
        quads = MedianMs(50, [&] { frames.DrawQuads(); });
    }
    state.counters["scene_ms"] = scene;
    state.counters["quads_ms"] = quads;
    state.counters["ratio"] = scene / quads;
    std::printf("600 sprites over the instrument scene: median %.2f ms a frame (target %.0f ms); hand-batched 600 quads "
                "%.2f ms: %.1fx (target within %.0fx)\n",
                scene, kTargetMs, quads, scene / quads, kTargetRatio);
}
BENCHMARK(BM_SpritesOverTheInstrumentScene)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
