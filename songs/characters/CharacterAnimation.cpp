/*
 * Lends a clip's animation to a member's mesh as a copy that plays in the clip's own time system.
 * Each create first stops the previous copy, so at most one copy plays.
 */
#include "songs/characters/CharacterAnimation.h"

#include "framework/ObjectManager.h"
#include "graphics/NodeAnimation.h"
#include "graphics/SkinnedMesh.h"

CharacterAnimation::~CharacterAnimation() {
    StopAndDeleteAnimation();
    // Whatever a caller left registered belongs to the clip's time system.
    mTimeSystem.UnRegisterAll();
    mTimeSystem.UnRegisterInGlobalTime();
}

void CharacterAnimation::SetEntryPoints(VnAnimation* animation, int32_t duration) {
    mAnimation = animation;
    mDuration = duration;
}

TimeSystem* CharacterAnimation::CreateAnimation(SkinnedMeshNode* mesh) {
    StopAndDeleteAnimation();
    if (mAnimation == nullptr || mesh == nullptr) {
        return nullptr;
    }
    // When this is null, nothing is registered and mCopy stays null, so a later stop does nothing.
    mCopy = mAnimation->AttachToThisNode(mesh);
    if (mCopy == nullptr) {
        return nullptr;
    }
    mTimeSystem.Register(mCopy);
    return &mTimeSystem;
}

void CharacterAnimation::StopAndDeleteAnimation() {
    if (mCopy == nullptr) {
        return;
    }
    mTimeSystem.OnTime(0, 0);
    mTimeSystem.UnRegisterAll();
    mTimeSystem.CleanUpTimeTable();
    SafeRelease(mCopy);
}
