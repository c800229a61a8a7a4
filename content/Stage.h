#pragma once

// The stage behind the game scenes, drawn by program: 320 x 240 frames of a venue (its back
// wall, light beams sweeping over the crowd's heads) and of the shared light shows, each
// sequence looping over kStageFrames frames.

#include "tools/bundle/Image.h"

namespace stage {

constexpr int kStageWidth = 320;
constexpr int kStageHeight = 240;
constexpr int kStageFrames = 4;

// Frame `frame` of venue 0-2 in variant 0 or 1.
bundle::Image VenueFrame(int venue, int variant, int frame);
// Frame `frame` of shared sequence type 1-4 (strobes, fire, smoke, lasers).
bundle::Image ShowFrame(int type, int frame);
// The colour of the stage floor under the frames.
bundle::Rgb FloorColour();

} // namespace stage
