#pragma once

#include "tools/songmaker/Song.h"
#include "tools/songmaker/SongPlan.h"

// Composes a song from its plan: a count-in bar of sticks, then each section of the form
// with drums, bass, guitar, vocals (a melody and, in the choruses, hand claps) and keys over
// the section's chords, in the plan's metre and tempo map. The same plan always gives the
// same notes (the variations come from a generator seeded by the plan).
namespace songs {

Song Compose(const SongPlan& plan);

} // namespace songs
