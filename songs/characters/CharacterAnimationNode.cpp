#include "songs/characters/CharacterAnimationNode.h"

#include <unordered_set>
#include <vector>

#include "framework/VnMath.h"

bool CharacterAnimationNode::Insert(int32_t* clips, int16_t& count, int32_t clip) {
    if (count >= kMaxClips) {
        return false;
    }
    clips[count++] = clip;
    return true;
}

int32_t CharacterAnimationNode::Draw(const int32_t* clips, int16_t count) {
    if (count <= 0) {
        return -1;
    }
    return clips[VnMath::Random(0, count - 1)];
}

void CharacterAnimationNode::DeleteChain(CharacterAnimationNode*& head) {
    // Gather the steps first, stopping at a step met before: a chain that loops back (to its
    // head or to any later step) is walked once and each step deleted once.
    std::vector<CharacterAnimationNode*> steps;
    std::unordered_set<CharacterAnimationNode*> seen;
    for (CharacterAnimationNode* node = head; node != nullptr && seen.insert(node).second;
         node = node->GetNextReaction()) {
        steps.push_back(node);
    }
    for (CharacterAnimationNode* node : steps) {
        delete node;
    }
    head = nullptr;
}
