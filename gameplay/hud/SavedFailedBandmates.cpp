/*
 * Runs the band banners as a state machine ticked by the global clock. FailedAnim, SavedAnim,
 * StartDeployToSaveAnim and RetractDeployToSaveAnim lay out or keep nodes, restart or reverse an
 * animation, set mState, zero mElapsed and register for ticks. OnTime then moves the state on by
 * elapsed milliseconds and unregisters when it reaches kIdle, or at 368 ms while the prompt is in.
 * The saved banner follows the failed one out through a 68 ms pause. Textures switch to linear
 * filtering 368 ms after a banner comes in and back to nearest when it leaves.
 */
#include "gameplay/hud/SavedFailedBandmates.h"

#include <algorithm>

#include "game/TWNetworkGameState.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/hud/HudEntries.h"
#include "gameplay/hud/HudNodes.h"
#include "songs/TWTypes.h"

namespace {

// The fail count is clamped to this range, so at most three markers are spent.
constexpr int32_t kMarkers = 3;

} // namespace

SavedFailedBandmates::~SavedFailedBandmates() {
    UnRegisterInGlobalTime();
}

void SavedFailedBandmates::GetEntryPoints() {
    if (!HudEntries::Check("failed bandmates", kHudPackage,
                           {{0, 5, GroupNode::kTypeId},
                            {6, 22, TranslationNode::kTypeId},
                            {23, 25, VnNodeAnimation::kTypeId},
                            {26, 27, Texture::kTypeId},
                            {28, 28, GroupNode::kTypeId}})) {
        return;
    }
    mBannerAnimation = hudnodes::AnimationOf(kHudPackage, 23);
    mDeployAnimation = hudnodes::AnimationOf(kHudPackage, 24);
    mSecondDeployAnimation = hudnodes::AnimationOf(kHudPackage, 25);
    // The root is entry 28. Groups 1 to 6 are entries 0 to 5, hence the g - 1.
    mGroups[0] = EntryPoint::GetGroupNode(kHudPackage, 28);
    for (int32_t g = 1; g <= 6; ++g) {
        mGroups[g] = EntryPoint::GetGroupNode(kHudPackage, g - 1);
    }
    for (int32_t n = 6; n <= 22; ++n) {
        mNodes[n - 6] = EntryPoint::GetTranslationNode(kHudPackage, n);
    }
    mDeployTexture = EntryPoint::GetTexture(kHudPackage, 26);
    mSavedTexture = EntryPoint::GetTexture(kHudPackage, 27);
}

void SavedFailedBandmates::SetParentSceneGraph(GroupNode* parent) {
    hudnodes::Insert(parent, mGroups[0]);
}

void SavedFailedBandmates::EmptyGroups() {
    for (GroupNode* group : mGroups) {
        hudnodes::Empty(group);
    }
}

void SavedFailedBandmates::Put(int32_t group, int32_t node) {
    // mNodes starts at entry 6. For example, node 19 is mNodes[13].
    hudnodes::Insert(mGroups[group], mNodes[node - 6]);
}

void SavedFailedBandmates::Reset() {
    EmptyGroups();
}

void SavedFailedBandmates::FailedAnim() {
    EmptyGroups();
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    // Without band state the count is 0 and every marker shows unspent. A count of 2 puts node 10
    // in groups 2 and 3 and node 11 in group 4; a count of 5 is clamped to 3.
    const int32_t failCount = band != nullptr ? band->GetFailCount(band->GetPlayerIdLocal()) : 0;
    mSpentMarkers = std::clamp(failCount, 0, kMarkers);
    hudnodes::Insert(mGroups[0], mNodes[0]);
    for (int32_t node : {7, 8, 9, 12, 14}) {
        Put(1, node);
    }
    for (int32_t marker = 0; marker < kMarkers; ++marker) {
        Put(2 + marker, marker < mSpentMarkers ? 10 : 11);
    }
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    // The instrument icon is node 19 plus the instrument; an invalid instrument leaves group 5
    // empty.
    if (TWTypes::IsValidInstrument(instrument)) {
        Put(5, 19 + instrument);
    }
    hudnodes::Restart(mBannerAnimation);
    mState = kFailed;
    // The saved texture goes back to nearest, so kSaved can switch it to linear again at 368 ms.
    hudnodes::Filter(mSavedTexture, Texture::kNearest);
    RegisterInGlobalTime();
    mElapsed = 0;
}

// The failed layout stays in place while the banner reverses over 400 ms; OnTime empties it when
// kFailedLeaving ends.
void SavedFailedBandmates::SavedAnim() {
    RegisterInGlobalTime();
    mState = kFailedLeaving;
    hudnodes::Reverse(mBannerAnimation, 400);
    mElapsed = 0;
    hudnodes::Filter(mSavedTexture, Texture::kNearest);
}

