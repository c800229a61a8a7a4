// How far the song clock of the real program is ahead of the sound its audio device writes,
// over a whole built-in song (about 80 s) played to its end: the autoplay cheat presses every
// gem, so the crowd cannot end the song early. The offsets are medians over the first, middle
// and last two seconds, in ms and as a share of the 150 ms hit window; the song time of the last
// frame measured is printed beside the length of the song's track. Another build of the program
// can be measured by naming it in TARNWICK_SONGCLOCK_PROGRAM.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/SongClockRun.h"

namespace {

constexpr double kHitWindowMs = 150.0;

void BM_SongClockOffset(benchmark::State& state) {
    const char* other = std::getenv("TARNWICK_SONGCLOCK_PROGRAM");
    const std::string program = other != nullptr && other[0] != 0 ? other : TARNWICK_PROGRAM;
    for (auto _ : state) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("tarnwick_songclock_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const test::SongClockOffsets o =
            test::MeasureSongClock(program, TARNWICK_BUNDLE_DIR, folder, 120000, 0, true);
        std::filesystem::remove_all(folder);
        if (!o.ok) {
            state.SkipWithError(o.error.c_str());
            return;
        }
        state.counters["start_ms"] = o.start;
        state.counters["middle_ms"] = o.middle;
        state.counters["end_ms"] = o.end;
        state.counters["last_song_s"] = o.lastSongMs / 1000.0;
        std::printf(
            "song clock ahead of the sound (%s): start %.1f ms, middle %.1f ms, end %.1f ms; "
            "as a share of the %.0f ms hit window: %.2f, %.2f, %.2f (%d frames, "
            "correlation %.2f); measured to song time %.1f s of a %.1f s track\n",
            program.c_str(), o.start, o.middle, o.end, kHitWindowMs, o.start / kHitWindowMs,
            o.middle / kHitWindowMs, o.end / kHitWindowMs, o.reports, o.correlation,
            o.lastSongMs / 1000.0, o.trackMs / 1000.0);
    }
}
BENCHMARK(BM_SongClockOffset)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
