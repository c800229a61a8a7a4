/*
 * Builds the five head-up stars from the star package and drives their fill and flash.
 * GetEntryPoints takes the package objects, SetParentSceneGraph hangs the group in the scene, and
 * Initialize makes one alpha-blended flash copy per star appearance. AddStar swaps the new star's
 * mesh onto its copy and restarts its animations. OnTime then ages every flashing star and, past
 * kFlashMs, StopAnim puts the package appearance back with the full texture. UpdateProgressionStar
 * draws tenths on the next star to earn. Unload hands everything back. The star count and tenths
 * survive Unload, so a rating initialized again redraws the stars already earned.
 */
#include "gameplay/hud/StarRating.h"

#include "framework/Controller.h"
#include "game/PackageEntries.h"
#include "gameplay/hud/HudEntries.h"
#include "gameplay/hud/HudNodes.h"
#include "gameplay/looks/AnimatedOpacityAppearance.h"
#include "graphics/MeshNode.h"
#include "graphics/RenderState.h"

StarRating::StarRating() = default;

// Unload here removes the group from its parent and destroys the flash copies and compositing
// modes, even when the owner never called Unload.
StarRating::~StarRating() {
    Unload();
}

void StarRating::GetEntryPoints() {
    // A package that is missing or holds other objects gives no stars.
    const auto package = static_cast<PackageId>(kPackage);
    // The entry ranges fix the layout the loop below relies on: star i takes entries 1+i, 6+i,
    // 11+i, 16+i and 21+i, and textures start at 26. When the check fails, every pointer stays
    // null.
    if (!HudEntries::Check("star rating", package,
                           {{0, 0, GroupNode::kTypeId},
                            {1, 5, VnNodeAnimation::kTypeId},
                            {6, 10, TimeSystem::kTypeId},
                            {11, 15, KeyFrameController::kTypeId},
                            {16, 20, Appearance::kTypeId},
                            {21, 25, MeshNode::kTypeId},
                            {26, 37, Texture::kTypeId}})) {
        return;
    }
    mGroup = PackageEntries::As<GroupNode>(package, 0);
    for (int32_t i = 0; i < kStarCount; ++i) {
        VnNodeAnimation* flash = PackageEntries::As<VnNodeAnimation>(package, 1 + i);
        // The flash runs on the time system of the star's node animation. A missing entry leaves
        // it null, and OnTime then falls back to mFlashAge.
        mFlashAnimations[i] = flash != nullptr ? flash->GetTimeSystem() : nullptr;
        mTimeSystems[i] = PackageEntries::As<TimeSystem>(package, 6 + i);
        mControllers[i] = PackageEntries::As<KeyFrameController>(package, 11 + i);
        mAppearances[i] = PackageEntries::As<Appearance>(package, 16 + i);
        mMeshes[i] = PackageEntries::As<MeshNode>(package, 21 + i);
    }
    for (int32_t t = 0; t < kTextureCount; ++t) {
        mTextures[t] = PackageEntries::As<Texture>(package, 26 + t);
    }
}

void StarRating::SetParentSceneGraph(GroupNode* parent) {
    // The parent is kept so that Unload can remove the group from it again.
    mParent = parent;
    hudnodes::Insert(parent, mGroup);
}

void StarRating::Initialize() {
    for (int32_t i = 0; i < kStarCount; ++i) {
        if (mAppearances[i] == nullptr) {
            continue;
        }
        // Each flash copy gets its own alpha-blending compositing mode. That way the controller's
        // animated opacity fades the copy over the mesh.
        mCompositingModes[i] = std::make_unique<CompositingMode>();
        mCompositingModes[i]->SetBlending(CompositingMode::kAlpha);
        mFlashAppearances[i] =
            std::make_unique<AnimatedOpacityAppearanceAlphaTGA>(*mAppearances[i]);
        AnimatedOpacityAppearanceAlphaTGA& flash = *mFlashAppearances[i];
        flash.SetCompositingMode(mCompositingModes[i].get());
        // The copy starts as empty on unit 0 and full on unit 1. AddStar later swaps unit 0 for
        // the ten-tenths texture.
        flash.SetTexture(0, mTextures[0]);
        flash.SetTexture(1, mTextures[kFullTexture]);
        if (mControllers[i] != nullptr) {
            // Points the package controller at the flash copy on the controller's own channel, so
            // the keyframes animate the copy instead of the package appearance.
            mControllers[i]->SetControlParameters(&flash, mControllers[i]->GetChannel());
        }
        // Stars earned before this Initialize show full and unflashed. For example, with three
        // shown, stars 0 to 2 get texture 11 and no second texture.
        if (i < mStarsShown) {
            mAppearances[i]->SetTexture(0, mTextures[kFullTexture]);
            mAppearances[i]->SetTexture(1, nullptr);
            if (mMeshes[i] != nullptr) {
                mMeshes[i]->SetAppearance(mAppearances[i]);
            }
        }
    }
    // After the meshes are set, the last earned star flashes again. A rating with no stars does
    // nothing here.
    ResetStars();
}

void StarRating::Restart(int32_t star) {
    hudnodes::Restart(mFlashAnimations[star]);
    hudnodes::Restart(mTimeSystems[star]);
    mFlashAge[star] = 0;
    mFlashing[star] = true;
    // Registering makes OnTime tick until no star is flashing any more.
    RegisterInGlobalTime();
}

