/*
 * Shows one of four overdrive multiplier banners and makes it flash. Update maps 2, 4, 6 or 8 to a
 * banner and hands it to StartAnim; StartAnim swaps that banner into the group, restarts its
 * animation and subscribes to global time. OnTime then flips the banner texture's filtering until
 * the flash time runs out, and after that it stops the animations and unsubscribes. Any other
 * multiplier clears the group. Unload resets the banner before it drops the node pointers.
 */
#include "gameplay/hud/BandScoreMultiplier.h"

#include "gameplay/hud/HudEntries.h"
#include "gameplay/hud/HudNodes.h"

BandScoreMultiplier::~BandScoreMultiplier() {
    UnRegisterInGlobalTime();
}

void BandScoreMultiplier::GetEntryPoints() {
    // If the check fails, every node pointer stays null.
    if (!HudEntries::Check("band multiplier", kPackage,
                           {{0, 3, TranslationNode::kTypeId},
                            {4, 7, VnNodeAnimation::kTypeId},
                            {8, 8, GroupNode::kTypeId},
                            {9, 9, Texture::kTypeId}})) {
        return;
    }
    mGroup = EntryPoint::GetGroupNode(kPackage, 8);
    mTexture = EntryPoint::GetTexture(kPackage, 9);
    for (int32_t i = 0; i < kBanners; ++i) {
        mAnimations[i] = hudnodes::AnimationOf(kPackage, 4 + i);
        mBanners[i] = EntryPoint::GetTranslationNode(kPackage, i);
    }
}

void BandScoreMultiplier::SetParentSceneGraph(GroupNode* parent) {
    hudnodes::Insert(parent, mGroup);
}

void BandScoreMultiplier::SetFiltering(int32_t filtering) {
    mFiltering = filtering;
    // Any nonzero value picks linear filtering; zero picks nearest.
    hudnodes::Filter(mTexture, filtering != 0 ? Texture::kLinear : Texture::kNearest);
}

void BandScoreMultiplier::StopAll() {
    for (TimeSystem* animation : mAnimations) {
        hudnodes::Stop(animation);
    }
}

void BandScoreMultiplier::Update(int32_t multiplier) {
    switch (multiplier) {
    case 2:
    case 4:
    case 6:
    case 8:
        mShown = multiplier;
        // Maps 2, 4, 6 and 8 to banners 0 to 3.
        StartAnim(multiplier / 2 - 1);
        break;
    default:
        mShown = 1;
        StopAll();
        hudnodes::Empty(mGroup);
        mFlashing = false;
        SetFiltering(0);
        break;
    }
}

void BandScoreMultiplier::StartAnim(int32_t index) {
    // Stops the previous banner's animation and empties the group first, so only one banner is
    // ever in the group.
    StopAll();
    hudnodes::Empty(mGroup);
    mFlashing = true;
    hudnodes::Insert(mGroup, mBanners[index]);
    SetFiltering(0);
    hudnodes::Restart(mAnimations[index]);
    // Restarting at 0 gives every new banner the full flash timing.
    mElapsed = 0;
    RegisterInGlobalTime();
}

void BandScoreMultiplier::OnTime(int32_t, int32_t dt) {
    mElapsed += dt;
    if (!mFlashing) {
        return;
    }
    if (mElapsed <= kFlashMs) {
        // Filtering stays linear from 233 ms to 532 ms. After that it flips every tick: at 1 it
        // drops to 0, and on the next tick 0 with more than 232 ms goes back to 1.
        if (mFiltering != 1 && mElapsed > 232) {
            SetFiltering(1);
        } else if (mFiltering == 1 && mElapsed > 532) {
            SetFiltering(0);
        }
        return;
    }
    // The flash is over (for example, on a tick at 850 ms). The banner stays in the group with
    // linear filtering.
    StopAll();
    SetFiltering(1);
    mElapsed = 0;
    mFlashing = false;
    UnRegisterInGlobalTime();
}

void BandScoreMultiplier::Unload() {
    UnRegisterInGlobalTime();
    // This has to run before the pointers are nulled, so the group is still emptied and the
    // texture reset.
    Update(1);
    mGroup = nullptr;
    mTexture = nullptr;
    for (int32_t i = 0; i < kBanners; ++i) {
        mAnimations[i] = nullptr;
        mBanners[i] = nullptr;
    }
}
