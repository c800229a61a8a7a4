// How long the real program's ticks take while other devices load a local band's discovery and
// links: a program at the list of bands (--band look) while another socket sends it 2 s of
// valid announcements of bands that do not exist, each under a fresh id, as fast as it can;
// and a host in its lobby (--band host) while a device linked to it as a member streams small
// frames as fast as the host reads them, until the host closes that link. For each, the
// longest tick of the program's main thread in CPU time, read from its tick table
// (--frame-times, asked for with SIGUSR1 before and after the load), in the 2 s before the load
// and during it, as a ratio to the 16 ms a tick may take and to the ticks before. The band tests
// check what the load does (the list's bound, the link closed, the memory, nobody dropped);
// these times depend on the machine and its load, so they are measured here.
// TARNWICK_BANDTICKS_PROGRAM and TARNWICK_BANDTICKS_BUNDLE measure another build.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "services/IPhoneBluetoothConnection.h"
#include "services/PeerWire.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HostilePeers.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTickBudgetMs = 16.0;
// The program's guard: it quits by itself after this many frames (120 s).
constexpr int kGuardFrames = 8000;
constexpr int kGameListScene = 18;
constexpr int kHostLobbyScene = 19;

std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 ? value : fallback;
}

// A program in a band of its own realm and discovery range.
struct BandRun {
    fs::path work;
    std::string realm;
    int port = 0;
    bench::ScreenReports reports;
    std::unique_ptr<test::LiveProgram> live;

    BandRun(const std::string& program, const std::string& bundle, const std::string& role) {
        work =
            fs::temp_directory_path() / ("tarnwick_bandticks_bench_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        // A content server that refuses at once (a closed port), as the band tests' bundle.
        test::LinkBundle(bundle, work / "bundle", "\nMTServerURL=http://127.0.0.1:9/\n");
        realm = "band-ticks-bench-" + std::to_string(::getpid()) + "-" + role;
        port = 20000 + static_cast<int>((::getpid() + 127) % 500) * 16;
        live = std::make_unique<test::LiveProgram>(bench::MeasuredSetup(
            program, work,
            "TARNWICK_PEER_REALM='" + realm + "' TARNWICK_PEER_PORT=" + std::to_string(port),
            kGuardFrames, "--band " + role + " --movie-duration 0"));
        reports.Follow(*live);
    }
    ~BandRun() {
        live->Quit();
        live.reset();
        fs::remove_all(work);
    }

    // Reads the program's reports, paced on the clock, until `done` holds; false when the
    // program ended or `limitMs` passed first.
    bool ReadUntil(const std::function<bool()>& done, int limitMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (!live->ReadAvailable() || std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void Hold(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ReadUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000);
    }

    // The program's tick table since it was asked before: the longest tick in CPU time (ms)
    // and the count of ticks, over every screen; -1 without a table.
    double LongestCpuTick(double& ticks) {
        reports.output.clear();
        ticks = 0;
        if (!live->Signal(SIGUSR1) ||
            !ReadUntil(
                [&] {
                    return reports.output.find("start to the first frame") != std::string::npos;
                },
                20000)) {
            return -1;
        }
        const bench::FrameTimesTable table = bench::ReadFrameTimes(reports.output);
        double longest = -1;
        for (const auto& [id, row] : table.rows) {
            longest = std::max(longest, row.Get("cpu max"));
            ticks += row.Get("ticks", 0);
        }
        return longest;
    }
};

void Print(const char* what, double quietTicks, double quiet, double loadTicks, double load) {
    std::printf("  %-40s %6.0f %8.2f %6.0f %8.2f %7.2f %9.2f\n", what, quietTicks, quiet, loadTicks,
                load, load / kTickBudgetMs, quiet > 0 ? load / quiet : 0.0);
}

void BM_BandTicks(benchmark::State& state) {
    const std::string program = Env("TARNWICK_BANDTICKS_PROGRAM", TARNWICK_PROGRAM);
    const std::string bundle = Env("TARNWICK_BANDTICKS_BUNDLE", TARNWICK_BUNDLE_DIR);
    for (auto _ : state) {
        std::printf("longest tick of %s in CPU time (ms), 2 s before the load and during it; "
                    "ratio: during / %.0f ms, and during / before\n",
                    program.c_str(), kTickBudgetMs);
        std::printf("  %-40s %6s %8s %6s %8s %7s %9s\n", "load", "ticks", "before", "ticks",
                    "during", "ratio", "/ before");
        {
            // The list of bands under a burst of announcements under fresh ids.
            BandRun run(program, bundle, "look");
            if (!run.ReadUntil([&] { return run.live->Current() == kGameListScene; }, 60000)) {
                state.SkipWithError("the list of bands was not reached");
                return;
            }
            run.Hold(500);
            double ticks = 0;
            run.LongestCpuTick(ticks); // the list's opening is not counted
            run.Hold(2000);
            double quietTicks = 0;
            const double quiet = run.LongestCpuTick(quietTicks);
            test::AnnouncementBurst burst("127.0.0.1", run.port, 16, test::Latin1(run.realm),
                                          String(IPhoneBluetoothConnection::kSessionId));
            int64_t sent = 0;
            std::thread sender([&] { sent = burst.SendFor(2000); });
            run.Hold(2500);
            sender.join();
            double burstTicks = 0;
            const double during = run.LongestCpuTick(burstTicks);
            Print("list of bands, 2 s burst of announcements", quietTicks, quiet, burstTicks,
                  during);
            std::printf("  (%lld datagrams sent)\n", static_cast<long long>(sent));
            state.counters["burst cpu max ms"] = during;
        }
        {
            // The host's lobby while a member's link streams at it.
            BandRun run(program, bundle, "host");
            if (!run.ReadUntil([&] { return run.live->Current() == kHostLobbyScene; }, 60000)) {
                state.SkipWithError("the host's lobby was not reached");
                return;
            }
            run.Hold(500);
            double ticks = 0;
            run.LongestCpuTick(ticks);
            run.Hold(2000);
            double quietTicks = 0;
            const double quiet = run.LongestCpuTick(quietTicks);
            test::ImpostorPeer::Config config;
            config.discoveryPort = run.port;
            config.realm = test::Latin1(run.realm);
            config.sessionId = String(IPhoneBluetoothConnection::kSessionId);
            test::HeardServer heard;
            {
                test::ImpostorPeer ears(config);
                run.ReadUntil([&] { return ears.Hear(heard); }, 20000);
            }
            int64_t written = -1;
            std::atomic<bool> closed{false};
            std::thread streamer([&] {
                const int link =
                    test::LinkAsMember(heard.announcement.tcpPort, config.sessionId,
                                       heard.announcement.peerId, String(u"bench-streamer"));
                if (link >= 0) {
                    const std::vector<uint8_t> keepAlives(8, 0);
                    written = test::StreamFrames(link, PeerWire::EncodeFrame(PeerWire::kData,
                                                                             keepAlives.data(),
                                                                             keepAlives.size()));
                    ::close(link);
                }
                closed = true;
            });
            run.ReadUntil([&] { return closed.load(); }, 60000);
            streamer.join();
            run.Hold(500);
            double streamTicks = 0;
            const double during = run.LongestCpuTick(streamTicks);
            Print("host's lobby, a link streaming frames", quietTicks, quiet, streamTicks, during);
            std::printf("  (%lld bytes streamed before the host closed the link)\n",
                        static_cast<long long>(written));
            state.counters["stream cpu max ms"] = during;
        }
    }
}
BENCHMARK(BM_BandTicks)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
