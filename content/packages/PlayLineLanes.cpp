// Packages 0x35806b and 0x36006c: the play line's lane colours, the instrument context of the
// play line package 0x35006a (the game library puts 0x35806b in its place for guitar and bass,
// 0x36006c for drums). Both hold the same entries, in the colours of the gems that land on
// each button:
//   0 the buttons' atlas: per lane an open ring (frame 2 x lane) and a filled one (2 x lane + 1)
//   1 the lane glows (frame = lane)
//   2 the sustain particles: three sizes per lane (frames 3 x lane .. 3 x lane + 2), then
//     three in the overdrive colour (12-14)
// Each drum lane wears the gems of the next guitar lane (drum lane 3 those of lane 0), so its
// button, glow and particles take that lane's colour.

#include "content/Look.h"
#include "content/PlayLineLook.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

using playlinelook::kButtonHeight;
using playlinelook::kButtonWidth;
constexpr Rgb kOverdrive{120, 230, 255};

// The colour of the gems of each lane: the lane's own on guitar and bass, the next lane's on
// drums.
using LaneColours = Rgb[4];
constexpr LaneColours kStringsColours = {look::kLane[0], look::kLane[1], look::kLane[2],
                                         look::kLane[3]};
constexpr LaneColours kDrumsColours = {look::kLane[1], look::kLane[2], look::kLane[3],
                                       look::kLane[0]};

// A gem colour lightened, so that buttons and particles stand apart from the gems.
Rgb Light(Rgb c) {
    auto mix = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 2 / 5); };
    return {mix(c.r), mix(c.g), mix(c.b)};
}

Image Buttons(const LaneColours& colours) {
    Image strip(8 * kButtonWidth, kButtonHeight);
    for (int lane = 0; lane < 4; ++lane) {
        const Rgba colour = Opaque(Light(colours[lane]));
        const int open = 2 * lane * kButtonWidth;
        strip.RoundedFrame(open + 2, 2, kButtonWidth - 4, kButtonHeight - 4, 8.0f, 3.0f, colour);
        const int filled = open + kButtonWidth;
        strip.RoundedRect(filled + 2, 2, kButtonWidth - 4, kButtonHeight - 4, 8.0f, colour);
        strip.RoundedFrame(filled + 2, 2, kButtonWidth - 4, kButtonHeight - 4, 8.0f, 2.0f,
                           {255, 255, 255, 255});
    }
    return strip;
}

Image Glows(const LaneColours& colours) {
    Image strip(4 * kButtonWidth, kButtonHeight);
    for (int lane = 0; lane < 4; ++lane) {
        strip.RoundedRect(lane * kButtonWidth, 0, kButtonWidth, kButtonHeight, 12.0f,
                          Opaque(Light(colours[lane]), 90));
    }
    return strip;
}

Image Particles(const LaneColours& colours) {
    constexpr int kCell = 8;
    Image strip(15 * kCell, kCell);
    for (int i = 0; i < 15; ++i) {
        const Rgb colour = i < 12 ? Light(colours[i / 3]) : kOverdrive;
        const float radius = 2.0f + static_cast<float>(i % 3);
        strip.Circle(static_cast<float>(i * kCell) + kCell / 2.0f, kCell / 2.0f, radius,
                     Opaque(colour));
    }
    return strip;
}

Description LaneLooks(const char* name, uint32_t id, const LaneColours& colours) {
    Description p(name, id);
    p.Set(0, Atlas(Buttons(colours), kButtonWidth, BitmapFormat::kRgba4444));
    p.Set(1, Atlas(Glows(colours), kButtonWidth, BitmapFormat::kRgba4444));
    p.Set(2, Atlas(Particles(colours), 8, BitmapFormat::kRgba4444));
    return p;
}

} // namespace

TARNWICK_PACKAGE(play_line_strings) {
    return LaneLooks("play-line-strings", packages::kPlayLineStrings, kStringsColours);
}

TARNWICK_PACKAGE(play_line_drums) {
    return LaneLooks("play-line-drums", packages::kPlayLineDrums, kDrumsColours);
}
