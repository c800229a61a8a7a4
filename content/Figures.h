#pragma once

// The band members and their prop as simple meshes made by program: boxes in flat colours,
// each face shaded by its direction (so no light is needed), on a skeleton whose bones the
// reactions turn and move.

#include <cstdint>
#include <vector>

#include "tools/bundle/Image.h"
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

// The outfit texture the members can wear: a 32 x 32 picture of 4 x 4 cells, a column per part
// of the outfit and a row per face direction (front, back, right, left, top, bottom), each
// cell the part's colour in the shade of that face. Every face of a member samples the
// middle of its own cell, so a texture that replaces the vertex colours shows each face in
// one colour, shaded as the vertex colours are. Without a texture the UVs go unused.
enum OutfitPart : uint8_t { kShirt, kTrousers, kSkin, kHair, kShoe, kOutfitPartCount };
constexpr int kOutfitTextureSize = 32;
constexpr int kOutfitCell = 4;
struct OutfitUv {
    float u = 0, v = 0;
};
// The middle of the cell of `part` on face `face` (0-5); v grows upwards in the picture.
OutfitUv OutfitCell(OutfitPart part, int face);
// Member `id` in the leaderboards' team outfit: a shirt in the leaderboards' blue, dark blue
// trousers and white shoes, with the member's own skin and hair.
bundle::Image LeaderboardOutfit(int id);
// The leaderboards' shirt colour (unshaded: the front faces).
bundle::Rgb LeaderboardShirt();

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
