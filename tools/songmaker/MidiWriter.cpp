/*
 * Collects MIDI events, each with a tick, a rank and an insertion index, then Finish sorts them
 * and writes one format-0 file. Tempo and time signature are rank 0 meta events, note-offs are
 * rank 1, and note-ons and program changes are rank 2.
 */
#include "tools/songmaker/MidiWriter.h"

#include <algorithm>
#include <cmath>

namespace songs {

namespace {

// A variable-length quantity: 7-bit groups, most significant first, with the high bit set on all
// but the last. For example, 200 becomes 0x81 0x48. Five groups cover 32 bits.
void PutVariable(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) {
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    }
    out.push_back(groups[0]);
}

void PutBE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace

void MidiWriter::Add(int32_t tick, int rank, std::vector<uint8_t> bytes) {
    // The current size serves as the insertion index that breaks ties in Finish.
    mEvents.push_back({tick, rank, mEvents.size(), std::move(bytes)});
}

void MidiWriter::Tempo(int32_t tick, double bpm) {
    // Microseconds per quarter note, stored in three bytes: 120 bpm gives 500000.
    const auto micros = static_cast<uint32_t>(std::lround(60000000.0 / bpm));
    Add(tick, 0,
        {0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
         static_cast<uint8_t>(micros)});
}

void MidiWriter::TimeSignature(int32_t tick, int numerator, int denominator) {
    int power = 0;
    // The denominator is stored as a power of two: 4 gives 2 and 8 gives 3. A non-power rounds up.
    while ((1 << power) < denominator) {
        ++power;
    }
    Add(tick, 0,
        {0xFF, 0x58, 0x04, static_cast<uint8_t>(numerator), static_cast<uint8_t>(power), 24, 8});
}

void MidiWriter::ProgramChange(int32_t tick, int channel, int program) {
    Add(tick, 2, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
}

void MidiWriter::NoteOn(int32_t tick, int channel, int note, int velocity) {
    // The clamp keeps velocity at least 1, since a note-on with velocity 0 is read as a note-off.
    Add(tick, 2,
        {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note),
         static_cast<uint8_t>(std::clamp(velocity, 1, 127))});
}

void MidiWriter::NoteOff(int32_t tick, int channel, int note) {
    Add(tick, 1, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(note), 64});
}

void MidiWriter::Note(int32_t tick, int32_t length, int channel, int note, int velocity) {
    NoteOn(tick, channel, note, velocity);
    // At least one tick long. At equal ticks the note-off sorts before the note-on, so a zero
    // length would put it first.
    NoteOff(tick + std::max<int32_t>(length, 1), channel, note);
}

std::vector<uint8_t> MidiWriter::Finish(int32_t endTick) const {
    std::vector<Event> events = mEvents;
    // Sorts a copy, so Finish stays const and gives the same bytes when called again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return a.order < b.order;
    });
    std::vector<uint8_t> track;
    int32_t at = 0;
    for (const Event& e : events) {
        // Delta from the previous event, which is never negative because the events are sorted.
        PutVariable(track, static_cast<uint32_t>(e.tick - at));
        at = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    // The end-of-track event never comes before the last event, even when endTick is earlier.
    PutVariable(track, static_cast<uint32_t>(std::max(endTick, at) - at));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    // The header chunk: length 6, then format, track count and the division in ticks per quarter.
    PutBE(file, 6, 4);
    PutBE(file, 0, 2); // one track
    PutBE(file, 1, 2);
    PutBE(file, static_cast<uint32_t>(mDivision), 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBE(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace songs
