#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// One press of a part played by touch: a finger down at `start` and up at `end` (song time),
// at a place of the screen: an instrument's lane on the strip at the bottom, or one of the
// vocals' four pitch bands on the left half.
struct BandPress {
    int32_t start = 0;
    int32_t end = 0;
    int x = 0;
    int y = 0;
    int finger = 0;
};

// The presses that play a part of a built-in song at a difficulty, read from the bundle's own
// chart (the program's bundle folder must be the current one's); the song's duration through
// `duration`. Empty when the song does not load.
std::vector<BandPress> ChartPresses(int32_t song, int32_t instrument, int32_t difficulty,
                                    int32_t& duration);

// A part as script steps keyed on the song time: each finger down `leadMs` before its gem and
// up at the gem's end, or just before the same finger's next press.
std::string PartSteps(const std::vector<BandPress>& part, int32_t leadMs);

} // namespace test
