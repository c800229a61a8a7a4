/*
 * Drives the instrument scene's streak meter from entries of the scene package.
 * SetSpecificEntryPoints takes them only when every span passes HudEntries::Check; otherwise every
 * pointer stays null and each step below does nothing. Initialize makes the meter's own
 * animated-opacity copy of the glow appearance, puts it on the glow mesh and points both opacity
 * controllers at it. Unload puts back the package's appearance and releases the copy. The
 * multiplier digit, wheel glow and overdrive parts each show their node under a parent group and
 * start its time system; StopAnimation or OnTime hides them again.
 */
#include "gameplay/hud/InstrumentsStreakMeter.h"

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/hud/HudEntries.h"
#include "gameplay/looks/AnimatedOpacityAppearance.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/RenderState.h"
#include "graphics/Sprite.h"
#include "graphics/Texture2D.h"
#include "songs/PackageIdsGenerated.h"

namespace {

// The instrument scene's package, which holds the meter's parts.

template <class T> T* Entry(Package* package, int32_t index) {
    return PackageEntries::As<T>(package, index);
}

TimeSystem* NodeAnimationTime(Package* package, int32_t index) {
    VnNodeAnimation* animation = Entry<VnNodeAnimation>(package, index);
    return animation != nullptr ? animation->GetTimeSystem() : nullptr;
}

// The digit node of a multiplier, or -1 for a multiplier that has none.
int32_t DigitIndex(int32_t multiplier) {
    // Position in this table is the digit node's offset: multiplier 8 is at index 5, so entries
    // 217 and 225 are used; 7 or 1 give -1.
    static constexpr int32_t kMultipliers[InstrumentsStreakMeter::kDigits] = {2, 3, 4,  5,
                                                                              6, 8, 10, 12};
    for (int32_t i = 0; i < InstrumentsStreakMeter::kDigits; ++i) {
        if (kMultipliers[i] == multiplier) {
            return i;
        }
    }
    return -1;
}

void Show(Node* node, bool visible) {
    if (node != nullptr) {
        node->SetVisible(visible);
    }
}

void Halt(TimeSystem* ts) {
    if (ts != nullptr) {
        Utilities::StopAnimationTimeSystem(*ts);
    }
}

} // namespace

InstrumentsStreakMeter::~InstrumentsStreakMeter() {
    // The package mesh gets its own appearance back before the copy is released, so it is not left
    // wearing the released object.
    if (mGlowMesh != nullptr && mGlowSource != nullptr) {
        mGlowMesh->SetAppearance(mGlowSource);
    }
    SafeRelease(mGlow);
}

void InstrumentsStreakMeter::SetSpecificEntryPoints(Package* package) {
    // One failing span leaves the meter with none of its entries, not part of them.
    if (!HudEntries::Check("instrument streak meter", package, PackageIds::kInstrumentScene,
                           {{211, 211, GroupNode::kTypeId},
                            {212, 219, TranslationNode::kTypeId},
                            {220, 227, VnNodeAnimation::kTypeId},
                            {228, 229, KeyFrameController::kTypeId},
                            {230, 230, MeshNode::kTypeId},
                            {231, 231, Appearance::kTypeId},
                            {232, 234, TranslationNode::kTypeId},
                            {235, 236, VnNodeAnimation::kTypeId},
                            {237, 239, GroupNode::kTypeId},
                            {240, 241, Texture::kTypeId}})) {
        return;
    }
    // Digit i uses node 212 + i and animation 220 + i, matching the multiplier order of
    // DigitIndex.
    for (int32_t i = 0; i < kDigits; ++i) {
        mDigitNodes[i] = Entry<TranslationNode>(package, 212 + i);
        mDigitAnimations[i] = NodeAnimationTime(package, 220 + i);
    }
    mDigitParent = Entry<GroupNode>(package, 211);
    mOpacityControllers[0] = Entry<KeyFrameController>(package, 228);
    mOpacityControllers[1] = Entry<KeyFrameController>(package, 229);
    mGlowMesh = Entry<MeshNode>(package, 230);
    mGlowSource = Entry<Appearance>(package, 231);
    mGlowNode = Entry<TranslationNode>(package, 232);
    mOverdriveNodes[0] = Entry<TranslationNode>(package, 233);
    mOverdriveNodes[1] = Entry<TranslationNode>(package, 234);
    mOverdriveAnimations[0] = NodeAnimationTime(package, 235);
    mOverdriveAnimations[1] = NodeAnimationTime(package, 236);
    mGlowParent = Entry<GroupNode>(package, 237);
    mSpareGlowParent = Entry<GroupNode>(package, 238);
    mOverdriveParent = Entry<GroupNode>(package, 239);
    mRedGlow = Entry<Texture>(package, 240);
    mWhiteGlow = Entry<Texture>(package, 241);
}

