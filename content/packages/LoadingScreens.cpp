// Package 0x27004e: the loading screens on the road of a song.
//   0 the root viewport
//   3 the tip text, word-wrapped in its own viewport (the screen centres it vertically)
//   4 a caption, 5 a frame and 6 a bar, hidden, for screens that show a transfer's progress
//   7 the text shown while the song list is prepared (menu text 277)
//   12-15 the loading animations of guitar, bass, drums and vocals: the instrument's name
//         shows and pulses while its animation runs

#include "content/RoadLook.h"
#include "graphics/Messages.h"

using namespace bundle;

namespace {

constexpr int kInstrumentNames = 245; // menu texts 245-248: guitar, bass, drums, vocals
constexpr int kLoadingTitle = 282;

} // namespace

TARNWICK_PACKAGE(loading_screens) {
    Description p("loading-screens", 0x27004e);
    p.DependsOn({0x8045800b, 0x1a0034, 0x805e8088, 0x804f8082, 0x80520083, 0x8001, 0x110022,
                 0x118023});
    const auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground));
    root->Add(road::MenuText({0, 90, look::kScreenWidth, 30}, kLoadingTitle, road::kTitleFont,
                             {1, false}));
    std::vector<Obj> animations;
    for (int i = 0; i < 4; ++i) {
        const auto name = Hidden(road::MenuText({0, 160, look::kScreenWidth, 24},
                                                kInstrumentNames + i, road::kAccentFont,
                                                {1, false}));
        root->Add(name);
        animations.push_back(Clock({Animate(name, Channel::kVisibility, {{0, 1}}),
                                    Animate(name, Channel::kOpacity,
                                            {{0, 80}, {600, 255}, {1200, 80}, {1800, 255},
                                             {2400, 80}, {3000, 255}})}));
    }
    const auto tip = road::MenuText({20, 0, look::kScreenWidth - 40, 60}, -1, 77, {1, true});
    const auto tipArea = Viewport({0, 250, look::kScreenWidth, 160});
    tipArea->Add(tip);
    root->Add(tipArea);
    const auto caption = Hidden(road::MenuText({20, 200, look::kScreenWidth - 40, 24}, -1, 77));
    const auto frame = Hidden(Viewport({49, 232, 222, 32}));
    const auto bar = Hidden(Viewport({0, 0, 0, 32}));
    frame->Add(Shape({0, 0, 222, 32}, look::kPanel));
    frame->Add(bar);
    bar->Add(Shape({0, 0, 222, 32}, look::kAccent));
    root->Add(caption);
    root->Add(frame);
    p.Add(root);
    p.Set(3, tip);
    p.Set(4, caption);
    p.Set(5, frame);
    p.Set(6, bar);
    p.Set(7, From(road::kMenuTexts, 277));
    for (int i = 0; i < 4; ++i) {
        p.Set(12 + i, animations[i]);
    }
    return p;
}
