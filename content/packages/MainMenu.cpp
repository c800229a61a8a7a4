// Package 0x1a8035: the main menu.
//   0 the root viewport: background, 3D stage, title, mode list, badge, soft key
//   1 the select soft key; 2 none (the main menu has no way back)
//   3 the mode scroller: rows of subtype 3 (the more-games row 5), caption as child 0
//   4 the highlight animation; 5 the badge viewport (child 0 the disc, child 1 the number)
//   6 the background animation; 7 the 3D background view
//   8-15 the node animations of the background (none: the stage stands still)

#include "content/Figures.h"
#include "content/Look.h"
#include "content/SoftKeys.h"

using namespace bundle;

namespace {

constexpr uint32_t kMenuFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;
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
    {4, 4, 3, 42},  {5, 5, 3, 42},   {9, 6, 3, 42},   {48, 7, 3, 42},
    {30, 8, 3, 42}, {-21, 9, 3, 42}, {-20, 10, 3, 42}, {-33, 11, 5, 45},
};
constexpr int kModeCount = static_cast<int>(sizeof(kModes) / sizeof(kModes[0]));

Image BadgeDiscs() {
    Image strip(26 + 28, 26);
    strip.Circle(13.0f, 13.0f, 12.5f, Opaque({210, 40, 40}));
    strip.RoundedRect(26, 0, 28, 26, 12.5f, Opaque({210, 40, 40}));
    return strip;
}

} // namespace

TARNWICK_PACKAGE(main_menu) {
    Description p("main-menu", 0x1a8035);
    p.DependsOn({0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001, 0x7000e, 0x7800f,
                 0x108021, 0xb8017});

    packwriter::Viewport3DForm view;
    view.eye = {0.0f, 0.6f, 6.0f};
    view.front = 0.5f;
    view.back = 30.0f;
    view.halfHeight = 0.55f;
    const Obj stage = View3D(look::kScreen, view, Mesh(figures::StageBars()));

    const int16_t listHeight = kModeCount * kRowHeight;
    auto window = Viewport({0, 0, look::kScreenWidth, listHeight})->Clip();
    std::vector<Obj> rows;
    for (int i = 0; i < kModeCount; ++i) {
        const Mode& mode = kModes[i];
        auto row = Selection({0, static_cast<int16_t>(i * kRowHeight), look::kScreenWidth,
                              kRowHeight},
                             mode.command);
        row->Subtype(mode.subtype);
        row->Add(TextObj({0, 10, look::kScreenWidth, 22}, From(kMenuTexts, mode.text),
                         {From(kMenuFonts, mode.font)}, {1, false}));
        row->Add(Shape({60, kRowHeight - 1, 200, 1}, look::kPanelEdge));
        window->Add(row);
        rows.push_back(row);
    }
    auto list = Scroller({0, kListTop, look::kScreenWidth, listHeight}, kModeCount, kRowHeight);
    list->Add(window);
    list->Window(window)->Elements(rows);

    auto badge = Hidden(Viewport({284, 36, 26, 26}));
    badge->Add(IndexedSprite({0, 0, 28, 26}, Atlas(BadgeDiscs(), 26)));
    badge->Add(TextObj({0, 4, 26, 18}, nullptr, {From(kMenuFonts, 35)}));

    auto select = softkeys::Key(softkeys::kSelect, 0);
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(stage);
    root->Add(Shape({0, kListTop - 8, look::kScreenWidth, listHeight + 16}, look::kShadow, 150));
    root->Add(TextObj({0, 34, look::kScreenWidth, 30}, bundle::String("TARNWICK"),
                      {From(kMenuFonts, 46)}, {1, false}));
    root->Add(list);
    root->Add(badge);
    root->Add(select);

    p.Add(root);
    p.Add(select);
    p.Set(3, list);
    p.Set(4, Clock({}));
    p.Set(5, badge);
    p.Set(6, Clock({}));
    p.Set(7, stage);
    return p;
}
