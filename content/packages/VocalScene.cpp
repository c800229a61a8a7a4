// Package 0x308061: the vocal game scene. The upper half holds the head-up display's places,
// the lower half the carpet (with the pitch line, the voice elements and the streak banners
// over it), where the singer taps the four bands.
//   0 the root viewport, 1 the select soft key (hidden: its corner lies on the bottom band),
//   2 the clear soft key (pause)
//   3 the carpet viewport (0, 228, 320 x 247, clipped); the voice elements attach here
//   4 the streak meter box, 6 the animated background, 7 the crowd meter
//   8-15, 21-25 the streak meter's animations, 16 its overdrive sprite, 17, 18 its wheel and
//   box, 19, 20 its box atlases (normal, maximum multiplier)
//   26 the score, 27 the overdrive meter with 28 its ready animation, 30 the animation's
//   length, 31 its fill bar, 32 its ready indicator (29 not written)
//   33, 34 the song's title and band (filled by the intro), 35 the instrument icon,
//   36 the intro sequence, 37 the second intro sequence (also the saved animation),
//   38-41 the icon frames of guitar, bass, drums and vocals
//   43 the outro sequence, 44 the second outro sequence (also the failed animation)
//   45-48 the head-up display's 3D anchors (star rating, band multiplier, unison bonus, saved
//   bandmates and the overdrive hint) in a 3D view over the whole screen

#include "content/HudScene.h"
#include "content/SoftKeys.h"
#include "content/VocalLook.h"
#include "graphics/Messages.h"

using namespace bundle;
using namespace vocallook;

namespace {

constexpr uint32_t kMenuFonts = 0x805e8088;
constexpr int kTitleFont = 46;
constexpr int kBodyFont = 35;
constexpr uint32_t kPitchLinePackage = 0x310062;
constexpr int kPitchLineViewport = 33;
constexpr uint32_t kCarpetLooks = 0x318063;
constexpr int kCarpetLookViewport = 8;
constexpr uint32_t kBanners = 0x804a8065;

// Four 24 x 24 instrument icons: guitar, bass, drums, vocals as simple shapes.
// The streak box wears the same frames in other colours for the maximum multiplier.
Obj InstrumentIcons(Rgb outer = look::kPanel, Rgb inner = look::kAccent) {
    Image strip(4 * 24, 24);
    for (int i = 0; i < 4; ++i) {
        const int x = i * 24;
        strip.Circle(x + 12, 12, 11, Opaque(outer));
        strip.Circle(x + 12, 12, 6 + i, Opaque(inner, 200));
    }
    return Atlas(strip, 24, BitmapFormat::kRgba4444);
}

} // namespace

TARNWICK_PACKAGE(vocal_scene) {
    Description p("vocal-scene", 0x308061);
    // The game library loads these with the vocal scene.
    p.DependsOn({0x804f8082, 0x1a0034, 0x805c0087, kMenuFonts, 0x36806d, 0x448089, kPitchLinePackage,
                 kCarpetLooks, 0x320064, kBanners, 0x80548084});

    const Obj icons = InstrumentIcons();
    const auto background = Viewport({0, 0, look::kScreenWidth, kCarpet.y});
    const auto crowd = Viewport({4, 8, 56, 184});
    const auto score = Viewport({200, 8, 112, 28});
    const auto fill = Viewport({0, 0, 124, 12});
    const auto ready = IndexedSprite({230, 0, 24, 24}, icons, 3);
    const auto overdrive = Viewport({56, 196, 256, 24});
    overdrive->Add(Shape({0, 6, 256, 12}, look::kPanel))->Add(fill)->Add(ready);
    const auto wheel = IndexedSprite({4, 4, 24, 24}, icons, 0);
    const auto box = IndexedSprite({36, 4, 24, 24}, icons, 1);
    const auto overdriveSprite = IndexedSprite({20, 36, 24, 24}, icons, 2);
    const auto streakBox = Viewport({240, 44, 72, 72});
    streakBox->Add(wheel)->Add(box)->Add(overdriveSprite);

    const auto carpet = Viewport(kCarpet)->Clip();
    carpet->Add(From(kCarpetLooks, kCarpetLookViewport));

    const auto title = TextObj({0, 96, look::kScreenWidth, 28}, nullptr, {From(kMenuFonts, kTitleFont)},
                               {1, false});
    const auto band = TextObj({0, 128, look::kScreenWidth, 22}, nullptr, {From(kMenuFonts, kBodyFont)},
                              {1, false});
    const auto icon = IndexedSprite({148, 156, 24, 24}, icons, 3);
    const auto veil = PassThrough(Shape(look::kScreen, look::kShadow, 0));

    const auto select = Hidden(softkeys::Key(softkeys::kSelect, 0));
    const auto pause = softkeys::Key(softkeys::kClear, -18);

    std::vector<Obj> anchors;
    for (int i = 0; i < 4; ++i) {
        anchors.push_back(hudscene::Group());
    }

    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kBackground))
        ->Add(background)
        ->Add(crowd)
        ->Add(score)
        ->Add(overdrive)
        ->Add(streakBox)
        ->Add(carpet)
        ->Add(From(kPitchLinePackage, kPitchLineViewport))
        ->Add(From(kBanners, 0))
        ->Add(hudscene::ScreenView(hudscene::Group(anchors)))
        ->Add(title)
        ->Add(band)
        ->Add(icon)
        ->Add(select)
        ->Add(pause)
        ->Add(veil);

    p.Add(root);         // 0
    p.Add(select);       // 1
    p.Add(pause);        // 2
    p.Add(carpet);       // 3
    p.Add(streakBox);    // 4
    p.Set(6, background);
    p.Add(crowd);        // 7
    for (int i = 8; i <= 15; ++i) {
        p.Add(Clock({})); // 8-15
    }
    p.Add(overdriveSprite); // 16
    p.Add(wheel);           // 17
    p.Add(box);             // 18
    // The box's atlases: the normal one it wears, and the maximum multiplier's (the same
    // frames in the accent colour).
    p.Add(icons);               // 19
    p.Add(InstrumentIcons(look::kAccent, look::kText)); // 20
    for (int i = 21; i <= 25; ++i) {
        p.Add(Clock({})); // 21-25
    }
    p.Add(score);       // 26
    p.Add(overdrive);   // 27
    p.Add(Clock({Animate(ready, Channel::kFrame, {{0, 3}, {300, 2}, {600, 3}})})); // 28
    p.Set(30, Int(600));
    p.Add(fill);        // 31
    p.Add(ready);       // 32
    p.Add(title);       // 33
    p.Add(band);        // 34
    p.Add(icon);        // 35
    // The intro shows the title, band and icon for 3.5 s; the outro darkens the screen.
    p.Add(Sequence({Animate(title, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}}),
                    Animate(band, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}}),
                    Animate(icon, Channel::kVisibility, {{0, 1}, {3500, 1}, {3501, 0}})},
                   {{0, 4000}, {0, 4000}, {0, 4000}})); // 36
    p.Add(Sequence({Animate(icon, Channel::kFrame, {{0, 3}, {500, 3}})}, {{0, 500}})); // 37
    for (int i = 0; i < 4; ++i) {
        p.Add(Int(i)); // 38-41
    }
    p.Set(43, Sequence({Animate(veil, Channel::kOpacity, {{0, 0}, {967, 200}})}, {{0, 967}}));
    p.Add(Sequence({Animate(icon, Channel::kFrame, {{0, 3}, {500, 3}})}, {{0, 500}})); // 44
    for (const Obj& anchor : anchors) {
        p.Add(anchor); // 45-48
    }
    return p;
}
