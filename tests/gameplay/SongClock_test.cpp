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
    // then `playMs` of play.
    Stretch PlayFrom(int32_t position, int32_t playMs) {
        mClock.SetSyncMode(SongClock::kStopped);
        mClock.SetSongTime(position - kIntroMs);
        mAudio.Stop();
        // The intro runs free; the tick in which it ends puts the song time exactly on the
        // position and starts the track.
        int32_t intro = 0;
        int32_t dt = NextTick();
        for (intro += dt; intro <= kIntroMs; intro += dt) {
            mClock.Tick(dt, false, 0);
            dt = NextTick();
        }
        dt = position - mClock.GetSongTime();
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
    SongClock& Clock() { return mClock; }
    FakeAudioClock& Audio() { return mAudio; }
    // One tick of play.
    void Tick() {
        const int32_t dt = NextTick();
        mAudio.Advance(dt);
        mClock.Tick(dt, true, mAudio.GetReportedPosition());
    }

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

TEST(SongClock, StaysWithTheAudioThroughPausesAndResumes) {
    for (const ChunkCase& c : kChunkCases) {
        ClockRun run(FakeAudioClock(c.chunkMs, c.jitterMs), c.ticks);
        std::vector<Stretch> stretches = {run.PlayFrom(0, 60000)};
        for (int32_t pause = 0; pause < 3; ++pause) {
            stretches.push_back(run.PlayFrom(run.Pause(), 30000));
        }
        for (size_t i = 0; i < stretches.size(); ++i) {
            EXPECT_LT(stretches[i].maxAhead, 30) << c.name << " stretch " << i;
            EXPECT_LT(stretches[i].maxBehind, 30) << c.name << " stretch " << i;
            EXPECT_GE(stretches[i].smallestStep, 0) << c.name << " stretch " << i;
        }
    }
}

// A skip of the track: over 100 ms the clock lands on the track at the first report after
// it (the frame step is the whole step); a small one is caught up through the drift.
TEST(SongClock, SnapsOntoTheTrackAfterAJumpOfOver100Ms) {
    struct Case {
        int32_t skipMs;
        bool snaps;
    };
    const Case cases[] = {{101 + 26, true}, {400, true}, {40, false}};
    for (const Case& c : cases) {
        ClockRun run(FakeAudioClock(26, 0, {{20000, c.skipMs}}), {15});
        run.PlayFrom(0, 19990);
        int32_t lastReported = run.Audio().GetReportedPosition();
        bool sawReport = false;
        for (int i = 0; i < 6 && !sawReport; ++i) {
            const int32_t before = run.Clock().GetSongTime();
            run.Tick();
            const int32_t reported = run.Audio().GetReportedPosition();
            if (reported - lastReported > 26) {
                sawReport = true;
                EXPECT_EQ(run.Clock().GetSongTime() == reported, c.snaps) << c.skipMs;
                if (c.snaps) {
                    EXPECT_EQ(run.Clock().GetFrameStep(), reported - before) << c.skipMs;
                    EXPECT_EQ(run.Clock().GetDrift(), 0);
                }
            }
            lastReported = reported;
        }
        ASSERT_TRUE(sawReport) << c.skipMs;
        // Either way the clock is back with the audio a second later.
        for (int i = 0; i < 70; ++i) {
            run.Tick();
        }
        EXPECT_LT(std::abs(run.Clock().GetSongTime() - run.Audio().GetTruePosition()), 30)
            << c.skipMs;
    }
}

// Synchronisation off, or a clock not in the synchronised mode, or a track that does not
// play: the time moves by the elapsed time whatever the track reports.
TEST(SongClock, RunsFreeUnlessSynchronisedOnAPlayingTrackWithSyncEnabled) {
    struct Case {
        const char* name;
        SongClock::SyncMode mode;
        bool enabled;
        bool playing;
    };
    const Case cases[] = {
        {"sync disabled (music volume 0)", SongClock::kSynchronised, false, true},
        {"free running", SongClock::kFreeRunning, true, true},
        {"stopped", SongClock::kStopped, true, true},
        {"track not playing", SongClock::kSynchronised, true, false},
    };
    for (const Case& c : cases) {
        SongClock clock;
        clock.SetSyncMode(c.mode);
        clock.SetSyncEnabled(c.enabled);
        for (int i = 1; i <= 100; ++i) {
            clock.Tick(15, c.playing, i * 500); // a track far ahead of the clock
            ASSERT_EQ(clock.GetSongTime(), i * 15) << c.name;
            ASSERT_EQ(clock.GetFrameStep(), 15) << c.name;
        }
        EXPECT_FALSE(clock.IsSyncStarted()) << c.name;
        EXPECT_EQ(clock.GetSampleCount(), 0) << c.name;
    }
}

} // namespace
