// How long the real program's ticks take while a fans ranking of many rows arrives: the program
// (Release, headless) logs in to a fake social network and a fake game server on this machine
// as a player does, opens the leaderboard choice by taps and asks for the fans ranking, whose
// reply holds 1,000, 1,365 (as many as a board holds), 10,000 and 100,000 well-formed rows. A
// ranking that fits opens the board (its players named through the social network and the game
// server's name filter); a longer one is refused with its message. For each size the run's
// tick table (--frame-times, read by its columns' names) gives the longest tick of the choice
// menu, where the reply lands, and of the board: on the clock, in the main thread's CPU time and
// as a ratio to the 16 ms a tick may take, with the ticks over 16 ms; and each size's longest
// tick as a ratio to the smallest's, against the ratio of their rows. The road is paced on the
// clock, with no shot steps in the ticks measured. TARNWICK_LEADERBOARDS_PROGRAM and
// TARNWICK_LEADERBOARDS_BUNDLE measure another build (the rows then given in
// TARNWICK_LEADERBOARDS_ROWS, e.g. "1000 10000").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "game/LeaderboardResult.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/FakeSocialServer.h"
#include "tests/support/LeaderboardRun.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace fs = std::filesystem;
namespace lb = test::leaderboards;

namespace {

constexpr double kTickBudgetMs = 16.0;
// The program's guard: it quits by itself after this many frames (240 s).
constexpr int kGuardFrames = 16000;

std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 ? value : fallback;
}

struct Outcome {
    bool board = false;   // the board opened
    bool reached = false; // the choice menu was reached
    bench::FrameTimesTable table;
};

// One run: the program up to the leaderboard choice, the fans ranking of `rows` asked for and
// held for a few seconds, then quit; its tick table.
Outcome Run(const std::string& program, const std::string& bundle, int32_t rows) {
    using Clock = std::chrono::steady_clock;
    Outcome outcome;
    const fs::path work =
        fs::temp_directory_path() / ("tarnwick_leaderboards_bench_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    {
        test::TemporaryCertificate certificate;
        test::FakeGameServer gameServer;
        test::FakeGameWorld world(gameServer);
        test::FakeSocialServer social(certificate.Files());
        lb::SetUpWorld(world, social);
        gameServer.Answer("getSocialFansRanking", lb::FansRanking(rows));
        test::LinkBundle(bundle, work / "bundle",
                         lb::BundleSettings(gameServer, social, certificate));
        bench::ScreenReports reports;
        test::LiveProgram live(bench::MeasuredSetup(
            program, work, "TARNWICK_CONNECTION_STATUS=1 TARNWICK_URL_OPENER=true", kGuardFrames,
            "--movie-duration 0"));
        reports.Follow(live);
        const int& scene = reports.scene;
        const std::string& output = reports.output;
        const auto tap = [&](int x, int y) { bench::TapNow(live, x, y); };
        // The road, paced on the clock: the leaderboards row, the login question's yes, the
        // welcome's ✓ once the game server has logged the player in, the row again, then the
        // fans ranking once the choice has been shown a moment.
        enum Stage { kToLogin, kLoggingIn, kWelcomed, kToChoice, kToRanking, kHolding, kDone };
        Stage stage = kToLogin;
        int attempts = 0;
        auto stageStart = Clock::now();
        const auto next = [&](Stage s) {
            stage = s;
            stageStart = Clock::now();
        };
        const auto loggedIn = [&] {
            for (const test::GameServerCall& call : gameServer.Calls()) {
                if (call.method == "loginFacebook") {
                    return true;
                }
            }
            return false;
        };
        while (stage != kDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!live.ReadAvailable()) {
                break;
            }
            const auto now = Clock::now();
            const auto held = reports.HeldMs();
            const auto inStage =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - stageStart).count();
            switch (stage) {
            case kToLogin:
                if (scene == lb::kMainMenu && held > 1500) {
                    tap(lb::kLeaderboardsRowX, lb::kLeaderboardsRowY);
                    next(kLoggingIn);
                }
                break;
            case kLoggingIn:
                if (inStage > 1500 && inStage < 1700) {
                    tap(lb::kYesX, lb::kYesY);
                } else if (inStage > 1700 && loggedIn()) {
                    next(kWelcomed);
                } else if (inStage > 60000) {
                    next(kDone);
                }
                break;
            case kWelcomed:
            case kToChoice:
                // The welcome's ✓ and the row in turn, a few seconds apart, until the choice
                // shows (a loaded machine may be slow to bring either).
                if (scene == lb::kChoiceScene) {
                    outcome.reached = true;
                    next(kToRanking);
                } else if (inStage > 3000) {
                    if (stage == kWelcomed) {
                        tap(lb::kOkX, lb::kOkY);
                        next(kToChoice);
                    } else {
                        tap(lb::kLeaderboardsRowX, lb::kLeaderboardsRowY);
                        next(kWelcomed);
                    }
                    if (++attempts > 20) {
                        next(kDone);
                    }
                }
                break;
            case kToRanking:
                if (held > 2000) {
                    tap(lb::kFansRowX, lb::kFansRowY);
                    next(kHolding);
                }
                break;
            case kHolding:
                outcome.board = outcome.board || scene == lb::kBoardScene;
                if (inStage > (outcome.board ? 6000 : 8000)) {
                    next(kDone);
                }
                break;
            case kDone:
                break;
            }
        }
        std::string rest;
        live.Quit(&rest);
        outcome.table = bench::ReadFrameTimes(output + rest);
    }
    fs::remove_all(work);
    return outcome;
}

