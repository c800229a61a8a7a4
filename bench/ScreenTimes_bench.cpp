// How long the real program's ticks take on each screen a player goes through, and how long it
// takes from the start to the first frame that shows the main menu. The program (Release,
// headless, on the machine's GL, with SDL's disk audio driver) starts as a player's does (the
// maker's splash movie plays for the default 0 ms), runs with --frame-times and
// --report-screens and is driven by taps as its screens come: the main menu, the song list, the
// musician select, the first built-in song played unpressed until it ends or the crowd gives
// up, its results, back to the main menu, the tour, back again and the song-pack store's list
// (a fake content server on this machine lists two packs). Each screen is held for a few
// seconds. The road is run several times (TARNWICK_SCREENTIMES_RUNS, 3 by default); each run's
// table is printed for the screens of the road, and then, for each screen, the min, median and
// max over the runs of its longest tick on the clock and in the main thread's CPU time (which a
// busy machine does not lengthen), each as a ratio to the 16 ms a tick may take, and of the
// time to the first frame of the main menu. Another build of the program can be measured by
// naming it in TARNWICK_SCREENTIMES_PROGRAM.
//
// The road is paced on the clock, and its guard is the program's own frame count (--frames):
// a shot step, which tells a driver the frame the program is at, would write a PNG inside
// the very ticks measured here.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "game/SceneFactory.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTickBudgetMs = 16.0;
constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kGame = 82;
constexpr int kResults = 43;
constexpr int kStoreList = 59;
// The main menu's rows (the list starts at y = 96, rows of 42): quick play, the tour, the
// store.
constexpr int RowY(int row) {
    return 96 + row * 42 + 21;
}
constexpr int kBackX = 288;
constexpr int kBackY = 462;
constexpr int kHoldMs = 4000;
// The road's guard: the program quits by itself after this many frames (300 s).
constexpr int kGuardFrames = 20000;
// The results' first row: Continue, to the main menu.
constexpr int kResultsContinueY = 300 + 20;

struct Row {
    int id;
    std::string name;
    int ticks = 0;
    double median = 0, p95 = 0, p99 = 0, max = 0;
    int over = 0; // ticks over 16 ms
    double cpuMax = 0;
};

// The runs of the road: TARNWICK_SCREENTIMES_RUNS, 3 by default.
int Runs() {
    const char* text = std::getenv("TARNWICK_SCREENTIMES_RUNS");
    return std::max(1, text != nullptr ? std::atoi(text) : 3);
}

// "min / median / max" of some values.
std::string Spread(std::vector<double> values, double scale = 1.0) {
    if (values.empty()) {
        return "-";
    }
    std::sort(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%6.2f %6.2f %6.2f", values.front() * scale,
                  values[values.size() / 2] * scale, values.back() * scale);
    return text;
}

