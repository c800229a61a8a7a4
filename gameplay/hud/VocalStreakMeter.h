#pragma once

#include <cstdint>

#include "gameplay/hud/StreakMeter.h"

class BitmapMap;
class Package;

// The streak meter of the vocal scene, drawn with 2D sprites and animations of the vocal
// scene package: one digit animation per multiplier 2, 3, 4, 6 and 8 (a singer's multiplier
// takes no other value; any other shows no digit), a box that comes in, changes and goes out
// with feedback animations, a red glow when the multiplier is lost (the rising glow is never
// played), a box background swapped for the maximum multiplier and an overdrive sprite shown
// while overdrive doubles the multiplier. A digit shown at once (a reset or overdrive) starts
// past the feedback part of its animation (825 ms), or past the feedback and box parts
// (1056 ms) when it replaces a digit already shown. The glows rest in their end pose
// (990 ms) when not running. A missing package object leaves its part out. Main thread only.
class VocalStreakMeter : public StreakMeter {
public:
    static constexpr int32_t kDigits = 5;
    static constexpr int32_t kSkipFeedbackMs = 825;
    static constexpr int32_t kSkipFeedbackAndBoxMs = 1056;
    static constexpr int32_t kGlowRestMs = 990;

    VocalStreakMeter() = default;
    ~VocalStreakMeter() override = default;

    // The digit animations, the overdrive sprite, animations 4, 6, 7 and 8 and the two box
    // bitmaps of the scene package.
    void SetSpecificEntryPoints(Package* package);
    void Unload() override;

    // The digit animation that runs (0 to 4 for 2, 3, 4, 6, 8), or -1; and the time it was
    // started at.
    int32_t GetRunningDigit() const;
    int32_t GetDigitStartTime() const { return mDigitStart; }
    // The bitmap map the box wears (null without the package).
    BitmapMap* GetBoxBitmapMap() const;
    BitmapMap* GetBoxBitmap(BoxState state) const {
        return mBoxBitmaps[state == kNormalBox ? 0 : 1];
    }
    TimeSystem* GetAnimation(Animation animation) const { return mAnimations[animation]; }

protected:
    void ShowDigit(int32_t multiplier, bool immediate) override;
    void StartAnimation(Animation animation, int32_t start) override;
    void StopAnimation(Animation animation) override;
    void StartMultiplierAnimation(int32_t multiplier, int32_t start) override;
    void ResetMultiplierAnimation() override;
    void ResetWheelGlowAnimation() override;
    void SetBoxBackground(BoxState state) override;

private:
    IndexedSprite* mOverdriveSprite = nullptr;
    BitmapMap* mBoxBitmaps[2] = {};
    TimeSystem* mDigitAnimations[kDigits] = {};
    int32_t mRunningDigit = -1;
    int32_t mDigitStart = 0;
};
