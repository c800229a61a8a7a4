#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes a standard MIDI file of one track (format 0): events at ticks, sorted into the
// track with variable-length delta times. Every channel message carries its status byte (no
// running status), so that readers that do not follow running status read it too. At one
// tick, meta events come first, then note-offs, then the other messages, in the order added.
namespace songs {

class MidiWriter {
public:
    explicit MidiWriter(int ticksPerQuarter) : mDivision(ticksPerQuarter) {}

    void Tempo(int32_t tick, double bpm);
    void TimeSignature(int32_t tick, int numerator, int denominator);
    void ProgramChange(int32_t tick, int channel, int program);
    void NoteOn(int32_t tick, int channel, int note, int velocity);
    void NoteOff(int32_t tick, int channel, int note);
    // A note-on and its note-off `length` ticks later.
    void Note(int32_t tick, int32_t length, int channel, int note, int velocity);
    // The whole file, the end-of-track event at `endTick` (or after the last event).
    std::vector<uint8_t> Finish(int32_t endTick) const;

private:
    struct Event {
        int32_t tick;
        int rank; // 0 meta, 1 note-off, 2 other
        size_t order;
        std::vector<uint8_t> bytes;
    };
    void Add(int32_t tick, int rank, std::vector<uint8_t> bytes);

    int mDivision;
    std::vector<Event> mEvents;
};

} // namespace songs
