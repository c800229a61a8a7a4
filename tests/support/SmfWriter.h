#pragma once

#include <cstdint>
#include <vector>

// Writes standard MIDI files byte by byte: a format-0 header with the time division and one
// track of events, each led by its delta time as a variable-length quantity. Finish adds
// the end-of-track event (unless told not to) and puts the header and the track length in
// front. Every channel event carries its own status byte.
//
//   SmfWriter w(480);
//   w.Tempo(0, 500000).NoteOn(480, 2, 60).NoteOff(240, 2, 60);
//   std::vector<uint8_t> bytes = w.Finish();
class SmfWriter {
public:
    using Bytes = std::vector<uint8_t>;

    explicit SmfWriter(uint16_t division = 480) : mDivision(division) {}

    // Meta 0x51: microseconds per quarter note in 3 bytes.
    SmfWriter& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    // Meta 0x58: numerator, denominator as a power of two, 24 clocks, 8 thirty-seconds.
    SmfWriter& TimeSignature(uint32_t delta, uint8_t numerator, uint8_t denominatorPower);
    SmfWriter& NoteOn(uint32_t delta, int channel, int note, int velocity = 100);
    SmfWriter& NoteOff(uint32_t delta, int channel, int note, int velocity = 64);
    // A note-on and its note-off `length` ticks later.
    SmfWriter& Note(uint32_t delta, int channel, int note, uint32_t length);
    // Any meta event: type, then its length and data.
    SmfWriter& Meta(uint32_t delta, uint8_t type, const Bytes& data);
    // The delta time, then raw bytes (a status byte and what follows it).
    SmfWriter& Raw(uint32_t delta, const Bytes& bytes);

    Bytes Finish(bool endOfTrack = true) const;
    // The events written so far (without header and end of track).
    const Bytes& GetTrack() const { return mTrack; }

    static void AppendVarLen(Bytes& out, uint32_t value);

private:
    uint16_t mDivision;
    Bytes mTrack;
};