void BM_ScreenTimes(benchmark::State& state) {
    const char* other = std::getenv("TARNWICK_SCREENTIMES_PROGRAM");
    const std::string program = other != nullptr && other[0] != 0 ? other : TARNWICK_PROGRAM;
    const int runs = static_cast<int>(state.max_iterations);
    int run = 0;
    // Per screen name: the longest tick of each run, on the clock and in CPU time; the boot times.
    std::map<std::string, std::vector<double>> longest;
    std::map<std::string, std::vector<double>> longestCpu;
    std::vector<double> boots;
    for (auto _ : state) {
        const fs::path work =
            fs::temp_directory_path() / ("tarnwick_screentimes_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        test::FakeContentServer server;
        server.SetReply(test::FakeContentServer::kCataloguePath,
                        R"({"resultCode":0,"productData":[)"
                        R"({"sellId":15,"title":"Fresh Pack - Volume One","size":123456,)"
                        R"("free":"true","released":20261215},)"
                        R"({"sellId":16,"title":"Big Rock Pack","size":5543210,"free":"false",)"
                        R"("released":20261101}]})");
        test::LinkBundle(TARNWICK_BUNDLE_DIR, work / "bundle",
                         "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");
        using Clock = std::chrono::steady_clock;
        bench::ScreenReports reports;
        test::LiveProgram live(
            bench::MeasuredSetup(program, work, "TARNWICK_CONNECTION_STATUS=1", kGuardFrames));
        reports.echo = true;
        reports.Follow(live);
        const int& scene = reports.scene;
        const std::string& output = reports.output;
        auto tap = [&](int x, int y) { bench::TapNow(live, x, y); };

        // The road: each step waits for its screen, holds it, then taps on.
        enum Stage {
            kToSongList,
            kToSong,
            kPlaying,
            kToMenuAfterSong,
            kToTour,
            kInTour,
            kToStore,
            kInStore,
            kDone
        };
        Stage stage = kToSongList;
        auto lastTap = Clock::now();
        int tourScene = -100; // not reached yet
        bool quitSent = false;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!live.ReadAvailable()) {
                break; // the program has ended
            }
            const auto now = Clock::now();
            const auto held = reports.HeldMs();
            const auto sinceTap =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTap).count();
            auto tapOnce = [&](int x, int y) {
                if (sinceTap > 2500) {
                    tap(x, y);
                    lastTap = Clock::now();
                }
            };
            switch (stage) {
            case kToSongList:
                if (scene == kMainMenu && held > kHoldMs) {
                    tapOnce(160, RowY(0));
                } else if (scene == kSongList) {
                    stage = kToSong;
                }
                break;
            case kToSong:
                if (scene == kSongList && held > kHoldMs) {
                    tapOnce(100, 135);
                } else if (scene == kMusicianSelect && held > 800) {
                    // The guitar row, then the easy row of its difficulty list.
                    if (sinceTap > 3000) {
                        tap(60, 230);
                        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                        tap(185, 249);
                        lastTap = Clock::now();
                    }
                } else if (scene == kGame) {
                    stage = kPlaying;
                }
                break;
            case kPlaying:
                if (scene == kResults && held > kHoldMs) {
                    stage = kToMenuAfterSong;
                } else if (scene != kGame && scene != kResults && held > 1500) {
                    stage = kToMenuAfterSong;
                }
                break;
            case kToMenuAfterSong:
                if (scene == kMainMenu) {
                    stage = kToTour;
                } else if (scene == kResults) {
                    tapOnce(160, kResultsContinueY);
                } else if (held > 1500) {
                    tapOnce(kBackX, kBackY);
                }
                break;
            case kToTour:
                if (scene == kMainMenu && held > 1500) {
                    tapOnce(160, RowY(1));
                } else if (scene != kMainMenu) {
                    tourScene = scene;
                    stage = kInTour;
                }
                break;
            case kInTour:
                if (scene == kMainMenu) {
                    stage = kToStore;
                } else if (held > kHoldMs) {
                    tapOnce(kBackX, kBackY);
                }
                break;
            case kToStore:
                if (scene == kMainMenu && held > 1500) {
                    tapOnce(160, RowY(4));
                } else if (scene == kStoreList) {
                    stage = kInStore;
                }
                break;
            case kInStore:
                if (held > kHoldMs) {
                    stage = kDone;
                }
                break;
            case kDone:
                if (!quitSent) {
                    live.Quit();
                    quitSent = true;
                }
                break;
            }
        }
        if (!quitSent) {
            // The program quit by itself at its frame count.
            std::fprintf(stderr, "the road stopped at scene %d (stage %d)\n", scene, stage);
        }
        live.Wait();
        fs::remove_all(work);

        // The program's table, read by its columns' names.
        const bench::FrameTimesTable table = bench::ReadFrameTimes(output);
        if (table.bootMs >= 0) {
            boots.push_back(table.bootMs);
        }
        std::map<int, Row> rows;
        for (const auto& [id, read] : table.rows) {
            Row row;
            row.id = id;
            row.name = read.name;
            row.ticks = static_cast<int>(read.Get("ticks"));
            row.median = read.Get("median");
            row.p95 = read.Get("p95");
            row.p99 = read.Get("p99");
            row.max = read.Get("max");
            row.over = static_cast<int>(read.Get(">16ms"));
            row.cpuMax = read.Get("cpu max");
            rows[id] = row;
        }
        if (rows.empty()) {
            state.SkipWithError("the program printed no frame times");
            return;
        }
        std::printf("run %d of %d: ticks of %s, Release, headless (ms; ratio: longest tick / "
                    "%.0f ms)\n",
                    run + 1, runs, program.c_str(), kTickBudgetMs);
        std::printf("  %-20s %6s %8s %8s %8s %8s %6s %7s %8s\n", "screen", "ticks", "median", "p95",
                    "p99", "max", ">16ms", "ratio", "cpu max");
        const std::pair<int, const char*> wanted[] = {{kMainMenu, "main menu"},
                                                      {kSongList, "song list"},
                                                      {kMusicianSelect, "musician select"},
                                                      {kGame, "song in play"},
                                                      {kResults, "results"},
                                                      {tourScene, "tour"},
                                                      {kStoreList, "store list"}};
        for (const auto& [id, name] : wanted) {
            const auto found = rows.find(id);
            if (found == rows.end()) {
                std::printf("  %-20s not reached\n", name);
                continue;
            }
            const Row& r = found->second;
            std::printf("  %-20s %6d %8.2f %8.2f %8.2f %8.2f %6d %7.2f %8.2f\n", name, r.ticks,
                        r.median, r.p95, r.p99, r.max, r.over, r.max / kTickBudgetMs, r.cpuMax);
            longest[name].push_back(r.max);
            longestCpu[name].push_back(r.cpuMax);
        }
        std::printf("the other screens:\n");
        for (const auto& [id, r] : rows) {
            bool listed = false;
            for (const auto& w : wanted) {
                listed = listed || w.first == id;
            }
            if (!listed) {
                std::printf("  %4d %-15s %6d %8.2f %8.2f %8.2f %8.2f %6d %7.2f %8.2f\n", id,
                            r.name.c_str(), r.ticks, r.median, r.p95, r.p99, r.max, r.over,
                            r.max / kTickBudgetMs, r.cpuMax);
                longest["(" + r.name + ")"].push_back(r.max);
                longestCpu["(" + r.name + ")"].push_back(r.cpuMax);
            }
        }
        if (table.bootMs >= 0) {
            std::printf("start to the first frame showing the main menu: %.1f ms\n", table.bootMs);
        } else {
            std::printf("start to the first frame showing the main menu: never drawn\n");
        }
        ++run;
    }
    std::printf("longest tick over %d runs, min / median / max (ms, and ratio to %.0f ms):\n", runs,
                kTickBudgetMs);
    std::printf("  %-20s %20s  %20s  %20s  %20s\n", "screen", "clock", "ratio", "cpu", "cpu ratio");
    for (const auto& [name, values] : longest) {
        std::printf("  %-20s %20s  %20s  %20s  %20s\n", name.c_str(), Spread(values).c_str(),
                    Spread(values, 1.0 / kTickBudgetMs).c_str(), Spread(longestCpu[name]).c_str(),
                    Spread(longestCpu[name], 1.0 / kTickBudgetMs).c_str());
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        if (name[0] != '(') {
            state.counters[name + " max"] = sorted.back();
        }
    }
    std::printf("start to the first frame showing the main menu (ms): %s\n", Spread(boots).c_str());
}

