// A song pack of real streams installed by the real program from the fake content server, as a
// player installs it: the store opened from the main menu, the pack's row tapped and "Download
// pack" chosen; the download screen downloads, unpacks and checks the pack, then the store list
// comes back with the popup that tells the pack is installed. Packs of 12, 24 and 48 songs and
// one of 127, as many songs as a pack may hold (some 324 MB), each made of the built-in songs'
// charts and streams. For each: the longest tick of the download screen and of the store list
// after it, on the clock and in CPU time of the main thread (read from the program's
// --frame-times table by its columns' names, the table begun again when the download screen
// comes), as a ratio to a 16 ms frame, against the pack's size. The program is driven by the
// screens it reports and paced on the clock, with no shots taken while it is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/Comparison.h"
#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/LiveProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrameMs = 16.0;
constexpr int kMainMenu = 16;
constexpr int kStoreList = 59;
constexpr int kDownloading = 62;
constexpr int kStoreRowY = 96 + 4 * 42 + 21;
// The pack's row on the store list, and "Download pack" on the prompt it opens.
constexpr int kPackRowY = 79;
constexpr int kDownloadY = 388;
// How long the main menu is looked at before the store is opened, how long the store list
// is left to receive its catalogue before the pack's row is tapped, the prompt before its
// button is, and the store list after the install (its popup comes and stands).
constexpr int64_t kMenuHoldMs = 2000;
constexpr int64_t kListHoldMs = 3000;
constexpr int64_t kPromptHoldMs = 1500;
constexpr int64_t kAfterHoldMs = 5000;
// The run's guard: the program quits by itself after this many frames (10 minutes).
constexpr int kGuardFrames = 40000;

struct InstallTicks {
    double downloadMax = -1; // ms on the clock; -1 when the run failed
    double downloadCpu = -1; // ms of the main thread's CPU time
    double listMax = -1;
    double listCpu = -1;
    int over = 0;       // ticks of both screens over 16 ms
    double seconds = 0; // from "Download pack" to the store list again
};

InstallTicks InstallRun(const std::string& pack) {
    const fs::path work =
        fs::temp_directory_path() / ("tarnwick_storeinstall_" + std::to_string(::getpid()));
    fs::remove_all(work);
    test::FakeContentServer server;
    server.SetPack(15, pack);
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":15,"title":"Real Streams",)"
                    R"("size":)" +
                        std::to_string(pack.size()) + R"(,"free":"true","released":20261215}]})");
    test::LinkBundle(TARNWICK_BUNDLE_DIR, work / "bundle",
                     "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");
    InstallTicks ticks;
    {
        bench::ScreenReports reports;
        test::LiveProgram live(bench::MeasuredSetup(
            TARNWICK_PROGRAM, work, "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true",
            kGuardFrames, "--movie-duration 0"));
        reports.Follow(live);
        enum { kMenu, kList, kPrompt, kDownload, kAfter, kQuit } step = kMenu;
        auto asked = std::chrono::steady_clock::now();
        while (live.ReadAvailable()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int64_t held = reports.HeldMs();
            if (step == kMenu && reports.scene == kMainMenu && held > kMenuHoldMs) {
                bench::TapNow(live, 160, kStoreRowY);
                step = kList;
            } else if (step == kList && reports.scene == kStoreList && held > kListHoldMs) {
                bench::TapNow(live, 160, kPackRowY);
                step = kPrompt;
            } else if (step == kPrompt && held > kListHoldMs + kPromptHoldMs) {
                bench::TapNow(live, 160, kDownloadY);
                asked = std::chrono::steady_clock::now();
                step = kDownload;
            } else if (step == kDownload && reports.scene == kDownloading) {
                // The table begins again: it tells of the install and what follows alone.
                live.Signal(SIGUSR1);
                step = kAfter;
            } else if (step == kAfter && reports.scene == kStoreList && ticks.seconds == 0) {
                ticks.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            } else if (step == kAfter && reports.scene == kStoreList && held > kAfterHoldMs) {
                live.Quit();
                step = kQuit;
            }
        }
        live.Wait();
        const size_t last = reports.output.rfind("frame times");
        const bench::FrameTimesTable table =
            bench::ReadFrameTimes(last == std::string::npos ? "" : reports.output.substr(last));
        const bench::FrameTimesRow* download = table.Find(kDownloading);
        const bench::FrameTimesRow* list = table.Find(kStoreList);
        if (step == kQuit && download != nullptr && list != nullptr) {
            ticks.downloadMax = download->Get("max");
            ticks.downloadCpu = download->Get("cpu max");
            ticks.listMax = list->Get("max");
            ticks.listCpu = list->Get("cpu max");
            ticks.over = static_cast<int>(download->Get(">16ms") + list->Get(">16ms"));
        }
        // The pack installed: its record is in the data folder.
        if (!fs::exists(work / "data" / "15.pkg")) {
            ticks.downloadMax = -1;
        }
    }
    fs::remove_all(work);
    return ticks;
}

void BM_InstallTicks(benchmark::State& state) {
    const int32_t songs = static_cast<int32_t>(state.range(0));
    const std::string pack = test::FakeContentServer::PackOfBundleSongs(TARNWICK_BUNDLE_DIR, songs);
    if (pack.empty()) {
        state.SkipWithError("the bundle has no song");
        return;
    }
    std::vector<double> download, downloadCpu, list, listCpu, seconds;
    int over = 0;
    for (auto _ : state) {
        const InstallTicks run = InstallRun(pack);
        if (run.downloadMax < 0 || run.listMax < 0) {
            state.SkipWithError("the pack did not install, or the program printed no row of "
                                "the download screen or the store list in its frame times");
            return;
        }
        download.push_back(run.downloadMax);
        downloadCpu.push_back(run.downloadCpu);
        list.push_back(run.listMax);
        listCpu.push_back(run.listCpu);
        seconds.push_back(run.seconds);
        over += run.over;
    }
    const bench::Spread d = bench::SpreadOf(download);
    const bench::Spread dc = bench::SpreadOf(downloadCpu);
    const bench::Spread l = bench::SpreadOf(list);
    const bench::Spread lc = bench::SpreadOf(listCpu);
    const bench::Spread s = bench::SpreadOf(seconds);
    std::printf("pack of %d songs (%.1f MB), min/median/max of %zu runs; install %.1f/%.1f/%.1f s\n"
                "  download screen: longest tick %.2f/%.2f/%.2f ms on the clock, %.2f/%.2f/%.2f ms "
                "in CPU time (ratio to 16 ms %.2f)\n"
                "  store list after it: longest tick %.2f/%.2f/%.2f ms on the clock, "
                "%.2f/%.2f/%.2f ms in CPU time (ratio to 16 ms %.2f); %d ticks over 16 ms\n",
                songs, pack.size() / 1e6, download.size(), s.min, s.median, s.max, d.min, d.median,
                d.max, dc.min, dc.median, dc.max, dc.max / kFrameMs, l.min, l.median, l.max, lc.min,
                lc.median, lc.max, lc.max / kFrameMs, over);
    state.counters["pack_mb"] = pack.size() / 1e6;
    state.counters["download_tick_ms"] = d.max;
    state.counters["download_tick_cpu_ms"] = dc.max;
    state.counters["list_tick_ms"] = l.max;
    state.counters["list_tick_cpu_ms"] = lc.max;
    state.counters["ratio_to_16ms"] = std::max(dc.max, lc.max) / kFrameMs;
    state.counters["ticks_over_16ms"] = over;
}
BENCHMARK(BM_InstallTicks)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
