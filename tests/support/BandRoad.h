#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The band's road through the real program's screens, as its tests tap it.
namespace band_road {

// The screens a band passes through (scene ids as the program reports them).
constexpr int kHostLobby = 19;
constexpr int kJoinerLobby = 20;
constexpr int kGameList = 18;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kBandResults = 41;
// The select soft key (the lobby's start key).
constexpr int kStartKeyX = 32;
constexpr int kStartKeyY = 463;
// The built-in songs the song list offers (the others are locked), with their rows.
constexpr int32_t kListedSongs[2] = {0, 1};
constexpr int kSongRowY[2] = {135, 232};
constexpr int kSongRowX = 100;
// The first rows of the list of bands.
constexpr int kBandRowY[3] = {128, 174, 220};
constexpr int kBandRowX = 160;
// The easy row of the musician select's difficulty list.
constexpr int kEasyRowX = 185;
constexpr int kEasyRowY = 249;
// A guard against a hang, in frames of the programs (15 ms each), not a speed target (a band
// that plays a song gets more).
constexpr int64_t kGuardFrames = 8000;
constexpr int64_t kSongGuardFrames = 16000;

} // namespace band_road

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
