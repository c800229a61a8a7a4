#pragma once

// The real program started for its ticks to be measured, the screens it reports followed as
// they come, and taps that take no shot: a shot writes a PNG inside the very ticks measured,
// so these runs are paced on the clock and guarded by the program's own frame count.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/LiveProgram.h"

namespace bench {

// The setup of a measured run in `work` (its bundle and data folders): the program prints its
// frame-time table at exit and quits by itself after `guardFrames` frames; it records no
// pipeline states (recording reads the GL state at every draw measured), and what it writes on
// standard error is dropped.
inline test::LiveProgram::Setup MeasuredSetup(const std::string& program,
                                              const std::filesystem::path& work,
                                              const std::string& environment, int guardFrames,
                                              const std::string& arguments = "") {
    test::LiveProgram::Setup setup;
    setup.program = program;
    setup.checkPipelines = false;
    setup.bundle = work / "bundle";
    setup.data = work / "data";
    setup.environment = environment;
    setup.arguments = arguments;
    if (!setup.arguments.empty()) {
        setup.arguments += ' ';
    }
    setup.arguments += "--frame-times --frames ";
    setup.arguments += std::to_string(guardFrames);
    setup.errors = "/dev/null";
    return setup;
}

// What a measured program writes, kept for its frame-time table, and the screen it reported
// last with the moment that report was read.
struct ScreenReports {
    using Clock = std::chrono::steady_clock;

    std::string output;
    int scene = -1;
    Clock::time_point since = Clock::now();
    bool echo = false; // each screen also named on standard error, as the run goes

    void Follow(test::LiveProgram& live) {
        live.OnReport([this](const std::string& line) {
            output += line + "\n";
            int value = 0;
            if (std::sscanf(line.c_str(), "scene %d", &value) == 1) {
                scene = value;
                since = Clock::now();
                if (echo) {
                    std::fprintf(stderr, "scene %d\n", scene);
                }
            }
        });
    }
    // How long the screen reported last has been there.
    int64_t HeldMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    }
};

// A finger put down and lifted 80 ms later, as a person taps.
inline void TapNow(test::LiveProgram& live, int x, int y) {
    live.Touch("down", x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    live.Touch("up", x, y);
}

} // namespace bench
