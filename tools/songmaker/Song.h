#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A built-in song as the song maker composes it: the tempo map, the metre, the sections and
// the notes of every part in ticks. The chart (what the player plays) and the audio streams
// (what the player hears) are both written from these notes, so they agree by construction.
namespace songs {

// The parts of a song. The four playable ones have a chart channel of their own; the keys
// only sound in the backing.
enum Part : int { kGuitar = 0, kBass = 1, kDrums = 2, kVocals = 3, kKeys = 4, kPartCount = 5 };
constexpr int kPlayableParts = 4;
const char* PartName(Part part);

struct Note {
    int32_t tick = 0;
    int32_t length = 0;
    int pitch = 0; // MIDI note (General MIDI drum keys on the drum part)
    int velocity = 100;
    int lane = 0; // the chart lane 0-3 (vocal track 0-3); -1: not charted
    // Hand claps of the vocal part: charted as clap cues, sounded as claps.
    bool clap = false;
};

struct TempoChange {
    int32_t tick = 0;
    double bpm = 120.0;
};

enum class SectionKind { kIntro, kVerse, kChorus, kSolo, kOutro };

struct Section {
    SectionKind kind = SectionKind::kVerse;
    int32_t startTick = 0;
    int32_t endTick = 0;
};

struct Song {
    std::string fileName; // base name of every file of the song
    int id = 0;           // 0..255
    std::string title;
    std::string band;
    std::array<std::string, 5> credits; // German, English, Spanish, French, Italian
    int difficultyLevel = 0;            // 0..6

    int ticksPerQuarter = 480;
    int beatsPerBar = 4;
    int beatUnit = 4;
    std::vector<TempoChange> tempos;
    std::vector<Section> sections;
    std::array<std::vector<Note>, kPartCount> parts;
    // The first downbeat of the music after the count-in (the highway's sync time).
    int32_t syncTick = 0;
    int32_t endTick = 0;

    int32_t BeatTicks() const { return ticksPerQuarter * 4 / beatUnit; }
    int32_t BarTicks() const { return BeatTicks() * beatsPerBar; }
    // Seconds from the start at a tick, through the tempo map.
    double Seconds(int32_t tick) const;
};

} // namespace songs
