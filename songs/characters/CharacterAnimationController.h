#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/characters/Character.h"
#include "songs/characters/CharacterAnimation.h"
#include "songs/characters/CharacterAnimationNode.h"

class TimeSystem;

// Plays a chain of reactions on a band member in the application's global time. A chain is a
// list of steps (CharacterAnimationNode); each step plays one clip, drawn from the man's or
// the woman's list of the step as the member is a man or a woman, from time 0 until the clip's
// duration has passed, and then the next step follows. A chain without a next step ends there:
// the controller leaves global time and is idle again (chain id -1). A chain that loops plays
// until it is replaced or the controller unloads.
//
// The controller owns its clips (one, the member's reaction animation from the characters
// package: animation at entry id x 3 + 12, duration at id x 3 + 13) and its chains (one,
// chain 0: a single step whose lists hold clip 0). SetAnimationChain replaces a chain; every
// chain's steps are freed once, loops included. Starting a chain while one plays first stops
// the old clip (out of global time, its copy released) and the new one starts from time 0.
// A chain id outside the chains, a member without a mesh or a clip that cannot play leaves the
// controller idle. Main thread only.
class CharacterAnimationController : public TimeControlled {
public:
    enum AnimationId : int32_t { kReactionChain = 0 };
    static constexpr int32_t kChainCount = 1;
    enum SubAnimationId : int32_t { kReactionClip = 0 };
    static constexpr int32_t kClipCount = 1;

    CharacterAnimationController();
    ~CharacterAnimationController() override;

    void Load(int32_t characterId);
    bool IsLoaded() const { return mPackage.IsLoaded(); }
    bool HasLoadFailed() const { return mPackage.HasLoadFailed(); }
    void GetEntryPoints();
    void Unload();

    void SetupAnimation(Character* character, int32_t chainId);
    void OnTime(int32_t total, int32_t delta) override;

    // Builds a chain of `count` new steps (see CharacterAnimationNode); the caller owns it.
    static CharacterAnimationNode* CreateAnimationNodeList(int count, bool loop);
    // Replaces chain `chainId` by the steps from `head` on (owned from now on; null leaves the
    // chain empty). A chain that is playing is stopped first. False for an id outside the
    // chains (the steps are then freed).
    bool SetAnimationChain(int32_t chainId, CharacterAnimationNode* head);

    int32_t GetCurrentAnimationId() const { return mChainId; }
    int32_t GetCurrentSubAnimationId() const { return mClipId; }
    const CharacterAnimationNode* GetCurrentNode() const { return mNode; }
    const CharacterAnimationNode* GetChain(int32_t chainId) const;
    CharacterAnimation& GetClip(int32_t clipId) { return mClips[clipId]; }
    // The time system of the clip playing, or null.
    TimeSystem* GetPlayingTimeSystem() const { return mPlaying; }
    Character* GetCharacter() const { return mCharacter; }

private:
    // Back to idle: the clip's time system emptied and out of global time, no step, no clip,
    // no chain, no member, the controller out of global time.
    void Stop();
    // Plays the clip the step chooses for the member from time 0; false when none can play.
    bool PlayStep(CharacterAnimationNode* node);

    HeldPackage mPackage{Character::kPackageId};
    int32_t mCharacterId = -1;
    CharacterAnimation mClips[kClipCount];
    CharacterAnimationNode* mChains[kChainCount] = {};
    int32_t mChainId = -1;
    int32_t mClipId = -1;
    CharacterAnimationNode* mNode = nullptr;
    TimeSystem* mPlaying = nullptr;
    Character* mCharacter = nullptr;
};
