// The pictures of the menu widgets built in code.
//
// Package 0x2c0058, the scrollbar beside a list:
//   0 the root viewport (8 pixels wide), child 0 the track, child 1 the thumb; each of the two
//     holds its picture as its first child, which the scrollbar stretches to the list height.
//     The thumb clips its picture to its own length, and the root clips a thumb pushed past
//     the end of the track (a list stretched past its end) to the list's height.
// Package 0x17802f, the check box:
//   0 two 39 x 39 frames: 0 checked, 1 unchecked.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kBarWidth = 4;
constexpr int16_t kBox = 39;

Image CheckBoxFrames() {
    Image strip(2 * kBox, kBox);
    for (int frame = 0; frame < 2; ++frame) {
        const int x = frame * kBox;
        strip.RoundedRect(x + 2, 2, kBox - 4, kBox - 4, 6, Opaque(look::kPanel));
        strip.RoundedFrame(x + 2, 2, kBox - 4, kBox - 4, 6, 2, Opaque(look::kPanelEdge));
    }
    // The tick of the checked frame.
    const auto tick = Opaque(look::kAccent);
    strip.Triangle(9, 20, 14, 15, 18, 30, tick);
    strip.Triangle(18, 30, 14, 25, 31, 9, tick);
    return strip;
}

} // namespace

TARNWICK_PACKAGE(scrollbar) {
    Description p("scrollbar", packages::kScrollbar);
    auto track = Viewport({2, 0, kBarWidth, 100});
    track->Add(Shape({0, 0, kBarWidth, 100}, look::kPanel));
    auto thumb = Viewport({2, 0, kBarWidth, 100})->Clip();
    thumb->Add(Shape({0, 0, kBarWidth, 100}, look::kAccent));
    auto root = Viewport({312, 0, 8, 100})->Clip();
    root->Add(track);
    root->Add(thumb);
    p.Add(root);
    return p;
}

TARNWICK_PACKAGE(check_box) {
    Description p("check-box", packages::kCheckBox);
    p.Add(Atlas(CheckBoxFrames(), kBox));
    return p;
}
