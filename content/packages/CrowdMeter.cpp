// Package 0x380070: the crowd meter of both game scenes, 56 x 184, put into the scene's crowd
// place. A bar on the left fills from y 177 upwards (127 pixels at 100 %); the instruments'
// icons climb beside it.
//   0      the meter viewport
//   1      the needle: the bar's colour, 12 x 127, shown through the bar viewport (frame 0
//          above 65 %, 1 from 33 %, 2 from 17 %, 16 at 16 % or less and while the band overlay
//          shows)
//   2      the band overlay's viewport (hidden until a bandmate fails), 3 the overlay (two
//          frames), 4 its animation (a blink of 400 ms, looping)
//   5      the bar viewport (clipped; the game sets its top and height)
//   6-9    the icons of guitar, bass, drums and vocals (hidden until shown; frames: normal
//          6/10/8/4, red 7/11/9/5, solo 13/15/14/12)
//   10-13  their overdrive glows (hidden), 14-17 the glows' animations (looping)

#include "content/HudScene.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int16_t kBarWidth = 12;
constexpr int16_t kBarHeight = 127;
constexpr int16_t kIcon = 16;

Image BarStrip() {
    const Rgb colours[4] = {{70, 210, 90}, {240, 210, 60}, {240, 110, 40}, {110, 110, 120}};
    Image strip(17 * kBarWidth, kBarHeight);
    for (int frame = 0; frame < 17; ++frame) {
        const Rgb c = frame == 16 ? colours[3] : colours[std::min(frame, 2)];
        const Rgb light{static_cast<uint8_t>(std::min(255, c.r + 50)),
                        static_cast<uint8_t>(std::min(255, c.g + 50)),
                        static_cast<uint8_t>(std::min(255, c.b + 50))};
        strip.VerticalGradient(frame * kBarWidth, 0, kBarWidth, kBarHeight, Opaque(light),
                               Opaque(c));
    }
    return strip;
}

Image OverlayStrip() {
    Image strip(2 * kBarWidth, kBarHeight);
    for (int y = 0; y < kBarHeight; y += 8) {
        strip.FillRect(0, y, kBarWidth, 4, Opaque(look::kShadow, 150));
        strip.FillRect(kBarWidth, y + 4, kBarWidth, 4, Opaque(look::kShadow, 150));
    }
    return strip;
}

Image IconStrip() {
    // Frame of (normal, red, solo) per instrument: guitar, bass, drums, vocals.
    constexpr int kFrames[4][3] = {{6, 7, 13}, {10, 11, 15}, {8, 9, 14}, {4, 5, 12}};
    const Rgb looks[3] = {look::kText, {235, 50, 50}, {90, 170, 255}};
    Image strip(16 * kIcon, kIcon);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            hudscene::DrawInstrumentIcon(strip, kFrames[i][k] * kIcon, 0, kIcon, i, looks[k]);
        }
    }
    return strip;
}

Image GlowStrip() {
    Image strip(2 * kIcon, kIcon);
    strip.Circle(8.0f, 8.0f, 7.5f, Opaque(look::kAccent, 150));
    strip.Circle(kIcon + 8.0f, 8.0f, 7.5f, Opaque(look::kAccent, 230));
    return strip;
}

} // namespace

TARNWICK_PACKAGE(crowd_meter) {
    Description p("crowd-meter", packages::kCrowdMeter);
    const Obj bars = Atlas(BarStrip(), kBarWidth, BitmapFormat::kRgb565);
    const Obj overlays = Atlas(OverlayStrip(), kBarWidth, BitmapFormat::kRgba4444);
    const Obj icons = Atlas(IconStrip(), kIcon, BitmapFormat::kRgba4444);
    const Obj glows = Atlas(GlowStrip(), kIcon, BitmapFormat::kRgba4444);

    const auto needle = IndexedSprite({0, 0, kBarWidth, kBarHeight}, bars, 0);
    const auto overlay = IndexedSprite({0, 0, kBarWidth, kBarHeight}, overlays, 0);
    const auto overlayView = Hidden(PassThrough(Viewport({0, 0, kBarWidth, 184})));
    overlayView->Add(overlay);
    const auto bar = Viewport({4, 177, kBarWidth, 0})->Clip();
    bar->Add(needle)->Add(overlayView);

    auto people = PassThrough(Viewport({20, 0, 36, 184}));
    std::vector<std::shared_ptr<IndexedSpriteNode>> iconSprites;
    std::vector<std::shared_ptr<IndexedSpriteNode>> glowSprites;
    constexpr int kNormal[4] = {6, 10, 8, 4};
    for (int i = 0; i < 4; ++i) {
        glowSprites.push_back(Hidden(IndexedSprite({0, 152, kIcon, kIcon}, glows, 0)));
        iconSprites.push_back(Hidden(IndexedSprite({0, 162, kIcon, kIcon}, icons, kNormal[i])));
        people->Add(glowSprites.back());
    }
    for (const auto& icon : iconSprites) {
        people->Add(icon);
    }

    auto meter = Viewport({0, 0, 56, 184});
    meter->Add(Shape({2, 48, kBarWidth + 4, kBarHeight + 4}, look::kPanelEdge))
        ->Add(Shape({4, 50, kBarWidth, kBarHeight}, look::kPanel))
        ->Add(bar)
        ->Add(people);

    p.Add(meter);       // 0
    p.Add(needle);      // 1
    p.Add(overlayView); // 2
    p.Add(overlay);     // 3
    p.Add(Sequence({Animate(overlay, Channel::kFrame, {{0, 0}, {199, 0}, {200, 1}, {400, 1}})},
                   {{0, 400}})); // 4
    p.Add(bar);                  // 5
    for (const auto& icon : iconSprites) {
        p.Add(icon); // 6-9
    }
    for (const auto& glow : glowSprites) {
        p.Add(glow); // 10-13
    }
    for (const auto& glow : glowSprites) {
        p.Add(Sequence({Animate(glow, Channel::kFrame, {{0, 0}, {249, 0}, {250, 1}, {500, 1}})},
                       {{0, 500}})); // 14-17
    }
    return p;
}
