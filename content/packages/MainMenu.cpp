// Package 0x1a8035: the main menu.
//   0 the root viewport: background, 3D stage, title, mode list, badge, soft key
//   1 the select soft key and 2 the clear soft key, both hidden and without a command (a tap on
//     a row opens it; the main menu has no way back)
//   3 the mode scroller: rows of subtype 3 (the more-games row 5), caption as child 0
//   4 the highlight animation; 5 the badge viewport (child 0 the disc, child 1 the number)
//   6 the background animation; 7 the background view (a viewport holding the 3D stage)
//   8-15 the node animations of the background, looping: 8 the stage swaying about its
//     vertical axis, 9-12 the four equaliser bars rising and sinking, 13-15 three lights
//     drifting high above them, between the title and the mode list

#include <cmath>

#include "content/Figures.h"
#include "content/Look.h"
#include "content/SoftKeys.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kRowHeight = 42;
constexpr int16_t kListTop = 96;

struct Mode {
    int16_t command;
    int text;
    int8_t subtype;
    int font;
};
// Quick play, tour, local band, leaderboards, store, options, extras, more games.
constexpr Mode kModes[] = {
    {4, 4, 3, 42},  {5, 5, 3, 42},   {9, 6, 3, 42},    {48, 7, 3, 42},
    {30, 8, 3, 42}, {-21, 9, 3, 42}, {-20, 10, 3, 42}, {-33, 11, 5, 45},
};
constexpr int kModeCount = static_cast<int>(sizeof(kModes) / sizeof(kModes[0]));

Image BadgeDiscs() {
    Image strip(26 + 28, 26);
    strip.Circle(13.0f, 13.0f, 12.5f, Opaque({210, 40, 40}));
    strip.RoundedRect(26, 0, 28, 26, 12.5f, Opaque({210, 40, 40}));
    return strip;
}

constexpr float kPi = 3.14159265f;

// The stage turns 12 degrees each way about the vertical axis and back in 8 seconds.
std::vector<int16_t> SwayTrack() {
    constexpr int32_t kPeriod = 8000;
    std::vector<packwriter::TrackKey> keys;
    for (int i = 0; i <= 4; ++i) {
        const float angle = 12.0f * kPi / 180.0f * std::sin(static_cast<float>(i) * kPi / 2);
        keys.push_back({kPeriod * i / 4, {std::cos(angle / 2), 0, std::sin(angle / 2), 0}});
    }
    return packwriter::TrackBlock(packwriter::kRotationTrack, keys, kPeriod);
}

// Bar `lane` sinks into the floor and rises again, each bar at its own pace.
std::vector<int16_t> BarTrack(int lane) {
    const int32_t periods[4] = {900, 1300, 700, 1100};
    const float depths[4] = {0.7f, 1.2f, 0.5f, 0.9f};
    const int32_t period = periods[lane];
    const float x = -1.5f + static_cast<float>(lane);
    return packwriter::TrackBlock(
        packwriter::kTranslationTrack,
        {{0, {x, 0, 0, 0}}, {period / 2, {x, -depths[lane], 0, 0}}, {period, {x, 0, 0, 0}}},
        period);
}

// Where light `l` hangs at phase 0 (left) or 1 (right): high over the stage, in the band
// between the title and the mode list, so that it never passes behind a row's caption.
packwriter::Vec3 LightPlace(int l, int phase) {
    const float x = -1.2f + 1.2f * static_cast<float>(l) + (phase == 0 ? -0.4f : 0.4f);
    return {x, 2.86f + 0.04f * static_cast<float>(l % 2), -0.4f};
}

// Light `l` drifts from side to side.
std::vector<int16_t> LightTrack(int l) {
    const int32_t period = 3000 + 700 * l;
    const packwriter::Vec3 a = LightPlace(l, l % 2);
    const packwriter::Vec3 b = LightPlace(l, 1 - l % 2);
    return packwriter::TrackBlock(
        packwriter::kTranslationTrack,
        {{0, {a.x, a.y, a.z, 0}}, {period / 2, {b.x, b.y, b.z, 0}}, {period, {a.x, a.y, a.z, 0}}},
        period);
}

} // namespace

