// Package 0x218043: the solo tour's screen, a turning planet over the list of cities or of a
// city's gigs.
//   0 root, 1-2 soft keys
//   3 the planet view (3D); its scene: a spinning rotation node (animation 13) holding the
//     switch rotation node (animation 12, one turn in 666 ms) holding
//   4 the planet group: the globe and its ring, and (placed by the screen) one city mesh
//   5 the title, 6 total fans, 7 total stars (in the header, 23 high)
//   8 the locked-city panel (hidden) holding 9 the stars still needed
//   10 the list frame, 11 the city-list window
//   12-18 the planet animations (12 the city switch, 13 the spin; 14-18 empty)
//   19-23 the city meshes (a marker on the globe at each city's place)
//   24 the city list (a selector), 25-29 the gig lists of cities 0-4
//   30 the row separator, 31 the selected look's lines (3 frames), 32 its fill (3 frames),
//   33 the lock icon, 35 the stars (0 earned, 1 not)
//   36-41 fonts of the city rows, 42-48 fonts of the gig rows
//   49-54 the frame pieces: fill, left edge, right edge, bottom edge, bottom-left, bottom-right

#include <algorithm>
#include <cmath>

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/packwriter/SceneWriter.h"

using namespace bundle;

namespace {

using packwriter::MeshForm;
using packwriter::Vec3;

constexpr int16_t kListW = 239;       // the English list width; the screen sets the language's
constexpr int16_t kWidestListW = 257; // the Spanish one, the widest
constexpr int16_t kFrameTop = 110;
constexpr int16_t kFrameH = 434; // 342 + 92
// How far above the frame's top its pieces begin (hidden by the frame's clip).
constexpr int16_t kFrameHidden = 60;
constexpr int16_t kPiece = 15;
constexpr float kPi = 3.14159265f;

Obj Group(std::vector<Obj> children) {
    return Written(packwriter::kGroupNodeType, [children](PackageWriter& w, WriteContext& context) {
        std::vector<packwriter::ObjectRef> refs;
        for (const Obj& c : children) {
            refs.push_back(RefTo(c, context));
        }
        packwriter::WriteGroup(w, false, true, refs);
    });
}
Obj Translation(Obj child, Vec3 at) {
    return Written(packwriter::kTranslationNodeType,
                   [child, at](PackageWriter& w, WriteContext& context) {
                       packwriter::WriteTranslation(w, false, RefTo(child, context), at);
                   });
}
Obj Rotation(Obj child) {
    return Written(packwriter::kRotationNodeType, [child](PackageWriter& w, WriteContext& context) {
        packwriter::WriteRotation(w, false, RefTo(child, context), {1, 0, 0, 0});
    });
}
// A node animation (type 107): the animation and the node it drives, no nested ones.
Obj NodeAnimation(Obj animation, Obj node) {
    return Written(107, [animation, node](PackageWriter& w, WriteContext& context) {
        RefTo(animation, context)(w, true);
        RefTo(node, context)(w, true);
        w.Int32(0);
    });
}
// One turn about the vertical axis over `ms`, in three thirds; looped when asked.
Obj Turn(int32_t ms, bool loop) {
    std::vector<packwriter::TrackKey> keys;
    for (int i = 0; i <= 3; ++i) {
        const float half = static_cast<float>(i) * 2 * kPi / 3 / 2;
        keys.push_back({ms * i / 3, {std::cos(half), 0, std::sin(half), 0}});
    }
    std::vector<int16_t> block = packwriter::TrackBlock(packwriter::kRotationTrack, keys);
    if (loop) {
        block[7] = static_cast<int16_t>(ms >> block[5]);
    }
    return Animation({block});
}

void AddVertex(MeshForm& m, Vec3 p, Rgb c) {
    m.vertices.positions.push_back(p);
    m.vertices.colours.insert(m.vertices.colours.end(), {c.r, c.g, c.b, 255});
}

// A globe of latitude bands, sea blue with green land bands.
MeshForm Globe(float radius) {
    MeshForm m;
    constexpr int kRings = 10;
    constexpr int kSegments = 16;
    for (int r = 0; r <= kRings; ++r) {
        const float lat = kPi * static_cast<float>(r) / kRings - kPi / 2;
        for (int s = 0; s <= kSegments; ++s) {
            const float lon = 2 * kPi * static_cast<float>(s) / kSegments;
            const bool land = ((r + s / 3) % 3 == 0) && r > 1 && r < kRings - 1;
            const Rgb c = land ? Rgb{70, 160, 90} : Rgb{40, 90, 170};
            AddVertex(m,
                      {radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                       radius * std::cos(lat) * std::sin(lon)},
                      c);
        }
    }
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const auto a = static_cast<uint16_t>(r * (kSegments + 1) + s);
            const auto b = static_cast<uint16_t>(a + kSegments + 1);
            m.indices.insert(m.indices.end(),
                             {a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b,
                              static_cast<uint16_t>(b + 1)});
        }
    }
    m.radius = radius;
    return m;
}

