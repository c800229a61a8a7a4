// Package 0x10002: the menu sounds, entries 0-26, one per menu sound id (the id's entry in
// brackets). Everything is synthesised by sox and kept short; the ambiances loop.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

// A soft chord of three tones that fades in and out, for the looping ambiances.
SoundSpec Pad(double seconds, double a, double b, double c) {
    const std::string length = std::to_string(seconds);
    return {"synth " + length + " sine " + std::to_string(a) + " sine " + std::to_string(b) +
                " triangle " + std::to_string(c) + " tremolo 3 30 fade 0.4 " + length +
                " 0.6 vol 0.5",
            3};
}
// A short tone gliding from one pitch to another.
SoundSpec Blip(double seconds, int from, int to, const char* wave = "sine") {
    const std::string length = std::to_string(seconds);
    return {std::string("synth ") + length + " " + wave + " " + std::to_string(from) + "-" +
            std::to_string(to) + " fade 0 " + length + " " + std::to_string(seconds * 0.7) +
            " vol 0.6"};
}
// A breathy sweep of filtered noise, for transitions.
SoundSpec Whoosh(double seconds, int low, int high) {
    const std::string length = std::to_string(seconds);
    return {"synth " + length + " pinknoise sinc " + std::to_string(low) + "-" +
            std::to_string(high) + " fade 0.05 " + length + " " + std::to_string(seconds * 0.6) +
            " vol 0.7"};
}

} // namespace

TARNWICK_PACKAGE(menu_sounds) {
    Description p("menu-sounds", packages::kMenuSounds);
    const SoundSpec sounds[27] = {
        Pad(4, 146.83, 174.61, 220.00),    // 0 [25] results, song failed
        Pad(4, 261.63, 329.63, 392.00),    // 1 [26] results, song passed
        Pad(6, 196.00, 246.94, 293.66),    // 2 [1] main menu
        Pad(4, 220.00, 277.18, 329.63),    // 3 [2] musician selection
        Pad(4, 174.61, 220.00, 261.63),    // 4 [3] musician selection
        Pad(4, 164.81, 207.65, 246.94),    // 5 [4] studio
        Whoosh(0.35, 300, 2000),           // 6 [7] menu transitions
        Whoosh(0.35, 500, 3000),           // 7 [8]
        Whoosh(0.30, 800, 4000),           // 8 [9]
        Blip(0.25, 400, 800, "triangle"),  // 9 [10]
        Blip(0.25, 600, 1200, "triangle"), // 10 [11]
        Whoosh(0.40, 200, 1500),           // 11 [12]
        Blip(0.20, 500, 700),              // 12 [13]
        Blip(0.20, 700, 900),              // 13 [14]
        Whoosh(0.30, 1000, 5000),          // 14 [15]
        Blip(0.30, 300, 900, "triangle"),  // 15 [16]
        {"synth 2 triangle 220 triangle 277.18 triangle 329.63 triangle 440 delay 0 0.25 0.5 0.75 "
         "fade 0 2.75 0.5 vol 0.6",
         4},                             // 16 [17] music sample of the options screen
        Blip(0.15, 1000, 1000),          // 17 [18] effects sample of the options screen
        Blip(0.30, 350, 1400, "square"), // 18 [19]
        Blip(0.10, 1200, 1500),          // 19 [20] popup select sounds
        Blip(0.10, 1300, 1700),          // 20 [21]
        Blip(0.10, 1100, 1400),          // 21 [22]
        Blip(0.10, 1400, 1800),          // 22 [23]
        Blip(0.18, 900, 400),            // 23 [0] popup cancel
        {"synth 0.5 sine 1318.5 sine 1975.5 fade 0 0.5 0.4 vol 0.5", 2}, // 24 [6] popup opens
        Blip(0.05, 2000, 2000, "square"),                                // 25 [5] list commands
        Whoosh(0.6, 150, 1200), // 26 [24] the tour's planet turns
    };
    for (const SoundSpec& s : sounds) {
        p.Add(SoundObj(s));
    }
    return p;
}
