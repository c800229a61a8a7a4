/*
 * Gives the singer's streak meter its look on top of StreakMeter's rules. It takes the digit
 * animations for multipliers 2, 3, 4, 6 and 8, the overdrive sprite and animation, three feedback
 * animations and two box bitmaps from the scene package. Its overrides of the base hooks pick
 * which box and digit animations a change plays, run one digit animation at a time, and show the
 * overdrive sprite while overdrive runs. Box backgrounds are swapped as bitmaps on the box sprite.
 */
#include "gameplay/hud/VocalStreakMeter.h"

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/BitmapMap.h"
#include "graphics/Sprite.h"

namespace {

// Scene package entries.
constexpr int32_t kOverdriveAnimationEntry = 12;
constexpr int32_t kDigitFeedbackEntry = 13; // 13-15: animations 6, 7 and 8
constexpr int32_t kOverdriveSpriteEntry = 16;
constexpr int32_t kBoxBitmapEntry = 19;      // 19 normal, 20 maximum
constexpr int32_t kDigitAnimationEntry = 21; // 21-25

// The digit animation of a multiplier, or -1 for one that has none.
int32_t DigitIndex(int32_t multiplier) {
    // For example, multiplier 6 gives index 3. Multiplier 5 gives -1 and no digit animation.
    static constexpr int32_t kMultipliers[VocalStreakMeter::kDigits] = {2, 3, 4, 6, 8};
    for (int32_t i = 0; i < VocalStreakMeter::kDigits; ++i) {
        if (kMultipliers[i] == multiplier) {
            return i;
        }
    }
    return -1;
}

} // namespace

void VocalStreakMeter::SetSpecificEntryPoints(Package* package) {
    for (int32_t i = 0; i < kDigits; ++i) {
        mDigitAnimations[i] = PackageEntries::As<TimeSystem>(package, kDigitAnimationEntry + i);
    }
    mOverdriveSprite = PackageEntries::As<IndexedSprite>(package, kOverdriveSpriteEntry);
    // These fill the base slots 4, 6, 7 and 8 that the base SetEntryPoints does not read.
    mAnimations[kOverdrive] = PackageEntries::As<TimeSystem>(package, kOverdriveAnimationEntry);
    mAnimations[kDigitFeedback] = PackageEntries::As<TimeSystem>(package, kDigitFeedbackEntry);
    mAnimations[kBoxInFeedback] = PackageEntries::As<TimeSystem>(package, kDigitFeedbackEntry + 1);
    mAnimations[kBoxChangeFeedback] =
        PackageEntries::As<TimeSystem>(package, kDigitFeedbackEntry + 2);
    for (int32_t i = 0; i < 2; ++i) {
        mBoxBitmaps[i] = PackageEntries::As<BitmapMap>(package, kBoxBitmapEntry + i);
    }
}

void VocalStreakMeter::Unload() {
    for (TimeSystem*& digit : mDigitAnimations) {
        if (digit != nullptr) {
            Utilities::StopAnimationTimeSystem(*digit);
        }
        digit = nullptr;
    }
    if (mBox != nullptr && mBoxBitmaps[0] != nullptr) {
        // The normal box bitmap goes back on the sprite before StreakMeter::Unload clears mBox.
        mBox->SetBitmapMap(mBoxBitmaps[0]);
    }
    mOverdriveSprite = nullptr;
    mBoxBitmaps[0] = nullptr;
    mBoxBitmaps[1] = nullptr;
    mRunningDigit = -1;
    StreakMeter::Unload();
}

int32_t VocalStreakMeter::GetRunningDigit() const {
    return mRunningDigit;
}

BitmapMap* VocalStreakMeter::GetBoxBitmapMap() const {
    return mBox != nullptr ? mBox->GetBitmapMap() : nullptr;
}

