#pragma once

#include <string>
#include <vector>

#include "tools/songmaker/SongPlan.h"

// Writes the built-in songs into the bundle folder: for each plan its song record, its chart
// and its eight streams (each instrument's own part and the backing without it), Ogg Vorbis
// at 22050 Hz, mono.
namespace songs {

struct SongBuildResult {
    std::vector<std::string> files; // written, relative to the folder
    std::vector<std::string> errors;
    bool usedFluidsynth = false;
};

SongBuildResult BuildSongs(const std::vector<SongPlan>& plans, const std::string& folder,
                           const std::string& cacheFolder, int threads);

} // namespace songs
