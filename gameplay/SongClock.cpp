#include "gameplay/SongClock.h"

void SongClock::Snap(int32_t position, int32_t step) {
    mDrift = 0;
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
        mStepSum = mSongTime;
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
    mSongTime += mFrameStep;
}