void InstrumentsStreakMeter::Initialize() {
    StreakMeter::Initialize();
    // The meter must be in the global time so that OnTime can end the glows once their time has
    // passed.
    RegisterInGlobalTime();
    // The guard makes a second Initialize reuse the existing copy instead of allocating another.
    if (mGlowSource != nullptr && mGlow == nullptr) {
        mGlow = new AnimatedOpacitySingleTextureAppearance(*mGlowSource);
    }
    if (mGlowMesh != nullptr && mGlow != nullptr) {
        mGlowMesh->SetAppearance(mGlow);
    }
    for (KeyFrameController* controller : mOpacityControllers) {
        if (controller != nullptr && mGlow != nullptr) {
            // The controllers keep their channel and only change target, so their key frames now
            // drive the copy's opacity.
            controller->SetControlParameters(mGlow, controller->GetChannel());
        }
    }
    Show(mGlowNode, false);
    Show(mOverdriveNodes[0], false);
    Show(mOverdriveNodes[1], false);
}

void InstrumentsStreakMeter::Unload() {
    UnRegisterInGlobalTime();
    // Digits are hidden and halted while their pointers are still valid, before anything is
    // cleared.
    ResetMultiplierAnimation();
    Utilities::EmptyGroupNode(mDigitParent);
    // Controllers and mesh go back to the package's appearance before SafeRelease, in reverse
    // order to Initialize.
    for (KeyFrameController* controller : mOpacityControllers) {
        if (controller != nullptr && mGlowSource != nullptr) {
            controller->SetControlParameters(mGlowSource, controller->GetChannel());
        }
    }
    if (mGlowMesh != nullptr && mGlowSource != nullptr) {
        mGlowMesh->SetAppearance(mGlowSource);
    }
    SafeRelease(mGlow);
    Utilities::EmptyGroupNode(mGlowParent);
    Utilities::EmptyGroupNode(mSpareGlowParent);
    Utilities::EmptyGroupNode(mOverdriveParent);
    for (TimeSystem* ts : mOverdriveAnimations) {
        Halt(ts);
    }
    // The base unload runs after this class's groups are emptied and its animations halted, but
    // before its pointers are cleared.
    StreakMeter::Unload();
    for (int32_t i = 0; i < kDigits; ++i) {
        mDigitNodes[i] = nullptr;
        mDigitAnimations[i] = nullptr;
    }
    mDigitParent = nullptr;
    mGlowSource = nullptr;
    mGlowNode = nullptr;
    mGlowMesh = nullptr;
    mRedGlow = nullptr;
    mWhiteGlow = nullptr;
    mOpacityControllers[0] = mOpacityControllers[1] = nullptr;
    mOverdriveNodes[0] = mOverdriveNodes[1] = nullptr;
    mOverdriveAnimations[0] = mOverdriveAnimations[1] = nullptr;
    mGlowParent = mSpareGlowParent = mOverdriveParent = nullptr;
}

void InstrumentsStreakMeter::OnTime(int32_t, int32_t) {
    // Only the two glows end themselves here; each is stopped once it is registered and its time
    // reaches 833 or 500 ms.
    for (Animation glow : {kGlowLost, kGlowRaised}) {
        TimeSystem* ts = mAnimations[glow];
        if (ts != nullptr && ts->IsRegisteredInGlobalTime() && IsAnimationOver(glow)) {
            StopAnimation(glow);
        }
    }
}

bool InstrumentsStreakMeter::IsAnimationOver(Animation animation) const {
    const TimeSystem* ts = mAnimations[animation];
    // A missing time system counts as time 0, so a glow without one is never over, while any other
    // animation is over as soon as its time is not negative.
    const int32_t time = ts != nullptr ? ts->GetTotalTime() : 0;
    switch (animation) {
    case kGlowLost:
        return time >= kLostGlowMs;
    case kGlowRaised:
        return time >= kRaisedGlowMs;
    default:
        return time >= 0;
    }
}

int32_t InstrumentsStreakMeter::GetShownDigitNode() const {
    // The first visible digit node wins; -1 when none is visible or none was taken.
    for (int32_t i = 0; i < kDigits; ++i) {
        if (mDigitNodes[i] != nullptr && mDigitNodes[i]->IsVisible()) {
            return i;
        }
    }
    return -1;
}

Texture* InstrumentsStreakMeter::GetGlowTexture() const {
    return mGlow != nullptr ? mGlow->GetTexture(0) : nullptr;
}

void InstrumentsStreakMeter::ShowDigit(int32_t multiplier, bool) {
    // Repeating the shown multiplier does nothing, so the digit animation is not restarted.
    if (multiplier == mShownDigit) {
        return;
    }
    // Coming from 0 (no digit shown), the box animations are stopped and the box slides in first.
    // For example, 0 to 4 starts kBoxIn and shows digit index 2.
    if (mShownDigit == 0) {
        StopAllBoxAnims();
        StartAnimation(kBoxIn, 0);
    }
    StartMultiplierAnimation(multiplier, 0);
    mShownDigit = multiplier;
}

