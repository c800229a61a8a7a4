#pragma once

#include <cstdint>

// Where the instrument highway's play line lies on the screen (the 3D bar across the road at
// the play line's depth, seen through the scene's camera), shared by the play line package
// and the scene package's explosion and glow sprites.
namespace playlinelook {

constexpr int16_t kLineY = 405;
// The lanes' centres along the line, lanes 0 to 3.
constexpr int16_t kLaneX[4] = {32, 117, 203, 288};
constexpr int16_t kButtonWidth = 56;
constexpr int16_t kButtonHeight = 28;
constexpr int16_t kBurst = 48;

} // namespace playlinelook
