// Package 0x1d803b: the achievements list.
//   0 root, 1-2 soft keys
//   3 the scroller of the 22 rows (64 high, edge to edge): child 0 the icon's viewport (its
//     first child the icon, frame 0 obtained, 1 locked), child 1 the name's viewport (menu text
//     20 + 2a), child 2 the description's viewport (menu text 21 + 2a, wrapped)
//   4-25 the icon viewports of achievements 0-21

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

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
    Description p("achievements-list", packages::kAchievementsList);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage36,
                 packages::kPackage37, packages::kPackage38, packages::kPackage41});
    const Obj medals = Atlas(Medals(), kIcon);
    auto list = List({16, 64, kRowW, 370}, false, true, kCount);
    std::vector<Obj> icons;
    for (int a = 0; a < kCount; ++a) {
        auto icon = Viewport({6, 8, kIcon, kIcon});
        icon->Add(IndexedSprite({0, 0, kIcon, kIcon}, medals, 1));
        auto name = Viewport({58, 6, 224, 22});
        name->Add(TextObj({0, 0, 224, 22}, From(packages::kMenuTexts, 20 + 2 * a),
                          {From(packages::kMenuFonts, MenuFontsEntries::kAchievementNameLocked)}));
        auto description = Viewport({58, 28, 224, 30});
        description->Add(
            TextObj({0, 0, 224, 30}, From(packages::kMenuTexts, 21 + 2 * a),
                    {From(packages::kMenuFonts, MenuFontsEntries::kAchievementDescriptionLocked)},
                    TextStyle{0, true}));
        // The row's parts as the screen reads them: icon, name, description.
        auto parts = Viewport({0, static_cast<int16_t>(a * kRowH), kRowW, kRowH});
        parts->Add(icon);
        parts->Add(name);
        parts->Add(description);
        list->Element(parts);
        icons.push_back(icon);
    }
    ScreenFrame frame;
    frame.Start(p, {TextObj({16, 18, 230, 30}, From(packages::kMenuTexts, 157),
                            {From(packages::kMenuFonts, MenuFontsEntries::kTitle)}),
                    list});
    p.Add(list);                    // 3
    for (const Obj& icon : icons) { // 4-25
        p.Add(icon);
    }
    return p;
}
