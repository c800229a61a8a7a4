// Package 0x310062: the vocal pitch line, at x 86 of the carpet.
//   0-3   the track buttons of tracks 124-127 (frames: 0 off, 1 idle, 2 hit; 7, 8 the clap's)
//   4     the clap button (frames 7 idle, 8 hit)
//   5     the context animation (264 ms: the track buttons fade out, the clap look fades in)
//   6-9   the miss animations (231 ms: a red flash fades)
//   10-13 the hit animations (a white flash fades)
//   14    the clap hit animation
//   15    the particle viewport
//   16-22 the shadows between the tracks
//   23-26 the sustain animations (the held track's bar), 27-30 their controllers
//   31, 32 the sustain key-frame sequences (normal, overdrive): the bar's opacity pulses,
//          faster and brighter in overdrive; the line hands one to the held track's
//          controller as the note starts
//   33    the pitch line's viewport, laid over the carpet by the vocal scene
//   42-45 the spark bitmaps (normal first and second system, overdrive)
//   46-49 the track glows (frames 0 off, 1 on)
//   50    the clap light (frames 0 off, 1 on)

#include "content/VocalLook.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace vocallook;

namespace {

constexpr int16_t kGlowSize = 56;

// Nine frames of a round button: 0 off, 1 idle, 2 hit, 3-6 off, 7 clap idle, 8 clap hit. The
// idle and off buttons are rings open in the middle: the carpet runs under the pitch line, and a
// cue or clap that reaches the line is seen through its button.
Obj ButtonAtlas() {
    Image strip(9 * kButtonSize, kButtonSize);
    const float c = kButtonSize / 2.0f;
    const auto ring = [&](float x, Rgb colour) {
        Image disc(kButtonSize, kButtonSize);
        disc.Circle(c, c, c - 1, Opaque(look::kShadow, 160));
        disc.Circle(c, c, c - 3, Opaque(colour));
        for (int y = 0; y < kButtonSize; ++y) {
            for (int dx = 0; dx < kButtonSize; ++dx) {
                const float ex = dx + 0.5f - c;
                const float ey = y + 0.5f - c;
                // The middle stays clear.
                if (ex * ex + ey * ey >= (c - 7) * (c - 7)) {
                    strip.Set(static_cast<int>(x) + dx, y, disc.At(dx, y));
                }
            }
        }
    };
    for (int frame = 0; frame < 9; ++frame) {
        const float x = static_cast<float>(frame * kButtonSize);
        const bool clap = frame >= 7;
        const Rgb colour = clap ? kClap : kPitchLine;
        if (frame == 2 || frame == 8) {
            strip.Circle(x + c, c, c - 1, Opaque(look::kShadow, 160));
            strip.Circle(x + c, c, c - 3, Opaque(colour));
        } else {
            ring(x, frame == 1 || frame == 7 ? colour : kTrackLine);
        }
    }
    return Atlas(strip, kButtonSize, BitmapFormat::kRgba4444);
}

// Two frames: 0 nothing, 1 a soft ring of a colour.
Obj GlowAtlas(Rgb colour, int16_t size) {
    Image strip(2 * size, size);
    const float c = size / 2.0f;
    for (int ring = 0; ring < 6; ++ring) {
        strip.Circle(size + c, c, c - ring * 2,
                     Opaque(colour, static_cast<uint8_t>(20 + ring * 12)));
    }
    return Atlas(strip, size, BitmapFormat::kRgba4444);
}

Obj Spark(Rgb colour) {
    Image dot(6, 6);
    dot.Circle(3, 3, 3, Opaque(colour));
    return Bitmap(dot, BitmapFormat::kRgba4444);
}

std::pair<int16_t, int16_t> Window(int16_t duration) {
    return {0, duration};
}

} // namespace

