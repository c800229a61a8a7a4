#include "content/Figures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/Look.h"

using packwriter::BoneForm;
using packwriter::MeshForm;
using packwriter::TrackKey;
using packwriter::Vec3;

namespace figures {

namespace {

struct Colour {
    uint8_t r, g, b;
};

// Faces of a box: the four corners (counter-clockwise seen from outside) and the shade.
struct Face {
    int corners[4]; // bit 0 x, bit 1 y, bit 2 z: 0 the low side, 1 the high side
    float shade;
};
constexpr Face kFaces[6] = {
    {{4, 5, 7, 6}, 1.00f}, // front (+z)
    {{1, 0, 2, 3}, 0.55f}, // back (-z)
    {{5, 1, 3, 7}, 0.80f}, // right (+x)
    {{0, 4, 6, 2}, 0.80f}, // left (-x)
    {{6, 7, 3, 2}, 1.15f}, // top (+y)
    {{0, 1, 5, 4}, 0.45f}, // bottom (-y)
};

uint8_t Shaded(uint8_t channel, float shade) {
    return static_cast<uint8_t>(std::min(255.0f, std::round(channel * shade)));
}

// Appends a box from `low` to `high` following `bone` (when a skeleton is built). With a part
// of the outfit, each face samples the middle of its cell of the outfit texture.
void AddBox(MeshForm& mesh, std::vector<uint8_t>* bones, uint8_t bone, Vec3 low, Vec3 high,
            Colour colour, int part = -1) {
    for (int f = 0; f < 6; ++f) {
        const Face& face = kFaces[f];
        const auto first = static_cast<uint16_t>(mesh.vertices.positions.size());
        for (int corner : face.corners) {
            mesh.vertices.positions.push_back({(corner & 1) ? high.x : low.x,
                                               (corner & 2) ? high.y : low.y,
                                               (corner & 4) ? high.z : low.z});
            mesh.vertices.colours.insert(mesh.vertices.colours.end(),
                                         {Shaded(colour.r, face.shade),
                                          Shaded(colour.g, face.shade),
                                          Shaded(colour.b, face.shade), 255});
            if (bones != nullptr) {
                bones->push_back(bone);
            }
            if (part >= 0) {
                const OutfitUv uv = OutfitCell(static_cast<OutfitPart>(part), f);
                mesh.vertices.uvs.insert(mesh.vertices.uvs.end(), {uv.u, uv.v});
            }
        }
        for (int k : {0, 1, 2, 0, 2, 3}) {
            mesh.indices.push_back(static_cast<uint16_t>(first + k));
        }
    }
}

// What makes each member look like themself.
struct Look {
    bool woman;
    Colour shirt, trousers, skin, hair;
};
constexpr Look kLooks[kMemberCount] = {
    {false, {200, 60, 50}, {40, 50, 80}, {230, 190, 150}, {60, 40, 30}},
    {false, {50, 120, 200}, {30, 30, 36}, {170, 120, 80}, {20, 20, 24}},
    {true, {240, 170, 40}, {90, 40, 110}, {240, 200, 170}, {180, 60, 40}},
    {true, {60, 180, 120}, {30, 40, 60}, {120, 80, 60}, {240, 220, 120}},
};

constexpr Colour kShoeColour{30, 24, 20};

// Bind-pose places of the bones, relative to their parents (see the tree in BandMember).
constexpr Vec3 kBonePlace[kBoneCount] = {
    {0, 0, 0},          // hips
    {0, 0, 0},          // torso
    {0, 0.8f, 0},       // head: the neck
    {-0.38f, 0.75f, 0}, // left shoulder
    {0.38f, 0.75f, 0},  // right shoulder
    {-0.15f, 0, 0},     // left hip joint
    {0.15f, 0, 0},      // right hip joint
};

Figure Build(int id, bool skinned) {
    const Look& look = kLooks[id];
    Figure f;
    std::vector<uint8_t>* bones = skinned ? &f.bonePerVertex : nullptr;
    MeshForm& m = f.mesh;
    AddBox(m, bones, kTorso, {-0.3f, 0.0f, -0.15f}, {0.3f, 0.8f, 0.15f}, look.shirt, kShirt);
    AddBox(m, bones, kHead, {-0.17f, 0.82f, -0.17f}, {0.17f, 1.18f, 0.17f}, look.skin, kSkin);
    AddBox(m, bones, kHead, {-0.19f, 1.12f, -0.2f}, {0.19f, 1.25f, 0.19f}, look.hair, kHair);
    if (look.woman) {
        // Long hair down the back and a skirt over the hips.
        AddBox(m, bones, kHead, {-0.19f, 0.72f, -0.22f}, {0.19f, 1.14f, -0.14f}, look.hair, kHair);
        AddBox(m, bones, kTorso, {-0.34f, -0.35f, -0.18f}, {0.34f, 0.05f, 0.18f}, look.trousers,
               kTrousers);
    }
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;
        const auto arm = static_cast<uint8_t>(side == 0 ? kLeftArm : kRightArm);
        const auto leg = static_cast<uint8_t>(side == 0 ? kLeftLeg : kRightLeg);
        const float armIn = s * 0.31f, armOut = s * 0.47f;
        AddBox(m, bones, arm, {std::min(armIn, armOut), 0.2f, -0.08f},
               {std::max(armIn, armOut), 0.78f, 0.08f}, look.shirt, kShirt);
        AddBox(m, bones, arm, {std::min(armIn, armOut), 0.02f, -0.07f},
               {std::max(armIn, armOut), 0.2f, 0.07f}, look.skin, kSkin);
        const float legIn = s * 0.03f, legOut = s * 0.27f;
        AddBox(m, bones, leg, {std::min(legIn, legOut), -0.92f, -0.1f},
               {std::max(legIn, legOut), 0.0f, 0.1f}, look.trousers, kTrousers);
        AddBox(m, bones, leg, {std::min(legIn, legOut), -1.0f, -0.1f},
               {std::max(legIn, legOut), -0.92f, 0.16f}, kShoeColour, kShoe);
    }
    m.centre = {0, 0.1f, 0};
    m.radius = 2.0f;
    m.inSkeleton = false;
    if (skinned) {
        BoneForm torso{kBonePlace[kTorso],
                       {BoneForm{kBonePlace[kHead], {}}, BoneForm{kBonePlace[kLeftArm], {}},
                        BoneForm{kBonePlace[kRightArm], {}}}};
        BoneForm hips{
            kBonePlace[kHips],
            {torso, BoneForm{kBonePlace[kLeftLeg], {}}, BoneForm{kBonePlace[kRightLeg], {}}}};
        f.bones = {hips};
    }
    return f;
}

// The rotation of `degrees` about a unit axis.
std::array<float, 4> Turn(float degrees, Vec3 axis) {
    const double half = degrees * 3.14159265358979 / 360.0;
    const auto s = static_cast<float>(std::sin(half));
    return {static_cast<float>(std::cos(half)), axis.x * s, axis.y * s, axis.z * s};
}

constexpr Vec3 kAxisX{1, 0, 0};
constexpr Vec3 kAxisZ{0, 0, 1};

struct Move {
    int32_t timeMs;
    float degrees;
};

std::vector<TrackKey> Turns(std::initializer_list<Move> moves, Vec3 axis) {
    std::vector<TrackKey> keys;
    for (const Move& m : moves) {
        keys.push_back({m.timeMs, Turn(m.degrees, axis)});
    }
    return keys;
}

Colour ColourOf(bundle::Rgb c) {
    return {c.r, c.g, c.b};
}

} // namespace

