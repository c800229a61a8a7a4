/*
 * Drives reaction chains step by step: SetupAnimation starts a chain's first step, OnTime moves to
 * the next step once the current clip's duration has passed, and Stop returns everything to idle.
 * Each step draws a clip. The clip creates a copy on the member's mesh, and that copy's time
 * system is played from zero in global time. The controller itself stays in global time while a
 * chain runs, so its OnTime can watch the playing clip's clock.
 */
#include "songs/characters/CharacterAnimationController.h"

#include "framework/FixedPoint.h"
#include "framework/TimeSystem.h"
#include "graphics/NodeAnimation.h"
#include "songs/PackageEntries.h"

namespace {

// Plays a clip's time system from time 0 in the global time: registered, its clock and the
// clocks below it at 0, running forwards, and ticked once without elapsed time so that every
// controller of the clip takes its value at 0.
void PlayFromStart(TimeSystem& clip) {
    clip.RegisterInGlobalTime();
    clip.SetTotalTimeRecursively(0);
    clip.SetTimeFlowSpeed(VnFixed::FromFloat(1.0f));
    clip.Start();
    clip.OnTime(0, 0);
}

} // namespace

CharacterAnimationController::CharacterAnimationController() {
    auto* step = new CharacterAnimationNode();
    step->InsertManAnimation(kReactionClip);
    step->InsertWomanAnimation(kReactionClip);
    mChains[kReactionChain] = step;
}

CharacterAnimationController::~CharacterAnimationController() {
    Stop();
    for (CharacterAnimationNode*& chain : mChains) {
        CharacterAnimationNode::DeleteChain(chain);
    }
}

void CharacterAnimationController::Load(int32_t characterId) {
    Unload();
    if (!Character::IsValidId(characterId)) {
        mCharacterId = -1;
        return;
    }
    mCharacterId = characterId;
    mPackage.Request();
}

void CharacterAnimationController::GetEntryPoints() {
    if (!Character::IsValidId(mCharacterId)) {
        return;
    }
    const MetaPackage* handle = mPackage.GetHandle();
    int32_t duration = 0;
    PackageEntries::GetInt(handle, Character::DurationEntry(mCharacterId), duration);
    mClips[kReactionClip].SetEntryPoints(
        PackageEntries::Get<VnAnimation>(handle, Character::AnimationEntry(mCharacterId)),
        duration);
}

void CharacterAnimationController::Unload() {
    Stop();
    // The copies refer to the package's tracks: they go before the package does.
    for (CharacterAnimation& clip : mClips) {
        clip.StopAndDeleteAnimation();
        clip.SetEntryPoints(nullptr, 0);
    }
    mPackage.Release();
}

void CharacterAnimationController::Stop() {
    // The playing clip's copy is released first. mClipId is checked because Stop also runs when
    // nothing plays.
    if (mPlaying != nullptr && mClipId >= 0 && mClipId < kClipCount) {
        mClips[mClipId].StopAndDeleteAnimation();
    }
    if (mPlaying != nullptr) {
        mPlaying->UnRegisterAll();
        mPlaying->UnRegisterInGlobalTime();
        mPlaying = nullptr;
    }
    mNode = nullptr;
    mClipId = -1;
    UnRegisterInGlobalTime();
    mChainId = -1;
    mCharacter = nullptr;
}

bool CharacterAnimationController::PlayStep(CharacterAnimationNode* node) {
    // A null step, or an empty clip list for the member's sex, gives -1, which no clip accepts.
    const int32_t clip = node == nullptr        ? -1
                         : mCharacter->IsMale() ? node->GetManReactionAnimation()
                                                : node->GetWomanReactionAnimation();
    TimeSystem* time = clip >= 0 && clip < kClipCount
                           ? mClips[clip].CreateAnimation(mCharacter->GetMesh())
                           : nullptr;
    // Any failure here leaves the controller fully idle, chain included, rather than half started.
    if (time == nullptr) {
        Stop();
        return false;
    }
    mNode = node;
    mClipId = clip;
    mPlaying = time;
    PlayFromStart(*time);
    return true;
}

void CharacterAnimationController::SetupAnimation(Character* character, int32_t chainId) {
    // A running chain is stopped even when the new request turns out invalid, so a bad id still
    // ends the old chain.
    if (IsRegisteredInGlobalTime() || mCharacter != nullptr) {
        Stop();
    }
    if (character == nullptr || chainId < 0 || chainId >= kChainCount ||
        mChains[chainId] == nullptr) {
        return;
    }
    RegisterInGlobalTime();
    mChainId = chainId;
    mCharacter = character;
    PlayStep(mChains[chainId]);
}

void CharacterAnimationController::OnTime(int32_t, int32_t) {
    // mClipId is in range whenever mPlaying is set, because PlayStep sets both. The step holds
    // while the clip's clock has not passed its duration: with a duration of 1000, a clock at 1000
    // keeps the step and 1001 moves on.
    if (mPlaying == nullptr || mNode == nullptr ||
        mPlaying->GetTotalTime() <= mClips[mClipId].GetDuration()) {
        return;
    }
    CharacterAnimationNode* next = mNode->GetNextReaction();
    if (next == nullptr) {
        Stop();
        return;
    }
    if (!IsRegisteredInGlobalTime()) {
        return;
    }
    // The old clip's time system leaves global time and its copy is released before the next step
    // plays. If that step cannot play, PlayStep stops the chain.
    mPlaying->Stop();
    mPlaying->UnRegisterInGlobalTime();
    mClips[mClipId].StopAndDeleteAnimation();
    mPlaying = nullptr;
    mNode = nullptr;
    mClipId = -1;
    PlayStep(next);
}

CharacterAnimationNode* CharacterAnimationController::CreateAnimationNodeList(int count,
                                                                              bool loop) {
    if (count < 1) {
        return nullptr;
    }
    auto* first = new CharacterAnimationNode();
    CharacterAnimationNode* head = first;
    // Steps are prepended, so the first one built ends the list: for count 3 the result is C→B→A,
    // and with loop set A leads back to C.
    for (int i = 1; i < count; ++i) {
        auto* node = new CharacterAnimationNode();
        node->SetNextReaction(head);
        head = node;
    }
    if (loop) {
        first->SetNextReaction(head);
    }
    return head;
}

bool CharacterAnimationController::SetAnimationChain(int32_t chainId,
                                                     CharacterAnimationNode* head) {
    if (chainId < 0 || chainId >= kChainCount) {
        CharacterAnimationNode::DeleteChain(head);
        return false;
    }
    // A playing chain is stopped before its steps are freed, so mNode never points into deleted
    // steps.
    if (mChainId == chainId) {
        Stop();
    }
    CharacterAnimationNode::DeleteChain(mChains[chainId]);
    mChains[chainId] = head;
    return true;
}

const CharacterAnimationNode* CharacterAnimationController::GetChain(int32_t chainId) const {
    return chainId >= 0 && chainId < kChainCount ? mChains[chainId] : nullptr;
}
