// Package 0x1b8037: the options screen.
//   0 the root viewport, 1-2 the soft keys
//   3 the rows' scroller: music, sound effects, overdrive tilt, vibration (-136), the social
//     login (228, set by the screen), the language menu (-7) and the reset prompt (-48); each
//     row holds a panel (child 0), its label (child 1), a spare viewport (child 2) and the
//     viewport its widget goes into (child 3)
//   4 the slider segments, two 6 x 21 frames: 0 lit, 1 unlit
//   5 the title, 6 the bar right of it
//   7-11 the music, sound-effects, overdrive, vibration and social rows
//   12 the social row's caption, 13 and 14 its captions logged out and logged in
//   15 the background animation (empty)

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kSegmentWidth = 6;
constexpr int16_t kSegmentHeight = 21;
constexpr int16_t kRowW = 288;
constexpr int16_t kRowH = 48;

Image SliderSegments() {
    Image strip(2 * kSegmentWidth, kSegmentHeight);
    strip.FillRect(1, 2, kSegmentWidth - 2, kSegmentHeight - 4, Opaque(look::kAccent));
    strip.FillRect(kSegmentWidth + 1, 2, kSegmentWidth - 2, kSegmentHeight - 4,
                   Opaque(look::kPanelEdge));
    return strip;
}

struct Row {
    std::shared_ptr<SelectionNode> row;
    Obj label;
};

Row MakeRow(int index, int16_t command, Obj caption) {
    // Rows stand edge to edge (removing one moves the next ones up by a row's height).
    auto row = Selection({0, static_cast<int16_t>(index * kRowH), kRowW, kRowH}, command);
    row->Add(Shape({0, 0, kRowW, kRowH - 4}, look::kPanel));
    auto label = TextObj({12, 11, 170, 24}, std::move(caption),
                         {From(packages::kMenuFonts, MenuFontsEntries::kSubMenuItem)});
    row->Add(label);
    row->Add(Viewport({0, 0, 0, 0}));
    row->Add(PassThrough(Viewport({0, 0, kRowW, kRowH})));
    return {row, label};
}

} // namespace

TARNWICK_PACKAGE(options) {
    Description p("options", packages::kOptions);
    // The game library loads these with the options screen.
    p.DependsOn({packages::kCheckBox, packages::kSoftKeys, packages::kMenuFonts,
                 packages::kAppTexts, packages::kMenuTexts, packages::kMenuTransition,
                 packages::kPackage13, packages::kPackage14, packages::kPackage15,
                 packages::kPackage16, packages::kPackage17, packages::kPackage18,
                 packages::kPackage20, packages::kPackage21, packages::kSubMenuAnimation,
                 packages::kPackage24, packages::kPackage27, packages::kSubMenuDecoration});
    const Row music = MakeRow(0, 0, From(packages::kMenuTexts, 163));
    const Row effects = MakeRow(1, 0, From(packages::kMenuTexts, 164));
    const Row overdrive = MakeRow(2, 0, From(packages::kMenuTexts, 165));
    const Row vibration = MakeRow(3, -136, From(packages::kMenuTexts, 166));
    const Row social = MakeRow(4, 228, From(packages::kMenuTexts, 167));
    const Row language = MakeRow(5, -7, From(packages::kMenuTexts, 180));
    const Row reset = MakeRow(6, -48, From(packages::kMenuTexts, 169));
    auto rows = List({16, 64, kRowW, 360}, false, true, 7);
    for (const Row* r : {&music, &effects, &overdrive, &vibration, &social, &language, &reset}) {
        rows->Element(r->row);
    }
    auto title = TextObj({16, 18, 230, 30}, From(packages::kMenuTexts, 108),
                         {From(packages::kMenuFonts, MenuFontsEntries::kTitle)});
    auto bar = Shape({246, 40, 58, 3}, look::kAccent);
    ScreenFrame frame;
    frame.Start(p, {title, bar, rows});
    p.Add(rows);                                                               // 3
    p.Add(Atlas(SliderSegments(), kSegmentWidth));                             // 4
    p.Add(title);                                                              // 5
    p.Add(bar);                                                                // 6
    for (const Row* r : {&music, &effects, &overdrive, &vibration, &social}) { // 7-11
        p.Add(r->row);
    }
    p.Add(social.label);                    // 12
    p.Add(From(packages::kMenuTexts, 167)); // 13
    p.Add(From(packages::kMenuTexts, 168)); // 14
    p.Add(Clock({}));                       // 15
    return p;
}
