#pragma once

// The band members and their prop as simple meshes made by program: boxes in flat colours,
// each face shaded by its direction (so no light is needed), on a skeleton whose bones the
// reactions turn and move.

#include <cstdint>
#include <vector>

#include "tools/packwriter/SceneWriter.h"

namespace figures {

// The band members: 0 and 1 men, 2 and 3 women.
constexpr int kMemberCount = 4;

// Bones of every member, by their pre-order number: the hips (which carry the rest), the
// torso, the head, the left and right arms (hanging from the shoulders) and the two legs.
enum Bone : uint8_t { kHips, kTorso, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg, kBoneCount };

struct Figure {
    packwriter::MeshForm mesh;
    std::vector<packwriter::BoneForm> bones;
    // The bone each vertex follows.
    std::vector<uint8_t> bonePerVertex;
};

// Member `id` standing in the bind pose: feet at y = -1, head top at about 1.25, facing +z.
Figure BandMember(int id);
// The same member as a plain mesh without bones.
packwriter::MeshForm StandingMember(int id);

// The member's reaction: one track block per skeleton node (empty for the root group and the
// bones' groups), every bone held at its bind pose unless the reaction moves it.
struct Reaction {
    std::vector<std::vector<int16_t>> tracks;
    int32_t durationMs = 0;
};
Reaction MemberReaction(int id);

// The studio's prop: a guitar amplifier on the floor at the member's right.
packwriter::MeshForm Amplifier();

} // namespace figures

namespace figures {

// The main menu's background: a stage riser about 4 units wide and 2 deep centred under the
// origin (its top at y = -1), equaliser bars in the lane colours (lane 0-3) standing on y = -1
// centred on x = z = 0, and a small light cube centred on the origin.
packwriter::MeshForm StageFloor();
packwriter::MeshForm StageBar(int lane);
packwriter::MeshForm StageLight();

} // namespace figures
