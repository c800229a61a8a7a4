// The content-server client's catalogue at the size cap of a reply (4 MiB, about 25,000
// products), three ways:
// - BM_CatalogueVsRapidJson: reading a catalogue reply into the client's emptied product list
//   (UTF-8 decoding, the JSON tree, the product records, the merge), all of it at once on one
//   thread, against RapidJSON parsing the same bytes into its document; at a tenth of the cap
//   and at the cap (the time a byte stays the same). Target: within 3x. CPU time, interleaved
//   rounds, min/median/max.
// - BM_CatalogueTicks: the client fetching that catalogue from a fake content server on this
//   machine, ticked on a 15 ms frame clock as the application ticks it; the longest tick of
//   each run as a ratio to the 16 ms a tick may take.
// - BM_StoreListAtCap: the real program's song-pack store receiving that catalogue: the
//   store list's longest tick (from its --frame-times table, read by the columns' names) of
//   each run as a ratio to 16 ms, beside the same with a catalogue of a few products (what the
//   screen costs of itself). The program is driven by the screens it reports and paced on the
//   clock, with no shots taken while it is measured.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "bench/Comparison.h"
#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "services/VnMTNetworkClient.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/LiveProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTickBudgetMs = 16.0;
// The largest catalogue a reply may bring, with room for nothing else.
constexpr size_t kCap = VnMTNetworkClient::kMaxMemoryReplyBytes;

struct Catalogue {
    std::string text;
    int32_t products = 0;
};

const Catalogue& CatalogueOf(size_t bytes) {
    static Catalogue tenth, cap;
    Catalogue& c = bytes == kCap ? cap : tenth;
    if (c.text.empty()) {
        c.text = test::FakeContentServer::CatalogueOfSize(bytes, &c.products);
    }
    return c;
}

