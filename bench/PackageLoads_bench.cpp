// How the packages of a player's road load through the load queue as the frame serves it: the
// packages of the start-up, the main menu, the song list, the musician select, a song on bass and
// its results, in the order the game asks for them, from the built bundle, on a headless GL ES
// 1.1 context (llvmpipe) with the display manager's load-time draw of each bitmap. The queue is
// called with the frame's budget (PackageLoader::kFrameBudgetUs) until it is empty, each call
// timed in the main thread's CPU time (a busy machine does not lengthen it), in two ways:
// - each package queued alone, its dependencies loaded beforehand;
// - each screen's packages queued together as the screen asks for them (with the dependencies
//   not yet held), the application's and the menus' shared packages held between the screens
//   as the scene transitions hold them (the menus' set is let go for the song and taken again
//   for its results).
// The road is gone through several times (the benchmark's iterations; the first pays the GL
// driver's first builds). It prints, per package and per screen, the median over the rounds of
// its calls and its whole load time, and the min, median and max of its longest call; then the
// longest call of the whole road as a ratio to the budget and to the 16 ms a tick may take.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "bench/BenchTiming.h"
#include "bench/HeadlessSurface.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/PackageLoader.h"
#include "graphics/Bitmap.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"

namespace {

constexpr double kTickBudgetMs = 16.0;

struct RoadPackage {
    const char* screen;
    const char* name;
    uint32_t id;
};

// The road's packages that hold anything, in the order the game asks for them.
constexpr RoadPackage kRoad[] = {
    {"start-up", "hourglass", 0x0},
    {"start-up", "app-texts", 0x804f8082},
    {"start-up", "popup-texts", 0x80598086},
    {"start-up", "menu-fonts", 0x805e8088},
    {"start-up", "menu-transition", 0x8001},
    {"start-up", "menu-texts", 0x80520083},
    {"start-up", "menu-sounds", 0x10002},
    {"start-up", "soft-keys", 0x1a0034},
    {"start-up", "maker-splash", 0x190032},
    {"start-up", "tour-data", 0x408081},
    {"main menu", "sub-menu-decoration", 0xb8017},
    {"main menu", "main-menu", 0x1a8035},
    {"main menu", "scrollbar", 0x2c0058},
    {"song list", "tips-and-trivia", 0x8045800b},
    {"song list", "loading-screens", 0x27004e},
    {"song list", "leaderboard-colouring", 0xe001c},
    {"song list", "list-rows", 0x40008},
    {"song list", "check-box", 0x17802f},
    {"song list", "song-list", 0x1e803d},
    {"musician select", "characters", 0x1f803f},
    {"musician select", "musician-select", 0x1f003e},
    {"play", "gameplay-texts", 0x80548084},
    {"play", "band-multiplier", 0x37806f},
    {"play", "crowd-meter", 0x380070},
    {"play", "score-box", 0x398073},
    {"play", "star-rating", 0x3a0074},
    {"play", "hud-banners", 0x804d0075},
    {"play", "play-line", 0x35006a},
    {"play", "instrument-scene", 0x330066},
    {"play", "game-sounds", 0x18003},
    {"play", "bass-sounds", 0x20004},
    {"play", "venue-2-1", 0x3b8077},
    {"play", "show-strobes", 0x3e007c},
    {"play", "show-fire", 0x3e807d},
    {"play", "show-smoke", 0x3f007e},
    {"play", "show-lasers", 0x3f807f},
    {"results", "quick-play-results", 0x290052},
};
constexpr size_t kRoadLength = sizeof(kRoad) / sizeof(kRoad[0]);

// The shared sets the scene transitions hold: the application's and the menus'.
constexpr uint32_t kAppSet[] = {0x804f8082, 0x80598086};
constexpr uint32_t kMenuSet[] = {0x805e8088, 0x8001, 0x80520083, 0x10002};
// The screens' own packages; the start-up takes the shared sets first.
struct RoadScreen {
    const char* name;
    bool menus; // whether the menus' set is held while it loads
    std::vector<uint32_t> packages;
};
const RoadScreen kScreens[] = {
    {"start-up", true, {0x0, 0x190032, 0x408081}},
    {"main menu", true, {0xb8017, 0x1a8035, 0x2c0058}},
    {"song list", true, {0x8045800b, 0x27004e, 0xe001c, 0x40008, 0x17802f, 0x1e803d, 0x2c0058}},
    {"musician select", true, {0x1f803f, 0x1f003e}},
    {"play",
     false,
     {0x80548084, 0x37806f, 0x380070, 0x398073, 0x3a0074, 0x804d0075, 0x35006a, 0x330066, 0x18003,
      0x20004, 0x3b8077, 0x3e007c, 0x3e807d, 0x3f007e, 0x3f807f}},
    {"results", true, {0x290052}},
};
constexpr size_t kScreenCount = sizeof(kScreens) / sizeof(kScreens[0]);

void DrawLoadedBitmap(Bitmap& bitmap, void* user) {
    static_cast<GLDisplayContext*>(user)->DrawBitmapUnseen(bitmap);
}

struct Load {
    int calls = 0;
    double totalMs = 0;
    double longestMs = 0;
    bool loaded = false;
};

// Calls the queue with the frame's budget until it is empty.
void Serve(Load& load) {
    PackageLoader* loader = PackageLoader::GetInstance();
    while (loader->GetCount() > 0 && load.calls < 100000) {
        const double start = bench::ThreadCpuSeconds();
        loader->LoadQueuedPackages(PackageLoader::kFrameBudgetUs);
        const double ms = (bench::ThreadCpuSeconds() - start) * 1000.0;
        ++load.calls;
        load.totalMs += ms;
        load.longestMs = std::max(load.longestMs, ms);
    }
}

// Queued handles of the ids (null for one the library refuses).
std::vector<MetaPackage*> Take(GameLibrary& library, const uint32_t* ids, size_t count) {
    std::vector<MetaPackage*> handles;
    for (size_t i = 0; i < count; ++i) {
        handles.push_back(library.GetPackage(static_cast<PackageId>(ids[i])));
    }
    return handles;
}

bool AllLoaded(GameLibrary& library, const std::vector<MetaPackage*>& handles) {
    return std::all_of(handles.begin(), handles.end(),
                       [&](MetaPackage* h) { return library.IsPackageLoaded(h); });
}

void Release(GameLibrary& library, std::vector<MetaPackage*>& handles) {
    for (MetaPackage* handle : handles) {
        library.ReleasePackage(handle);
    }
    handles.clear();
}

// The road's screens one after the other, each screen's packages queued together.
std::vector<Load> LoadScreens(GameLibrary& library) {
    std::vector<Load> loads;
    std::vector<MetaPackage*> app, menus;
    for (const RoadScreen& screen : kScreens) {
        Load load;
        if (loads.empty()) {
            app = Take(library, kAppSet, std::size(kAppSet));
        }
        if (screen.menus && menus.empty()) {
            menus = Take(library, kMenuSet, std::size(kMenuSet));
        } else if (!screen.menus) {
            Release(library, menus);
        }
        std::vector<MetaPackage*> taken =
            Take(library, screen.packages.data(), screen.packages.size());
        Serve(load);
        load.loaded =
            AllLoaded(library, taken) && AllLoaded(library, app) && AllLoaded(library, menus);
        Release(library, taken);
        loads.push_back(load);
    }
    Release(library, menus);
    Release(library, app);
    return loads;
}

// The package queued alone (its dependencies loaded at once beforehand) and the queue served
// with the frame's budget until it is loaded.
Load QueueAndServe(GameLibrary& library, PackageId id) {
    PackageId list[GameLibrary::kMaxDependencies];
    const int32_t count =
        std::min(library.GetPackageDependencies(id, list, GameLibrary::kMaxDependencies),
                 GameLibrary::kMaxDependencies);
    std::vector<MetaPackage*> dependencies;
    library.SetImmediateLoadModeEnabled(true);
    for (int32_t i = 0; i < count; ++i) {
        if (MetaPackage* dependency = library.GetPackage(list[i])) {
            dependencies.push_back(dependency);
        }
    }
    library.SetImmediateLoadModeEnabled(false);
    Load load;
    MetaPackage* handle = library.GetPackage(id);
    Serve(load);
    load.loaded = library.IsPackageLoaded(handle);
    library.ReleasePackage(handle);
    for (MetaPackage* dependency : dependencies) {
        library.ReleasePackage(dependency);
    }
    return load;
}

std::string Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f %6.2f %6.2f", values.front(), values[values.size() / 2],
                  values.back());
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_RoadPackageLoads(benchmark::State& state) {
    HeadlessSurface surface;
    if (!surface.IsValid()) {
        state.SkipWithError("no headless OpenGL ES 1.1 context");
        return;
    }
    RegisterFrameworkTypes();
    RegisterGraphicsTypes();
    RegisterAudioTypes();
    Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
    GLDisplayContext context(VideoMode(320, 480, 16));
    context.InitializeGL();
    Bitmap::SetLoadDrawHook(&DrawLoadedBitmap, &context);
    LanguageManager languages;
    auto library = std::make_unique<GameLibrary>();
    if (!library->IsLibraryAvailable()) {
        Bitmap::SetLoadDrawHook(nullptr, nullptr);
        state.SkipWithError("no game library in the bundle");
        return;
    }
    std::vector<std::vector<Load>> rounds;
    std::vector<std::vector<Load>> screenRounds;
    bool complete = true;
    for (auto _ : state) {
        std::vector<Load> round;
        for (const RoadPackage& p : kRoad) {
            round.push_back(QueueAndServe(*library, static_cast<PackageId>(p.id)));
            if (!round.back().loaded) {
                state.SkipWithError((std::string(p.name) + " did not load").c_str());
                complete = false;
                break;
            }
        }
        rounds.push_back(std::move(round));
        if (!complete) {
            break;
        }
        screenRounds.push_back(LoadScreens(*library));
        for (size_t i = 0; i < kScreenCount && complete; ++i) {
            if (!screenRounds.back()[i].loaded) {
                state.SkipWithError((std::string(kScreens[i].name) + " did not load").c_str());
                complete = false;
            }
        }
        if (!complete) {
            break;
        }
    }
    library.reset();
    Bitmap::SetLoadDrawHook(nullptr, nullptr);
    if (rounds.empty() || !complete) {
        return;
    }

    const double budgetMs = static_cast<double>(PackageLoader::kFrameBudgetUs) / 1000.0;
    std::printf("package loads of the road through the queue, %zu rounds (CPU ms; budget %.1f ms a "
                "call)\n",
                rounds.size(), budgetMs);
    std::printf("  %-16s %-24s %5s %8s   %-22s %6s\n", "screen", "package", "calls", "whole",
                "longest call min/med/max", "/budget");
    std::vector<double> roadLongest(rounds.size(), 0.0);
    std::map<std::string, double> screenLongest;
    for (size_t i = 0; i < kRoadLength; ++i) {
        std::vector<double> calls, whole, longest;
        for (size_t r = 0; r < rounds.size(); ++r) {
            calls.push_back(rounds[r][i].calls);
            whole.push_back(rounds[r][i].totalMs);
            longest.push_back(rounds[r][i].longestMs);
            roadLongest[r] = std::max(roadLongest[r], rounds[r][i].longestMs);
        }
        const double longestMedian = Median(longest);
        screenLongest[kRoad[i].screen] = std::max(screenLongest[kRoad[i].screen], longestMedian);
        std::printf("  %-16s %-24s %5.0f %8.2f   %-22s %6.2f\n", kRoad[i].screen, kRoad[i].name,
                    Median(calls), Median(whole), Spread(longest).c_str(),
                    longestMedian / budgetMs);
    }
    std::printf("each screen's packages queued together:\n");
    std::printf("  %-16s %5s %8s   %-22s %6s\n", "screen", "calls", "whole",
                "longest call min/med/max", "/budget");
    for (size_t i = 0; i < kScreenCount; ++i) {
        std::vector<double> calls, whole, longest;
        for (size_t r = 0; r < screenRounds.size(); ++r) {
            calls.push_back(screenRounds[r][i].calls);
            whole.push_back(screenRounds[r][i].totalMs);
            longest.push_back(screenRounds[r][i].longestMs);
            roadLongest[r] = std::max(roadLongest[r], screenRounds[r][i].longestMs);
        }
        screenLongest[kScreens[i].name] =
            std::max(screenLongest[kScreens[i].name], Median(longest));
        std::printf("  %-16s %5.0f %8.2f   %-22s %6.2f\n", kScreens[i].name, Median(calls),
                    Median(whole), Spread(longest).c_str(), Median(longest) / budgetMs);
    }
    std::printf("longest call of the road, min / median / max over the rounds: %s ms; median as a "
                "ratio to the budget %.2f, to a 16 ms tick %.2f\n",
                Spread(roadLongest).c_str(), Median(roadLongest) / budgetMs,
                Median(roadLongest) / kTickBudgetMs);
    for (const auto& [screen, ms] : screenLongest) {
        state.counters[screen + " longest call ms"] = ms;
    }
    state.counters["road longest call / budget"] = Median(roadLongest) / budgetMs;
    state.counters["road longest call / 16 ms"] = Median(roadLongest) / kTickBudgetMs;
}
BENCHMARK(BM_RoadPackageLoads)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