BENCHMARK(BM_ScreenTimes)->Iterations(Runs())->Unit(benchmark::kSecond);

// Every menu screen from the tap that opens it to "shown" (the screen stands drawn): the real
// program, started afresh, is driven through the menus by taps of a finger (down, and up 80 ms
// later; the row's command runs when the finger is lifted, so the time is counted from then),
// each screen held a moment before the next tap, and each screen left by its back soft key,
// which is timed as well (the screen gone back to). For each screen it prints the time from
// the tap to "shown" (min / median / max over its visits and the runs), its longest tick, and
// the package bytes the frames loaded on it with the time they took (the program's
// --frame-times table, by its header names; a visit reloads its screen's package, so these are
// per visit). TARNWICK_SCREENTIMES_RUNS runs (3 by default); TARNWICK_SCREENTIMES_PROGRAM
// names another build of the program to measure (one without the load columns prints "-").
void BM_MenuScreens(benchmark::State& state) {
    const char* other = std::getenv("TARNWICK_SCREENTIMES_PROGRAM");
    const std::string program = other != nullptr && other[0] != 0 ? other : TARNWICK_PROGRAM;
    struct Step {
        const char* name; // the screen the tap opens
        int x, y;         // the tap
    };
    constexpr int kPageX = 100;
    auto page = [](int row) { return 64 + row * 44 + 20; };
    const Step kBackStep{nullptr, kBackX, kBackY};
    const std::vector<Step> road = {
        {"options", 160, RowY(5)},
        kBackStep,
        {"extras", 160, RowY(6)},
        {"claims to fame", kPageX, page(0)},
        {"progression", kPageX, page(0)},
        kBackStep,
        {"achievements", kPageX, page(1)},
        kBackStep,
        {"statistics", kPageX, page(2)},
        kBackStep,
        kBackStep,
        {"about", kPageX, page(1)},
        kBackStep,
        {"help", kPageX, page(2)},
        {"help page", kPageX, page(1)},
        kBackStep,
        kBackStep,
        kBackStep,
        {"song list", 160, RowY(0)},
        {"musician select", 100, 135},
        kBackStep,
        kBackStep,
        {"tour", 160, RowY(1)},
        kBackStep,
        {"local band", 160, RowY(2)},
        kBackStep,
        {"store list", 160, RowY(4)},
        kBackStep,
    };
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    // Per screen id: its name, and the visits' tap-to-shown times.
    std::map<int, std::string> names;
    std::map<int, std::vector<double>> tapToShown;
    std::map<int, std::vector<double>> longestTick, loadedKb, loadMs;
    std::map<int, int> visitsInRun;
    const int runs = static_cast<int>(state.max_iterations);
    int run = 0;
    for (auto _ : state) {
        const fs::path work =
            fs::temp_directory_path() / ("tarnwick_menuscreens_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        test::FakeContentServer server;
        server.SetReply(test::FakeContentServer::kCataloguePath,
                        R"({"resultCode":0,"productData":[)"
                        R"({"sellId":15,"title":"Fresh Pack - Volume One","size":123456,)"
                        R"("free":"true","released":20261215}]})");
        test::LinkBundle(TARNWICK_BUNDLE_DIR, work / "bundle",
                         "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");
        std::string output;
        std::map<int, Clock::time_point> shownAt;
        std::vector<int> taking; // screens reported as taking input, in order
        test::LiveProgram live(
            bench::MeasuredSetup(program, work, "TARNWICK_CONNECTION_STATUS=1", kGuardFrames));
        live.OnReport([&](const std::string& line) {
            output += line + "\n";
            int id = 0;
            if (std::sscanf(line.c_str(), "shown %d", &id) == 1) {
                shownAt[id] = Clock::now();
            } else if (std::sscanf(line.c_str(), "scene %d", &id) == 1) {
                taking.push_back(id);
            }
        });
        // Reads the reports every few milliseconds until a screen other than the loading
        // screen takes input after `seen` reports; its id, or -1 when none came in 20 s.
        auto nextScreen = [&](size_t seen) {
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < until && live.ReadAvailable()) {
                for (size_t i = seen; i < taking.size(); ++i) {
                    if (taking[i] != SceneFactory::kLoadingSceneId) {
                        return taking[i];
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return -1;
        };
        auto hold = [&](int msHeld) {
            const auto until = Clock::now() + std::chrono::milliseconds(msHeld);
            while (Clock::now() < until && live.ReadAvailable()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        // The splash first, then the main menu.
        int first = -1;
        for (size_t seen = 0; first != kMainMenu;) {
            if ((first = nextScreen(seen)) < 0) {
                break;
            }
            seen = static_cast<size_t>(
                std::find(taking.begin() + static_cast<std::ptrdiff_t>(seen), taking.end(), first) -
                taking.begin() + 1);
        }
        if (first != kMainMenu) {
            state.SkipWithError("the main menu did not come");
            return;
        }
        hold(2000);
        std::printf("run %d of %d: %s, tap to shown (ms)\n", run + 1, runs, program.c_str());
        bool lost = false;
        for (const Step& step : road) {
            const size_t seen = taking.size();
            live.Touch("down", step.x, step.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            const auto lifted = Clock::now();
            live.Touch("up", step.x, step.y);
            const int id = nextScreen(seen);
            if (id < 0) {
                std::printf("  %-18s no screen came\n", step.name != nullptr ? step.name : "back");
                lost = true;
                break;
            }
            const auto shown = shownAt.find(id);
            const double t =
                shown != shownAt.end() && shown->second > lifted ? ms(shown->second - lifted) : -1;
            if (step.name != nullptr) {
                names.emplace(id, step.name);
            }
            tapToShown[id].push_back(t);
            ++visitsInRun[id];
            std::printf("  %-18s %4d %8.0f\n",
                        step.name != nullptr ? step.name
                                             : ("back to " + std::to_string(id)).c_str(),
                        id, t);
            hold(700);
        }
        std::string rest;
        live.Quit(&rest);
        output += rest;
        fs::remove_all(work);
        if (lost) {
            state.SkipWithError("the road stopped: a tap opened no screen");
            return;
        }
        for (const auto& [id, row] : bench::ReadFrameTimes(output).rows) {
            const int visits = std::max(1, visitsInRun[id]);
            if (!row.name.empty()) {
                names.emplace(id, row.name);
            }
            longestTick[id].push_back(row.Get("max"));
            loadedKb[id].push_back(row.Get("loaded KB") / visits);
            loadMs[id].push_back(row.Get("load ms") / visits);
        }
        visitsInRun.clear();
        ++run;
    }
    std::printf("every menu screen over %d runs, min / median / max (a longest tick's ratio is to "
                "%.0f ms; KB and load ms per visit)\n",
                runs, kTickBudgetMs);
    std::printf("  %4s %-16s %21s %21s %7s %9s %9s\n", "id", "screen", "tap to shown ms",
                "longest tick ms", "ratio", "KB", "load ms");
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    };
    double worst = 0;
    for (const auto& [id, times] : tapToShown) {
        const std::vector<double>& ticks = longestTick[id];
        const double kb = median(loadedKb[id]);
        const double load = median(loadMs[id]);
        char kbText[16] = "-";
        char loadText[16] = "-";
        if (kb >= 0) {
            std::snprintf(kbText, sizeof kbText, "%.1f", kb);
            std::snprintf(loadText, sizeof loadText, "%.1f", load);
        }
        std::printf("  %4d %-16s %21s %21s %7.2f %9s %9s\n", id,
                    names.count(id) != 0 ? names[id].c_str() : "", Spread(times).c_str(),
                    Spread(ticks).c_str(), median(ticks) / kTickBudgetMs, kbText, loadText);
        worst = std::max(worst, *std::max_element(times.begin(), times.end()));
    }
    state.counters["worst tap to shown ms"] = worst;
}
BENCHMARK(BM_MenuScreens)->Iterations(Runs())->Unit(benchmark::kSecond);

} // namespace