TARNWICK_PACKAGE(main_menu) {
    Description p("main-menu", packages::kMainMenu);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage14,
                 packages::kPackage15, packages::kPackage33, packages::kSubMenuDecoration});

    // The stage: a floor, four bars and three lights, each moving part on a translation node,
    // all under a rotation node that sways.
    std::vector<Obj> parts = {Mesh(figures::StageFloor())};
    std::vector<Obj> bars;
    for (int lane = 0; lane < 4; ++lane) {
        bars.push_back(Translation3D(Mesh(figures::StageBar(lane)),
                                     {-1.5f + static_cast<float>(lane), 0.0f, 0.0f}));
        parts.push_back(bars.back());
    }
    std::vector<Obj> lights;
    for (int l = 0; l < 3; ++l) {
        lights.push_back(Translation3D(Mesh(figures::StageLight()), LightPlace(l, 0)));
        parts.push_back(lights.back());
    }
    const Obj sway = Rotation3D(Group3D(parts), {1, 0, 0, 0});

    packwriter::Viewport3DForm view;
    view.eye = {0.0f, 0.6f, 6.0f};
    view.front = 0.5f;
    view.back = 30.0f;
    view.halfHeight = 0.55f;
    // The 3D view in a viewport of its own, the view the menu redraws every tick.
    const auto stage = Viewport(look::kScreen);
    stage->Add(View3D(look::kScreen, view, sway));

    const int16_t listHeight = kModeCount * kRowHeight;
    auto window = Viewport({0, 0, look::kScreenWidth, listHeight})->Clip();
    std::vector<Obj> rows;
    for (int i = 0; i < kModeCount; ++i) {
        const Mode& mode = kModes[i];
        auto row =
            Selection({0, static_cast<int16_t>(i * kRowHeight), look::kScreenWidth, kRowHeight},
                      mode.command);
        row->Subtype(mode.subtype);
        row->Add(TextObj({0, 10, look::kScreenWidth, 22}, From(packages::kMenuTexts, mode.text),
                         {From(packages::kMenuFonts, mode.font)}, {1, false}));
        row->Add(Shape({60, kRowHeight - 1, 200, 1}, look::kPanelEdge));
        window->Add(row);
        rows.push_back(row);
    }
    auto list = Scroller({0, kListTop, look::kScreenWidth, listHeight}, kModeCount, kRowHeight);
    list->Add(window);
    list->Window(window)->Elements(rows);

    auto badge = Hidden(Viewport({284, 36, 26, 26}));
    badge->Add(IndexedSprite({0, 0, 28, 26}, Atlas(BadgeDiscs(), 26)));
    badge->Add(TextObj({0, 4, 26, 18}, nullptr, {From(packages::kMenuFonts, 35)}));

    // A tap on a row opens it at once, so nothing waits for ✓ to confirm it, and the main menu
    // has no way back: both soft keys are unused.
    auto select = softkeys::UnusedKey(softkeys::kSelect);
    auto clear = softkeys::UnusedKey(softkeys::kClear);
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(stage);
    root->Add(Shape({0, kListTop - 8, look::kScreenWidth, listHeight + 16}, look::kShadow, 150));
    root->Add(TextObj({0, 34, look::kScreenWidth, 30}, bundle::String("TARNWICK"),
                      {From(packages::kMenuFonts, MenuFontsEntries::kTitle)}, {1, false}));
    root->Add(list);
    root->Add(badge);
    root->Add(select);
    root->Add(clear);

    p.Add(root);
    p.Add(select);
    p.Add(clear);
    p.Set(3, list);
    p.Set(4, Clock({}));
    p.Set(5, badge);
    p.Set(6, Clock({}));
    p.Set(7, stage);
    p.Set(8, NodeAnimationObj(TransformAnimation({SwayTrack()}), sway));
    for (int lane = 0; lane < 4; ++lane) {
        p.Set(9 + lane, NodeAnimationObj(TransformAnimation({BarTrack(lane)}),
                                         bars[static_cast<size_t>(lane)]));
    }
    for (int l = 0; l < 3; ++l) {
        p.Set(13 + l, NodeAnimationObj(TransformAnimation({LightTrack(l)}),
                                       lights[static_cast<size_t>(l)]));
    }
    return p;
}
