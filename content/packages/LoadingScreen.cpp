// Package 0x27004e: the loading screens and the tip viewer.
//   0 the root viewport        1, 2 the soft keys (both disabled while loading)
//   3 the tip text (the screens fill it; the tip viewer's caption), centred in the panel

#include "content/Look.h"
#include "content/SoftKeys.h"

using namespace bundle;

namespace {

constexpr uint32_t kMenuFonts = 0x805e8088;
constexpr Box kPanel{16, 120, look::kScreenWidth - 32, 200};

} // namespace

TARNWICK_PACKAGE(loading_screen) {
    Description p("loading-screen", 0x27004e);
    p.DependsOn({0x8045800b, 0x1a0034, kMenuFonts, 0x804f8082, 0x80520083, 0x8001, 0x110022,
                 0x118023});
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    auto panel = Viewport(kPanel);
    panel->Add(Shape({0, 0, kPanel.width, kPanel.height}, look::kPanel));
    const TextStyle centred{1, true};
    auto tip = TextObj({12, 0, static_cast<int16_t>(kPanel.width - 24), 60}, nullptr,
                       {From(kMenuFonts, 77), From(kMenuFonts, 87)}, centred);
    panel->Add(tip);
    root->Add(panel);
    softkeys::AddSceneFrame(p, root);
    p.Add(tip);
    return p;
}
