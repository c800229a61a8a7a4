#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"

class TimeSystem;

// The banner shown when the singer's run of consecutive hits reaches 10, 20 or 30: one of
// three animations of the language-dependent streak banner package (entries 1 to 3). A new
// banner replaces the one showing (which goes back to its first pose and stops); a broken run
// does the same to the banner showing. A started banner plays to its end and stays there.
// The banners run in global time from Initialize to Unload. Main thread only.
class VoiceStreakFeedbackBanner {
public:
    static constexpr uint32_t kPackage = packages::kVocalStreakBanners;
    static constexpr int32_t kBannerCount = 3;

    VoiceStreakFeedbackBanner() = default;
    virtual ~VoiceStreakFeedbackBanner() = default;
    VoiceStreakFeedbackBanner(const VoiceStreakFeedbackBanner&) = delete;
    VoiceStreakFeedbackBanner& operator=(const VoiceStreakFeedbackBanner&) = delete;

    void GetEntryPoints();
    void Initialize();
    void Unload();
    // The run of consecutive hits: 10, 20 and 30 show banners 0, 1 and 2; other counts do
    // nothing.
    void OnStreakMeterChangedEvent(int32_t hits);
    void OnStreakMeterResetEvent();

    // The banner showing, -1 for none.
    int32_t GetCurrentBanner() const { return mCurrent; }
    TimeSystem* GetBanner(int32_t index) const { return mBanners[index]; }

private:
    void HideCurrent();

    int32_t mCurrent = -1;
    TimeSystem* mBanners[kBannerCount] = {};
};