TARNWICK_PACKAGE(pitch_line) {
    Description p("pitch-line", packages::kPitchLine);
    const Obj buttons = ButtonAtlas();
    const Obj glows = GlowAtlas(kPitchLine, kGlowSize);
    const Obj clapGlows = GlowAtlas(kClap, kGlowSize);
    Image shadowImage(20, 10);
    shadowImage.RoundedRect(0, 0, 20, 10, 5, Opaque(look::kShadow, 120));
    const Obj shadowPicture = Atlas(shadowImage, 20, BitmapFormat::kRgba4444);

    const int16_t half = kButtonSize / 2;
    const auto line = Shape({kPitchLineX - 2, 0, 4, kCarpetArea.height}, kPitchLine, 200);
    auto tracks = PassThrough(Viewport(kCarpetArea));
    auto clapGroup = Hidden(PassThrough(Viewport(kCarpetArea)));
    std::vector<Obj> buttonSprites, glowSprites, hitFlashes, missFlashes, sustainBars;
    for (int i = 0; i < 4; ++i) {
        const int16_t y = kTrackY[i];
        const auto sustain = Shape({0, static_cast<int16_t>(y - 4), kPitchLineX, 8}, kCueActive, 0);
        const auto glow =
            IndexedSprite({static_cast<int16_t>(kPitchLineX - kGlowSize / 2),
                           static_cast<int16_t>(y - kGlowSize / 2), kGlowSize, kGlowSize},
                          glows, 0);
        const auto button =
            IndexedSprite({static_cast<int16_t>(kPitchLineX - half), static_cast<int16_t>(y - half),
                           kButtonSize, kButtonSize},
                          buttons, 1);
        const Box flashBox{static_cast<int16_t>(kPitchLineX - half + 6),
                           static_cast<int16_t>(y - half + 6), kButtonSize - 12, kButtonSize - 12};
        const auto hit = Shape(flashBox, look::kText, 0);
        const auto miss = Shape(flashBox, kCueMissed, 0);
        tracks->Add(sustain)->Add(glow)->Add(button)->Add(hit)->Add(miss);
        buttonSprites.push_back(button);
        glowSprites.push_back(glow);
        hitFlashes.push_back(hit);
        missFlashes.push_back(miss);
        sustainBars.push_back(sustain);
    }
    const Box clapBox{static_cast<int16_t>(kPitchLineX - kClapSize / 2), kClapY, kClapSize,
                      kClapSize};
    const auto clapLight = IndexedSprite(
        {static_cast<int16_t>(kPitchLineX - kGlowSize / 2),
         static_cast<int16_t>(kClapY + kClapSize / 2 - kGlowSize / 2), kGlowSize, kGlowSize},
        clapGlows, 0);
    const auto clapButton = IndexedSprite(clapBox, buttons, 7);
    const auto clapFlash = Shape(clapBox, look::kText, 0);
    clapGroup->Add(clapLight)->Add(clapButton)->Add(clapFlash);

    // Shadows: one above the top track, two between each pair of neighbouring tracks.
    const int16_t shadowY[7] = {4, 55, 66, 118, 129, 181, 192};
    const int16_t shadowX[7] = {76, 62, 90, 62, 90, 62, 90};
    std::vector<Obj> shadows;
    for (int i = 0; i < 7; ++i) {
        shadows.push_back(IndexedSprite({shadowX[i], shadowY[i], 20, 10}, shadowPicture, 0));
        tracks->Add(shadows.back());
    }
    const auto particles = PassThrough(Viewport(kCarpetArea));
    const auto overlay = PassThrough(Viewport(kCarpet));
    overlay->Add(line)->Add(tracks)->Add(clapGroup)->Add(particles);

    for (const Obj& button : buttonSprites) {
        p.Add(button); // 0-3
    }
    p.Add(clapButton); // 4
    // The context animation fades the track buttons out and the clap look in. It drives the
    // buttons themselves, not their groups: a group's opacity would reach every child, and the
    // flashes and sustain bars must keep their own (clear while at rest).
    std::vector<Obj> contextParts = {
        Animate(tracks, Channel::kVisibility, {{0, 1}, {263, 1}, {264, 0}}),
        Animate(clapGroup, Channel::kVisibility, {{0, 0}, {1, 1}}),
        Animate(clapButton, Channel::kOpacity, {{0, 0}, {264, 255}}),
        Animate(clapLight, Channel::kOpacity, {{0, 0}, {264, 255}})};
    for (const Obj& button : buttonSprites) {
        contextParts.push_back(Animate(button, Channel::kOpacity, {{0, 255}, {264, 0}}));
    }
    p.Add(Sequence(contextParts, std::vector<std::pair<int16_t, int16_t>>(contextParts.size(),
                                                                          Window(264)))); // 5
    for (const Obj& miss : missFlashes) {
        p.Add(Sequence({Animate(miss, Channel::kOpacity, {{0, 220}, {231, 0}})},
                       {Window(231)})); // 6-9
    }
    for (const Obj& hit : hitFlashes) {
        p.Add(Sequence({Animate(hit, Channel::kOpacity, {{0, 255}, {200, 0}})},
                       {Window(200)})); // 10-13
    }
    p.Add(Sequence({Animate(clapFlash, Channel::kOpacity, {{0, 255}, {200, 0}})},
                   {Window(200)})); // 14
    p.Add(particles);               // 15
    for (const Obj& shadow : shadows) {
        p.Add(shadow); // 16-22
    }
    const Obj sustainNormal = KeyFrames({{0, 0}, {1, 230}, {300, 150}, {600, 230}});
    const Obj sustainOverdrive = KeyFrames({{0, 0}, {1, 255}, {150, 170}, {300, 255}});
    std::vector<Obj> sustainControllers;
    for (const Obj& bar : sustainBars) {
        sustainControllers.push_back(AnimateWith(bar, Channel::kOpacity, sustainNormal));
        p.Add(Sequence({sustainControllers.back()}, {Window(30000)})); // 23-26
    }
    for (const Obj& controller : sustainControllers) {
        p.Add(controller); // 27-30
    }
    p.Add(sustainNormal);    // 31
    p.Add(sustainOverdrive); // 32
    p.Add(overlay);          // 33
    p.Set(42, Spark(kCueActive));
    p.Add(Spark(look::kText));
    p.Add(Spark(kCueOverdrive));
    p.Add(Spark(kCueOverdriveActive)); // 45
    for (const Obj& glow : glowSprites) {
        p.Add(glow); // 46-49
    }
    p.Add(clapLight); // 50
    return p;
}
