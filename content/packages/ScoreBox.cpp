// Package 0x398073: the score box of both game scenes.
//   0  the score viewport (112 x 28), put into the scene's score place
//   1  the score text, right-aligned (its caption is the grouped points, set by the game)

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(score_box) {
    Description p("score-box", packages::kScoreBox);
    p.DependsOn({packages::kPackage137, packages::kAppTexts});
    const auto text =
        TextObj({0, 2, 108, 24}, nullptr, {FontObj(look::HudDigitFont())}, {2, false});
    auto box = Viewport({0, 0, 112, 28});
    box->Add(Shape({0, 0, 112, 28}, look::kPanel, 200))->Add(text);
    p.Add(box);  // 0
    p.Add(text); // 1
    return p;
}
