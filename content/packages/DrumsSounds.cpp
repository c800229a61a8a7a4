// Package 0x30006: the drums's sounds: entries 0-3 shared by every instrument, then its
// 4 missed-gem sounds (a sour, muted note each).

#include "content/packages/InstrumentSounds.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(drums_sounds) {
    Description p("drums-sounds", packages::kDrumsSounds);
    content::AddCommonInstrumentSounds(p);
    for (int i = 0; i < 4; ++i) {
        // A dull thud: low-passed noise, darker for each sound.
        p.Add(SoundObj({"synth 0.25 brownnoise lowpass " + std::to_string(900 - 150 * i) +
                        " fade 0 0.25 0.2 vol 0.8"}));
    }
    return p;
}