// A flat ring round the globe.
MeshForm Ring(float inner, float outer) {
    MeshForm m;
    constexpr int kSegments = 24;
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / kSegments;
        AddVertex(m, {inner * std::cos(a), 0, inner * std::sin(a)}, look::kPanelEdge);
        AddVertex(m, {outer * std::cos(a), 0, outer * std::sin(a)}, look::kPanelEdge);
    }
    for (int s = 0; s < kSegments; ++s) {
        const auto a = static_cast<uint16_t>(2 * s);
        m.indices.insert(m.indices.end(),
                         {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                          static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1),
                          static_cast<uint16_t>(a + 3)});
    }
    m.radius = outer;
    return m;
}

// A small pyramid marking a city, pointing out of the globe along +z.
MeshForm Marker() {
    MeshForm m;
    const float s = 0.12f;
    AddVertex(m, {-s, -s, 0}, look::kAccent);
    AddVertex(m, {s, -s, 0}, look::kAccent);
    AddVertex(m, {s, s, 0}, look::kAccent);
    AddVertex(m, {-s, s, 0}, look::kAccent);
    AddVertex(m, {0, 0, 0.3f}, look::kText);
    m.indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 2, 1, 0, 3, 2};
    m.radius = 0.35f;
    return m;
}

Image Strip(int cells, int w, int h, const std::vector<Rgba>& colours) {
    Image strip(cells * w, h);
    for (int i = 0; i < cells; ++i) {
        strip.FillRect(i * w, 0, w, h, colours[static_cast<size_t>(i) % colours.size()]);
    }
    return strip;
}

Image Lock() {
    Image lock(26, 30);
    const auto ink = Opaque(look::kTextDim);
    lock.RoundedRect(3, 13, 20, 16, 3, ink);
    lock.RoundedFrame(6, 2, 14, 18, 6, 3, ink);
    return lock;
}

Image Stars() {
    Image strip(36, 18);
    for (int f = 0; f < 2; ++f) {
        const auto ink = Opaque(f == 0 ? look::kAccent : look::kPanelEdge);
        const float x = static_cast<float>(f * 18);
        strip.Triangle(x + 9, 1, x + 3, 16, x + 15, 16, ink);
        strip.Triangle(x + 1, 6, x + 17, 6, x + 9, 13, ink);
    }
    return strip;
}

// A one-colour piece of the frame; its picture may be wider than the piece, for a screen that
// widens the piece to its language's list width.
Obj Piece(Box box, Rgb colour, int16_t pictureWidth = 0) {
    Image image(std::max(box.width, pictureWidth), box.height);
    image.Fill(Opaque(colour));
    return Sprite(box, Bitmap(image, BitmapFormat::kRgb565));
}

} // namespace

