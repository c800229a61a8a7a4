#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/TimeSystem.h"
#include "game/Utilities.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Texture2D.h"

// Small null-safe steps shared by the 3D banners of the head-up display, whose nodes,
// animations and textures come from packages that may not be loaded (every step on a
// missing object does nothing). Main thread only.
namespace hudnodes {

// The time system of a package's node animation entry, or null.
inline TimeSystem* AnimationOf(int32_t package, int entry) {
    VnNodeAnimation* animation = EntryPoint::GetVnNodeAnimation(package, entry);
    return animation != nullptr ? animation->GetTimeSystem() : nullptr;
}

inline void Restart(TimeSystem* animation, int32_t t = 0) {
    if (animation != nullptr) {
        Utilities::StartAnimationTimeSystem(*animation, t);
    }
}

inline void Reverse(TimeSystem* animation, int32_t from) {
    if (animation != nullptr) {
        Utilities::StartAnimationTimeSystemInverse(*animation, from);
    }
}

inline void Stop(TimeSystem* animation) {
    if (animation != nullptr) {
        Utilities::StopAnimationTimeSystem(*animation);
    }
}

inline void Empty(GroupNode* group) {
    Utilities::EmptyGroupNode(group);
}

inline void Insert(GroupNode* group, Node* node) {
    if (group != nullptr && node != nullptr) {
        group->InsertChild(node);
    }
}

// Filtering (mipmap level 1, the given filtering).
inline void Filter(Texture* texture, Texture::Filtering filtering) {
    if (texture != nullptr) {
        texture->SetFiltering(Texture::kNearestLevel, filtering);
    }
}

} // namespace hudnodes
