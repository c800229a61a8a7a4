#include "gameplay/SongClock.h"

#include <algorithm>

void SongClock::Snap(int32_t position, int32_t step) {
    mDrift = 0;
    // A drift paid off against a track that is behind the clock waits for it instead.
    if (step < 0) {
        mFrameStep = 0;
        return;
    }
    mSongTime = position;
    mFrameStep = step;
}

void SongClock::Tick(int32_t dt, bool trackPlaying, int32_t trackPosition) {
    mFrameStep = dt;
    if (mMode != kSynchronised || !trackPlaying || !mEnabled) {
        mSongTime += dt;
        return;
    }
    if (!mStarted) {
        mStarted = true;
        // The first start seeds the sum with how far the time is ahead of the track (the
        // track starts at 0, or before it while the output queued ahead of it plays); later
        // starts keep the average already learnt.
        if (mSampleCount == 0) {
            mStepSum = mSongTime - std::min(trackPosition, 0);
        }
        mSongTime += dt;
        return;
    }
    if (trackPosition <= mLastTrackPosition) {
        mSongTime += dt;
        return;
    }
    mLastTrackPosition = trackPosition;
    const int32_t step = trackPosition - mSongTime;
    if (step > kSnapThreshold) {
        Snap(trackPosition, step);
        return;
    }
    ++mSampleCount;
    mStepSum += step;
    const int32_t average = mStepSum / mSampleCount;
    if (step > average) {
        mDrift += step - average;
    }
    if (mDrift > kSnapThreshold) {
        Snap(trackPosition, step);
        return;
    }
    if (mDrift > 0) {
        mDrift = mDrift > kDriftPayback ? mDrift - kDriftPayback : 0;
        mFrameStep = average + kDriftPayback;
    } else {
        mFrameStep = average;
    }
    // A clock ahead of the track waits for it rather than running backwards.
    if (mFrameStep < 0) {
        mFrameStep = 0;
    }
    mSongTime += mFrameStep;
}
