/*
 * Shows one of three streak banner animations when the run of hits reaches 10, 20 or 30, replacing
 * any banner still showing. mCurrent holds the index of the banner showing or -1. GetEntryPoints
 * must run before Initialize, which registers each banner stopped.
 */
#include "gameplay/vocals/VoiceStreakFeedbackBanner.h"

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "gameplay/vocals/TimerSequenceSteps.h"

void VoiceStreakFeedbackBanner::GetEntryPoints() {
    for (int32_t i = 0; i < kBannerCount; ++i) {
        // Package entries are counted from 1, so banner i is entry i + 1.
        mBanners[i] = PackageEntries::As<TimeSystem>(static_cast<PackageId>(kPackage), i + 1);
    }
}

void VoiceStreakFeedbackBanner::Initialize() {
    for (TimeSystem* banner : mBanners) {
        TimerSequenceSteps::RegisterStopped(banner);
    }
    mCurrent = -1;
}

void VoiceStreakFeedbackBanner::Unload() {
    for (TimeSystem*& banner : mBanners) {
        TimerSequenceSteps::Unregister(banner);
        banner = nullptr;
    }
    mCurrent = -1;
}

void VoiceStreakFeedbackBanner::HideCurrent() {
    if (mCurrent != -1) {
        TimerSequenceSteps::Reset(mBanners[mCurrent]);
        mCurrent = -1;
    }
}

void VoiceStreakFeedbackBanner::OnStreakMeterChangedEvent(int32_t hits) {
    if (hits != 10 && hits != 20 && hits != 30) {
        return;
    }
    HideCurrent();
    // Example: 20 hits gives 20 / 10 - 1, banner 1.
    mCurrent = hits / 10 - 1;
    TimerSequenceSteps::Restart(mBanners[mCurrent]);
}

void VoiceStreakFeedbackBanner::OnStreakMeterResetEvent() {
    HideCurrent();
}
