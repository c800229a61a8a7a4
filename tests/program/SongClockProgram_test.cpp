// The song clock of the real program keeps to the sound its audio device writes: the song
// time of every frame is compared with the position of the song's track in the sound that
// SDL's disk driver wrote at that frame's moment, at the start of the song, in its middle and
// at the end of the stretch played, and again after the song is paused by its pause button and
// resumed from the pause menu. The output queued between the mixer and the device is some
// 100 ms long; the clock must not run ahead of the sound by it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/SongClockRun.h"

namespace fs = std::filesystem;

namespace {

TEST(SongClockProgram, TheSongTimeIsTheTimeOfTheSoundTheDeviceWrites) {
    const fs::path folder =
        fs::temp_directory_path() / ("tarnwick_songclock_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const test::SongClockOffsets offsets =
        test::MeasureSongClock(TARNWICK_PROGRAM, TARNWICK_BUNDLE_DIR, folder, 12000);
    fs::remove_all(folder);
    ASSERT_TRUE(offsets.ok) << offsets.error;
    EXPECT_NEAR(offsets.start, 0.0, 10.0);
    EXPECT_NEAR(offsets.middle, 0.0, 10.0);
    EXPECT_NEAR(offsets.end, 0.0, 10.0);
    RecordProperty("StartOffsetMs", static_cast<int>(offsets.start));
    RecordProperty("MiddleOffsetMs", static_cast<int>(offsets.middle));
    RecordProperty("EndOffsetMs", static_cast<int>(offsets.end));
    std::printf("song clock ahead of the sound: start %.1f ms, middle %.1f ms, end %.1f ms "
                "(%d frames, correlation %.2f)\n",
                offsets.start, offsets.middle, offsets.end, offsets.reports, offsets.correlation);
}

// Paused four seconds into the song and resumed a second later from the pause menu: the
// clock takes up the sound where it stopped, and keeps to it.
TEST(SongClockProgram, AfterAPauseAndResumeTheSongTimeIsStillTheTimeOfTheSound) {
    const fs::path folder =
        fs::temp_directory_path() / ("tarnwick_songclock_pause_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const test::SongClockOffsets offsets =
        test::MeasureSongClock(TARNWICK_PROGRAM, TARNWICK_BUNDLE_DIR, folder, 6000, 4000);
    fs::remove_all(folder);
    ASSERT_TRUE(offsets.ok) << offsets.error;
    ASSERT_TRUE(offsets.resumed);
    EXPECT_GT(offsets.pauseMs, 900.0); // the song did stop for the pause menu's second
    EXPECT_NEAR(offsets.start, 0.0, 10.0);
    EXPECT_NEAR(offsets.end, 0.0, 10.0); // just before the pause
    EXPECT_NEAR(offsets.afterResume, 0.0, 10.0);
    RecordProperty("AfterResumeOffsetMs", static_cast<int>(offsets.afterResume));
    std::printf("song clock ahead of the sound: start %.1f ms, before the pause %.1f ms, after "
                "the resume %.1f ms (paused %.0f ms; correlation %.2f, after the resume %.2f)\n",
                offsets.start, offsets.end, offsets.afterResume, offsets.pauseMs,
                offsets.correlation, offsets.resumeCorrelation);
}

} // namespace
