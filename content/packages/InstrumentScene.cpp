// Package 0x330066: the instrument game scene. The highway is a 3D view over the whole screen
// looking down a dark road of four coloured lanes from behind the play line; gems travel
// along +z towards the camera. The scene graph: the road mesh, a bar across the road at the
// play line, and group 20 holding per lane a translation to the lane's centre with the lane's
// gem layer; the game moves group 20 between the highway's view (resting group 18), the solo
// highway's (19) and the trails' view over both (17) as the highway's looks change. The lanes'
// trail and held-trail layers lie in two views of their own. The game fills the layers with
// its notes at run time.
//
// Entries the game reads (everything else is empty):
//   0 root viewport (an opaque backdrop first); 1, 2 the soft keys (1 hidden, 2 the pause
//       button at the bottom left); 7 the highway's viewport; 5 the highway's 3D view (rendered
//       component 0)
//   3, 4, 155, 156, 153, 154, 165: head-up display viewports (streak, overdrive, crowd, score,
//       background, solo meter = rendered component 1)
//   157 the overdrive meter's ready animation, 158 its key-frame track, 159 its length, 160
//       the fill bar, 161 the ready indicator
//   8, 9 the scroll animations' time systems; 266 the background animation's time system
//   83-91 the shared skin meshes (released trail 83, 84; overdrive trail 85, 86; overdrive gem
//       87; missed gem 88; missed tip 89; overdrive hammer-on 90; released hammer-on 91)
//   93 + 15 lane .. + 14: layers 0-2 (trail, held trail, gem), gem 3, body 4, tip 5,
//       hammer-on gem 6, held tips 7-10, trail segments 11-14 (one to four eighths long)
//   258-261 overdrive held tips, 262-265 overdrive trail segments
//   162, 163 the intro's song title and band (captions filled by the game), 164 the
//       instrument icon under them, 182-185 its frame for guitar, bass, drums and vocals
//   169-172 the solo meter's percentage, rating, points and points label
//   205-241 the streak meter: 205-208 its animations (box in, box out, lost and raised
//       glow), 209 the wheel, 210 the box, 211 the digit parent, 212-219 the multiplier
//       digits x2 .. x12 with their animations 220-227, 228, 229 the glow's opacity keys,
//       230 the glow mesh, 231 its appearance, 232 the glow node, 233, 234 the overdrive
//       nodes with their animations 235, 236, 237-239 the glow, spare glow and overdrive
//       parents, 240, 241 the red and white glow textures
//   6, 284, 322 (held trails) and 323 (trails): viewports the game fills; 178 and 179 the
//       views of the lanes' trail and held-trail layers, which it puts into 323 and 322
//   180, 181 the intro's sequences, 187, 188 the outro's (181 and 188 also go with the
//       camera when a band player is saved or fails)
//   276, 277 the highway's and the solo highway's parents of the band multiplier's anchor
//       319; 320, 321 the head-up display's other anchors. All of these, and the streak
//       meter's parents, lie in 3D views keeping screen pixels.
// Each mesh entry is a group holding its mesh (the game hands groups to its notes).

#include <algorithm>
#include <cmath>
#include <functional>

#include "content/HudScene.h"
#include "content/Look.h"
#include "content/PlayLineLook.h"
#include "content/SoftKeys.h"
#include "framework/Controller.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/packwriter/AnimationWriter.h"
#include "tools/packwriter/SceneWriter.h"

using namespace bundle;
using packwriter::MeshForm;
using packwriter::Vec3;