void BM_CatalogueVsRapidJson(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const Catalogue& catalogue = CatalogueOf(bytes);
    const std::vector<signed char> reply(catalogue.text.begin(), catalogue.text.end());
    VnMTServer* client = VnMTXServer::GetInstance();
    VnMTXRequest request(client);
    int32_t result = -1;
    // Each reading starts from an empty list, as a request does: the client's Init, which
    // empties it, runs when the request starts, long before its reply, and is not timed.
    const auto empty = [&] {
        client->Init(String(u"TWK"), 1000, 1000);
        client->SetUID(String(u"1"));
        request.Init(VnMTRequest::kAllProductInfo, 7, 0, true, nullptr);
    };
    const auto ours = [&] {
        result = request.ProcessReceivedData(reply.data(), static_cast<int>(reply.size()));
    };
    const auto rapid = [&] {
        rapidjson::Document document;
        document.Parse(catalogue.text.data(), catalogue.text.size());
        benchmark::DoNotOptimize(document.IsObject());
    };
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::CompareEachFresh(bytes == kCap ? 9 : 15, empty, ours, rapid);
    }
    empty();
    ours();
    if (result != 0 || client->GetProductCount() != catalogue.products) {
        state.SkipWithError("the catalogue was not read whole");
        return;
    }
    bench::Print("catalogue of " + std::to_string(catalogue.products) + " products (" +
                     std::to_string(bytes / 1024) + " KiB) read into the product list",
                 "RapidJSON parse", comparison, 3.0);
    bench::SetCounters(state, "rapidjson", comparison, 3.0);
    state.counters["products"] = catalogue.products;
    state.counters["ns_per_byte"] = comparison.ours.median * 1e9 / static_cast<double>(bytes);
}
BENCHMARK(BM_CatalogueVsRapidJson)
    ->Arg(kCap / 10)
    ->Arg(kCap)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_CatalogueTicks(benchmark::State& state) {
    const Catalogue& catalogue = CatalogueOf(kCap);
    const fs::path data =
        fs::temp_directory_path() / ("catalogue-ticks-" + std::to_string(::getpid()));
    fs::create_directories(data);
    const std::string folder = data.string() + "/";
    test::ReadThreadScope readThread;
    test::FakeContentServer server;
    server.WriteConfig(folder);
    server.SetReply(test::FakeContentServer::kCataloguePath, catalogue.text);
    Application::SetFolders(folder.c_str(), folder.c_str());
    VnMTServer::DestroyInstance(); // made again, with the fake server's address
    VnMTServer* client = VnMTXServer::GetInstance();
    test::ContentEventRecorder listener;
    std::vector<double> longest;
    for (auto _ : state) {
        client->Init(String(u"TWK"), 20000, 750000);
        client->SetListener(&listener);
        listener.events.clear();
        client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        double worst = 0;
        auto frame = std::chrono::steady_clock::now();
        while (!listener.Ended()) {
            frame += std::chrono::milliseconds(15);
            std::this_thread::sleep_until(frame);
            const auto start = std::chrono::steady_clock::now();
            client->Iteration();
            worst = std::max(worst, Ms(std::chrono::steady_clock::now() - start));
        }
        if (client->GetEvent() != VnMTServer::kCompleted ||
            client->GetProductCount() != catalogue.products) {
            state.SkipWithError("the catalogue did not arrive whole");
            break;
        }
        longest.push_back(worst);
    }
    client->SetListener(nullptr);
    VnMTServer::DestroyInstance();
    fs::remove_all(data);
    const bench::Spread spread = bench::SpreadOf(longest);
    std::printf("catalogue of %d products (%zu KiB) fetched over ticks: longest tick %.2f/%.2f/"
                "%.2f ms (min/median/max of %zu runs), ratio to 16 ms %.2f/%.2f/%.2f\n",
                catalogue.products, kCap / 1024, spread.min, spread.median, spread.max,
                longest.size(), spread.min / kTickBudgetMs, spread.median / kTickBudgetMs,
                spread.max / kTickBudgetMs);
    state.counters["longest_tick_ms"] = spread.max;
    state.counters["ratio_to_16ms"] = spread.max / kTickBudgetMs;
}
BENCHMARK(BM_CatalogueTicks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

#ifdef TARNWICK_PROGRAM
constexpr int kMainMenu = 16;
constexpr int kStoreList = 59;
constexpr int kStoreRowY = 96 + 4 * 42 + 21;
// How long the main menu is looked at before the store is opened (its own loading done), and
// how long the store is held open after its screen comes: the catalogue crosses the loopback,
// is read and listed well within it.
constexpr int64_t kMenuHoldMs = 2000;
constexpr int64_t kStoreHoldMs = 9000;
// The run's guard: the program quits by itself after this many frames (90 s).
constexpr int kGuardFrames = 6000;

struct StoreListTicks {
    double longest = -1;   // ms on the clock; -1 when the run failed
    double longestCpu = 0; // ms of the main thread's CPU time, which a busy machine leaves as is
    int over = 0;          // ticks over 16 ms
};

// One run of the real program: the main menu looked at for a moment, the store opened, its
// list held open; the store list's longest tick and its ticks over 16 ms, read from the
// program's --frame-times table by its columns' names. The run is paced on the clock and
// driven by the screens the program reports, with no shots: a shot would write a PNG inside
// the very ticks measured.
StoreListTicks StoreListRun(const std::string& catalogue) {
    const fs::path work =
        fs::temp_directory_path() / ("tarnwick_storecap_" + std::to_string(::getpid()));
    fs::remove_all(work);
    test::FakeContentServer server;
    server.SetReply(test::FakeContentServer::kCataloguePath, catalogue);
    test::LinkBundle(TARNWICK_BUNDLE_DIR, work / "bundle",
                     "\nMTServerURL=" + server.BaseUrl() + "\nMT_SellableEntityId=9001\n");
    StoreListTicks ticks;
    {
        bench::ScreenReports reports;
        test::LiveProgram live(bench::MeasuredSetup(
            TARNWICK_PROGRAM, work, "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true",
            kGuardFrames, "--movie-duration 0"));
        reports.Follow(live);
        bool tapped = false;
        bool quitSent = false;
        while (live.ReadAvailable()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t held = reports.HeldMs();
            if (reports.scene == kMainMenu && !tapped && held > kMenuHoldMs) {
                bench::TapNow(live, 160, kStoreRowY);
                tapped = true;
            } else if (reports.scene == kStoreList && held > kStoreHoldMs && !quitSent) {
                live.Quit();
                quitSent = true;
            }
        }
        live.Wait();
        const bench::FrameTimesTable table = bench::ReadFrameTimes(reports.output);
        const bench::FrameTimesRow* row = table.Find(kStoreList);
        if (quitSent && row != nullptr) {
            ticks.longest = row->Get("max");
            ticks.longestCpu = row->Get("cpu max");
            ticks.over = static_cast<int>(row->Get(">16ms"));
        }
    }
    fs::remove_all(work);
    return ticks;
}

void BM_StoreListAtCap(benchmark::State& state) {
    const Catalogue& catalogue = CatalogueOf(kCap);
    const std::string small = test::FakeContentServer::CatalogueOfSize(1024);
    std::vector<double> longest, smallLongest, longestCpu, smallLongestCpu;
    int over = 0;
    int smallOver = 0;
    for (auto _ : state) {
        const StoreListTicks run = StoreListRun(catalogue.text);
        const StoreListTicks smallRun = StoreListRun(small);
        if (run.longest < 0 || smallRun.longest < 0 || run.longestCpu < 0 ||
            smallRun.longestCpu < 0) {
            state.SkipWithError("the store did not open, or the program printed no store row "
                                "with the columns max, >16ms and cpu max in its frame times");
            break;
        }
        longest.push_back(run.longest);
        smallLongest.push_back(smallRun.longest);
        longestCpu.push_back(run.longestCpu);
        smallLongestCpu.push_back(smallRun.longestCpu);
        over += run.over;
        smallOver += smallRun.over;
    }
    const bench::Spread spread = bench::SpreadOf(longest);
    const bench::Spread smallSpread = bench::SpreadOf(smallLongest);
    const bench::Spread cpu = bench::SpreadOf(longestCpu);
    const bench::Spread smallCpu = bench::SpreadOf(smallLongestCpu);
    std::printf(
        "store list receiving a catalogue of %d products (%zu KiB), min/median/max of %zu "
        "runs: longest tick %.2f/%.2f/%.2f ms on the clock (ratio to 16 ms %.2f/%.2f/%.2f), "
        "%.2f/%.2f/%.2f ms in CPU time (ratio %.2f/%.2f/%.2f); %d ticks over 16 ms\n",
        catalogue.products, kCap / 1024, longest.size(), spread.min, spread.median, spread.max,
        spread.min / kTickBudgetMs, spread.median / kTickBudgetMs, spread.max / kTickBudgetMs,
        cpu.min, cpu.median, cpu.max, cpu.min / kTickBudgetMs, cpu.median / kTickBudgetMs,
        cpu.max / kTickBudgetMs, over);
    std::printf("  with a catalogue of a few products: longest tick %.2f/%.2f/%.2f ms on the "
                "clock, %.2f/%.2f/%.2f ms in CPU time; %d ticks over 16 ms\n",
                smallSpread.min, smallSpread.median, smallSpread.max, smallCpu.min, smallCpu.median,
                smallCpu.max, smallOver);
    state.counters["longest_tick_ms"] = spread.max;
    state.counters["ratio_to_16ms"] = spread.max / kTickBudgetMs;
    state.counters["longest_tick_cpu_ms"] = cpu.max;
    state.counters["ticks_over_16ms"] = over;
}
BENCHMARK(BM_StoreListAtCap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

} // namespace
