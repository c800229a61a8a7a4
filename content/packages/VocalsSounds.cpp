// Package 0x38007: the vocals's sounds: entries 0-3 shared by every instrument, then its
// 1 missed-gem sounds (a sour, muted note each).

#include "content/packages/InstrumentSounds.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(vocals_sounds) {
    Description p("vocals-sounds", packages::kVocalsSounds);
    content::AddCommonInstrumentSounds(p);
    for (int i = 0; i < 1; ++i) {
        const int pitch = 330 + 7 * i;
        p.Add(SoundObj({"synth 0.25 sine " + std::to_string(pitch) + "-" +
                        std::to_string(pitch * 9 / 10) + " tremolo 6 60 fade 0 0.25 0.2 vol 0.5"}));
    }
    return p;
}
