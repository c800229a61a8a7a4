// Package 0x318063: the looks of the vocal carpet.
//   0  the overdrive sequence (the carpet takes a golden tint)
//   1  the overdrive end animation (368 ms: the tint fades), 2 its fade controller
//   3  the floating particle bitmap
//   4  the danger overlay (hidden until the crowd is in danger), 5 its animation (a pulse)
//   6  the particle viewport (it also holds the overdrive tint)
//   7  the pitch line's separators
//   8  the carpet's own viewport (its colour and track lines, with 4, 6 and 7), which the
//      vocal scene puts first in its carpet viewport
//   9-13 not written (no 3D overdrive layer yet)

#include "content/VocalLook.h"
#include "graphics/Messages.h"

using namespace bundle;
using namespace vocallook;

TARNWICK_PACKAGE(voice_carpet) {
    Description p("voice-carpet", 0x318063);
    auto carpet = Viewport(kCarpetArea);
    carpet->Add(Shape(kCarpetArea, kCarpetColour));
    for (int16_t y : kTrackY) {
        carpet->Add(Shape({0, static_cast<int16_t>(y - 1), kCarpetArea.width, 2}, kTrackLine));
    }
    const auto tint = Shape(kCarpetArea, kOverdriveTint, 0);
    const auto particles = PassThrough(Viewport(kCarpetArea));
    particles->Add(PassThrough(tint));
    auto separators = PassThrough(Viewport(kCarpetArea));
    for (int i = 0; i < 3; ++i) {
        const auto y = static_cast<int16_t>((kTrackY[i] + kTrackY[i + 1]) / 2);
        separators->Add(Shape({static_cast<int16_t>(kPitchLineX - 14), y, 28, 1}, kPitchLine, 120));
    }
    const auto dangerShade = Shape(kCarpetArea, kDanger, 60);
    const auto danger = Hidden(PassThrough(Viewport(kCarpetArea)));
    danger->Add(PassThrough(dangerShade));
    carpet->Add(particles)->Add(separators)->Add(danger);

    const Obj fade = Animate(tint, Channel::kOpacity, {{0, 90}, {368, 0}});
    p.Add(Sequence({Animate(tint, Channel::kOpacity, {{0, 0}, {200, 90}, {1000, 90}})},
                   {{0, 1000}}));                                         // 0
    p.Add(Clock({fade}));                                                  // 1
    p.Add(fade);                                                           // 2
    Image dot(8, 8);
    dot.Circle(4, 4, 4, Opaque(kOverdriveTint, 200));
    p.Add(Bitmap(dot, BitmapFormat::kRgba4444));                           // 3
    p.Add(danger);                                                         // 4
    p.Add(Clock({Animate(dangerShade, Channel::kOpacity, {{0, 30}, {300, 90}, {600, 30}})})); // 5
    p.Add(particles);                                                      // 6
    p.Add(separators);                                                     // 7
    p.Add(carpet);                                                         // 8
    return p;
}
