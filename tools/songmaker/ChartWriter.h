#pragma once

#include <cstdint>
#include <vector>

#include "tools/songmaker/Song.h"

// Writes a song's chart: one standard MIDI file of one track holding every part and
// difficulty the game plays. Channels: drums 0, bass 1, guitar 2, vocals 3, venue backgrounds
// 4. On a part's channel the gems of easy, medium and hard are notes 60-63, 72-75 and 84-87
// (lanes 0-3; on the vocal channel the four vocal tracks), 96 a vocal clap, 103 a solo, 116
// an overdrive phrase and 125 the highway's sync time; a background change is a note on
// channel 4 whose number is the background's id.
namespace songs {

enum Difficulty : int { kEasy = 0, kMedium = 1, kHard = 2 };

// The chart channel of a playable part.
int ChartChannel(Part part);

// The notes of a part that a difficulty charts: hard every charted note, medium those on
// the eighths (the drums' cymbals on the beats only), easy those on the beats (the drums'
// kick and snare, lanes 0-2). Vocal claps are charted at every difficulty.
std::vector<Note> ChartedNotes(const Song& song, Part part, Difficulty difficulty);

// The overdrive phrases (start and end ticks) of a part: the second and third bars of every
// chorus.
std::vector<std::pair<int32_t, int32_t>> OverdrivePhrases(const Song& song);

// The background id shown from a section on.
int BackgroundOf(SectionKind kind);

std::vector<uint8_t> WriteChart(const Song& song);

} // namespace songs
