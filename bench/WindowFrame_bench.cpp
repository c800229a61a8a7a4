// What a window costs the frames of a song: the real program (Release, with --frame-times and
// --report-screens, the autoplay cheat pressing every gem) plays the first built-in song on
// guitar, easy, off screen (SDL's off-screen video, the frames drawn as in a window but shown
// nowhere), then in a window of a virtual display (Xvfb with the openbox window manager) at
// the screen's size, 320 x 480, then in a window maximized by a double click on its title bar.
// For each, a stretch of 15 s of the song (from 3 s in, paced on the clock: no shot step
// writes a PNG inside it) is measured: the program's CPU time a
// tick (every thread: the GL rasteriser's too), its main thread's CPU time a tick, and from the
// program's tick table (begun again at the stretch's start, printed at its end) the median and
// the longest tick on the clock and the longest in the main thread's CPU time. The window's
// figures are printed as ratios to the same frames off screen, the longest tick also as a
// ratio to the 16 ms a tick may take. Rounds of the three runs alternate
// (TARNWICK_WINDOWFRAME_ROUNDS, 2 by default), so that a busy spell of the machine falls on all
// of them. Where no virtual display can run (Xvfb, openbox or xdotool missing) the benchmark
// says so and is skipped; another build of the program can be measured by naming it in
// TARNWICK_WINDOWFRAME_PROGRAM.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/FrameTimesTable.h"
#include "bench/MeasuredProgram.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTickBudgetMs = 16.0;
constexpr int kMainMenu = 16;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kGame = 82;
constexpr int32_t kStretchStartMs = 3000;
constexpr int32_t kStretchMs = 15000;
// The run's guard: the program quits by itself after this many frames (150 s).
constexpr int kGuardFrames = 10000;

enum class Shown { kOffScreen, kWindow, kMaximized };

const char* NameOf(Shown shown) {
    switch (shown) {
    case Shown::kOffScreen:
        return "off screen";
    case Shown::kWindow:
        return "window 320 x 480";
    case Shown::kMaximized:
        return "window maximized";
    }
    return "";
}

struct Measure {
    std::string error; // empty when measured
    int width = 0, height = 0;
    double ticks = 0;
    double processCpuMs = 0; // a tick
    double mainCpuMs = 0;    // a tick
    double medianMs = 0, maxMs = 0, cpuMaxMs = 0;
};

