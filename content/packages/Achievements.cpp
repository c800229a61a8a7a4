// Package 0x1d803b: the achievements list.
//   0 root, 1-2 soft keys
//   3 the scroller of the 22 rows (64 high, edge to edge): child 0 the icon's viewport (its
//     first child the icon, frame 0 obtained, 1 locked), child 1 the name's viewport (menu text
//     20 + 2a), child 2 the description's viewport (menu text 21 + 2a, wrapped)
//   4-25 the icon viewports of achievements 0-21

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"

using namespace bundle;

namespace {

constexpr uint32_t kFonts = 0x805e8088;
constexpr uint32_t kMenuTexts = 0x80520083;
constexpr int kCount = 22;
constexpr int16_t kRowW = 288;
constexpr int16_t kRowH = 64;
constexpr int16_t kIcon = 44;

// Two frames: a gold medal (obtained) and a grey one (locked).
Image Medals() {
    Image strip(2 * kIcon, kIcon);
    for (int f = 0; f < 2; ++f) {
        const float x = static_cast<float>(f * kIcon);
        const auto ink = Opaque(f == 0 ? look::kAccent : look::kPanelEdge);
        strip.Triangle(x + 12, 2, x + 20, 2, x + 22, 18, ink);
        strip.Triangle(x + 32, 2, x + 24, 2, x + 22, 18, ink);
        strip.Circle(x + 22, 28, 14, ink);
        strip.Circle(x + 22, 28, 8, Opaque(f == 0 ? look::kText : look::kPanel));
    }
    return strip;
}

} // namespace

TARNWICK_PACKAGE(achievements_list) {
    Description p("achievements-list", 0x1d803b);
    p.DependsOn({0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001, 0x120024, 0x128025,
                 0x130026, 0x148029});
    const Obj medals = Atlas(Medals(), kIcon);
    auto list = List({16, 64, kRowW, 370}, false, true, kCount);
    std::vector<Obj> icons;
    for (int a = 0; a < kCount; ++a) {
        auto icon = Viewport({6, 8, kIcon, kIcon});
        icon->Add(IndexedSprite({0, 0, kIcon, kIcon}, medals, 1));
        auto name = Viewport({58, 6, 224, 22});
        name->Add(TextObj({0, 0, 224, 22}, From(kMenuTexts, 20 + 2 * a), {From(kFonts, 121)}));
        auto description = Viewport({58, 28, 224, 30});
        description->Add(TextObj({0, 0, 224, 30}, From(kMenuTexts, 21 + 2 * a),
                                 {From(kFonts, 123)}, TextStyle{0, true}));
        // The row's parts as the screen reads them: icon, name, description.
        auto parts = Viewport({0, static_cast<int16_t>(a * kRowH), kRowW, kRowH});
        parts->Add(icon);
        parts->Add(name);
        parts->Add(description);
        list->Element(parts);
        icons.push_back(icon);
    }
    ScreenFrame frame;
    frame.Start(p, {TextObj({16, 18, 230, 30}, From(kMenuTexts, 157), {From(kFonts, 46)}), list});
    p.Add(list); // 3
    for (const Obj& icon : icons) { // 4-25
        p.Add(icon);
    }
    return p;
}