void StarRating::AddStar() {
    if (mStarsShown >= kStarCount) {
        return;
    }
    // n is the index of the star being earned. With two stars shown, star 2 flashes and the count
    // becomes 3.
    const int32_t n = mStarsShown;
    if (AnimatedOpacityAppearanceAlphaTGA* flash = mFlashAppearances[n].get()) {
        flash->SetTexture(0, mTextures[10]);
        flash->SetTexture(1, mTextures[kFullTexture]);
        if (mMeshes[n] != nullptr) {
            // The mesh shows the flash copy until StopAnim puts the package appearance back.
            mMeshes[n]->SetAppearance(flash);
        }
    }
    Restart(n);
    ++mStarsShown;
    // The new next star starts with no tenths.
    mProgress = 0;
}

void StarRating::UpdateProgressionStar(int32_t tenths) {
    // The tenths are stored even when they are not drawn, so GetProgress reports the last value
    // sent.
    mProgress = tenths;
    // Only stars still to earn fill, with a count of tenths the textures hold.
    if (mStarsShown >= kStarCount || tenths < 1 || tenths > 10) {
        return;
    }
    if (mAppearances[mStarsShown] != nullptr) {
        // The star at index mStarsShown is the one being earned. For example, 2 stars and 4 tenths
        // put texture 4 on unit 1 of star 2.
        mAppearances[mStarsShown]->SetTexture(1, mTextures[tenths]);
    }
}

void StarRating::OnTime(int32_t, int32_t dt) {
    bool any = false;
    for (int32_t i = 0; i < kStarCount; ++i) {
        if (!mFlashing[i]) {
            continue;
        }
        mFlashAge[i] += dt;
        const TimeSystem* animation = mFlashAnimations[i];
        // When the package animation is registered, its own time decides the age; otherwise the
        // summed dt does. With 16 ms ticks, the fallback age reaches 336 on the 21st tick, which
        // passes 332 and ends the flash.
        const int32_t age = animation != nullptr && animation->IsRegisteredInGlobalTime()
                                ? animation->GetTotalTime()
                                : mFlashAge[i];
        if (age > kFlashMs) {
            StopAnim(i);
        } else {
            any = true;
        }
    }
    if (!any) {
        // Once no star flashes, the rating leaves global time until the next Restart.
        UnRegisterInGlobalTime();
    }
}

void StarRating::StopAnim(int32_t star) {
    hudnodes::Stop(mFlashAnimations[star]);
    hudnodes::Stop(mTimeSystems[star]);
    mFlashing[star] = false;
    mFlashAge[star] = 0;
    if (mAppearances[star] != nullptr) {
        // A finished flash leaves the full star on the package appearance with nothing on the
        // second unit.
        mAppearances[star]->SetTexture(0, mTextures[kFullTexture]);
        mAppearances[star]->SetTexture(1, nullptr);
        if (mMeshes[star] != nullptr) {
            mMeshes[star]->SetAppearance(mAppearances[star]);
        }
    }
}

void StarRating::ResetStars() {
    if (mStarsShown > 0) {
        // Only the last earned star flashes again.
        Restart(mStarsShown - 1);
    }
}

bool StarRating::IsFlashing(int32_t star) const {
    return Valid(star) && mFlashing[star];
}

const Appearance* StarRating::GetShownAppearance(int32_t star) const {
    return Valid(star) && mMeshes[star] != nullptr ? mMeshes[star]->GetAppearance() : nullptr;
}

const Appearance* StarRating::GetFlashAppearance(int32_t star) const {
    return Valid(star) ? mFlashAppearances[star].get() : nullptr;
}

void StarRating::Unload() {
    UnRegisterInGlobalTime();
    for (int32_t i = 0; i < kStarCount; ++i) {
        hudnodes::Stop(mFlashAnimations[i]);
        hudnodes::Stop(mTimeSystems[i]);
        if (mControllers[i] != nullptr && mAppearances[i] != nullptr) {
            // Gives the controller the package appearance back before the flash copy it was given
            // is destroyed below.
            mControllers[i]->SetControlParameters(mAppearances[i], mControllers[i]->GetChannel());
        }
        if (mAppearances[i] != nullptr) {
            // Each package appearance returns to the empty texture with no second texture, and
            // each mesh goes back to its package appearance.
            mAppearances[i]->SetTexture(0, mTextures[0]);
            mAppearances[i]->SetTexture(1, nullptr);
            if (mMeshes[i] != nullptr) {
                mMeshes[i]->SetAppearance(mAppearances[i]);
            }
        }
        if (mFlashAppearances[i] != nullptr) {
            mFlashAppearances[i]->SetTexture(0, nullptr);
            mFlashAppearances[i]->SetTexture(1, nullptr);
        }
        mFlashAppearances[i].reset();
        mCompositingModes[i].reset();
        mFlashAnimations[i] = nullptr;
        mTimeSystems[i] = nullptr;
        mControllers[i] = nullptr;
        mAppearances[i] = nullptr;
        mMeshes[i] = nullptr;
        mFlashing[i] = false;
        mFlashAge[i] = 0;
    }
    // The group comes out of the scene only when both a parent and a group were set.
    if (mParent != nullptr && mGroup != nullptr) {
        mParent->RemoveChild(mGroup);
    }
    mParent = nullptr;
    mGroup = nullptr;
    for (Texture*& texture : mTextures) {
        texture = nullptr;
    }
}
