// Package 0x35006a: the play line, the row of four lane buttons where the gems meet the
// highway (where the 3D play line crosses the screen, content/PlayLineLook.h).
//   0 the buttons' atlas: per lane an open ring (frame 2 x lane) and a filled one (2 x lane + 1)
//     (entry 0 of the instrument context, below)
//   1 the note-explosion frames the scene's sixteen explosion sprites wear (four bursts)
//   2 the lane glows the scene's second sprites wear (frame = lane; entry 1 of the context)
//   3 the overdrive explosion frames (four blue bursts)
//   4 the viewport of the buttons (children 0-3) and the explosion sprites (4-7); the sustain
//     fountains' particles are drawn into it
//   5 the sustain particles: three sizes per lane in the lane's colour (frames 3 x lane ..
//     3 x lane + 2), then three in the overdrive colour (12-14) (entry 2 of the context)
//   6-9, 10-13 the fountains' source x and y per lane
//   14-17 the press animations (pressed until 150 ms, then open again), 18-21 the sustain
//   glows (pressed while held), 22-25 the explosion timers (267 ms of burst frames)
//   26-29 the explosion sprites (hidden; their own frames are the normal explosion)
// Buttons, glows and particles wear the colours of the gems that land on each button, lightened
// to stand apart from the gems; they come from the instrument context package (guitar and
// bass 0x35806b, drums 0x36006c: content/packages/PlayLineLanes.cpp), which the game library
// chooses by the instrument played.

#include "content/Look.h"
#include "content/PlayLineLook.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

using playlinelook::kBurst;
using playlinelook::kButtonHeight;
using playlinelook::kButtonWidth;
using playlinelook::kLaneX;
using playlinelook::kLineY;
constexpr Rgb kOverdrive{120, 230, 255};

// Four frames of a burst growing and fading.
Image Bursts(Rgb colour) {
    Image strip(4 * kBurst, kBurst);
    for (int frame = 0; frame < 4; ++frame) {
        const float radius = 8.0f + 5.0f * static_cast<float>(frame);
        const auto alpha = static_cast<uint8_t>(240 - 50 * frame);
        const float cx = static_cast<float>(frame * kBurst + kBurst / 2);
        strip.Circle(cx, kBurst / 2.0f, radius, Opaque(colour, alpha));
        strip.Circle(cx, kBurst / 2.0f, radius * 0.5f, {255, 255, 255, alpha});
    }
    return strip;
}

} // namespace

TARNWICK_PACKAGE(play_line) {
    Description p("play-line", packages::kPlayLine);
    // The instrument context package (guitar and bass; the game library puts the drums' in
    // its place for drums, with the same entries).
    constexpr uint32_t kContext = packages::kPlayLineStrings;
    p.DependsOn({kContext});
    const Obj buttons = From(kContext, 0);
    p.Set(0, buttons);
    p.Set(1, Atlas(Bursts({255, 236, 170}), kBurst, BitmapFormat::kRgba4444));
    p.Set(2, From(kContext, 1));
    p.Set(3, Atlas(Bursts(kOverdrive), kBurst, BitmapFormat::kRgba4444));
    const Obj normalBursts = Atlas(Bursts({255, 255, 255}), kBurst, BitmapFormat::kRgba4444);
    const auto line = PassThrough(Viewport(look::kScreen));
    std::vector<Obj> sprites;
    std::vector<Obj> explosions;
    for (int lane = 0; lane < 4; ++lane) {
        const auto sprite = IndexedSprite({static_cast<int16_t>(kLaneX[lane] - kButtonWidth / 2),
                                           static_cast<int16_t>(kLineY - kButtonHeight / 2),
                                           kButtonWidth, kButtonHeight},
                                          buttons, 2 * lane);
        sprites.push_back(sprite);
        line->Add(sprite);
    }
    for (int lane = 0; lane < 4; ++lane) {
        const auto burst =
            Hidden(IndexedSprite({static_cast<int16_t>(kLaneX[lane] - kBurst / 2),
                                  static_cast<int16_t>(kLineY - kBurst / 2), kBurst, kBurst},
                                 normalBursts, 0));
        explosions.push_back(burst);
        line->Add(burst);
    }
    p.Set(4, line);
    p.Set(5, From(kContext, 2));
    for (int lane = 0; lane < 4; ++lane) {
        p.Set(6 + lane, Int(kLaneX[lane]));
        p.Set(10 + lane, Int(kLineY - 6));
    }
    for (int lane = 0; lane < 4; ++lane) {
        const int open = 2 * lane;
        p.Set(14 + lane, Clock({Animate(sprites[lane], Channel::kFrame,
                                        {{0, open + 1}, {150, open + 1}, {151, open}})}));
        p.Set(18 + lane,
              Clock({Animate(sprites[lane], Channel::kFrame, {{0, open + 1}, {1000, open + 1}})}));
        p.Set(22 + lane,
              Clock({Animate(explosions[lane], Channel::kVisibility, {{0, 1}, {266, 1}, {267, 0}}),
                     Animate(explosions[lane], Channel::kFrame, {{0, 0}, {200, 3}, {267, 3}})}));
        p.Set(26 + lane, explosions[lane]);
    }
    return p;
}