// The CPU time (ms) of a process, or of one of its threads, from its stat file.
double CpuMs(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    if (values.size() < 13) {
        return -1;
    }
    const double ticks = std::atof(values[11].c_str()) + std::atof(values[12].c_str());
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

Measure Run(const std::string& program, const fs::path& work, test::VirtualDisplay* display,
            Shown shown) {
    Measure m;
    fs::remove_all(work / "data");
    test::LiveProgram::Setup setup =
        bench::MeasuredSetup(program, work, "", kGuardFrames, "--movie-duration 0");
    if (shown != Shown::kOffScreen) {
        setup.display = display->Name();
    }
    setup.shot = work / "shot.png";
    std::string table;
    bool tableWanted = false;
    test::LiveProgram live(setup);
    live.OnReport([&](const std::string& line) {
        if (tableWanted) {
            table += line + "\n";
            // The table ends with that line (the one printed at the exit is not wanted).
            tableWanted = line.rfind("start to the first frame", 0) != 0;
        }
    });
    if (shown != Shown::kOffScreen) {
        const std::string window = display->WindowOf(live.Pid());
        if (window.empty()) {
            m.error = "the program's window did not show";
            return m;
        }
        if (shown == Shown::kMaximized) {
            // A double click on the title bar, as players maximize a window.
            display->X("mousemove --sync --window " + window +
                       " 100 0 mousemove_relative --sync -- 0 -8 click --repeat 2 --delay 120 1");
            for (int i = 0; i < 200 && display->SizeOf(window, m.width, m.height) &&
                            m.width == 320 && m.height == 480;
                 ++i) {
                live.Advance(5);
            }
        } else {
            display->SizeOf(window, m.width, m.height);
        }
    } else {
        m.width = 320;
        m.height = 480;
    }

    // The road into the song: the autoplay cheat typed at the main menu, quick play, the
    // first song, the guitar, easy (the difficulty list opens with an animation: its row is
    // tapped again until the song loads).
    if (!live.WaitForScene(kMainMenu)) {
        m.error = "no main menu";
        return m;
    }
    live.Send("0 key 1\n0 key 3\n0 key 7\n0 key 9\n0 key 2\n0 key 8\n0 key 8\n0 key 6\n");
    live.Advance(20);
    live.Tap(160, 117);
    if (!live.WaitForScene(kSongList) || !live.Advance(53) || !live.Tap(100, 135) ||
        !live.WaitForScene(kMusicianSelect) || !live.Advance(53)) {
        m.error = "no musician select";
        return m;
    }
    live.Tap(60, 230);
    live.Advance(100);
    live.Tap(185, 249);
    int64_t tapped = live.Frame();
    live.WaitFor([&] {
        if (live.Current() == kMusicianSelect && live.Frame() - tapped > 200) {
            live.Tap(185, 249);
            tapped = live.Frame();
        }
        return live.Current() != kMusicianSelect;
    });
    const auto songAt = [&](int32_t ms) {
        return live.WaitFor(
            [&] {
                return live.Current() == kGame &&
                       live.SongTime() != test::LiveProgram::kNoSongTime && live.SongTime() >= ms;
            },
            3000, 15);
    };
    if (!songAt(kStretchStartMs)) {
        m.error = "the song did not play";
        return m;
    }

    // The stretch, paced on the clock (a shot step, which tells the frame the program is at,
    // would write a PNG inside the ticks measured): the tick table begun again at its start
    // and printed at its end.
    const auto readUntil = [&](const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && live.ReadAvailable() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    };
    const std::string process = "/proc/" + std::to_string(live.Pid());
    const std::string mainThread = process + "/task/" + std::to_string(live.Pid()) + "/stat";
    live.Signal(SIGUSR1);
    const double processStart = CpuMs(process + "/stat");
    const double mainStart = CpuMs(mainThread);
    const bool played = readUntil([&] {
        return live.Current() == kGame && live.SongTime() != test::LiveProgram::kNoSongTime &&
               live.SongTime() >= kStretchStartMs + kStretchMs;
    });
    const double processEnd = CpuMs(process + "/stat");
    const double mainEnd = CpuMs(mainThread);
    tableWanted = true;
    live.Signal(SIGUSR1);
    readUntil([&] { return table.find("start to the first frame") != std::string::npos; });
    live.Quit();
    if (!played) {
        m.error = "the song stopped before the stretch's end";
        return m;
    }
    const bench::FrameTimesTable times = bench::ReadFrameTimes(table);
    const bench::FrameTimesRow* game = times.Find(kGame);
    if (game == nullptr || game->Get("ticks") <= 0) {
        m.error = "no tick table of the song";
        return m;
    }
    m.ticks = game->Get("ticks");
    m.processCpuMs = (processEnd - processStart) / m.ticks;
    m.mainCpuMs = (mainEnd - mainStart) / m.ticks;
    m.medianMs = game->Get("median");
    m.maxMs = game->Get("max");
    m.cpuMaxMs = game->Get("cpu max");
    return m;
}

int Rounds() {
    const char* text = std::getenv("TARNWICK_WINDOWFRAME_ROUNDS");
    return std::max(1, text != nullptr ? std::atoi(text) : 2);
}

void BM_WindowSongFrames(benchmark::State& state) {
    const char* other = std::getenv("TARNWICK_WINDOWFRAME_PROGRAM");
    const std::string program = other != nullptr && other[0] != 0 ? other : TARNWICK_PROGRAM;
    test::VirtualDisplay display;
    const std::string why = display.Start();
    if (!why.empty()) {
        state.SkipWithError(("no window to measure: " + why).c_str());
        return;
    }
    for (auto _ : state) {
        const fs::path work = fs::temp_directory_path() /
                              ("tarnwick_windowframe_bench_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        test::LinkBundle(TARNWICK_BUNDLE_DIR, work / "bundle",
                         "\nMTServerURL=http://127.0.0.1:9/\n");
        const Shown all[] = {Shown::kOffScreen, Shown::kWindow, Shown::kMaximized};
        std::vector<Measure> measures[3];
        for (int round = 0; round < Rounds(); ++round) {
            for (int i = 0; i < 3; ++i) {
                Measure m = Run(program, work, &display, all[i]);
                if (!m.error.empty()) {
                    fs::remove_all(work);
                    state.SkipWithError((std::string(NameOf(all[i])) + ": " + m.error).c_str());
                    return;
                }
                std::printf("round %d, %-17s %4d x %-4d %5.0f ticks: CPU %.2f ms a tick (main "
                            "thread %.2f); tick median %.2f ms, longest %.2f ms (CPU %.2f ms)\n",
                            round + 1, NameOf(all[i]), m.width, m.height, m.ticks, m.processCpuMs,
                            m.mainCpuMs, m.medianMs, m.maxMs, m.cpuMaxMs);
                measures[i].push_back(m);
            }
        }
        fs::remove_all(work);
        // The median over the rounds of each figure.
        const auto median = [](const std::vector<Measure>& runs, double Measure::*field) {
            std::vector<double> values;
            for (const Measure& m : runs) {
                values.push_back(m.*field);
            }
            std::sort(values.begin(), values.end());
            const size_t half = values.size() / 2;
            return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
        };
        const double offCpu = median(measures[0], &Measure::processCpuMs);
        const double offMain = median(measures[0], &Measure::mainCpuMs);
        for (int i = 1; i < 3; ++i) {
            const double cpu = median(measures[i], &Measure::processCpuMs);
            const double main = median(measures[i], &Measure::mainCpuMs);
            const double longest = median(measures[i], &Measure::maxMs);
            std::printf("%s against off screen: CPU a tick %.2f / %.2f ms = %.2f, main thread "
                        "%.2f / %.2f ms = %.2f; longest main-thread tick %.2f ms (%.2f of 16 "
                        "ms; off screen %.2f ms)\n",
                        NameOf(all[i]), cpu, offCpu, cpu / offCpu, main, offMain, main / offMain,
                        longest, longest / kTickBudgetMs, median(measures[0], &Measure::maxMs));
        }
        state.counters["window_cpu_ratio"] = median(measures[1], &Measure::processCpuMs) / offCpu;
        state.counters["maximized_cpu_ratio"] =
            median(measures[2], &Measure::processCpuMs) / offCpu;
        state.counters["maximized_longest_ms"] = median(measures[2], &Measure::maxMs);
    }
}
BENCHMARK(BM_WindowSongFrames)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