TARNWICK_PACKAGE(tour_screen) {
    Description p("tour-screen", packages::kTourScreen);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage26,
                 packages::kPackage44});

    // The planet.
    const Obj globe = Mesh(Globe(1.0f));
    const Obj ring = Mesh(Ring(1.25f, 1.45f));
    const Obj planet = Group({globe, ring});
    const Obj switcher = Rotation(planet);
    const Obj spinner = Rotation(switcher);
    packwriter::Viewport3DForm view;
    view.eye = {0, 0.6f, 4.2f};
    view.orientation = {std::cos(-0.07f), std::sin(-0.07f), 0, 0};
    view.front = 0.5f;
    view.back = 20.0f;
    view.halfHeight = 0.5f;
    const Obj planetView = View3D({0, 24, 320, 86}, view, spinner);

    // Header, title, panel.
    auto header = Viewport({0, 0, 320, 23});
    // The totals begin with the fans and star pictures of their font.
    const Obj counts = FontObj(look::WithCounts(look::BodyFont()));
    auto fans = TextObj({0, 0, 0, 23}, nullptr, {counts});
    auto stars = TextObj({0, 0, 0, 23}, nullptr, {counts});
    header->Add(stars);
    header->Add(fans);
    auto title = TextObj({12, 28, 200, 26}, From(packages::kMenuTexts, 292),
                         {From(packages::kMenuFonts, MenuFontsEntries::kTitle)});
    auto needed = TextObj({200, 8, 60, 24}, nullptr, {From(packages::kMenuFonts, 36)});
    auto panel = Hidden(Viewport({20, 60, 280, 40}));
    panel->Add(Shape({0, 0, 280, 40}, look::kPanelWarning));
    panel->Add(TextObj({10, 8, 180, 24}, From(packages::kMenuTexts, 186),
                       {From(packages::kMenuFonts, 35)}));
    panel->Add(needed);

    // The frame and the lists. The screen makes the frame's pieces 92 pixels taller than the
    // list with its bottom margin; they begin kFrameHidden pixels above the frame's top, cut
    // off by the frame, so that the frame closes a little below the last row, above the soft
    // keys, rather than 92 pixels further down.
    const Obj fill =
        Piece({kPiece, -kFrameHidden, kListW, kFrameH - kPiece}, look::kPanel, kWidestListW);
    const Obj left = Piece({0, -kFrameHidden, kPiece, kFrameH}, look::kPanelEdge);
    const Obj right = Piece({kPiece + kListW, -kFrameHidden, kPiece, kFrameH}, look::kPanelEdge);
    const Obj bottom = Piece({kPiece, kFrameH - kPiece - kFrameHidden, kListW, kPiece},
                             look::kPanelEdge, kWidestListW);
    const Obj bottomLeft =
        Piece({0, kFrameH - kPiece - kFrameHidden, kPiece, kPiece}, look::kPanelEdge);
    const Obj bottomRight =
        Piece({kListW, kFrameH - kPiece - kFrameHidden, kPiece, kPiece}, look::kPanelEdge);
    auto cityList = List({0, 0, kListW, 287}, true, true, 5);
    auto cityWindow = Viewport({kPiece, 10, kListW, 300});
    cityWindow->Add(cityList);
    auto frame = Viewport({10, kFrameTop, 284, kFrameH})->Clip();
    for (const Obj& piece : {fill, left, right, bottom, bottomLeft, bottomRight}) {
        frame->Add(piece);
    }
    frame->Add(cityWindow);
    std::vector<std::shared_ptr<ListNode>> gigLists;
    for (int c = 0; c < 5; ++c) {
        auto gigs = Hidden(List({kPiece, 10, kListW, 287}, false, true, 8));
        frame->Add(gigs);
        gigLists.push_back(gigs);
    }

    // City meshes: markers round the globe's equator and tropics.
    const Obj marker = Mesh(Marker());
    std::vector<Obj> cities;
    for (int c = 0; c < 5; ++c) {
        const float lon = 2 * kPi * static_cast<float>(c) / 5;
        const float lat = (c % 2 == 0 ? 0.35f : -0.25f);
        cities.push_back(Translation(
            marker, {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)}));
    }

    ScreenFrame screen;
    screen.Start(p, {planetView, header, title, frame, panel});
    p.Add(planetView);                                // 3
    p.Add(planet);                                    // 4
    p.Add(title);                                     // 5
    p.Add(fans);                                      // 6
    p.Add(stars);                                     // 7
    p.Add(panel);                                     // 8
    p.Add(needed);                                    // 9
    p.Add(frame);                                     // 10
    p.Add(cityWindow);                                // 11
    p.Add(NodeAnimation(Turn(666, false), switcher)); // 12
    p.Add(NodeAnimation(Turn(24000, true), spinner)); // 13
    for (int a = 14; a <= 18; ++a) {
        p.Add(NodeAnimation(nullptr, nullptr));
    }
    for (const Obj& city : cities) { // 19-23
        p.Add(city);
    }
    p.Add(cityList);                    // 24
    for (const auto& gigs : gigLists) { // 25-29
        p.Add(gigs);
    }
    p.Add(Bitmap(Strip(1, 190, 1, {Opaque(look::kPanelEdge)})));      // 30
    p.Add(Atlas(Strip(3, 8, 2, {Opaque(look::kAccent)}), 8));         // 31
    p.Add(Atlas(Strip(3, 8, 8, {Opaque(look::kPanelEdge, 200)}), 8)); // 32
    p.Add(Bitmap(Lock()));                                            // 33
    p.Set(35, Atlas(Stars(), 18));                                    // 35
    // The city names, condensed to fit their narrow slot: unlocked, locked, locked selected.
    for (const Rgb colour : {look::kText, look::kTextDisabled, look::kAccent}) { // 36-38
        p.Add(FontObj(look::CityNameFont(colour)));
    }
    // The star counts of the city rows end with the star picture of their font.
    p.Add(counts);                                              // 39
    p.Add(FontObj(look::WithCounts(look::MenuDisabledFont()))); // 40
    p.Add(FontObj(look::WithCounts(look::MenuSelectedFont()))); // 41
    // The gig rows' song and band names, on lines 18 pixels apart: unlocked, locked, locked
    // selected; then three spare slots and the difficulty.
    for (const Rgb colour : {look::kText, look::kTextDisabled, look::kAccent}) { // 42-44
        p.Add(FontObj(look::CityNameFont(colour)));
    }
    for (int f : {33, 33, 33, 67}) { // 45-48
        p.Add(From(packages::kMenuFonts, f));
    }
    for (const Obj& piece : {fill, left, right, bottom, bottomLeft, bottomRight}) { // 49-54
        p.Add(piece);
    }
    return p;
}
