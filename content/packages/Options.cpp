// Package 0x1b8037: the options screen. Its own components come with the screen; for now it
// holds the scene frame, the soft keys and the pictures of the widgets the screen builds in
// code.
//   0 the root viewport
//   1, 2 the select and clear soft keys
//   3 the page viewport (empty until the screen fills it)
//   4 the slider segments, two 6 x 21 frames: 0 lit, 1 unlit

#include "content/Look.h"
#include "content/SoftKeys.h"

using namespace bundle;

namespace {

constexpr int16_t kSegmentWidth = 6;
constexpr int16_t kSegmentHeight = 21;

Image SliderSegments() {
    Image strip(2 * kSegmentWidth, kSegmentHeight);
    strip.FillRect(1, 2, kSegmentWidth - 2, kSegmentHeight - 4, Opaque(look::kAccent));
    strip.FillRect(kSegmentWidth + 1, 2, kSegmentWidth - 2, kSegmentHeight - 4,
                   Opaque(look::kPanelEdge));
    return strip;
}

} // namespace

TARNWICK_PACKAGE(options) {
    Description p("options", 0x1b8037);
    // The game library loads these with the options screen.
    p.DependsOn({0x17802f, 0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001, 0x6800d, 0x7000e, 0x7800f, 0x80010, 0x88011, 0x90012, 0xa0014, 0xa8015, 0xb0016, 0xc0018, 0xd801b, 0xb8017});
    auto page = Viewport(look::kScreen);
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(page);
    softkeys::AddSceneFrame(p, root);
    p.Set(3, page);
    p.Add(Atlas(SliderSegments(), kSegmentWidth));
    return p;
}