void VocalStreakMeter::ShowDigit(int32_t multiplier, bool immediate) {
    if (multiplier == mShownDigit) {
        return;
    }
    // Any box animation still running is stopped, so the new one does not overlap it.
    StopAllBoxAnims();
    int32_t start = 0;
    // A meter not yet told (shown digit -1) comes in as from none.
    if (mShownDigit <= 0) {
        // An immediate show plays the plain box-in and starts the digit kSkipFeedbackMs in.
        // Otherwise the box-in feedback plays and the digit starts from 0.
        if (immediate) {
            StartAnimation(kBoxIn, 0);
            start = kSkipFeedbackMs;
        } else {
            StartAnimation(kBoxInFeedback, 0);
        }
    } else if (immediate) {
        // For an immediate change, both feedbacks are started and stopped at once, and the digit
        // starts kSkipFeedbackAndBoxMs in.
        SkipAnimation(kBoxChangeFeedback, 0);
        SkipAnimation(kDigitFeedback, 0);
        start = kSkipFeedbackAndBoxMs;
    } else {
        StartAnimation(kBoxChangeFeedback, 0);
        StartAnimation(kDigitFeedback, 0);
    }
    StartMultiplierAnimation(multiplier, start);
    mShownDigit = multiplier;
}

void VocalStreakMeter::StartMultiplierAnimation(int32_t multiplier, int32_t start) {
    // Every digit animation is reset first, so at most one runs. An unknown multiplier leaves none
    // running and mRunningDigit at -1.
    ResetMultiplierAnimation();
    const int32_t index = DigitIndex(multiplier);
    if (index < 0) {
        return;
    }
    mRunningDigit = index;
    mDigitStart = start;
    if (mDigitAnimations[index] != nullptr) {
        Utilities::StartAnimationTimeSystem(*mDigitAnimations[index], start);
    }
}

void VocalStreakMeter::ResetMultiplierAnimation() {
    for (TimeSystem* digit : mDigitAnimations) {
        if (digit != nullptr) {
            Utilities::ResetAndStopAnimationTimeSystem(*digit, 0);
        }
    }
    mRunningDigit = -1;
    mDigitStart = 0;
}

void VocalStreakMeter::StartAnimation(Animation animation, int32_t start) {
    switch (animation) {
    case kGlowLost:
        if (mAnimations[kGlowRaised] != nullptr) {
            // The raised glow is reset to its start and stopped before the lost glow plays, so the
            // two are not shown together.
            Utilities::ResetAndStopAnimationTimeSystem(*mAnimations[kGlowRaised], 0);
        }
        StreakMeter::StartAnimation(animation, start);
        break;
    case kGlowRaised:
        // The singer's meter has no rising glow.
        break;
    case kOverdrive:
        // The sprite is shown before the base call sets the overdrive flag and starts the
        // animation.
        if (mOverdriveSprite != nullptr) {
            mOverdriveSprite->SetVisible(true);
        }
        StreakMeter::StartAnimation(animation, start);
        break;
    default:
        StreakMeter::StartAnimation(animation, start);
        break;
    }
}

void VocalStreakMeter::StopAnimation(Animation animation) {
    if (animation == kOverdrive && mOverdriveSprite != nullptr) {
        mOverdriveSprite->SetVisible(false);
    }
    StreakMeter::StopAnimation(animation);
}

void VocalStreakMeter::ResetWheelGlowAnimation() {
    for (Animation glow : {kGlowLost, kGlowRaised}) {
        if (mAnimations[glow] != nullptr) {
            // Each glow is stopped and then reset to kGlowRestMs.
            Utilities::StopAnimationTimeSystem(*mAnimations[glow]);
            Utilities::ResetAndStopAnimationTimeSystem(*mAnimations[glow], kGlowRestMs);
        }
    }
}

void VocalStreakMeter::SetBoxBackground(BoxState state) {
    // The base records the state even when there is no sprite or bitmap, so GetBoxState follows
    // the messages.
    StreakMeter::SetBoxBackground(state);
    BitmapMap* bitmap = GetBoxBitmap(state);
    if (mBox != nullptr && bitmap != nullptr) {
        mBox->SetBitmapMap(bitmap);
    }
}