OutfitUv OutfitCell(OutfitPart part, int face) {
    const float middle = kOutfitCell / 2.0f;
    const float u = (static_cast<float>(part * kOutfitCell) + middle) / kOutfitTextureSize;
    const float fromTop = (static_cast<float>(face * kOutfitCell) + middle) / kOutfitTextureSize;
    return {u, 1.0f - fromTop};
}

bundle::Rgb LeaderboardShirt() {
    return look::kLane[3];
}

bundle::Image LeaderboardOutfit(int id) {
    const Look& own = kLooks[std::clamp(id, 0, kMemberCount - 1)];
    Colour parts[kOutfitPartCount] = {};
    parts[kShirt] = ColourOf(LeaderboardShirt());
    parts[kTrousers] = {30, 40, 90};
    parts[kSkin] = own.skin;
    parts[kHair] = own.hair;
    parts[kShoe] = ColourOf(look::kText);
    const Colour& unused = parts[kTrousers];
    bundle::Image picture(kOutfitTextureSize, kOutfitTextureSize);
    picture.FillRect(0, 0, kOutfitTextureSize, kOutfitTextureSize,
                     bundle::Opaque({unused.r, unused.g, unused.b}));
    for (int part = 0; part < kOutfitPartCount; ++part) {
        for (int face = 0; face < 6; ++face) {
            const Colour c = parts[part];
            const float shade = kFaces[face].shade;
            picture.FillRect(
                part * kOutfitCell, face * kOutfitCell, kOutfitCell, kOutfitCell,
                bundle::Opaque({Shaded(c.r, shade), Shaded(c.g, shade), Shaded(c.b, shade)}));
        }
    }
    return picture;
}

Figure BandMember(int id) {
    return Build(std::clamp(id, 0, kMemberCount - 1), true);
}

MeshForm StandingMember(int id) {
    return Build(std::clamp(id, 0, kMemberCount - 1), false).mesh;
}

