#pragma once

#include <cstdint>

// One step of a band member's reaction chain: the step that follows (none ends the chain; a
// step may lead back to an earlier one, so a chain may loop) and up to three animation clips
// for a man and three for a woman, one of which is drawn at random each time the step plays.
// Clips beyond three are refused. A chain's steps are owned by whoever built the chain and
// are freed with DeleteChain, which frees every step once even when the chain loops.
class CharacterAnimationNode {
public:
    static constexpr int16_t kMaxClips = 3;

    CharacterAnimationNode() = default;
    CharacterAnimationNode(const CharacterAnimationNode&) = delete;
    CharacterAnimationNode& operator=(const CharacterAnimationNode&) = delete;

    CharacterAnimationNode* GetNextReaction() const { return mNext; }
    void SetNextReaction(CharacterAnimationNode* next) { mNext = next; }

    // Appends a clip id to the man's or the woman's list; false when the list is full.
    bool InsertManAnimation(int32_t clip) { return Insert(mManClips, mManCount, clip); }
    bool InsertWomanAnimation(int32_t clip) { return Insert(mWomanClips, mWomanCount, clip); }
    int16_t GetManAnimationCount() const { return mManCount; }
    int16_t GetWomanAnimationCount() const { return mWomanCount; }

    // One clip of the list drawn with the framework's generator (VnMath::Random(0, count - 1));
    // -1 for an empty list.
    int32_t GetManReactionAnimation() const { return Draw(mManClips, mManCount); }
    int32_t GetWomanReactionAnimation() const { return Draw(mWomanClips, mWomanCount); }

    // Deletes every step reachable from the head exactly once (loops included) and nulls it.
    static void DeleteChain(CharacterAnimationNode*& head);

private:
    static bool Insert(int32_t* clips, int16_t& count, int32_t clip);
    static int32_t Draw(const int32_t* clips, int16_t count);

    CharacterAnimationNode* mNext = nullptr;
    int32_t mManClips[kMaxClips] = {};
    int16_t mManCount = 0;
    int32_t mWomanClips[kMaxClips] = {};
    int16_t mWomanCount = 0;
};
