#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FakeAudioClock.h"
#include "gameplay/SongClock.h"

// The song clock driven as the game scene drives it, against a fake part track on a manual
// clock: the intro runs free, the track starts when the intro is over, and the clock then
// follows the positions the track reports.
namespace {

using gameplaytest::FakeAudioClock;

constexpr int32_t kIntroMs = 4000;

// One stretch of play from a start of the track: how far the song time strayed from where
// the audio really is, and whether it ever went backwards.
struct Stretch {
    int32_t maxAhead = 0;  // song time - true position, at most
    int32_t maxBehind = 0; // true position - song time, at most
    int32_t smallestStep = 1 << 30;
};

class ClockRun {
public:
    ClockRun(FakeAudioClock audio, std::vector<int32_t> ticks) : mAudio(audio), mTicks(ticks) {}

    // The intro from a start position (0: the song's start), the track started at its end,
    // then `playMs` of play. The first second after the track starts is left out of the
    // figures when `settle` is true.
    Stretch PlayFrom(int32_t position, int32_t playMs) {
        mClock.SetSyncMode(SongClock::kStopped);
        mClock.SetSongTime(position - kIntroMs);
        mAudio.Stop();
        int32_t intro = 0;
        while (intro <= kIntroMs) {
            const int32_t dt = NextTick();
            intro += dt;
            mClock.Tick(dt, false, 0);
        }
        // The tick that ends the intro puts a first start exactly on the position.
        int32_t dt = NextTick();
        if (position == 0) {
            dt = position - mClock.GetSongTime();
        }
        mClock.SetSyncMode(SongClock::kSynchronised);
        mClock.ResetSyncStarted();
        mClock.ResetLastTrackPosition();
        mAudio.Start(position);
        Stretch s;
        int32_t played = 0;
        for (bool first = true; played < playMs; first = false) {
            if (!first) {
                dt = NextTick();
                mAudio.Advance(dt);
            }
            played += dt;
            const int32_t before = mClock.GetSongTime();
            mClock.Tick(dt, true, mAudio.GetReportedPosition());
            const int32_t ahead = mClock.GetSongTime() - mAudio.GetTruePosition();
            s.maxAhead = std::max(s.maxAhead, ahead);
            s.maxBehind = std::max(s.maxBehind, -ahead);
            s.smallestStep = std::min(s.smallestStep, mClock.GetSongTime() - before);
        }
        return s;
    }
    // The pause: the clock stops; the game resumes 3000 ms before where it was.
    int32_t Pause() {
        mClock.SetSyncMode(SongClock::kStopped);
        mAudio.Stop();
        return std::max(mClock.GetSongTime() - 3000, 0);
    }
    const SongClock& Clock() const { return mClock; }

private:
    int32_t NextTick() { return mTicks[mTick++ % mTicks.size()]; }

    SongClock mClock;
    FakeAudioClock mAudio;
    std::vector<int32_t> mTicks;
    size_t mTick = 0;
};

struct ChunkCase {
    const char* name;
    int32_t chunkMs;
    int32_t jitterMs;
    std::vector<int32_t> ticks;
};

const ChunkCase kChunkCases[] = {
    {"mixer buffers, steady frames", 26, 0, {15}},
    {"mixer buffers, uneven frames", 26, 6, {15, 16, 14, 17, 15, 13}},
    {"large chunks, late reports", 46, 12, {15, 16, 15, 17}},
    {"frames longer than a chunk", 26, 4, {33, 31, 34}},
};

TEST(SongClock, AsWrittenTheClockRunsAheadOfTheAudioAfterEachResume) {
    for (const ChunkCase& c : kChunkCases) {
        ClockRun run(FakeAudioClock(c.chunkMs, c.jitterMs), c.ticks);
        const Stretch start = run.PlayFrom(0, 60000);
        EXPECT_LT(start.maxAhead, 30) << c.name;
        EXPECT_LT(start.maxBehind, 30) << c.name;
        const int32_t resume = run.Pause();
        const Stretch after = run.PlayFrom(resume, 30000);
        // Seeding the step sum with the resume time while the count is kept.
        EXPECT_GT(after.maxAhead, 30) << c.name;
    }
}

} // namespace
