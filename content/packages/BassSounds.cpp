// Package 0x20004: the bass's sounds: entries 0-3 shared by every instrument, then its
// 5 missed-gem sounds (a sour, muted note each).

#include "content/packages/InstrumentSounds.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(bass_sounds) {
    Description p("bass-sounds", packages::kBassSounds);
    content::AddCommonInstrumentSounds(p);
    for (int i = 0; i < 5; ++i) {
        const int pitch = 82 + 7 * i;
        p.Add(SoundObj({"synth 0.25 sawtooth " + std::to_string(pitch) + "-" +
                        std::to_string(pitch * 9 / 10) + " lowpass 600 fade 0 0.25 0.2 vol 0.5"}));
    }
    return p;
}