void InstrumentsStreakMeter::StartMultiplierAnimation(int32_t multiplier, int32_t start) {
    // Every digit is hidden and halted first, so a multiplier without a digit, such as 7, leaves
    // none shown.
    ResetMultiplierAnimation();
    const int32_t digit = DigitIndex(multiplier);
    if (digit < 0) {
        return;
    }
    if (mDigitParent != nullptr && mDigitParent->GetNumChildren() > 0) {
        // The parent's first child, the previous digit when one was inserted here, is removed so
        // the new digit takes its place.
        mDigitParent->RemoveChildAt(0);
    }
    if (mDigitParent != nullptr && mDigitNodes[digit] != nullptr) {
        mDigitParent->InsertChild(mDigitNodes[digit]);
    }
    Show(mDigitNodes[digit], true);
    if (mDigitAnimations[digit] != nullptr) {
        Utilities::StartAnimationTimeSystem(*mDigitAnimations[digit], start);
    }
}

void InstrumentsStreakMeter::ResetMultiplierAnimation() {
    for (int32_t i = 0; i < kDigits; ++i) {
        Show(mDigitNodes[i], false);
        Halt(mDigitAnimations[i]);
    }
}

void InstrumentsStreakMeter::AnimateWheelGlow(Animation animation, Texture* texture) {
    if (mGlow != nullptr) {
        // Both glows share one copy of the appearance; only its texture changes, red for lost and
        // white for raised.
        mGlow->SetTexture(0, texture);
    }
    Show(mGlowNode, true);
    if (mGlowParent != nullptr && mGlowNode != nullptr) {
        mGlowParent->InsertChild(mGlowNode);
    }
    if (TimeSystem* ts = mAnimations[animation]) {
        // Halting before starting makes a glow already running play again from 0.
        Halt(ts);
        Utilities::StartAnimationTimeSystem(*ts, 0);
    }
}

void InstrumentsStreakMeter::StartAnimation(Animation animation, int32_t start) {
    switch (animation) {
    case kGlowLost:
        // Each glow halts the other and empties the other's group before it shows, so only one
        // glow plays at a time.
        Halt(mAnimations[kGlowRaised]);
        Utilities::EmptyGroupNode(mSpareGlowParent);
        AnimateWheelGlow(kGlowLost, mRedGlow);
        break;
    case kGlowRaised:
        Halt(mAnimations[kGlowLost]);
        Utilities::EmptyGroupNode(mGlowParent);
        AnimateWheelGlow(kGlowRaised, mWhiteGlow);
        break;
    case kOverdrive:
    case kOverdriveSecond:
        // Both overdrive cases run the base's kOverdrive animation, then insert, show and start
        // both overdrive nodes from the same start time.
        StreakMeter::StartAnimation(kOverdrive, start);
        Utilities::EmptyGroupNode(mOverdriveParent);
        for (int32_t i = 0; i < 2; ++i) {
            if (mOverdriveParent != nullptr && mOverdriveNodes[i] != nullptr) {
                mOverdriveParent->InsertChild(mOverdriveNodes[i]);
            }
            Show(mOverdriveNodes[i], true);
            if (mOverdriveAnimations[i] != nullptr) {
                Utilities::StartAnimationTimeSystem(*mOverdriveAnimations[i], start);
            }
        }
        break;
    default:
        StreakMeter::StartAnimation(animation, start);
        break;
    }
}

void InstrumentsStreakMeter::StopAnimation(Animation animation) {
    switch (animation) {
    case kGlowLost:
    case kGlowRaised:
        // Either glow empties mGlowParent, the group AnimateWheelGlow inserts the glow node into.
        Halt(mAnimations[animation]);
        Show(mGlowNode, false);
        Utilities::EmptyGroupNode(mGlowParent);
        break;
    case kOverdrive:
    case kOverdriveSecond:
        StreakMeter::StopAnimation(kOverdrive);
        for (int32_t i = 0; i < 2; ++i) {
            Halt(mOverdriveAnimations[i]);
            Show(mOverdriveNodes[i], false);
        }
        // The overdrive nodes are halted and hidden before their group is emptied.
        Utilities::EmptyGroupNode(mOverdriveParent);
        break;
    default:
        StreakMeter::StopAnimation(animation);
        break;
    }
}

void InstrumentsStreakMeter::ResetWheelGlowAnimation() {
    // Both glows and the overdrive group are cleared, but the nodes' visibility is left as it is.
    Halt(mAnimations[kGlowLost]);
    Halt(mAnimations[kGlowRaised]);
    Utilities::EmptyGroupNode(mGlowParent);
    Utilities::EmptyGroupNode(mSpareGlowParent);
    Utilities::EmptyGroupNode(mOverdriveParent);
}

void InstrumentsStreakMeter::SetBoxBackground(BoxState state) {
    StreakMeter::SetBoxBackground(state);
    if (mBox != nullptr) {
        // Frame 0 of the box sprite is the normal background; any other state shows frame 1.
        mBox->SetCurrentFrame(state == kNormalBox ? 0 : 1);
    }
}