Reaction MemberReaction(int id) {
    using packwriter::kRotationTrack;
    using packwriter::kTranslationTrack;
    using packwriter::TrackBlock;
    // Every bone holds its bind pose unless the reaction says otherwise.
    std::vector<std::vector<TrackKey>> places(kBoneCount), turns(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) {
        const Vec3 p = kBonePlace[b];
        places[b] = {{0, {p.x, p.y, p.z, 0}}};
        turns[b] = {{0, {1, 0, 0, 0}}};
    }
    Reaction r;
    switch (std::clamp(id, 0, kMemberCount - 1)) {
    case 0: // waves the right arm above his head
        r.durationMs = 1600;
        turns[kRightArm] =
            Turns({{0, 0}, {350, 150}, {650, 125}, {950, 165}, {1250, 140}, {1600, 0}}, kAxisZ);
        turns[kHead] = Turns({{0, 0}, {400, -10}, {1200, -10}, {1600, 0}}, kAxisZ);
        break;
    case 1: // jumps twice with both arms up
        r.durationMs = 1200;
        places[kHips] = {{0, {0, 0, 0, 0}},
                         {300, {0, 0.25f, 0, 0}},
                         {600, {0, 0, 0, 0}},
                         {900, {0, 0.25f, 0, 0}},
                         {1200, {0, 0, 0, 0}}};
        turns[kLeftArm] = Turns({{0, 0}, {250, -160}, {950, -160}, {1200, 0}}, kAxisZ);
        turns[kRightArm] = Turns({{0, 0}, {250, 160}, {950, 160}, {1200, 0}}, kAxisZ);
        break;
    case 2: // sways and nods
        r.durationMs = 1400;
        turns[kTorso] = Turns({{0, 0}, {350, 8}, {1050, -8}, {1400, 0}}, kAxisZ);
        turns[kHead] = Turns({{0, 0}, {350, 15}, {700, -5}, {1050, 15}, {1400, 0}}, kAxisX);
        turns[kLeftArm] = Turns({{0, 0}, {700, -40}, {1400, 0}}, kAxisZ);
        break;
    default: // claps with both arms in front
        r.durationMs = 1300;
        turns[kLeftArm] = Turns({{0, 0}, {300, -85}, {1000, -85}, {1300, 0}}, kAxisX);
        turns[kRightArm] = Turns({{0, 0}, {300, -85}, {1000, -85}, {1300, 0}}, kAxisX);
        turns[kTorso] = Turns({{0, 0}, {650, 6}, {1300, 0}}, kAxisX);
        break;
    }
    // Node order: the root group, then per bone its translation, rotation and group.
    r.tracks.emplace_back();
    for (int b = 0; b < kBoneCount; ++b) {
        r.tracks.push_back(TrackBlock(kTranslationTrack, places[b]));
        r.tracks.push_back(TrackBlock(kRotationTrack, turns[b]));
        r.tracks.emplace_back();
    }
    return r;
}

MeshForm Amplifier() {
    // On the floor at the member's right, a little forward.
    constexpr float x = 0.65f;
    MeshForm m;
    AddBox(m, nullptr, 0, {x - 0.3f, -1.0f, -0.25f}, {x + 0.3f, -0.45f, 0.15f}, {36, 32, 30});
    AddBox(m, nullptr, 0, {x - 0.24f, -0.93f, 0.15f}, {x + 0.24f, -0.56f, 0.17f}, {90, 84, 70});
    AddBox(m, nullptr, 0, {x - 0.26f, -0.52f, 0.15f}, {x + 0.26f, -0.48f, 0.17f}, {220, 180, 60});
    m.centre = {x, -0.72f, -0.05f};
    m.radius = 0.6f;
    return m;
}

} // namespace figures

namespace figures {

MeshForm StageFloor() {
    MeshForm m;
    // A deep riser: the bars sink into it out of sight.
    AddBox(m, nullptr, 0, {-2.2f, -3.0f, -1.2f}, {2.2f, -1.0f, 1.2f}, {40, 44, 70});
    m.centre = {0, -2.0f, 0};
    m.radius = 2.7f;
    return m;
}

MeshForm StageBar(int lane) {
    const float heights[4] = {1.4f, 2.1f, 1.1f, 1.8f};
    const Colour colours[4] = {{60, 200, 90}, {230, 60, 60}, {250, 210, 50}, {60, 130, 240}};
    const int i = lane & 3;
    MeshForm m;
    AddBox(m, nullptr, 0, {-0.3f, -1.0f, -0.3f}, {0.3f, -1.0f + heights[i], 0.3f}, colours[i]);
    m.centre = {0, -1.0f + heights[i] / 2, 0};
    m.radius = heights[i] / 2 + 0.45f;
    return m;
}

MeshForm StageLight() {
    MeshForm m;
    // A cool white, unlike the warm accent that titles take in the band of the screen where
    // the main menu's lights hang.
    AddBox(m, nullptr, 0, {-0.12f, -0.12f, -0.12f}, {0.12f, 0.12f, 0.12f}, {214, 226, 255});
    m.centre = {0, 0, 0};
    m.radius = 0.21f;
    return m;
}

} // namespace figures
