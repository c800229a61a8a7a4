// Package 0x1e003c: the progression strip of the six rewards.
//   0 root, 1-2 soft keys
//   3 the selector: a horizontal list whose window (child 0) is the strip; one selection per
//     reward, 110 x 150: child 0 a viewport of the rays viewport (4 ray sprites, hidden until
//     the reward is obtained) and the icon (an indexed sprite, frame 6 the locked look),
//     child 1 a viewport of the name text (hidden until obtained)
//   4 the description text, 5 the arrows viewport (child 0 left, child 1 right)
//   6 the fade time system with 7 the fade-in and 8 the fade-out controller (opacity)
//   9-14 the reward icons (the same sprites as in the selections)

#include <array>

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kRewards = 6;
constexpr int16_t kRewardW = 110;
constexpr int16_t kRewardH = 150;
constexpr int16_t kIcon = 80;
constexpr int kLockedFrame = 6;

// Seven 80 x 80 pictures: the six rewards (a shape each in the accent colour on a panel
// disc) and the locked look.
Image RewardPictures() {
    Image strip(7 * kIcon, kIcon);
    const auto accent = Opaque(look::kAccent);
    for (int i = 0; i < 7; ++i) {
        const float x = static_cast<float>(i * kIcon);
        const bool locked = i == kLockedFrame;
        strip.Circle(x + 40, 40, 36, Opaque(locked ? look::kPanel : look::kPanelEdge));
        const auto ink = locked ? Opaque(look::kTextDisabled) : accent;
        switch (i) {
        case 0: // guitar: a body and a neck
            strip.Circle(x + 34, 50, 14, ink);
            strip.FillRect(static_cast<int>(x) + 40, 16, 6, 34, ink);
            break;
        case 1: // bass: a longer neck
            strip.Circle(x + 34, 54, 12, ink);
            strip.FillRect(static_cast<int>(x) + 38, 10, 5, 40, ink);
            break;
        case 2: // drums: a drum and sticks
            strip.RoundedRect(static_cast<int>(x) + 20, 36, 40, 24, 6, ink);
            strip.Triangle(x + 22, 18, x + 26, 16, x + 40, 34, ink);
            strip.Triangle(x + 58, 18, x + 54, 16, x + 40, 34, ink);
            break;
        case 3: // microphone
            strip.Circle(x + 40, 28, 12, ink);
            strip.FillRect(static_cast<int>(x) + 37, 38, 6, 26, ink);
            break;
        case 4: // stage: a floor and a light
            strip.FillRect(static_cast<int>(x) + 14, 54, 52, 8, ink);
            strip.Triangle(x + 40, 14, x + 24, 50, x + 56, 50, ink);
            break;
        case 5: // gold record
            strip.Circle(x + 40, 40, 24, ink);
            strip.Circle(x + 40, 40, 5, Opaque(look::kPanelEdge));
            break;
        default: // locked: a padlock
            strip.RoundedRect(static_cast<int>(x) + 26, 38, 28, 22, 4, ink);
            strip.RoundedFrame(static_cast<int>(x) + 30, 22, 20, 26, 8, 4, ink);
            break;
        }
    }
    return strip;
}

Image Ray() {
    Image ray(6, 30);
    ray.FillRect(0, 0, 6, 30, Rgba{look::kAccent.r, look::kAccent.g, look::kAccent.b, 160});
    return ray;
}

Image Arrow(bool left) {
    Image arrow(20, 30);
    const auto ink = Opaque(look::kAccent);
    if (left) {
        arrow.Triangle(18, 2, 18, 28, 2, 15, ink);
    } else {
        arrow.Triangle(2, 2, 2, 28, 18, 15, ink);
    }
    return arrow;
}

} // namespace

TARNWICK_PACKAGE(progression_menu) {
    Description p("progression-menu", packages::kProgressionMenu);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage30,
                 packages::kPackage36, packages::kPackage37, packages::kPackage39,
                 packages::kPackage40, packages::kPackage41, packages::kPackage42,
                 packages::kPackage43, packages::kPackage44});
    ScreenFrame frame;
    auto title = TextObj({16, 18, 230, 30}, From(packages::kMenuTexts, 160),
                         {From(packages::kMenuFonts, MenuFontsEntries::kTitle)});

    const Obj pictures = Atlas(RewardPictures(), kIcon);
    const Obj rayBitmap = Bitmap(Ray());
    auto selector = List({0, 110, 320, kRewardH}, true, false, kRewards);
    std::array<Obj, kRewards> icons;
    std::vector<Obj> rewards;
    for (int r = 0; r < kRewards; ++r) {
        auto rays = Hidden(Viewport({0, 0, kRewardW, 100}));
        const int16_t rayX[4] = {4, 30, 74, 100};
        for (int k = 0; k < 4; ++k) {
            rays->Add(
                Sprite({rayX[k], static_cast<int16_t>(k % 2 == 0 ? 20 : 4), 6, 30}, rayBitmap));
        }
        auto icon = IndexedSprite({15, 10, kIcon, kIcon}, pictures, kLockedFrame);
        icons[r] = icon;
        auto lookView = Viewport({0, 0, kRewardW, 100});
        lookView->Add(rays);
        lookView->Add(icon);
        auto label = Viewport({0, 104, kRewardW, 40});
        label->Add(
            Hidden(TextObj({0, 0, kRewardW, 40}, From(packages::kMenuTexts, 193 + 2 * r),
                           {From(packages::kMenuFonts, MenuFontsEntries::kProgressionItemSelected)},
                           TextStyle{1, true})));
        auto reward = Selection({0, 0, kRewardW, kRewardH}, 0);
        reward->Add(lookView);
        reward->Add(label);
        selector->Element(reward);
        rewards.push_back(reward);
    }
    auto description =
        TextObj({20, 300, 280, 80}, nullptr, {From(packages::kMenuFonts, MenuFontsEntries::kBody)},
                TextStyle{1, true});
    auto arrows = Viewport({0, 170, 320, 30});
    arrows->Add(Sprite({6, 0, 20, 30}, Bitmap(Arrow(true))));
    arrows->Add(Sprite({294, 0, 20, 30}, Bitmap(Arrow(false))));
    const Obj fadeIn = Animate(rewards[0], Channel::kOpacity, {{0, 96}, {275, 255}});
    const Obj fadeOut = Animate(rewards[1], Channel::kOpacity, {{0, 255}, {275, 96}});
    const Obj fade = Clock({fadeIn, fadeOut});

    frame.Start(p, {title, selector, description, arrows});
    p.Add(selector);
    p.Add(description);
    p.Add(arrows);
    p.Add(fade);
    p.Add(fadeIn);
    p.Add(fadeOut);
    for (const Obj& icon : icons) {
        p.Add(icon);
    }
    return p;
}