void SavedFailedBandmates::StartDeployToSaveAnim() {
    // Repeated calls while the prompt is in do not restart its animations.
    if (mState == kDeployToSave) {
        return;
    }
    EmptyGroups();
    hudnodes::Insert(mGroups[0], mNodes[15 - 6]);
    for (int32_t node : {16, 17, 18}) {
        Put(6, node);
    }
    hudnodes::Restart(mDeployAnimation);
    hudnodes::Restart(mSecondDeployAnimation);
    mState = kDeployToSave;
    mElapsed = 0;
    RegisterInGlobalTime();
}

void SavedFailedBandmates::RetractDeployToSaveAnim() {
    // This runs only from kDeployToSave, and only the first deploy animation is reversed;
    // kRetracting stops all three at its end.
    if (mState != kDeployToSave) {
        return;
    }
    hudnodes::Reverse(mDeployAnimation, 400);
    mState = kRetracting;
    RegisterInGlobalTime();
    mElapsed = 0;
    hudnodes::Filter(mDeployTexture, Texture::kNearest);
}

void SavedFailedBandmates::OnTime(int32_t, int32_t dt) {
    mElapsed += dt;
    switch (mState) {
    case kFailed:
        // The 368 ms and 400 ms tests are separate, so one long tick can switch the filter and end
        // the state together.
        if (mElapsed >= 368) {
            hudnodes::Filter(mDeployTexture, Texture::kLinear);
        }
        if (mElapsed > 400) {
            hudnodes::Stop(mBannerAnimation);
            hudnodes::Stop(mDeployAnimation);
            hudnodes::Stop(mSecondDeployAnimation);
            UnRegisterInGlobalTime();
            mState = kIdle;
        }
        break;
    case kFailedLeaving:
        if (mElapsed > 400) {
            hudnodes::Stop(mBannerAnimation);
            EmptyGroups();
            mElapsed = 0;
            mState = kPauseBeforeSaved;
        }
        break;
    case kPauseBeforeSaved:
        // The 68 ms gap falls between the failed banner leaving and the saved one (root node 6,
        // node 13 in group 1) coming in.
        if (mElapsed >= 68) {
            hudnodes::Insert(mGroups[0], mNodes[0]);
            Put(1, 13);
            hudnodes::Restart(mBannerAnimation);
            mState = kSaved;
            mElapsed = 0;
        }
        break;
    case kSaved:
        // The filter test keeps the texture from being set on every tick. The null test is needed
        // because the texture is called directly here.
        if (mElapsed >= 368 && mSavedTexture != nullptr &&
            mSavedTexture->GetFiltering() != Texture::kLinear) {
            hudnodes::Filter(mSavedTexture, Texture::kLinear);
        }
        // The saved banner stays in for just over 2067 ms, then reverses over 400 ms.
        if (mElapsed > 2067) {
            hudnodes::Reverse(mBannerAnimation, 400);
            hudnodes::Filter(mSavedTexture, Texture::kNearest);
            mState = kSavedLeaving;
            mElapsed = 0;
        }
        break;
    case kSavedLeaving:
        if (mElapsed > 400) {
            EmptyGroups();
            mState = kIdle;
            UnRegisterInGlobalTime();
        }
        break;
    case kDeployToSave:
        // Ticks stop here, so the state stays kDeployToSave with the prompt in until
        // RetractDeployToSaveAnim registers again.
        if (mElapsed >= 368) {
            UnRegisterInGlobalTime();
            hudnodes::Filter(mDeployTexture, Texture::kLinear);
        }
        break;
    case kRetracting:
        if (mElapsed > 400) {
            hudnodes::Stop(mBannerAnimation);
            hudnodes::Stop(mDeployAnimation);
            hudnodes::Stop(mSecondDeployAnimation);
            UnRegisterInGlobalTime();
            EmptyGroups();
            mState = kIdle;
        }
        break;
    case kIdle:
        break;
    }
}

void SavedFailedBandmates::Unload() {
    UnRegisterInGlobalTime();
    hudnodes::Stop(mBannerAnimation);
    hudnodes::Stop(mDeployAnimation);
    hudnodes::Stop(mSecondDeployAnimation);
    mBannerAnimation = nullptr;
    mDeployAnimation = nullptr;
    mSecondDeployAnimation = nullptr;
    EmptyGroups();
    hudnodes::Filter(mDeployTexture, Texture::kNearest);
    hudnodes::Filter(mSavedTexture, Texture::kNearest);
    for (GroupNode*& group : mGroups) {
        group = nullptr;
    }
    for (TranslationNode*& node : mNodes) {
        node = nullptr;
    }
    mDeployTexture = nullptr;
    mSavedTexture = nullptr;
    mState = kIdle;
}
