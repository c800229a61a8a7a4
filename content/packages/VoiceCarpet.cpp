// Package 0x318063: the looks of the vocal carpet.
//   0  the overdrive sequence (the carpet takes a golden tint)
//   1  the overdrive end animation (368 ms: the tint and the golden layer fade), 2 the golden
//      layer's fade controller (opacity; the game points it at its animated copy of 11)
//   3  the floating particle bitmap
//   4  the danger overlay (hidden until the crowd is in danger), 5 its animation (a pulse)
//   6  the particle viewport (it also holds the overdrive tint)
//   7  the pitch line's separators
//   8  the carpet's own viewport (its colour and track lines, with 4, 6 and 7), which the
//      vocal scene puts first in its carpet viewport
//   9  the overdrive anchor (the game puts 10 in it while the overdrive shows), in a 3D view
//      over the carpet
//   10 the overdrive node, holding 13; 11 the golden layer's appearance; 12 the node's
//      animation (a slow sway); 13 the golden layer's mesh (the whole carpet)

#include "content/HudScene.h"
#include "content/VocalLook.h"
#include "graphics/Messages.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace vocallook;

TARNWICK_PACKAGE(voice_carpet) {
    Description p("voice-carpet", packages::kVoiceCarpet);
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
    // The golden layer: a quad over the carpet in a 3D view whose plane keeps the screen's
    // pixels (the carpet's box on the screen).
    Image glow(64, 64);
    glow.VerticalGradient(0, 0, 64, 64, Opaque(kOverdriveTint, 40), Opaque(kOverdriveTint, 150));
    const Obj layerAppearance =
        hudscene::AlphaAppearance(hudscene::TextureOf(Bitmap(glow, BitmapFormat::kRgba4444)));
    const Obj layerMesh = hudscene::Quad(kCarpet, layerAppearance);
    const Obj layerNode = hudscene::Translate(layerMesh, {});
    const Obj anchor = hudscene::Group();
    packwriter::Viewport3DForm view;
    view.front = 0.5f;
    view.back = 10.0f;
    view.halfHeight = kCarpet.height / 2.0f;
    view.centreY = look::kScreenHeight / 2.0f - kCarpet.y - kCarpet.height / 2.0f;
    carpet->Add(View3D(kCarpetArea, view, hudscene::Group({anchor})));

    const auto dangerShade = Shape(kCarpetArea, kDanger, 60);
    const auto danger = Hidden(PassThrough(Viewport(kCarpetArea)));
    danger->Add(PassThrough(dangerShade));
    carpet->Add(particles)->Add(separators)->Add(danger);

    const Obj fade = Animate(layerAppearance, Channel::kOpacity, {{0, 255}, {368, 0}});
    p.Add(Sequence({Animate(tint, Channel::kOpacity, {{0, 0}, {200, 90}, {1000, 90}})},
                   {{0, 1000}}));                                                // 0
    p.Add(Clock({Animate(tint, Channel::kOpacity, {{0, 90}, {368, 0}}), fade})); // 1
    p.Add(fade);                                                                 // 2
    Image dot(8, 8);
    dot.Circle(4, 4, 4, Opaque(kOverdriveTint, 200));
    p.Add(Bitmap(dot, BitmapFormat::kRgba4444));                                              // 3
    p.Add(danger);                                                                            // 4
    p.Add(Clock({Animate(dangerShade, Channel::kOpacity, {{0, 30}, {300, 90}, {600, 30}})})); // 5
    p.Add(particles);                                                                         // 6
    p.Add(separators);                                                                        // 7
    p.Add(carpet);                                                                            // 8
    p.Add(anchor);                                                                            // 9
    p.Add(layerNode);                                                                         // 10
    p.Add(layerAppearance);                                                                   // 11
    p.Add(hudscene::MoveAnimation(layerNode, {{0, 0, 0}, {600, 0, 4}, {1200, 0, 0}}));        // 12
    p.Add(layerMesh);                                                                         // 13
    return p;
}
