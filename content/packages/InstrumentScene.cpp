// Package 0x330066: the instrument game scene. The highway is a 3D view over the whole screen
// looking down a dark road of four coloured lanes from behind the play line; gems travel
// along +z towards the camera. The scene graph: the road mesh, a bar across the road at the
// play line, and per lane a translation to the lane's centre holding the lane's three layers
// (trail, held trail, gem), which the game fills with its notes at run time.
//
// Entries the game reads (everything else is empty):
//   0 root viewport; 7 the highway's viewport; 5 the highway's 3D view (rendered component 0)
//   3, 4, 155, 156, 153, 154, 165: head-up display viewports (streak, overdrive, crowd, score,
//       background, solo meter = rendered component 1)
//   8, 9 the scroll animations' time systems; 266 the background animation's time system
//   83-91 the shared skin meshes (released trail 83, 84; overdrive trail 85, 86; overdrive gem
//       87; missed gem 88; missed tip 89; overdrive hammer-on 90; released hammer-on 91)
//   93 + 15 lane .. + 14: layers 0-2, gem 3, body 4, tip 5, hammer-on gem 6, held tips 7-10,
//       trail segments 11-14 (one to four eighths long)
//   258-261 overdrive held tips, 262-265 overdrive trail segments
//   319, 320, 321 the head-up display's 3D anchors
// Each mesh entry is a group holding its mesh (the game hands groups to its notes).

#include <algorithm>
#include <cmath>

#include "content/Look.h"
#include "tools/packwriter/SceneWriter.h"

using namespace bundle;
using packwriter::MeshForm;
using packwriter::Vec3;

namespace {

// Lane centres along x and the road's width.
constexpr float kLaneSpacing = 0.6f;
constexpr float kRoadHalfWidth = 1.3f;
// Where the play line lies along z (the game's distance from where gems appear).
constexpr float kPlayLine = 8.18670654296875f;
constexpr float kEighth = 1.25f;

class GroupObject : public Node {
public:
    GroupObject(std::vector<Obj> children, bool visible) : mChildren(std::move(children)), mVisible(visible) {}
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
        {{6, 7, 3, 2}, 1.0f},  // top (+y)
        {{4, 5, 7, 6}, 0.7f},  // front (+z)
        {{1, 0, 2, 3}, 0.5f},  // back
        {{5, 1, 3, 7}, 0.6f},  // right
        {{0, 4, 6, 2}, 0.6f},  // left
    };
    for (const Face& face : kFaces) {
        const auto first = static_cast<uint16_t>(mesh.vertices.positions.size());
        for (int corner : face.corners) {
            mesh.vertices.positions.push_back({(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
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
    mesh.radius = std::max({std::fabs(low.x), std::fabs(high.x), std::fabs(low.z), std::fabs(high.z), 1.0f}) * 2.0f;
}

Obj BoxMesh(Vec3 low, Vec3 high, Rgb colour) {
    MeshForm mesh;
    AddBox(mesh, low, high, colour);
    return Group({Mesh(mesh)});
}

Rgb Mix(Rgb a, Rgb b, float t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::round(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A gem: a flat slab centred on its place. A hammer-on is narrower and brighter.
Obj Gem(Rgb colour, bool hammerOn) {
    const float half = hammerOn ? 0.17f : 0.24f;
    return BoxMesh({-half, 0.0f, -0.12f}, {half, 0.12f, 0.12f}, hammerOn ? Mix(colour, {255, 255, 255}, 0.45f) : colour);
}

// A trail piece `eighths` long going back (-z) from its origin.
Obj Trail(Rgb colour, float eighths) {
    return BoxMesh({-0.06f, 0.02f, -kEighth * eighths}, {0.06f, 0.06f, 0.0f}, colour);
}

constexpr Rgb kRoad{28, 30, 44};
constexpr Rgb kRoadEdge{120, 126, 160};
constexpr Rgb kPlayLineColour{230, 230, 240};
constexpr Rgb kOverdrive{120, 230, 255};
constexpr Rgb kDimmed{110, 110, 120};

} // namespace

TARNWICK_PACKAGE(instrument_scene) {
    Description p("instrument-scene", 0x330066);
    p.DependsOn({0x804f8082, 0x1a0034, 0x805c0087, 0x36806d, 0x448089, 0x80548084, 0x338067, 0x35006a});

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
    MeshForm road;
    AddBox(road, {-kRoadHalfWidth, -0.05f, -2.0f}, {kRoadHalfWidth, 0.0f, 12.0f}, kRoad);
    for (int lane = 0; lane <= 4; ++lane) {
        const float x = (static_cast<float>(lane) - 2.0f) * kLaneSpacing;
        AddBox(road, {x - 0.015f, 0.0f, -2.0f}, {x + 0.015f, 0.01f, 12.0f}, kRoadEdge);
    }
    AddBox(road, {-kRoadHalfWidth, 0.0f, kPlayLine - 0.04f}, {kRoadHalfWidth, 0.02f, kPlayLine + 0.04f},
           kPlayLineColour);
    roadParts.push_back(Mesh(road));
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
            p.Set(base + 11 + i, Trail(Mix(colour, {255, 255, 255}, 0.3f), static_cast<float>(i + 1)));
        }
        const float x = (static_cast<float>(lane) - 1.5f) * kLaneSpacing;
        roadParts.push_back(Translate(Group({trailLayer, heldLayer, gemLayer}), {x, 0.0f, 0.0f}));
    }

    // The views: the highway over the whole screen, the play strip at the bottom.
    packwriter::Viewport3DForm view;
    const float tilt = -0.33f; // radians about x: looking down the road
    view.eye = {0.0f, 2.4f, 11.6f};
    view.orientation = {std::cos(tilt / 2.0f), std::sin(tilt / 2.0f), 0.0f, 0.0f};
    view.front = 0.5f;
    view.back = 40.0f;
    view.halfHeight = 0.42f;
    const Obj highway3d = View3D(look::kScreen, view, Group(roadParts));
    p.Set(5, highway3d);
    const auto highwayView = Viewport(look::kScreen)->Add(highway3d);
    p.Set(7, highwayView);
    p.Set(8, Clock({}));
    p.Set(9, Clock({}));
    p.Set(266, Clock({}));
    p.Set(0, Viewport(look::kScreen)->Add(highwayView));
    p.Set(3, Viewport({0, 0, 100, 40}));
    p.Set(4, Viewport({220, 0, 100, 40}));
    p.Set(153, Viewport(look::kScreen));
    p.Set(154, Viewport(look::kScreen));
    p.Set(155, Viewport({0, 40, 40, 200}));
    p.Set(156, Viewport({100, 0, 120, 40}));
    p.Set(165, Hidden(Viewport({60, 120, 200, 60})));
    p.Set(319, Group());
    p.Set(320, Group());
    p.Set(321, Group());
    return p;
}
