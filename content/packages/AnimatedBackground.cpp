// Package 0x37006e: the stage picture behind both game scenes.
//   0  the background viewport (the whole screen: the stage floor with the frames above it),
//     put behind everything in the scene's background place
//   1  the background sprite, showing the current sequence's frames (the game gives it the
//     frames of the venue or of a shared light show)

#include "content/Look.h"
#include "content/Stage.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(animated_background) {
    Description p("animated-background", packages::kAnimatedBackground);
    const auto sprite = IndexedSprite({0, 0, stage::kStageWidth, stage::kStageHeight}, nullptr, 0);
    auto view = Viewport(look::kScreen);
    view->Add(Shape(look::kScreen, stage::FloorColour()))->Add(sprite);
    p.Add(view);   // 0
    p.Add(sprite); // 1
    return p;
}
