// The menus' two speed targets over the built bundle (Release, scripts/bench.sh):
// - building the song list of 256 songs (both orders with their headers: 512 song rows and
//   their header rows), as the song list's initialisation does it: target under 20 ms;
// - one frame of the main menu (its 3D stage, list and texts) rendered on llvmpipe through
//   the GL display context and finished: target under 10 ms.
// Each prints its target beside the time; the song list also prints its ratio to building
// the same catalogue's song list (the catalogue step the loading screen runs before it).

#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/Sound.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "game/PopupManager.h"
#include "game/Settings.h"
#include "game/View.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "menus/MainMenu.h"
#include "menus/SongListMenu.h"
#include "songs/GameLibrary.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "tests/support/SongFiles.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

// The bundle's game library in immediate mode from a folder holding `songs` song records.
struct World {
    explicit World(int songs) {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        fs::create_symlink(fs::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb",
                           fs::path(bundle.Path()) / "gamelib.rlb");
        for (int id = 0; id < songs; ++id) {
            songtest::SongRecordFields fields;
            fields.id = id;
            // Titles of every kind: upper- and lower-case initials, digits, punctuation.
            const char16_t first = u"AbC9.zQ"[id % 7];
            fields.title = std::u16string(1, first) + u"ong " +
                           std::u16string(1, static_cast<char16_t>(u'a' + (id * 7) % 26));
            fields.difficultyLevel = id % 7;
            songtest::WriteFile(bundle.Path("song" + std::to_string(id) + ".blob"),
                                songtest::SongRecordBytes(fields));
        }
        Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        SetGlobalTime(&root);
        catalogue.UpdateSongList();
    }
    ~World() {
        popups.reset();
        SetGlobalTime(nullptr);
        catalogue.Unload();
        library.reset();
    }
    void Show(BaseScene& scene) {
        scene.Load();
        scene.CreateView();
        scene.GetView()->SetController(&scene);
        scene.GetView()->SetRect(0, 0, 320, 480);
        scene.SetViewport(&app);
        scene.GetEntryPoints();
        scene.Initialize();
    }
    void Hide(BaseScene& scene) {
        scene.Unload();
        scene.DeleteView();
    }

    songtest::TempFolder bundle{"bench-menus"};
    songtest::TempFolder data{"bench-menus-data"};
    TimeSystem root;
    LanguageManager languages;
    BenchApp app;
    Settings settings;
    TWFacade facade;
    std::unique_ptr<PopupManager> popups = std::make_unique<PopupManager>();
    std::unique_ptr<GameLibrary> library;
    SongManager catalogue;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_SongList256(benchmark::State& state) {
    World world(256);
    if (world.catalogue.GetSongPool() == nullptr || world.catalogue.GetSongPool()->Count() != 256) {
        state.SkipWithError("the catalogue did not list 256 songs");
        return;
    }
    SongListMenu list(29, static_cast<PackageId>(0x1e803d), *world.catalogue.GetSongPool());
    world.Show(list);
    const int rows = list.GetScrollerFromIndex(0)->GetNumElements() +
                     list.GetScrollerFromIndex(1)->GetNumElements();
    list.Unload();
    double listSeconds = 0;
    double catalogueSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.GetEntryPoints();
        list.Initialize();
        const auto built = std::chrono::steady_clock::now();
        listSeconds += Seconds(built - start);
        state.PauseTiming();
        list.Unload();
        const auto again = std::chrono::steady_clock::now();
        world.catalogue.UpdateSongList();
        catalogueSeconds += Seconds(std::chrono::steady_clock::now() - again);
        state.ResumeTiming();
    }
    world.Hide(list);
    state.counters["rows"] = rows;
    state.counters["target_ms"] = 20;
    state.counters["ratio_to_catalogue"] = catalogueSeconds > 0 ? listSeconds / catalogueSeconds : 0;
}
BENCHMARK(BM_SongList256)->Unit(benchmark::kMillisecond);

// A headless 320 x 480 GL ES 1.1 surface with a depth buffer on the software rasteriser.
class Surface {
public:
    Surface() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            return;
        }
        mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY || eglInitialize(mDisplay, nullptr, nullptr) != EGL_TRUE) {
            return;
        }
        const EGLint config[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,     EGL_RED_SIZE,      8,
                                 EGL_GREEN_SIZE,      8,                 EGL_BLUE_SIZE,
                                 8,                   EGL_DEPTH_SIZE,    16,
                                 EGL_NONE};
        EGLConfig chosen = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(mDisplay, config, &chosen, 1, &count) != EGL_TRUE || count < 1 ||
            eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
            return;
        }
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        mContext = eglCreateContext(mDisplay, chosen, EGL_NO_CONTEXT, attributes);
        const EGLint size[] = {EGL_WIDTH, 320, EGL_HEIGHT, 480, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, chosen, size);
        if (mContext == EGL_NO_CONTEXT || mSurface == EGL_NO_SURFACE ||
            eglMakeCurrent(mDisplay, mSurface, mSurface, mContext) != EGL_TRUE) {
            mContext = EGL_NO_CONTEXT;
        }
    }
    ~Surface() {
        if (mContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroySurface(mDisplay, mSurface);
            eglDestroyContext(mDisplay, mContext);
        }
    }
    bool IsValid() const { return mContext != EGL_NO_CONTEXT; }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE;
};

void BM_MainMenuFrame3D(benchmark::State& state) {
    Surface surface;
    if (!surface.IsValid()) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    World world(3);
    GLDisplayContext context(VideoMode(320, 480, 16));
    context.InitializeGL();
    context.ActivateZBuffer(true);
    MainMenu menu(16, static_cast<PackageId>(0x1a8035));
    world.Show(menu);
    auto frame = [&] {
        context.BeginScene();
        menu.GetView()->OnDraw(context);
        context.FlushRenderRequests2D();
        context.EndScene();
        gl::Finish();
    };
    frame();
    gl::ResetStats();
    for (auto _ : state) {
        frame();
    }
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(gl::GetStats().draw),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 10;
    world.Hide(menu);
}
BENCHMARK(BM_MainMenuFrame3D)->Unit(benchmark::kMillisecond);

} // namespace
