// Package 0x200040: the studio, the band's room with five entries.
//   0 root, 1-2 soft keys
//   3 the selector of the five entries (also the last entry, 31): hidden selections carrying
//     the entries' commands (tour 43, claims to fame 16, statistics 21, options -21, help -22)
//   4 the hint (hidden until the screen shows it), 6 popularity (child 0 its text),
//   7 stars (child 0 its text), 8 the room (902 wide; the band members stand in it),
//   9 the icon strip (children 0-4, 48 x 48 indexed sprites of 7 frames each: 7i resting,
//   7i + 6 current), 10 the text strip (children 0-4, 320 apart)
//   11 the icon-and-text time system, 12 the room's time system
//   13 the room's slide track, 14 the text strip's slide track (5 keys, x and y)
//   15 the entry indicator (frame = entry)
//   16 + 3i, 17 + 3i, 18 + 3i: icon i's position track (2 keys), frame track (2 keys) and the
//   controller of its frame (its position is driven by a controller of the clock)

#include "content/Lists.h"
#include "content/Look.h"
#include "content/ScreenFrame.h"
#include "framework/Controller.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/packwriter/AnimationWriter.h"

using namespace bundle;

namespace {

constexpr int kEntries = 5;
constexpr int16_t kIcon = 48;
constexpr int kFrames = 7;
constexpr int16_t kRoomW = 902;
constexpr int16_t kStripY = 350;
constexpr int16_t kTextY = 298;
constexpr int16_t kEntryCommands[kEntries] = {43, 16, 21, -21, -22};
constexpr int kEntryTexts[kEntries] = {96, 102, 187, 108, 188};

// A key-frame track of `keys` keys of `components` values, all zero (the screen sets them).
Obj Track(int keys, int components) {
    KeyFrameSequence track(static_cast<short>(keys), 4, 0, static_cast<signed char>(components));
    int32_t zero[2] = {0, 0};
    for (int k = 0; k < keys; ++k) {
        track.SetKeyFrame(k, k * 100, zero);
    }
    const int16_t* block = track.GetBlock();
    std::vector<int16_t> words(block, block + KeyFrameSequence::BlockWords(keys, components, 4));
    return Written(89, [words](PackageWriter& w, WriteContext&) {
        packwriter::WriteKeyFrameSequence(w, words);
    });
}

// A controller driving `channel` of `target` along `track`.
Obj Drive(Obj target, int32_t channel, Obj track) {
    return Written(88, [target, channel, track](PackageWriter& w, WriteContext& context) {
        packwriter::WriteKeyFrameController(w, RefTo(target, context), channel, true,
                                            RefTo(track, context));
    });
}

// Five icons of seven frames: the resting look fading up to the current look.
Image Icons() {
    Image strip(kEntries * kFrames * kIcon, kIcon);
    for (int i = 0; i < kEntries; ++i) {
        for (int f = 0; f < kFrames; ++f) {
            const int x = (i * kFrames + f) * kIcon;
            const float t = static_cast<float>(f) / (kFrames - 1);
            const auto mix = [t](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(a + (b - a) * t);
            };
            const Rgb ink{mix(look::kTextDim.r, look::kAccent.r),
                          mix(look::kTextDim.g, look::kAccent.g),
                          mix(look::kTextDim.b, look::kAccent.b)};
            strip.RoundedRect(x + 2, 2, kIcon - 4, kIcon - 4, 10, Opaque(look::kPanel));
            const auto c = Opaque(ink);
            const float cx = static_cast<float>(x) + 24;
            switch (i) {
            case 0: // the tour: a globe
                strip.Circle(cx, 24, 14, c);
                strip.FillRect(x + 10, 23, 28, 2, Opaque(look::kPanel));
                break;
            case 1: // claims to fame: a trophy
                strip.Triangle(cx - 12, 10, cx + 12, 10, cx, 28, c);
                strip.FillRect(x + 21, 26, 6, 10, c);
                strip.FillRect(x + 15, 36, 18, 4, c);
                break;
            case 2: // statistics: bars
                strip.FillRect(x + 10, 26, 6, 14, c);
                strip.FillRect(x + 21, 16, 6, 24, c);
                strip.FillRect(x + 32, 10, 6, 30, c);
                break;
            case 3: // options: a slider
                strip.FillRect(x + 8, 22, 32, 4, c);
                strip.Circle(cx + 4, 24, 7, c);
                break;
            default: // help: a question mark
                strip.Circle(cx, 18, 9, c);
                strip.Circle(cx, 18, 4, Opaque(look::kPanel));
                strip.FillRect(x + 22, 26, 4, 6, c);
                strip.FillRect(x + 22, 35, 4, 4, c);
                break;
            }
        }
    }
    return strip;
}

// Five frames of five dots, dot i lit in frame i.
Image Indicator() {
    Image strip(kEntries * 60, 10);
    for (int f = 0; f < kEntries; ++f) {
        for (int d = 0; d < kEntries; ++d) {
            strip.Circle(static_cast<float>(f * 60 + 6 + d * 12), 5, 4,
                         Opaque(d == f ? look::kAccent : look::kPanelEdge));
        }
    }
    return strip;
}

// The room: a wall, a floor, posters and a window across 902 pixels.
std::shared_ptr<ViewportNode> Room() {
    auto room = Viewport({0, 24, kRoomW, 270});
    room->Add(Shape({0, 0, kRoomW, 200}, {44, 40, 64}));
    room->Add(Shape({0, 200, kRoomW, 70}, {70, 52, 40}));
    const int16_t posters[6] = {40, 190, 330, 470, 640, 800};
    for (int i = 0; i < 6; ++i) {
        room->Add(Shape({posters[i], 30, 60, 80}, i % 2 == 0 ? look::kPanelEdge : look::kAccent));
        room->Add(Shape({static_cast<int16_t>(posters[i] + 6), 36, 48, 68}, look::kPanel));
    }
    room->Add(Shape({560, 24, 70, 60}, {110, 150, 200}));
    return room;
}

} // namespace

