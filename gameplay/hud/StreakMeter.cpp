/*
 * Turns streak and multiplier messages into wheel frames, digit shows and box, glow and overdrive
 * animations. OnEvent is the entry: each message id maps to a fixed sequence of ShowDigit,
 * HideDigit, SetWheelFrame, SetBoxBackground and animation calls. The look-specific steps are
 * virtual hooks that do nothing here. mShownDigit, mMaxReached and the overdrive flag carry the
 * state between messages. Every sprite and animation call is skipped when its pointer is null, so
 * the rules run even without a package.
 */
#include "gameplay/hud/StreakMeter.h"

#include "framework/EntryPoint.h"
#include "framework/TimeSystem.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/hud/HudEntries.h"
#include "graphics/Sprite.h"
#include "songs/TWTypes.h"

StreakMeter::~StreakMeter() {
    // The meter may still be registered in global time when it is destroyed, so it leaves it here.
    UnRegisterInGlobalTime();
}

void StreakMeter::SetEntryPoints(int32_t package, int32_t firstIndex, Viewport*, IndexedSprite* box,
                                 IndexedSprite* wheel) {
    // Only the four base animations (box in, box out, glow lost, glow raised) are checked. When
    // the check fails, the sprites are not kept either.
    if (!HudEntries::Check("streak meter", package,
                           {{firstIndex, firstIndex + 3, TimeSystem::kTypeId}})) {
        return;
    }
    mBox = box;
    mWheel = wheel;
    for (int32_t i = 0; i < 4; ++i) {
        mAnimations[i] = EntryPoint::GetTimeSystem(package, firstIndex + i);
    }
}

void StreakMeter::Initialize() {
    // These run the scene's hooks and then clear the overdrive flag through StopAnimation.
    ResetMultiplierAnimation();
    ResetWheelGlowAnimation();
    StopAnimation(kOverdrive);
}

void StreakMeter::Unload() {
    // All nine slots are cleared, including the ones a scene's meter filled in itself.
    for (TimeSystem*& animation : mAnimations) {
        if (animation != nullptr) {
            Utilities::StopAnimationTimeSystem(*animation);
        }
        animation = nullptr;
    }
    mBox = nullptr;
    mWheel = nullptr;
}

void StreakMeter::StartAnimation(Animation animation, int32_t start) {
    if (animation == kOverdrive) {
        // The overdrive flag follows the call even when the animation is missing.
        mOverdriveShown = true;
    }
    if (mAnimations[animation] != nullptr) {
        Utilities::StartAnimationTimeSystem(*mAnimations[animation], start);
    }
}

void StreakMeter::StopAnimation(Animation animation) {
    if (animation == kOverdrive) {
        mOverdriveShown = false;
    }
    if (mAnimations[animation] != nullptr) {
        Utilities::StopAnimationTimeSystem(*mAnimations[animation]);
    }
}

void StreakMeter::SkipAnimation(Animation animation, int32_t time) {
    // Starting at the given time and then stopping at once keeps the animation from running on.
    // For overdrive it also leaves the flag false.
    StartAnimation(animation, time);
    StopAnimation(animation);
}

void StreakMeter::StopAllBoxAnims() {
    for (Animation animation : {kBoxIn, kBoxOut, kBoxInFeedback, kBoxChangeFeedback}) {
        StopAnimation(animation);
    }
}

void StreakMeter::ShowDigit(int32_t multiplier, bool) {
    // A repeated multiplier restarts nothing.
    if (multiplier == mShownDigit) {
        return;
    }
    // The box comes in only after a hide has set the digit to 0.
    if (mShownDigit == 0) {
        StopAllBoxAnims();
        StartAnimation(kBoxIn, 0);
    }
    StartMultiplierAnimation(multiplier, 0);
    mShownDigit = multiplier;
}

void StreakMeter::HideDigit() {
    if (mShownDigit == 0) {
        return;
    }
    StopAllBoxAnims();
    StartAnimation(kBoxOut, 0);
    ResetMultiplierAnimation();
    // 0 marks "no digit shown", which makes the next ShowDigit bring the box in.
    mShownDigit = 0;
}

void StreakMeter::SetWheelFrame(int32_t frame) {
    mWheelFrame = frame;
    if (mWheel != nullptr) {
        mWheel->SetCurrentFrame(frame);
    }
}

void StreakMeter::ResetFromDigitStep(int32_t parameter) {
    // A multiplier below 2 has no digit. For example, a reset to 1 hides the box and a reset to 2
    // shows 2 at once.
    if (parameter < 2) {
        HideDigit();
    } else {
        ShowDigit(parameter, true);
    }
    StartAnimation(kGlowLost, 0);
    SetWheelFrame(0);
    // Clearing the maximum lets streak digits fill the wheel again.
    mMaxReached = false;
}

void StreakMeter::OnEvent(int32_t id, int32_t parameter, bool) {
    switch (id) {
    case TWTypes::kMsgMultiplierIncreased:
        ShowDigit(parameter, false);
        StartAnimation(kGlowRaised, 0);
        break;
    case TWTypes::kMsgMaxMultiplierReached:
        ShowDigit(parameter, false);
        StartAnimation(kGlowRaised, 0);
        SetBoxBackground(kMaximumBox);
        mMaxReached = true;
        break;
    case TWTypes::kMsgStreakDigit:
        // Once the maximum multiplier is reached, the wheel stays where it is. Light 0 shows frame
        // 1 and light 9 shows frame 10.
        if (!mMaxReached && parameter >= 0 && parameter <= 9) {
            SetWheelFrame(parameter + 1);
        }
        break;
    case TWTypes::kMsgMultiplierReset:
        // The normal box is set before the digit step, so a digit shown during the reset appears
        // on the normal background.
        SetBoxBackground(kNormalBox);
        ResetFromDigitStep(parameter);
        break;
    case TWTypes::kMsgStreakMeterReset:
        ResetMultiplierAnimation();
        ResetWheelGlowAnimation();
        StopAnimation(kOverdrive);
        mMaxReached = false;
        SetBoxBackground(kNormalBox);
        ResetFromDigitStep(parameter);
        break;
    case TWTypes::kMsgOverdriveMultiplierOn:
        StartAnimation(kOverdrive, 0);
        // The digit follows overdrive only outside a live session.
        if (!GameplayContext::IsLiveSession()) {
            ShowDigit(parameter, true);
        }
        break;
    case TWTypes::kMsgOverdriveMultiplierOff:
        StopAnimation(kOverdrive);
        if (!GameplayContext::IsLiveSession()) {
            // When overdrive ends, a multiplier above 1 stays shown and 1 hides the box.
            if (parameter > 1) {
                ShowDigit(parameter, true);
            } else {
                HideDigit();
            }
        }
        break;
    case TWTypes::kMsgStreakDigitsCleared:
        HideDigit();
        // Unlike a reset, this keeps mMaxReached as it was.
        SetWheelFrame(0);
        break;
    default:
        break;
    }
}
