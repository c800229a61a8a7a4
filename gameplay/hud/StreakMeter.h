#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class IndexedSprite;
class TimeSystem;
class Viewport;

// The streak wheel and multiplier box of the head-up display, driven only by gameplay
// messages: the wheel fills a notch per hit of the streak (frames 0 to 10) until the maximum
// multiplier is reached, the box shows the multiplier's digit (none below 2) and comes in
// and goes out with it, glows mark a multiplier gained or lost, and an overdrive animation
// runs while overdrive doubles the multiplier. Each game scene makes its own meter for its
// look; this base keeps the rules and drives its sprites and animations when they are set
// (a missing one is skipped), and the scene's meter supplies the digit, glow and box looks.
// Main thread only.
class StreakMeter : public TimeControlled {
public:
    enum Animation : int32_t {
        kBoxIn = 0,
        kBoxOut = 1,
        kGlowLost = 2,
        kGlowRaised = 3,
        kOverdrive = 4,
        kOverdriveSecond = 5,
        kDigitFeedback = 6,
        kBoxInFeedback = 7,
        kBoxChangeFeedback = 8
    };
    static constexpr int32_t kAnimations = 9;
    enum BoxState : int32_t { kNormalBox = 0, kMaximumBox = 1 };

    StreakMeter() = default;
    ~StreakMeter() override;
    StreakMeter(const StreakMeter&) = delete;
    StreakMeter& operator=(const StreakMeter&) = delete;

    // The two sprites, and animations 0 to 3 from the package's time systems at the first
    // index onwards.
    virtual void SetEntryPoints(int32_t package, int32_t firstIndex, Viewport* viewport,
                                IndexedSprite* box, IndexedSprite* wheel);
    virtual void Initialize();
    virtual void Unload();
    void ResetAllAnims() { StreakMeter::Initialize(); }
    // A streak or multiplier message (21 to 25, 27 to 29) with its parameter (the multiplier
    // shown, or the streak light 0 to 9).
    void OnEvent(int32_t id, int32_t parameter, bool bassGroove);
    void ResumeOverdriveFromPause() { StartAnimation(kOverdrive, 0); }

    void HideDigit();
    void StopAllBoxAnims();
    void SkipAnimation(Animation animation, int32_t time);

    int32_t GetShownDigit() const { return mShownDigit; }
    int32_t GetWheelFrame() const { return mWheelFrame; }
    bool IsMaxReached() const { return mMaxReached; }
    BoxState GetBoxState() const { return mBoxState; }
    bool IsOverdriveShown() const { return mOverdriveShown; }

protected:
    // Shows a multiplier's digit (the box comes in when none was shown).
    virtual void ShowDigit(int32_t multiplier, bool immediate);
    virtual void StartAnimation(Animation animation, int32_t start);
    virtual void StopAnimation(Animation animation);
    virtual void StartMultiplierAnimation(int32_t, int32_t) {}
    virtual void ResetMultiplierAnimation() {}
    virtual void ResetWheelGlowAnimation() {}
    virtual void SetBoxBackground(BoxState state) { mBoxState = state; }

    void SetWheelFrame(int32_t frame);

    IndexedSprite* mBox = nullptr;
    IndexedSprite* mWheel = nullptr;
    TimeSystem* mAnimations[kAnimations] = {};
    bool mMaxReached = false;
    int32_t mShownDigit = -1;

private:
    void ResetFromDigitStep(int32_t parameter);

    int32_t mWheelFrame = 0;
    BoxState mBoxState = kNormalBox;
    bool mOverdriveShown = false;
};