void BM_LeaderboardRankings(benchmark::State& state) {
    const std::string program = Env("TARNWICK_LEADERBOARDS_PROGRAM", TARNWICK_PROGRAM);
    const std::string bundle = Env("TARNWICK_LEADERBOARDS_BUNDLE", TARNWICK_BUNDLE_DIR);
    std::vector<int32_t> sizes;
    std::istringstream wanted(
        Env("TARNWICK_LEADERBOARDS_ROWS",
            "1000 " + std::to_string(LeaderboardResult::kMaxLeaders) + " 10000 100000"));
    for (int32_t n = 0; wanted >> n;) {
        sizes.push_back(n);
    }
    for (auto _ : state) {
        std::printf(
            "ticks of %s while a fans ranking arrives (ms; ratio: longest tick / %.0f ms)\n",
            program.c_str(), kTickBudgetMs);
        std::printf("  %8s  %-8s %-14s %6s %8s %8s %7s %6s  %s\n", "rows", "outcome", "screen",
                    "ticks", "max", "cpu max", "ratio", ">16ms", "max / smallest's (rows ratio)");
        double firstMax = 0;
        int32_t firstRows = 0;
        for (const int32_t rows : sizes) {
            const Outcome o = Run(program, bundle, rows);
            if (!o.reached || o.table.rows.empty()) {
                std::printf("  %8d  the leaderboard choice was not reached\n", rows);
                state.SkipWithError("the leaderboard choice was not reached");
                continue;
            }
            double longest = 0;
            for (const auto& [id, name] : {std::pair<int, const char*>{lb::kChoiceScene, "choice"},
                                           {lb::kBoardScene, "board"}}) {
                const bench::FrameTimesRow* row = o.table.Find(id);
                if (row == nullptr) {
                    continue;
                }
                const double max = row->Get("max");
                longest = std::max(longest, max);
                std::printf("  %8d  %-8s %-14s %6.0f %8.2f %8.2f %7.2f %6.0f\n", rows,
                            o.board ? "shown" : "refused", name, row->Get("ticks"), max,
                            row->Get("cpu max"), max / kTickBudgetMs, row->Get(">16ms"));
            }
            if (firstRows == 0) {
                firstRows = rows;
                firstMax = longest;
            } else if (firstMax > 0) {
                std::printf("  %8d  longest tick %.2f times the %d rows' (rows %.1f times)\n", rows,
                            longest / firstMax, firstRows, static_cast<double>(rows) / firstRows);
            }
            state.counters[std::to_string(rows) + " rows max ms"] = longest;
        }
    }
}
BENCHMARK(BM_LeaderboardRankings)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
