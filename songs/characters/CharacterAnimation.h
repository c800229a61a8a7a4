#pragma once

#include <cstdint>

#include "framework/TimeSystem.h"

class SkinnedMeshNode;
class VnAnimation;

// One animation clip of a band member: the package's animation (not owned) with its duration,
// and, while it plays, a copy of it attached to the member's mesh (the animation's controllers
// in a time system of their own), registered in the clip's time system, which the caller plays.
// CreateAnimation replaces any playing copy; StopAndDeleteAnimation ticks the clip's time
// system once without elapsed time, takes the copy out and releases it. Without an animation
// or a mesh the animation can drive, nothing plays and CreateAnimation answers null. Main
// thread only.
class CharacterAnimation {
public:
    CharacterAnimation() = default;
    virtual ~CharacterAnimation();
    CharacterAnimation(const CharacterAnimation&) = delete;
    CharacterAnimation& operator=(const CharacterAnimation&) = delete;

    virtual void SetEntryPoints(VnAnimation* animation, int32_t duration);
    virtual int32_t GetDuration() const { return mDuration; }
    // The clip's time system with a new copy playing on the mesh, or null.
    virtual TimeSystem* CreateAnimation(SkinnedMeshNode* mesh);
    virtual VnAnimation* GetCharacterAnimation() const { return mAnimation; }
    virtual void StopAndDeleteAnimation();

    // The copy playing, or null.
    TimeSystem* GetPlayingCopy() const { return mCopy; }
    TimeSystem& GetTimeSystem() { return mTimeSystem; }

private:
    VnAnimation* mAnimation = nullptr;
    int32_t mDuration = 0;
    TimeSystem* mCopy = nullptr;
    TimeSystem mTimeSystem;
};
