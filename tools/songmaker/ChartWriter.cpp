/*
 * Turns a composed song into the single-track chart MIDI. ChartedNotes thins each playable part
 * for each difficulty, and WriteChart puts the kept gems on the part's channel at that
 * difficulty's note base. WriteChart also adds a sync marker, the overdrive phrases, the guitar
 * solo spans and one background note per section. Channels come from ChartChannel and not from the
 * Part values, so guitar (Part 0) goes on channel 2.
 */
#include "tools/songmaker/ChartWriter.h"

#include "tools/songmaker/MidiWriter.h"

namespace songs {

namespace {

constexpr int kBackgroundChannel = 4;
constexpr int kClapNote = 96;
constexpr int kSoloNote = 103;
constexpr int kOverdriveNote = 116;
constexpr int kSyncNote = 125;
// The note base of each difficulty, indexed by Difficulty. A gem's note is base plus lane, so a
// hard lane 2 gem is note 86.
constexpr int kLaneBase[3] = {60, 72, 84};

} // namespace

int ChartChannel(Part part) {
    switch (part) {
    case kDrums:
        return 0;
    case kBass:
        return 1;
    case kGuitar:
        return 2;
    case kVocals:
        return 3;
    default:
        return -1;
    }
}

std::vector<Note> ChartedNotes(const Song& song, Part part, Difficulty difficulty) {
    std::vector<Note> out;
    const int32_t beat = song.BeatTicks();
    for (const Note& n : song.parts[part]) {
        // Lane -1 notes (count-in sticks, keys) never reach the chart. Claps skip the grid test
        // below, so every difficulty keeps them.
        if (n.lane < 0) {
            continue;
        }
        if (n.clap) {
            out.push_back(n);
            continue;
        }
        // With 480 ticks a beat, a note at tick 1800 is off the 240-tick eighth grid, so medium
        // and easy drop it and only hard keeps it.
        const bool onEighth = n.tick % (beat / 2) == 0;
        const bool onBeat = n.tick % beat == 0;
        bool keep = true;
        if (difficulty == kMedium) {
            keep = onEighth && !(part == kDrums && n.lane == 2 && !onBeat);
        } else if (difficulty == kEasy) {
            keep = onBeat && !(part == kDrums && n.lane >= 2);
        }
        if (keep) {
            Note charted = n;
            if (difficulty == kEasy) {
                // Easy folds lane 3 onto lane 2. Drum lanes 2 and up are already gone at this
                // point.
                charted.lane = std::min(charted.lane, 2);
            }
            out.push_back(charted);
        }
    }
    return out;
}

std::vector<std::pair<int32_t, int32_t>> OverdrivePhrases(const Song& song) {
    std::vector<std::pair<int32_t, int32_t>> phrases;
    for (const Section& s : song.sections) {
        // Only choruses of at least four bars get a phrase. For a 1920-tick bar and a chorus at
        // 9600, the phrase runs from 11520 to 15360.
        if (s.kind == SectionKind::kChorus && s.endTick - s.startTick >= 4 * song.BarTicks()) {
            phrases.emplace_back(s.startTick + song.BarTicks(), s.startTick + 3 * song.BarTicks());
        }
    }
    return phrases;
}

int BackgroundOf(SectionKind kind) {
    switch (kind) {
    case SectionKind::kVerse:
        return 61;
    case SectionKind::kChorus:
        return 62;
    case SectionKind::kSolo:
        return 64;
    default:
        return 63;
    }
}

std::vector<uint8_t> WriteChart(const Song& song) {
    MidiWriter midi(song.ticksPerQuarter);
    for (const TempoChange& t : song.tempos) {
        midi.Tempo(t.tick, t.bpm);
    }
    midi.TimeSignature(0, song.beatsPerBar, song.beatUnit);
    const int32_t beat = song.BeatTicks();
    for (int p = 0; p < kPlayableParts; ++p) {
        const auto part = static_cast<Part>(p);
        const int channel = ChartChannel(part);
        // One sync marker per part channel, a quarter beat long.
        midi.Note(song.syncTick, beat / 4, channel, kSyncNote, 100);
        for (int d = kEasy; d <= kHard; ++d) {
            for (const Note& n : ChartedNotes(song, part, static_cast<Difficulty>(d))) {
                if (n.clap) {
                    if (d == kEasy) { // claps belong to every difficulty: written once
                        midi.Note(n.tick, n.length, channel, kClapNote, 100);
                    }
                    continue;
                }
                midi.Note(n.tick, n.length, channel, kLaneBase[d] + n.lane, n.velocity);
            }
        }
        // Every part's channel gets the same phrases.
        for (const auto& [start, end] : OverdrivePhrases(song)) {
            midi.Note(start, end - start, channel, kOverdriveNote, 100);
        }
        if (part == kGuitar) {
            for (const Section& s : song.sections) {
                if (s.kind == SectionKind::kSolo) {
                    midi.Note(s.startTick, s.endTick - s.startTick, channel, kSoloNote, 100);
                }
            }
        }
    }
    for (const Section& s : song.sections) {
        // One half-beat note on channel 4 at each section's start.
        midi.Note(s.startTick, beat / 2, kBackgroundChannel, BackgroundOf(s.kind), 100);
    }
    return midi.Finish(song.endTick);
}

} // namespace songs