namespace {

// The game's pause command (the pause menu).
constexpr int32_t kPauseCommand = -18;

// Lane centres along x and the road's width.
constexpr float kLaneSpacing = 0.6f;
constexpr float kRoadHalfWidth = 1.3f;
// Where the play line lies along z (the game's distance from where gems appear).
constexpr float kPlayLine = 8.18670654296875f;
constexpr float kEighth = 1.25f;
// The highway's camera, and the eye the game gives the trails' and held trails' views when the
// intro starts: those views hold their layers shifted by the difference, so that they line up
// with the road.
constexpr Vec3 kHighwayEye{0.0f, 2.4f, 11.6f};
constexpr Vec3 kNotesEye{0.0f, 7.990631f, 7.537109f};
constexpr Vec3 kNotesShift{0.0f, kNotesEye.y - kHighwayEye.y, kNotesEye.z - kHighwayEye.z};

class GroupObject : public Node {
public:
    GroupObject(std::vector<Obj> children, bool visible)
        : mChildren(std::move(children)), mVisible(visible) {}
    int Type() const override { return packwriter::kGroupNodeType; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override {
        std::vector<packwriter::ObjectRef> refs;
        for (const Obj& child : mChildren) {
            refs.push_back(RefTo(child, context));
        }
        packwriter::WriteGroup(w, false, mVisible, refs);
    }

private:
    std::vector<Obj> mChildren;
    bool mVisible;
};

class TranslationObject : public Node {
public:
    TranslationObject(Obj child, Vec3 position) : mChild(std::move(child)), mPosition(position) {}
    int Type() const override { return packwriter::kTranslationNodeType; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override {
        packwriter::WriteTranslation(w, false, RefTo(mChild, context), mPosition);
    }

private:
    Obj mChild;
    Vec3 mPosition;
};

// A key-frame track of one value per key as an object of its own, so that an entry can hold
// it and the game can make it loop (the game sets its loop period at run time).
class KeySequenceObject : public Node {
public:
    explicit KeySequenceObject(std::vector<bundle::Key> keys) : mKeys(std::move(keys)) {}
    int Type() const override { return packwriter::kKeyFrameSequenceType; }
    void WriteBody(PackageWriter& w, WriteContext&) const override {
        KeyFrameSequence track(static_cast<short>(mKeys.size()), 4, 0, 1);
        for (size_t i = 0; i < mKeys.size(); ++i) {
            int32_t values[1] = {mKeys[i].value};
            track.SetKeyFrame(static_cast<int>(i), mKeys[i].timeMs, values);
        }
        const int16_t* block = track.GetBlock();
        packwriter::WriteKeyFrameSequence(
            w, std::vector<int16_t>(block, block + KeyFrameSequence::BlockWords(
                                                       static_cast<int32_t>(mKeys.size()), 1, 4)));
    }

private:
    std::vector<bundle::Key> mKeys;
};

// A key-frame controller over a track object of its own.
class KeyControllerObject : public Node {
public:
    KeyControllerObject(Obj target, int32_t channel, Obj sequence)
        : mTarget(std::move(target)), mChannel(channel), mSequence(std::move(sequence)) {}
    int Type() const override { return packwriter::kKeyFrameControllerType; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override {
        packwriter::WriteKeyFrameController(w, RefTo(mTarget, context), mChannel, true,
                                            RefTo(mSequence, context));
    }

private:
    Obj mTarget;
    int32_t mChannel;
    Obj mSequence;
};

Obj Group(std::vector<Obj> children = {}, bool visible = true) {
    return std::make_shared<GroupObject>(std::move(children), visible);
}

Obj Translate(Obj child, Vec3 position) {
    return std::make_shared<TranslationObject>(std::move(child), position);
}

// A flat box from `low` to `high` in one colour, its top face brighter than its sides.
void AddBox(MeshForm& mesh, Vec3 low, Vec3 high, Rgb colour) {
    struct Face {
        int corners[4];
        float shade;
    };
    static constexpr Face kFaces[5] = {
        {{6, 7, 3, 2}, 1.0f}, // top (+y)
        {{4, 5, 7, 6}, 0.7f}, // front (+z)
        {{1, 0, 2, 3}, 0.5f}, // back
        {{5, 1, 3, 7}, 0.6f}, // right
        {{0, 4, 6, 2}, 0.6f}, // left
    };
    for (const Face& face : kFaces) {
        const auto first = static_cast<uint16_t>(mesh.vertices.positions.size());
        for (int corner : face.corners) {
            mesh.vertices.positions.push_back({(corner & 1) ? high.x : low.x,
                                               (corner & 2) ? high.y : low.y,
                                               (corner & 4) ? high.z : low.z});
            auto shade = [&](uint8_t c) {
                return static_cast<uint8_t>(std::min(255.0f, std::round(c * face.shade)));
            };
            mesh.vertices.colours.insert(mesh.vertices.colours.end(),
                                         {shade(colour.r), shade(colour.g), shade(colour.b), 255});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) {
            mesh.indices.push_back(static_cast<uint16_t>(first + k));
        }
    }
    mesh.radius =
        std::max({std::fabs(low.x), std::fabs(high.x), std::fabs(low.z), std::fabs(high.z), 1.0f}) *
        2.0f;
}

Obj BoxMesh(Vec3 low, Vec3 high, Rgb colour) {
    MeshForm mesh;
    AddBox(mesh, low, high, colour);
    return Group({Mesh(mesh)});
}

Rgb Mix(Rgb a, Rgb b, float t) {
    auto m = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::round(x + (y - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A gem: a flat slab centred on its place. A hammer-on is narrower and brighter.
Obj Gem(Rgb colour, bool hammerOn) {
    const float half = hammerOn ? 0.17f : 0.24f;
    return BoxMesh({-half, 0.0f, -0.12f}, {half, 0.12f, 0.12f},
                   hammerOn ? Mix(colour, {255, 255, 255}, 0.45f) : colour);
}

// A trail piece `eighths` long going back (-z) from its origin.
Obj Trail(Rgb colour, float eighths) {
    return BoxMesh({-0.06f, 0.02f, -kEighth * eighths}, {0.06f, 0.06f, 0.0f}, colour);
}

// A package object written by a function (types the shared helpers do not offer).
class WrittenObject : public Node {
public:
    WrittenObject(int type, std::function<void(PackageWriter&, WriteContext&)> body)
        : mType(type), mBody(std::move(body)) {}
    int Type() const override { return mType; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override { mBody(w, context); }

private:
    int mType;
    std::function<void(PackageWriter&, WriteContext&)> mBody;
};

Obj Written(int type, std::function<void(PackageWriter&, WriteContext&)> body) {
    return std::make_shared<WrittenObject>(type, std::move(body));
}

constexpr int kTextureType = 48;
constexpr int kNodeAnimationType = 107;

// A texture (modulated by the vertex colours, linear, repeating) of a 32 x 32 picture shading
// from `top` to `bottom` with a brighter stripe down the middle.
Obj SurfaceTexture(Rgb top, Rgb bottom) {
    Image image(32, 32);
    image.VerticalGradient(0, 0, 32, 32, Opaque(top), Opaque(bottom));
    const Obj bitmap = Bitmap(image, BitmapFormat::kRgb565);
    return Written(kTextureType, [bitmap](PackageWriter& w, WriteContext& context) {
        RefTo(bitmap, context)(w, true);
        w.Int8(static_cast<int8_t>(255))
            .Int8(static_cast<int8_t>(255))
            .Int8(static_cast<int8_t>(255));
        w.Int8(1).Int8(1).Int8(0).Int8(1).Int8(1);
    });
}

// An appearance on a layer with up to two textures and no other state.
Obj AppearanceOf(int8_t layer, Obj texture0, Obj texture1 = nullptr) {
    return Written(packwriter::kAppearanceType, [=](PackageWriter& w, WriteContext& context) {
        w.Int8(layer).Null().Null().Null().Null();
        RefTo(texture0, context)(w, true);
        RefTo(texture1, context)(w, true);
    });
}

// A mesh wearing an appearance of the package (by reference).
Obj MeshWearing(const MeshForm& m, Obj appearance) {
    return Written(packwriter::kMeshNodeType,
                   [m, appearance](PackageWriter& w, WriteContext& context) {
                       w.Int8(0).Int8(0).Int8(m.visible ? 1 : 0);
                       w.Inline(packwriter::kVertexBufferType, false);
                       packwriter::WriteVertexBuffer(w, m.vertices);
                       w.Inline(packwriter::kIndexBufferType, false);
                       packwriter::WriteIndexBuffer(w, m.indices);
                       RefTo(appearance, context)(w, true);
                       w.Float(m.centre.x).Float(m.centre.y).Float(m.centre.z);
                       w.Float(m.radius);
                       w.Int8(0);
                   });
}

// A node animation: an animation (null: none) played on a transform node (null: none); one
// without both is an empty time system.
Obj NodeAnimation(Obj animation = nullptr, Obj node = nullptr) {
    return Written(kNodeAnimationType, [animation, node](PackageWriter& w, WriteContext& context) {
        RefTo(animation, context)(w, true);
        RefTo(node, context)(w, true);
        w.Int32(0);
    });
}

// A flat textured quad on the road (y fixed) from x0..x1 and z0..z1, white vertices.
MeshForm Quad(float x0, float x1, float z0, float z1, float y, uint8_t alpha = 255) {
    MeshForm mesh;
    mesh.vertices.positions = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
    mesh.vertices.uvs = {0, 0, 1, 0, 1, 4, 0, 4};
    for (int i = 0; i < 4; ++i) {
        mesh.vertices.colours.insert(mesh.vertices.colours.end(), {255, 255, 255, alpha});
    }
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.centre = {(x0 + x1) / 2.0f, y, (z0 + z1) / 2.0f};
    mesh.radius = std::max(std::fabs(x1 - x0), std::fabs(z1 - z0));
    return mesh;
}

// Quads of `Quad` from x0 to x1 for each span, the whole road long, in one mesh.
MeshForm Strips(const std::vector<std::pair<float, float>>& spans, float y, uint8_t alpha = 255) {
    MeshForm strips;
    for (const auto& [x0, x1] : spans) {
        const MeshForm strip = Quad(x0, x1, -2.0f, 12.0f, y, alpha);
        const auto first = static_cast<uint16_t>(strips.vertices.positions.size());
        strips.vertices.positions.insert(strips.vertices.positions.end(),
                                         strip.vertices.positions.begin(),
                                         strip.vertices.positions.end());
        strips.vertices.uvs.insert(strips.vertices.uvs.end(), strip.vertices.uvs.begin(),
                                   strip.vertices.uvs.end());
        strips.vertices.colours.insert(strips.vertices.colours.end(),
                                       strip.vertices.colours.begin(),
                                       strip.vertices.colours.end());
        for (uint16_t index : strip.indices) {
            strips.indices.push_back(static_cast<uint16_t>(first + index));
        }
    }
    strips.radius = 14.0f;
    return strips;
}

constexpr Rgb kRoad{28, 30, 44};
constexpr Rgb kRoadEdge{120, 126, 160};
constexpr Rgb kPlayLineColour{230, 230, 240};
constexpr Rgb kOverdrive{120, 230, 255};
constexpr Rgb kDimmed{110, 110, 120};

// The streak meter's box in screen pixels: the wheel on its left, the multiplier on its right.
constexpr Box kWheelBox{4, 4, 32, 32};
constexpr Box kDigitBox{40, 6, 56, 28};
constexpr int kMultipliers[8] = {2, 3, 4, 5, 6, 8, 10, 12};

// The wheel: frame 0 an empty ring, frame k (1-10) with k notches lit clockwise from the top.
Obj WheelAtlas() {
    constexpr int kCell = 32;
    Image strip(11 * kCell, kCell);
    for (int frame = 0; frame <= 10; ++frame) {
        const float cx = frame * kCell + kCell / 2.0f;
        const float cy = kCell / 2.0f;
        strip.Circle(cx, cy, 15.0f, Opaque(look::kPanelEdge));
        strip.Circle(cx, cy, 12.0f, Opaque(look::kPanel));
        for (int k = 0; k < frame; ++k) {
            const float angle = static_cast<float>(k) * 6.2831853f / 10.0f;
            strip.Circle(cx + 12.5f * std::sin(angle), cy - 12.5f * std::cos(angle), 2.5f,
                         Opaque(look::kAccent));
        }
    }
    return Atlas(strip, kCell, BitmapFormat::kRgba4444);
}

// The box around the multiplier (a frame, so that the digits drawn in the 3D view behind
// the flat sprites stay seen): frame 0 normal, frame 1 at the highest multiplier.
Obj BoxAtlas() {
    Image strip(2 * kDigitBox.width, kDigitBox.height);
    strip.RoundedFrame(0, 0, kDigitBox.width, kDigitBox.height, 6, 2, Opaque(look::kPanelEdge));
    strip.RoundedFrame(kDigitBox.width, 0, kDigitBox.width, kDigitBox.height, 6, 3,
                       Opaque(look::kAccent));
    return Atlas(strip, kDigitBox.width, BitmapFormat::kRgba4444);
}

// A ring of light around the wheel in one colour (the glows and the overdrive halo), brightest
// at radius 24 of its 64 x 64 picture and clear inside radius 17.
Obj RingTexture(Rgb colour) {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
            const float strength = std::max(0.0f, 1.0f - std::fabs(r - 24.0f) / 7.0f);
            image.Set(x, y, Opaque(colour, static_cast<uint8_t>(std::round(255.0f * strength))));
        }
    }
    return hudscene::TextureOf(Bitmap(image, BitmapFormat::kRgba4444));
}

// The overdrive meter's place and the length of one pulse of its ready indicator.
constexpr Box kOverdriveMeter{0, 40, 320, 16};
constexpr int32_t kReadyPulseMs = 600;
// How far the stars' anchor moves the five stars, in pixels: x to the right, y upwards.
constexpr Vec3 kStarsOffset{8.0f, 30.0f, 0.0f};

// The overdrive ready indicator: a lit and a bright frame of a round lamp (the pulse shows
// the lit one for its first half, the bright one for its second).
Obj ReadyIndicatorAtlas() {
    Image strip(2 * 16, 16);
    strip.Circle(8.0f, 8.0f, 7.0f, {kOverdrive.r, kOverdrive.g, kOverdrive.b, 200});
    strip.Circle(24.0f, 8.0f, 7.5f, {255, 255, 255, 255});
    strip.Circle(24.0f, 8.0f, 5.0f, {kOverdrive.r, kOverdrive.g, kOverdrive.b, 255});
    return Atlas(strip, 16, BitmapFormat::kRgba4444);
}

// The instrument icons (guitar, bass, drums, vocals) in 32-pixel cells.
Obj InstrumentIcons() {
    Image strip(4 * 32, 32);
    for (int i = 0; i < 4; ++i) {
        hudscene::DrawInstrumentIcon(strip, i * 32, 0, 32, i, look::kAccent);
    }
    return Atlas(strip, 32, BitmapFormat::kRgba4444);
}

// The streak meter (entries 205-241 and its wheel and box in `streak`); returns the groups
// to lie in the head-up display's 3D view.
std::vector<Obj> StreakMeter(Description& p, const std::shared_ptr<ViewportNode>& streak) {
    p.Set(205, Clock({}));
    p.Set(206, Clock({}));
    const auto box = IndexedSprite(kDigitBox, BoxAtlas(), 0);
    const auto wheel = IndexedSprite(kWheelBox, WheelAtlas(), 0);
    streak->Add(box)->Add(wheel);
    p.Set(209, wheel);
    p.Set(210, box);

    std::vector<Text5> rows;
    for (int multiplier : kMultipliers) {
        const std::string caption = "x" + std::to_string(multiplier);
        rows.push_back({caption, caption, caption, caption, caption});
    }
    const Obj digits = hudscene::AlphaAppearance(
        hudscene::TextureOf(hudscene::TextBitmap(rows, 64, 32, 24, look::kText)));
    const Obj digitParent = hudscene::Group();
    p.Set(211, digitParent);
    for (int i = 0; i < 8; ++i) {
        const Obj node =
            hudscene::Translate(hudscene::Quad({kDigitBox.x, static_cast<int16_t>(kDigitBox.y - 2),
                                                kDigitBox.width, 32},
                                               digits, hudscene::RowOf(i, 8)),
                                {});
        p.Set(212 + i, node);
        // A new multiplier drops in from above.
        p.Set(220 + i, hudscene::MoveAnimation(node, {{0, 0, 6}, {150, 0, 0}}));
    }

    const Obj red = RingTexture({255, 40, 30});
    const Obj white = RingTexture({255, 255, 255});
    p.Set(240, red);
    p.Set(241, white);
    const Obj glowLook = hudscene::AlphaAppearance(red);
    p.Set(231, glowLook);
    const Box ringBox{static_cast<int16_t>(kWheelBox.x - 8), static_cast<int16_t>(kWheelBox.y - 8),
                      48, 48};
    const Obj glowMesh = hudscene::Quad(ringBox, glowLook);
    p.Set(230, glowMesh);
    p.Set(232, hudscene::Translate(glowMesh, {}));
    const Obj lostFade = Animate(glowLook, Channel::kOpacity, {{0, 255}, {833, 0}});
    const Obj raisedFade = Animate(glowLook, Channel::kOpacity, {{0, 255}, {500, 0}});
    p.Set(228, lostFade);
    p.Set(229, raisedFade);
    p.Set(207, Clock({lostFade}));
    p.Set(208, Clock({raisedFade}));

    const Obj halo = hudscene::AlphaAppearance(RingTexture(kOverdrive));
    for (int i = 0; i < 2; ++i) {
        const Obj node = hudscene::Translate(hudscene::Quad(ringBox, halo), {});
        p.Set(233 + i, node);
        p.Set(235 + i,
              hudscene::MoveAnimation(node, {{0, 0, 0}, {300, 0, i == 0 ? 3 : -3}, {600, 0, 0}}));
    }
    std::vector<Obj> parents;
    for (int i = 0; i < 3; ++i) {
        parents.push_back(hudscene::Group());
        p.Set(237 + i, parents.back());
    }
    parents.push_back(digitParent);
    return parents;
}

} // namespace

TARNWICK_PACKAGE(instrument_scene) {
    Description p("instrument-scene", packages::kInstrumentScene);
    p.DependsOn({packages::kAppTexts, packages::kSoftKeys, packages::kPackage135,
                 packages::kGameplayHud, packages::kPackage137, packages::kGameplayTexts,
                 packages::kInstrumentFirst, packages::kPlayLine});

    // Shared skin meshes.
    const Obj releasedBody = Trail(kDimmed, 1.0f);
    p.Set(83, releasedBody);
    p.Set(84, Trail(kDimmed, 0.25f));
    p.Set(85, Trail(kOverdrive, 1.0f));
    p.Set(86, Trail(kOverdrive, 0.25f));
    p.Set(87, Gem(kOverdrive, false));
    p.Set(88, Gem(kDimmed, false));
    p.Set(89, Trail(kDimmed, 0.25f));
    p.Set(90, Gem(kOverdrive, true));
    p.Set(91, Gem(kDimmed, true));
    for (int i = 0; i < 4; ++i) {
        p.Set(258 + i, Trail(kOverdrive, 0.25f));
        p.Set(262 + i, Trail(kOverdrive, static_cast<float>(i + 1)));
    }

    // The lanes: layers, own meshes, held tips and segments.
    std::vector<Obj> roadParts;
    std::vector<Obj> gemLayers;
    std::vector<Obj> trailLayers;
    std::vector<Obj> heldLayers;
    MeshForm road;
    for (int lane = 0; lane <= 4; ++lane) {
        const float x = (static_cast<float>(lane) - 2.0f) * kLaneSpacing;
        AddBox(road, {x - 0.015f, 0.0f, -2.0f}, {x + 0.015f, 0.01f, 12.0f}, kRoadEdge);
    }
    AddBox(road, {-kRoadHalfWidth, 0.0f, kPlayLine - 0.04f},
           {kRoadHalfWidth, 0.02f, kPlayLine + 0.04f}, kPlayLineColour);
    const Obj roadLines = Mesh(road);
    roadParts.push_back(roadLines);
    for (int lane = 0; lane < 4; ++lane) {
        const int base = 93 + 15 * lane;
        const Rgb colour = look::kLane[lane];
        const Obj trailLayer = Group();
        const Obj heldLayer = Group();
        const Obj gemLayer = Group();
        p.Set(base, trailLayer);
        p.Set(base + 1, heldLayer);
        p.Set(base + 2, gemLayer);
        p.Set(base + 3, Gem(colour, false));
        p.Set(base + 4, Trail(colour, 1.0f));
        p.Set(base + 5, Trail(colour, 0.25f));
        p.Set(base + 6, Gem(colour, true));
        for (int i = 0; i < 4; ++i) {
            p.Set(base + 7 + i, Trail(Mix(colour, {255, 255, 255}, 0.5f), 0.25f));
            p.Set(base + 11 + i,
                  Trail(Mix(colour, {255, 255, 255}, 0.3f), static_cast<float>(i + 1)));
        }
        // The gems ride on the road (in the group the game moves between the highways, below);
        // the trails and the held trails lie in views of their own (the same picture, seen
        // from the notes' fixed eye).
        const float x = (static_cast<float>(lane) - 1.5f) * kLaneSpacing;
        gemLayers.push_back(Translate(gemLayer, {x, 0.0f, 0.0f}));
        trailLayers.push_back(Translate(trailLayer, {x, kNotesShift.y, kNotesShift.z}));
        heldLayers.push_back(Translate(heldLayer, {x, kNotesShift.y, kNotesShift.z}));
    }

    // The highway's surface: the road (44) and its side strips (46) wear the main texture,
    // the lane bands (45) and the strip along the play line (47) the second one. Looks
    // change by the textures the game puts on these appearances.
    const Rgb surfaceColours[11][2] = {
        {{36, 40, 62}, {22, 24, 36}},      // 24 normal
        {{30, 80, 140}, {16, 44, 90}},     // 25 overdrive
        {{76, 40, 110}, {44, 22, 70}},     // 26 bass groove
        {{60, 90, 170}, {36, 50, 120}},    // 27 bass groove in overdrive
        {{150, 30, 30}, {90, 14, 14}},     // 28 danger
        {{70, 76, 106}, {50, 54, 80}},     // 29 second texture of normal and groove
        {{120, 220, 250}, {70, 160, 210}}, // 30 second texture of overdrive
        {{42, 46, 70}, {26, 28, 42}},      // 31 high-end normal and groove
        {{36, 90, 156}, {20, 50, 100}},    // 32 high-end overdrive
        {{0, 0, 0}, {0, 0, 0}},            // 33 not used
        {{170, 36, 36}, {100, 16, 16}},    // 34 high-end danger
    };
    std::vector<Obj> textures;
    for (int i = 0; i < 11; ++i) {
        textures.push_back(i == 9 ? nullptr
                                  : SurfaceTexture(surfaceColours[i][0], surfaceColours[i][1]));
        if (i != 9) {
            p.Set(24 + i, textures.back());
        }
    }
    const Obj surfaceLooks[4] = {AppearanceOf(-2, textures[0]), AppearanceOf(-1, textures[5]),
                                 AppearanceOf(-2, textures[0]), AppearanceOf(-1, textures[5])};
    for (int i = 0; i < 4; ++i) {
        p.Set(35 + i, surfaceLooks[i]);
    }
    std::vector<std::pair<float, float>> laneSpans;
    for (int lane = 0; lane < 4; ++lane) {
        const float x = (static_cast<float>(lane) - 1.5f) * kLaneSpacing;
        laneSpans.emplace_back(x - 0.2f, x + 0.2f);
    }
    const MeshForm lanesBands = Strips(laneSpans, -0.02f);
    const Obj surfaceMeshes[4] = {
        MeshWearing(Quad(-kRoadHalfWidth, kRoadHalfWidth, -2.0f, 12.0f, -0.03f), surfaceLooks[0]),
        MeshWearing(lanesBands, surfaceLooks[1]),
        MeshWearing(Quad(-kRoadHalfWidth - 0.3f, -kRoadHalfWidth, -2.0f, 12.0f, -0.03f),
                    surfaceLooks[2]),
        MeshWearing(
            Quad(-kRoadHalfWidth, kRoadHalfWidth, kPlayLine - 0.3f, kPlayLine - 0.05f, -0.01f),
            surfaceLooks[3]),
    };
    for (int i = 0; i < 4; ++i) {
        p.Set(44 + i, surfaceMeshes[i]);
    }
    // Cross-fades and danger: opacity keys on the surface appearances (the game points the
    // controllers at its animated copies).
    auto opacity = [](Obj target, std::vector<Key> keys) {
        return Animate(std::move(target), Channel::kOpacity, std::move(keys));
    };
    const std::vector<Key> fadeIn{{0, 0}, {333, 255}};
    const std::vector<Key> fadeOut{{0, 255}, {333, 0}};
    const std::vector<Key> pulse{{0, 0},     {300, 200},  {600, 90},  {900, 200},
                                 {1200, 90}, {1500, 200}, {1800, 90}, {2100, 200},
                                 {2400, 90}, {2700, 200}, {3000, 90}};
    std::vector<Obj> fadeInControllers, fadeOutControllers, dangerControllers;
    // 48-55: fade-in main 48, second 49, fade-out main 50, second 51, then 52-55 the same for
    // meshes 46 and 47; 78-81 danger: main 78, second 79, main 80, second 81.
    for (int half = 0; half < 2; ++half) {
        const Obj main = surfaceLooks[2 * half];
        const Obj second = surfaceLooks[2 * half + 1];
        const Obj c[4] = {opacity(main, fadeIn), opacity(second, fadeIn), opacity(main, fadeOut),
                          opacity(second, fadeOut)};
        for (int k = 0; k < 4; ++k) {
            p.Set(48 + 4 * half + k, c[k]);
        }
        fadeInControllers.insert(fadeInControllers.end(), {c[0], c[1]});
        fadeOutControllers.insert(fadeOutControllers.end(), {c[2], c[3]});
        const Obj d[2] = {opacity(main, pulse), opacity(second, pulse)};
        p.Set(78 + 2 * half, d[0]);
        p.Set(79 + 2 * half, d[1]);
        dangerControllers.insert(dangerControllers.end(), {d[0], d[1]});
    }
    p.Set(62, Clock(fadeInControllers));
    p.Set(63, Clock(fadeOutControllers));
    p.Set(82, Clock(dangerControllers));

    // The groove look of a high-end device playing bass: its own view sliding over the road,
    // drawn over the gems' view, so it colours the road's edges (42, see-through) and the lines
    // between the lanes (43) and leaves the gems' paths clear.
    const Obj grooveLooks[2] = {AppearanceOf(0, textures[2]), AppearanceOf(0, textures[2])};
    p.Set(40, grooveLooks[0]);
    p.Set(41, grooveLooks[1]);
    const float laneEdge = 2.0f * kLaneSpacing;
    const MeshForm grooveEdges = Strips(
        {{-kRoadHalfWidth, -laneEdge + 0.05f}, {laneEdge - 0.05f, kRoadHalfWidth}}, -0.005f, 160);
    const MeshForm grooveLines = Strips({{-kLaneSpacing - 0.05f, -kLaneSpacing + 0.05f},
                                         {-0.05f, 0.05f},
                                         {kLaneSpacing - 0.05f, kLaneSpacing + 0.05f}},
                                        -0.005f);
    const Obj grooveMeshes[2] = {MeshWearing(grooveEdges, grooveLooks[1]),
                                 MeshWearing(grooveLines, grooveLooks[0])};
    p.Set(42, grooveMeshes[0]);
    p.Set(43, grooveMeshes[1]);
    const Obj grooveControllers[4] = {
        opacity(grooveLooks[1], fadeIn), opacity(grooveLooks[0], fadeIn),
        opacity(grooveLooks[1], fadeOut), opacity(grooveLooks[0], fadeOut)};
    for (int i = 0; i < 4; ++i) {
        p.Set(58 + i, grooveControllers[i]);
    }
    p.Set(56, Clock({grooveControllers[0], grooveControllers[1]}));
    p.Set(57, Clock({grooveControllers[2], grooveControllers[3]}));

    // Lane flashes: a bright bar along each lane and a wide one, and an overdrive flash.
    const Obj flashTexture = SurfaceTexture({255, 255, 255}, {200, 220, 255});
    const Obj laneFlashLook = AppearanceOf(1, flashTexture);
    const Obj overdriveFlashLook = AppearanceOf(1, SurfaceTexture({160, 240, 255}, {90, 200, 250}));
    p.Set(66, laneFlashLook);
    p.Set(67, overdriveFlashLook);
    const Obj laneFlashParent = Group();
    p.Set(16, laneFlashParent);
    for (int i = 0; i < 5; ++i) {
        const bool wide = i == 4;
        const float x = wide ? 0.0f : (static_cast<float>(i) - 1.5f) * kLaneSpacing;
        const float half = wide ? kRoadHalfWidth : 0.12f;
        const Obj mesh = MeshWearing(Quad(-half, half, -2.0f, 12.0f, 0.005f), laneFlashLook);
        p.Set(68 + i, mesh);
        p.Set(10 + i, Translate(mesh, {x, 0.0f, 0.0f}));
    }
    const Obj overdriveFlashMesh = MeshWearing(
        Quad(-kRoadHalfWidth, kRoadHalfWidth, kPlayLine - 1.0f, kPlayLine + 0.3f, 0.01f),
        overdriveFlashLook);
    p.Set(73, overdriveFlashMesh);
    p.Set(15, Translate(overdriveFlashMesh, {0.0f, 0.0f, 0.0f}));
    const Obj laneFlashFade = opacity(laneFlashLook, {{0, 255}, {1000, 0}});
    const Obj overdriveFlashFade = opacity(overdriveFlashLook, {{0, 255}, {500, 160}, {1000, 0}});
    p.Set(76, laneFlashFade);
    p.Set(77, overdriveFlashFade);
    p.Set(74, Clock({laneFlashFade}));
    p.Set(75, Clock({overdriveFlashFade}));
    p.Set(64, NodeAnimation());
    p.Set(65, NodeAnimation());

    // The resting groups: 20, the lanes' gem layers, moves among 19 (in the solo highway's
    // view: the solo look at rest), 17 (in the trails' view, drawn over both highways: while a
    // transition or a flash runs) and 18 (in the highway's view: the normal look at rest).
    const Obj moving = Group(gemLayers);
    p.Set(20, moving);
    const Obj resting[3] = {Group(), Group({moving}), Group()};
    p.Set(17, resting[0]);
    p.Set(18, resting[1]);
    p.Set(19, resting[2]);

    // The normal and solo parents with the solo transition nodes, and the band multiplier's
    // anchor (moved between them).
    const Obj multiplierParent = Group();
    p.Set(319, multiplierParent);
    const Obj closing[2] = {Translate(Group(), {0.0f, 0.0f, 0.0f}),
                            Translate(Group(), {0.0f, 0.0f, 0.0f})};
    const Obj opening[2] = {Translate(Group(), {0.0f, 0.0f, 0.0f}),
                            Translate(Group(), {0.0f, 0.0f, 0.0f})};
    p.Set(280, closing[0]);
    p.Set(281, closing[1]);
    p.Set(282, opening[0]);
    p.Set(283, opening[1]);
    // Both parents lie in views keeping screen pixels over the highway's and the solo
    // highway's views, so the banners keep their size and are cut with the road they follow.
    const Obj normalParent = hudscene::Group({closing[0], closing[1], multiplierParent});
    const Obj soloParent = hudscene::Group();
    p.Set(276, normalParent);
    p.Set(277, soloParent);
    roadParts.insert(roadParts.begin(),
                     {surfaceMeshes[0], surfaceMeshes[2], surfaceMeshes[1], surfaceMeshes[3]});
    roadParts.insert(roadParts.end(), {laneFlashParent, resting[1]});

    // The views: the highway over the whole screen, the play strip at the bottom.
    packwriter::Viewport3DForm view;
    const float tilt = -0.33f; // radians about x: looking down the road
    view.eye = kHighwayEye;
    view.orientation = {std::cos(tilt / 2.0f), std::sin(tilt / 2.0f), 0.0f, 0.0f};
    view.front = 0.5f;
    view.back = 40.0f;
    view.halfHeight = 0.42f;
    const Obj highway3d = View3D(look::kScreen, view, Group(roadParts));
    p.Set(5, highway3d);
    p.Set(176, highway3d);
    const auto highwayView =
        Viewport(look::kScreen)->Add(highway3d)->Add(hudscene::ScreenView(normalParent));
    p.Set(7, highwayView);
    // The camera: its target flies from behind and above to the highway's eye in 533 ms.
    const Obj cameraTarget = Translate(Group(), view.eye);
    p.Set(175, cameraTarget);
    p.Set(174, NodeAnimation(Animation({packwriter::TrackBlock(
                                 packwriter::kTranslationTrack,
                                 {{0, {0.0f, 7.0f, 20.0f, 0.0f}},
                                  {533, {view.eye.x, view.eye.y, view.eye.z, 0.0f}}})}),
                             cameraTarget));
    // The solo highway: a golden road with the lanes' lines and the play line in its own
    // view, which grows over the highway from the top (its viewport cuts it); the gems ride on
    // it while the solo look rests.
    MeshForm soloRoad;
    AddBox(soloRoad, {-kRoadHalfWidth, -0.05f, -2.0f}, {kRoadHalfWidth, 0.0f, 12.0f}, {90, 70, 20});
    const Obj solo3d = View3D(look::kScreen, view,
                              Group({Mesh(soloRoad), roadLines, laneFlashParent, resting[2]}));
    p.Set(274, solo3d);
    const auto soloView = Viewport({0, 0, 320, 0})->Clip()->Add(hudscene::ScreenView(soloParent));
    p.Set(275, soloView);
    p.Set(278, Clock({Animate(highwayView, Channel::kSize, {{0, 320, 480}, {400, 320, 0}}, 2),
                      Animate(soloView, Channel::kSize, {{0, 320, 0}, {400, 320, 480}}, 2)}));
    p.Set(279, Clock({Animate(soloView, Channel::kSize, {{0, 320, 480}, {400, 320, 0}}, 2)}));
    // The trails' and held trails' views (the game puts them into viewports 323 and 322
    // while they have something to show) and the groove view.
    packwriter::Viewport3DForm notesView = view;
    notesView.eye = kNotesEye;
    trailLayers.push_back(Translate(resting[0], kNotesShift));
    p.Set(178, View3D(look::kScreen, notesView, Group(trailLayers)));
    p.Set(179, View3D(look::kScreen, notesView, Group(heldLayers)));
    p.Set(177, View3D(look::kScreen, view, Group({grooveMeshes[0], grooveMeshes[1]})));
    const auto grooveView = PassThrough(Viewport(look::kScreen));
    p.Set(23, grooveView);

    // The play line's parts in this package: a glow per lane flashing on a hit (173, hit
    // flashes 285-288) and four explosion sprites per lane (189-204, explosion animations
    // 242-257: normal first, normal second, overdrive first, overdrive second).
    using playlinelook::kButtonHeight;
    using playlinelook::kButtonWidth;
    using playlinelook::kLaneX;
    using playlinelook::kLineY;
    const auto sustainEffects = PassThrough(Viewport(look::kScreen));
    const auto trails = PassThrough(Viewport(look::kScreen));
    const auto glows = PassThrough(Viewport(look::kScreen));
    const auto explosions = PassThrough(Viewport(look::kScreen));
    std::vector<Obj> laneGlows;
    std::vector<Obj> laneBursts;
    for (int lane = 0; lane < 4; ++lane) {
        const auto glow = Hidden(IndexedSprite(
            {static_cast<int16_t>(kLaneX[lane] - kButtonWidth / 2),
             static_cast<int16_t>(kLineY - kButtonHeight / 2), kButtonWidth, kButtonHeight},
            From(packages::kPlayLine, 2), lane));
        glows->Add(glow);
        laneGlows.push_back(glow);
        p.Set(285 + lane,
              Clock({Animate(glow, Channel::kVisibility, {{0, 1}, {199, 1}, {200, 0}})}));
        for (int k = 0; k < 4; ++k) {
            const auto burst = Hidden(IndexedSprite({static_cast<int16_t>(kLaneX[lane] - 24),
                                                     static_cast<int16_t>(kLineY - 36), 48, 48},
                                                    From(packages::kPlayLine, 1), 0));
            explosions->Add(burst);
            if (k == 0) {
                laneBursts.push_back(burst);
            }
            p.Set(189 + 4 * lane + k, burst);
            p.Set(242 + 4 * lane + k,
                  Clock({Animate(burst, Channel::kVisibility, {{0, 1}, {249, 1}, {250, 0}}),
                         Animate(burst, Channel::kFrame, {{0, 0}, {250, 3}})}));
        }
    }
    p.Set(173, glows);

    // The camera's companions, each ending as it began (everything hidden), since the intro
    // and outro are also played to put their objects in their first pose:
    //   181, with the intro and when a failed player is saved: once the camera has arrived,
    //        the buttons light up from left to right;
    //   187, with the outro: a burst over every button;
    //   188, with the outro and when the player fails: all buttons flash as the camera leaves.
    {
        std::vector<Obj> lightUp;
        std::vector<Obj> bursts;
        std::vector<Obj> flash;
        std::vector<std::pair<int16_t, int16_t>> lightUpWindows;
        std::vector<std::pair<int16_t, int16_t>> burstWindows;
        std::vector<std::pair<int16_t, int16_t>> flashWindows;
        for (int lane = 0; lane < 4; ++lane) {
            const int32_t on = 533 + 100 * lane;
            lightUp.push_back(
                Animate(laneGlows[lane], Channel::kVisibility,
                        {{0, 0}, {on - 1, 0}, {on, 1}, {on + 199, 1}, {on + 200, 0}}));
            lightUpWindows.push_back({0, 1100});
            bursts.push_back(
                Animate(laneBursts[lane], Channel::kVisibility, {{0, 1}, {249, 1}, {250, 0}}));
            bursts.push_back(Animate(laneBursts[lane], Channel::kFrame, {{0, 0}, {250, 3}}));
            burstWindows.insert(burstWindows.end(), {{0, 260}, {0, 260}});
            flash.push_back(
                Animate(laneGlows[lane], Channel::kVisibility, {{0, 1}, {299, 1}, {300, 0}}));
            flashWindows.push_back({0, 310});
        }
        p.Set(181, Sequence(lightUp, lightUpWindows));
        p.Set(187, Sequence(bursts, burstWindows));
        p.Set(188, Sequence(flash, flashWindows));
    }
    p.Set(8, Clock({}));
    p.Set(9, Clock({}));
    p.Set(266, Clock({}));
    const auto background = Viewport(look::kScreen);
    p.Set(153, Viewport(look::kScreen));
    p.Set(154, background);
    const auto streak = Viewport({0, 0, 100, 40});
    // The overdrive meter: a bar across the screen under the head-up display's top row, its
    // fill (the game sizes the fill viewport from the energy, 7 pixels when empty) over a
    // dark track, and the ready indicator at its right end, pulsing while the energy can be
    // spent.
    const auto overdrive = PassThrough(Viewport(kOverdriveMeter));
    const auto overdriveFill = Viewport({0, 4, 7, 8})->Clip();
    overdriveFill->Add(Shape({0, 0, look::kScreenWidth, 8}, kOverdrive));
    const auto overdriveReady =
        Hidden(IndexedSprite({kOverdriveMeter.width - 16, 0, 16, 16}, ReadyIndicatorAtlas(), 0));
    overdrive->Add(Shape({0, 4, look::kScreenWidth, 8}, look::kPanel))
        ->Add(overdriveFill)
        ->Add(overdriveReady);
    const Obj readyPulse = std::make_shared<KeySequenceObject>(std::vector<bundle::Key>{
        {0, 0}, {kReadyPulseMs / 2 - 1, 0}, {kReadyPulseMs / 2, 1}, {kReadyPulseMs - 1, 1}});
    p.Set(157, Clock({std::make_shared<KeyControllerObject>(overdriveReady, Channel::kFrame,
                                                            readyPulse)}));
    p.Set(158, readyPulse);
    p.Set(159, Int(kReadyPulseMs));
    p.Set(160, overdriveFill);
    p.Set(161, overdriveReady);
    const auto crowd = Viewport({0, 58, 40, 200});
    const auto score = Viewport({100, 0, 120, 40});
    // The solo meter stands over the stage, above the far end of the highway where the gems
    // come in.
    const auto soloMeter = Hidden(Viewport({60, 70, 200, 60}));
    p.Set(3, streak);
    p.Set(4, overdrive);
    p.Set(155, crowd);
    p.Set(156, score);
    p.Set(165, soloMeter);
    p.Set(166, Clock({}));
    p.Set(167, Clock({}));
    p.Set(168, Clock({}));
    // The solo meter's texts (hidden until the meter shows them): the percentage large, the
    // rating under it, the points on the right with their label.
    const auto percentage =
        Hidden(TextObj({0, 2, 120, 30}, nullptr, {FontObj(look::TitleFont())}, {1, false}));
    const auto rating =
        Hidden(TextObj({0, 34, 120, 24}, nullptr, {FontObj(look::BodyAccentFont())}, {1, false}));
    const auto points =
        Hidden(TextObj({124, 26, 76, 30}, nullptr, {FontObj(look::HudDigitFont())}, {1, false}));
    const auto pointsLabel = Hidden(TextObj(
        {124, 2, 76, 22}, bundle::String(Text5{"Punkte", "Points", "Puntos", "Points", "Punti"}),
        {FontObj(look::SmallFont())}, {1, false}));
    soloMeter->Add(Shape({0, 0, 200, 60}, look::kPanel, 200))
        ->Add(percentage)
        ->Add(rating)
        ->Add(points)
        ->Add(pointsLabel);
    p.Set(169, percentage);
    p.Set(170, rating);
    p.Set(171, points);
    p.Set(172, pointsLabel);

    // The intro's song title and band with the instrument's icon under them.
    const auto title =
        TextObj({0, 96, look::kScreenWidth, 30}, nullptr, {FontObj(look::TitleFont())}, {1, false});
    const auto band =
        TextObj({0, 128, look::kScreenWidth, 24}, nullptr, {FontObj(look::BodyFont())}, {1, false});
    const auto icon = IndexedSprite({144, 156, 32, 32}, InstrumentIcons(), 0);
    p.Set(162, title);
    p.Set(163, band);
    p.Set(164, icon);
    for (int instrument = 0; instrument < 4; ++instrument) {
        p.Set(182 + instrument, Int(instrument));
    }
    // The first intro sequence shows them for 3.5 s.
    const std::vector<Key> shown{{0, 1}, {3500, 1}, {3501, 0}};
    p.Set(180, Sequence({Animate(title, Channel::kVisibility, shown),
                         Animate(band, Channel::kVisibility, shown),
                         Animate(icon, Channel::kVisibility, shown)},
                        {{0, 4000}, {0, 4000}, {0, 4000}}));

    // Viewports the game fills: it puts 284 under 6, the held trails' view into 322 and the
    // trails' view into 323.
    const auto extraParent = PassThrough(Viewport(look::kScreen));
    p.Set(6, extraParent);
    p.Set(284, Viewport(look::kScreen));
    p.Set(322, sustainEffects);
    p.Set(323, trails);

    std::vector<Obj> hudAnchors = StreakMeter(p, streak);
    const Obj anchors[2] = {hudscene::Group(), hudscene::Group()};
    p.Set(320, anchors[0]);
    p.Set(321, anchors[1]);
    // The star rating's package lays the five stars out under the vocal scene's score (x 204
    // to 312, y 40 to 60). Here that row is the overdrive meter's, whose fill and ready lamp
    // reach the right edge, so the stars' anchor moves them into the free top right corner
    // beside the score box: x 212 to 320, y 10 to 30 (their hop lifts them 4 more).
    hudAnchors.insert(hudAnchors.end(),
                      {anchors[0], hudscene::Translate(anchors[1], kStarsOffset)});

    // The soft keys: the select key is not used in play (hidden); the clear key is the pause
    // button, at the bottom left where the loading tips tell the player to find it, with the
    // pause label. The game shows it while something is left to play.
    const auto select = softkeys::UnusedKey(softkeys::kSelect);
    const auto pause = Selection(
        {0, look::kScreenHeight - look::kSoftKeyHeight, look::kSoftKeyWidth, look::kSoftKeyHeight},
        static_cast<int16_t>(kPauseCommand));
    pause->Add(Sprite({0, 0, look::kSoftKeyWidth, look::kSoftKeyHeight},
                      From(softkeys::kPackage, softkeys::kButtonEntry)));
    pause->Add(IndexedSprite({(look::kSoftKeyWidth - look::kSoftKeyLabelWidth) / 2, 0,
                              look::kSoftKeyLabelWidth, look::kSoftKeyHeight},
                             From(softkeys::kPackage, softkeys::kLabelsEntry), softkeys::kPause));
    p.Set(1, select);
    p.Set(2, pause);

    // The root: an opaque backdrop under everything, so that every pixel is drawn every frame
    // whatever the stage behind the road shows.
    p.Set(0, Viewport(look::kScreen)
                 ->Add(Shape(look::kScreen, look::kBackground))
                 ->Add(background)
                 ->Add(highwayView)
                 ->Add(soloView)
                 ->Add(grooveView)
                 ->Add(trails)
                 ->Add(sustainEffects)
                 ->Add(glows)
                 ->Add(explosions)
                 ->Add(From(packages::kPlayLine, 4))
                 ->Add(streak)
                 ->Add(overdrive)
                 ->Add(crowd)
                 ->Add(score)
                 ->Add(soloMeter)
                 ->Add(extraParent)
                 ->Add(hudscene::ScreenView(hudscene::Group(hudAnchors)))
                 ->Add(title)
                 ->Add(band)
                 ->Add(icon)
                 ->Add(select)
                 ->Add(pause));
    return p;
}
