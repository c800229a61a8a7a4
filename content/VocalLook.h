#pragma once

// The vocal scene's layout and colours, shared by its packages: the carpet under the four
// touch bands, the pitch line at x 86 of the carpet, the tracks' heights, the sizes of the
// voice elements' pieces.

#include "content/Look.h"

namespace vocallook {

// The carpet on the screen: the lower half, the four touch bands.
constexpr bundle::Box kCarpet{0, 228, look::kScreenWidth, 247};
constexpr bundle::Box kCarpetArea{0, 0, look::kScreenWidth, 247};
constexpr int16_t kPitchLineX = 86;
// The carpet y of the centre of tracks 124 to 127.
constexpr int16_t kTrackY[4] = {218, 155, 92, 29};
// Claps stand at this y (top), 44 pixels square.
constexpr int16_t kClapY = 104;
constexpr int16_t kClapSize = 44;
// A cue: a gem of 52 pixels, a body 44 high with rounded caps 18 wide.
constexpr int16_t kGemSize = 52;
constexpr int16_t kBodyHeight = 44;
constexpr int16_t kCapWidth = 18;
// The track buttons on the pitch line.
constexpr int16_t kButtonSize = 40;

constexpr bundle::Rgb kCarpetColour{26, 30, 54};
constexpr bundle::Rgb kTrackLine{58, 66, 104};
constexpr bundle::Rgb kCue{90, 180, 255};
constexpr bundle::Rgb kCueActive{170, 235, 255};
constexpr bundle::Rgb kCueOverdrive{255, 214, 80};
constexpr bundle::Rgb kCueOverdriveActive{255, 244, 170};
constexpr bundle::Rgb kCueReleased{112, 116, 138};
constexpr bundle::Rgb kCueMissed{160, 52, 64};
constexpr bundle::Rgb kClap{255, 150, 60};
constexpr bundle::Rgb kPitchLine{236, 238, 246};
constexpr bundle::Rgb kOverdriveTint{255, 210, 90};
constexpr bundle::Rgb kDanger{200, 30, 40};

} // namespace vocallook
