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

// The device's blocks of 2,304 bytes reach the pipe in chunks of 4,096 bytes, each passed on
// by the write of the block that overflows the stream's buffer; a chunk that ends where a
// block ends (every 16th block, every 9th chunk) waits for the next block's write.
TEST(SongClockArrivals, AnArrivalIsTheBlockWhoseWritePassedTheChunkOn) {
    struct Case {
        int64_t bytes; // written in all when the chunk arrived
        int64_t block; // the block being written then
    } const cases[] = {
        {4096, 1},   {8192, 3},   {12288, 5},  {16384, 7},  {20480, 8},  {24576, 10},
        {28672, 12}, {32768, 14}, {36864, 16}, {40960, 17}, {73728, 32}, {77824, 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::songclock::BlockWrittenAt(c.bytes), c.block) << c.bytes;
    }
    // The same from the stream's side: blocks written one after another into a 4,096-byte
    // buffer that passes on a full chunk once a block's bytes do not all fit.
    int64_t buffered = 0;
    int64_t passed = 0;
    for (int64_t block = 0; block < 64; ++block) {
        buffered += test::songclock::kBlockBytes;
        while (buffered > 4096) {
            buffered -= 4096;
            passed += 4096;
            EXPECT_EQ(test::songclock::BlockWrittenAt(passed), block) << passed;
        }
    }
}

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
