#pragma once

#include <cstdint>

// Bytes of one mixer frame: two output buffers' worth of stereo samples are
// decoded ahead for a streamed sound (2 x this), and one is the least a player's
// scratch buffer holds.
constexpr int kMixerFrameSize = 2304;
// Output sample rate of the mixer.
constexpr uint32_t gSoundSampleRate = 22050;
