#pragma once

// The sounds every instrument package shares, entries 0-3: 0 the game's intro, 1 a player
// fails, 2 a band member is saved, 3 overdrive is activated. Entries 4 on are the instrument's
// missed-gem sounds.

#include "content/Look.h"

namespace content {

inline void AddCommonInstrumentSounds(bundle::Description& p) {
    using bundle::SoundObj;
    p.Add(SoundObj({"synth 1.5 pinknoise sinc 200-3000 fade 0.5 1.5 0.8 vol 0.6"}));
    p.Add(SoundObj({"synth 0.7 sawtooth 330-110 fade 0 0.7 0.4 vol 0.5"}));
    p.Add(SoundObj({"synth 0.6 sine 523.25-1046.5 fade 0 0.6 0.3 vol 0.5"}));
    p.Add(SoundObj({"synth 0.9 sawtooth 220-880 sawtooth 221-882 fade 0 0.9 0.4 vol 0.4", 2}));
}

} // namespace content
