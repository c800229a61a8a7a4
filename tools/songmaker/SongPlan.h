#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/songmaker/Song.h"

// What a song description (content/songs/*.cpp) says: the song's record, its tempo and
// metre, its key, its chords and its form. The composer turns a plan into notes.
namespace songs {

struct SongPlan {
    std::string fileName;
    int id = 0;
    std::string title;
    std::string band;
    std::array<std::string, 5> credits;
    int difficultyLevel = 0;

    int beatsPerBar = 4;
    int beatUnit = 4;
    // Tempo from a bar on: (bar, beats per minute); the first is at bar 0.
    std::vector<std::pair<int, double>> tempos;
    int root = 40; // MIDI note of the key's root in the bass octave
    bool minor = false;
    // Chord roots as scale degrees (0-6), one per bar, repeated through each section.
    std::vector<int> verseChords;
    std::vector<int> chorusChords;
    // The form: each section and its length in bars (the first bar of the song is a
    // count-in of sticks and is not charted).
    std::vector<std::pair<SectionKind, int>> form;
    uint32_t seed = 1;
};

using SongPlanSource = SongPlan (*)();
void RegisterSongPlan(const char* name, SongPlanSource source);
std::vector<SongPlan> AllSongPlans();

#define TARNWICK_SONG(name)                                                                        \
    static songs::SongPlan name##_song();                                                          \
    static const bool name##_registered = (songs::RegisterSongPlan(#name, &name##_song), true);    \
    static songs::SongPlan name##_song()

} // namespace songs
