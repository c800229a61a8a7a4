#pragma once

#include <cstdint>
#include <vector>

// A part track as a song clock sees it, on a manual real-time clock: from the moment it
// starts at a position it plays in real time, but the position it reports moves in whole
// chunks (the mixer takes the stream a buffer at a time), each chunk reported up to `jitter`
// ms late, and at given real times the stream skips ahead (a drop-out). Deterministic.
namespace gameplaytest {

class FakeAudioClock {
public:
    struct Skip {
        int32_t atMs;   // real time of the skip, from the track's start
        int32_t skipMs; // how far the track jumps ahead
    };

    FakeAudioClock(int32_t chunkMs, int32_t jitterMs, std::vector<Skip> skips = {})
        : mChunk(chunkMs), mJitter(jitterMs), mSkips(std::move(skips)) {}

    // The track starts (again) at a position now.
    void Start(int32_t position) {
        mPlaying = true;
        mStartPosition = position;
        mElapsed = 0;
        mReported = position;
        mNextChunk = 1;
        mNextChunkDue = DueTime(1);
    }
    void Stop() { mPlaying = false; }
    bool IsPlaying() const { return mPlaying; }

    // Real time moves on by dt ms.
    void Advance(int32_t dt) {
        if (!mPlaying) {
            return;
        }
        mElapsed += dt;
        while (mNextChunkDue <= mElapsed) {
            mReported = mStartPosition + mNextChunk * mChunk + SkippedBy(mNextChunkDue);
            ++mNextChunk;
            mNextChunkDue = DueTime(mNextChunk);
        }
    }

    // What the track reports.
    int32_t GetReportedPosition() const { return mReported; }
    // Where the audio really is.
    int32_t GetTruePosition() const { return mStartPosition + mElapsed + SkippedBy(mElapsed); }

private:
    int32_t SkippedBy(int32_t elapsed) const {
        int32_t total = 0;
        for (const Skip& s : mSkips) {
            if (s.atMs <= elapsed) {
                total += s.skipMs;
            }
        }
        return total;
    }
    // Chunk k is complete at k x chunk and reported up to the jitter later (a fixed
    // pseudo-random sequence, below the chunk so reports keep their order).
    int32_t DueTime(int32_t k) const {
        const uint32_t h = static_cast<uint32_t>(k) * 2654435761u;
        const int32_t late = mJitter > 0 ? static_cast<int32_t>((h >> 16) % (mJitter + 1)) : 0;
        return k * mChunk + late;
    }

    int32_t mChunk;
    int32_t mJitter;
    std::vector<Skip> mSkips;
    bool mPlaying = false;
    int32_t mStartPosition = 0;
    int32_t mElapsed = 0;
    int32_t mReported = 0;
    int32_t mNextChunk = 1;
    int32_t mNextChunkDue = 0;
};

} // namespace gameplaytest
