#pragma once

#include <cstdint>

// The song time of a game scene (ms, may be negative before the music starts) and its
// synchronisation with the position of the player's part track.
//
// Each tick advances the time. It runs free (by the elapsed time) unless it is synchronised
// (mode 1), the part track plays and synchronisation is enabled. Synchronised, it advances by
// the elapsed time until the track reports a position beyond the last one seen; at each such
// update the step (position - song time) is averaged over every update since construction,
// the time advances by that average, and a drift (how far steps exceeded the average) is
// paid back 4 ms per update. A step, or a drift, above 100 ms snaps the time onto the track.
// The frame step is how far the time moved in the last tick (the highway scrolls by it).
//
// Starting synchronisation the first time seeds the step sum with the song time; starting it
// again after a pause keeps the average the clock had (seeding the sum again with the resume
// time while the update count is kept would pull the average up by about resume time /
// count, and the time would run hundreds of ms ahead of the audio after every resume).
// Main thread only.
class SongClock {
public:
    enum SyncMode : int32_t { kFreeRunning = 0, kSynchronised = 1, kStopped = 2 };
    static constexpr int32_t kSnapThreshold = 100;
    static constexpr int32_t kDriftPayback = 4;

    SongClock() = default;

    // One tick: the elapsed ms, whether the part track plays, and its position (read only
    // when playing).
    void Tick(int32_t dt, bool trackPlaying, int32_t trackPosition);

    int32_t GetSongTime() const { return mSongTime; }
    void SetSongTime(int32_t ms) { mSongTime = ms; }
    void AddToSongTime(int32_t ms) { mSongTime += ms; }
    int32_t GetFrameStep() const { return mFrameStep; }

    SyncMode GetSyncMode() const { return mMode; }
    void SetSyncMode(SyncMode mode) { mMode = mode; }
    // Off: the clock always runs free (a muted music group).
    void SetSyncEnabled(bool enabled) { mEnabled = enabled; }
    bool IsSyncEnabled() const { return mEnabled; }
    bool IsSyncStarted() const { return mStarted; }
    // The next synchronised tick starts synchronisation again (after the intro).
    void ResetSyncStarted() { mStarted = false; }
    // The track has not moved yet from the new start (a position of 0).
    void ResetLastTrackPosition() { mLastTrackPosition = 0; }

    int32_t GetSampleCount() const { return mSampleCount; }
    int32_t GetStepSum() const { return mStepSum; }
    int32_t GetDrift() const { return mDrift; }
    // The step sum over the update count; 0 before any update.
    int32_t GetAverageStep() const { return mSampleCount > 0 ? mStepSum / mSampleCount : 0; }

private:
    void Snap(int32_t position, int32_t step);

    int32_t mSongTime = 0;
    int32_t mFrameStep = 0;
    int32_t mSampleCount = 0;
    int32_t mStepSum = 0;
    int32_t mDrift = 0;
    int32_t mLastTrackPosition = 0;
    SyncMode mMode = kFreeRunning;
    bool mEnabled = true;
    bool mStarted = false;
};
