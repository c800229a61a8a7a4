// Package 0x28005: the guitar's sounds: entries 0-3 shared by every instrument, then its
// 5 missed-gem sounds (a sour, muted note each).

#include "content/packages/InstrumentSounds.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(guitar_sounds) {
    Description p("guitar-sounds", packages::kGuitarSounds);
    content::AddCommonInstrumentSounds(p);
    for (int i = 0; i < 5; ++i) {
        const int pitch = 196 + 7 * i;
        p.Add(SoundObj({"synth 0.25 sawtooth " + std::to_string(pitch) + "-" +
                        std::to_string(pitch * 9 / 10) + " overdrive 20 fade 0 0.25 0.2 vol 0.5"}));
    }
    return p;
}