TARNWICK_PACKAGE(studio) {
    Description p("studio", packages::kStudio);
    p.DependsOn({packages::kSoftKeys, packages::kMenuFonts, packages::kAppTexts,
                 packages::kMenuTexts, packages::kMenuTransition, packages::kPackage12});

    auto selector = Hidden(List({0, 0, 320, 40}, true, false, kEntries));
    for (int i = 0; i < kEntries; ++i) {
        selector->Element(Selection({static_cast<int16_t>(i * 64), 0, 64, 40}, kEntryCommands[i]));
    }
    auto room = Room();
    auto hint = Hidden(Viewport({0, kTextY, 320, 40}));
    hint->Add(TextObj({0, 8, 320, 24}, From(packages::kMenuTexts, 190),
                      {From(packages::kMenuFonts, 87)}, TextStyle{1}));
    // The counts begin with the star and fans pictures of their font.
    const Obj counts = FontObj(look::WithCounts(look::BodyFont()));
    auto popularity = Viewport({210, 0, 110, 24});
    popularity->Add(TextObj({0, 2, 104, 22}, nullptr, {counts}, TextStyle{2}));
    auto stars = Viewport({110, 0, 100, 24});
    stars->Add(TextObj({0, 2, 94, 22}, nullptr, {counts}, TextStyle{2}));
    const Obj icons = Atlas(Icons(), kIcon);
    auto iconStrip = Viewport({0, kStripY, 320, 48 + 25});
    std::vector<Obj> iconSprites;
    for (int i = 0; i < kEntries; ++i) {
        auto icon = IndexedSprite({static_cast<int16_t>(i * (kIcon + 12) + 6), 25, kIcon, kIcon},
                                  icons, i * kFrames);
        iconStrip->Add(icon);
        iconSprites.push_back(icon);
    }
    auto textStrip = Viewport({0, kTextY, 320 * kEntries, 40});
    for (int i = 0; i < kEntries; ++i) {
        textStrip->Add(TextObj(
            {static_cast<int16_t>(320 * i), 8, 320, 26}, From(packages::kMenuTexts, kEntryTexts[i]),
            {From(packages::kMenuFonts, MenuFontsEntries::kTitle)}, TextStyle{1}));
    }
    auto indicator = IndexedSprite({130, 336, 60, 10}, Atlas(Indicator(), 60), 0);

    const Obj roomTrack = Track(5, 2);
    const Obj textTrack = Track(5, 2);
    std::vector<Obj> positionTracks, frameTracks, frameControllers, iconClockChildren;
    for (int i = 0; i < kEntries; ++i) {
        positionTracks.push_back(Track(2, 2));
        frameTracks.push_back(Track(2, 1));
        frameControllers.push_back(Drive(iconSprites[i], Channel::kFrame, frameTracks[i]));
        iconClockChildren.push_back(Drive(iconSprites[i], Channel::kPosition, positionTracks[i]));
        iconClockChildren.push_back(frameControllers[i]);
    }
    iconClockChildren.push_back(Drive(textStrip, Channel::kPosition, textTrack));
    const Obj iconClock = Clock(iconClockChildren);
    const Obj roomClock = Clock({Drive(room, Channel::kPosition, roomTrack)});

    ScreenFrame frame(136);
    frame.Start(p, {room, popularity, stars, textStrip, hint, iconStrip, indicator, selector});
    p.Add(selector); // 3
    p.Add(hint);     // 4
    p.Set(6, popularity);
    p.Add(stars);                        // 7
    p.Add(room);                         // 8
    p.Add(iconStrip);                    // 9
    p.Add(textStrip);                    // 10
    p.Add(iconClock);                    // 11
    p.Add(roomClock);                    // 12
    p.Add(roomTrack);                    // 13
    p.Add(textTrack);                    // 14
    p.Add(indicator);                    // 15
    for (int i = 0; i < kEntries; ++i) { // 16-30
        p.Add(positionTracks[i]);
        p.Add(frameTracks[i]);
        p.Add(frameControllers[i]);
    }
    p.Add(selector); // 31, the last entry
    return p;
}
