// Package 0x18003: the gameplay sounds. 0 a star is added, 1 overdrive is ready, 2 a unison
// bonus succeeds.

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(game_sounds) {
    Description p("game-sounds", packages::kGameSounds);
    p.Add(SoundObj({"synth 0.4 sine 1760 sine 2637 fade 0 0.4 0.3 vol 0.5", 2}));
    p.Add(SoundObj({"synth 0.6 sine 440-1760 fade 0 0.6 0.2 tremolo 12 40 vol 0.5"}));
    p.Add(SoundObj({"synth 0.8 triangle 523.25 triangle 659.25 triangle 783.99 "
                    "fade 0 0.8 0.5 vol 0.6",
                    3}));
    return p;
}
