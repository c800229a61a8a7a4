// The menus' two speed targets over the built bundle (Release, scripts/bench.sh):
// - building the song list of 256 songs (both orders with their headers: 512 song rows and
//   their header rows), as the song list's initialisation does it: target under 20 ms;
// - one frame of the main menu (its moving 3D stage, list and texts): the global time
//   advanced by 16 ms, then rendered on llvmpipe through the GL display context and
//   finished: target under 10 ms; it prints its ratio to the target.
// Each prints its target beside the time; the song list also prints its ratio to building
// the same catalogue's song list (the catalogue step the loading screen runs before it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "bench/HeadlessSurface.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "game/Settings.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "menus/front/MainMenu.h"
#include "menus/road/SongListMenu.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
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
    // The catalogue step first: the list holds the pool that step replaces.
    constexpr int kCatalogueRounds = 5;
    const auto catalogueStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kCatalogueRounds; ++i) {
        world.catalogue.UpdateSongList();
    }
    const double catalogueSeconds =
        Seconds(std::chrono::steady_clock::now() - catalogueStart) / kCatalogueRounds;
    SongListMenu list(29, PackageIds::kSongList, *world.catalogue.GetSongPool());
    world.Show(list);
    const int rows = list.GetScrollerFromIndex(0)->GetNumElements() +
                     list.GetScrollerFromIndex(1)->GetNumElements();
    list.Unload();
    double listSeconds = 0;
    int64_t builds = 0;
    bool complete = true;
    for (auto _ : state) {
        state.PauseTiming();
        list.Load(); // the package comes back with the scene, as the transitions do it
        list.GetEntryPoints();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        list.Initialize();
        listSeconds += Seconds(std::chrono::steady_clock::now() - start);
        ++builds;
        state.PauseTiming();
        complete = complete && list.GetScrollerFromIndex(0) != nullptr &&
                   list.GetScrollerFromIndex(0)->GetNumElements() +
                           list.GetScrollerFromIndex(1)->GetNumElements() ==
                       rows;
        list.Unload();
        state.ResumeTiming();
    }
    if (!complete) {
        state.SkipWithError("a build did not list every row");
    }
    list.Load();
    list.GetEntryPoints();
    list.Initialize();
    world.Hide(list);
    state.counters["rows"] = rows;
    state.counters["target_ms"] = 20;
    state.counters["ratio_to_catalogue"] =
        catalogueSeconds > 0 && builds > 0 ? listSeconds / builds / catalogueSeconds : 0;
}
BENCHMARK(BM_SongList256)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame3D(benchmark::State& state) {
    HeadlessSurface surface;
    if (!surface.IsValid()) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    World world(3);
    GLDisplayContext context(VideoMode(320, 480, 16));
    context.InitializeGL();
    context.ActivateZBuffer(true);
    MainMenu menu(16, PackageIds::kMainMenu);
    world.Show(menu);
    // A frame as the program runs it: the global time moves on (the stage sways, the bars
    // rise and sink, the lights drift), then the menu draws and the GL work finishes.
    int32_t now = 0;
    auto frame = [&] {
        now += 16;
        world.root.OnTime(now, 16);
        context.BeginScene();
        menu.GetView()->OnDraw(context);
        context.FlushRenderRequests2D();
        context.EndScene();
        gl::Finish();
    };
    // The stage's node animations drive translation and rotation nodes: the first frame
    // must have moved them.
    const auto places = [&menu] {
        std::vector<float> values;
        for (int32_t i = 0; i < MainMenu::kAnimationCount; ++i) {
            const VnNodeAnimation* animation = menu.GetNodeAnimation(i);
            Node* node = animation != nullptr ? animation->GetNode() : nullptr;
            if (auto* moved = AsKind<TranslationNode>(node)) {
                const FVec3& p = moved->GetPosition();
                values.insert(values.end(), {p.x.ToFloat(), p.y.ToFloat(), p.z.ToFloat()});
            } else if (auto* turned = AsKind<RotationNode>(node)) {
                const auto& q = turned->GetOrientation();
                values.insert(values.end(), {q.w.ToFloat(), q.x.ToFloat(), q.y.ToFloat()});
            }
        }
        return values;
    };
    const std::vector<float> before = places();
    frame();
    if (before.empty() || places() == before) {
        state.SkipWithError("the main menu's stage does not move");
        world.Hide(menu);
        return;
    }
    gl::ResetStats();
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        seconds += Seconds(std::chrono::steady_clock::now() - start);
        ++frames;
    }
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(gl::GetStats().draw),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 10;
    state.counters["ratio_to_target"] = frames > 0 ? seconds / frames * 1000.0 / 10.0 : 0;
    world.Hide(menu);
}
BENCHMARK(BM_MainMenuFrame3D)->Unit(benchmark::kMillisecond);

} // namespace
