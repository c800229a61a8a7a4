/*
 * Builds a standard MIDI file in memory. Every event helper ends in Raw, which appends the delta
 * time and the event's bytes to one track buffer. Finish copies that buffer, adds the end-of-track
 * event if asked, and puts the header and the track length in front.
 */
#include "tests/support/SmfWriter.h"

void SmfWriter::AppendVarLen(Bytes& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    // Takes 7 bits at a time, lowest first. The do-while writes a single 0x00 for a zero value,
    // and five slots hold any 32-bit value.
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // Writes the groups highest first, with 0x80 set on all but the last. For example, 200 gives
    // groups 0x48 and 0x01, written as 0x81 0x48.
    while (n > 0) {
        --n;
        out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

SmfWriter& SmfWriter::Raw(uint32_t delta, const Bytes& bytes) {
    AppendVarLen(mTrack, delta);
    mTrack.insert(mTrack.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfWriter& SmfWriter::Meta(uint32_t delta, uint8_t type, const Bytes& data) {
    Bytes event = {0xFF, type};
    AppendVarLen(event, static_cast<uint32_t>(data.size()));
    event.insert(event.end(), data.begin(), data.end());
    return Raw(delta, event);
}

SmfWriter& SmfWriter::Tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
    // Big-endian low 24 bits, so 500000 (0x07A120) is written as 07 A1 20.
    return Meta(delta, 0x51,
                {static_cast<uint8_t>(microsecondsPerQuarter >> 16),
                 static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                 static_cast<uint8_t>(microsecondsPerQuarter)});
}

SmfWriter& SmfWriter::TimeSignature(uint32_t delta, uint8_t numerator, uint8_t denominatorPower) {
    return Meta(delta, 0x58, {numerator, denominatorPower, 24, 8});
}

SmfWriter& SmfWriter::NoteOn(uint32_t delta, int channel, int note, int velocity) {
    // Only the low four bits of the channel go into the status byte.
    return Raw(delta, {static_cast<uint8_t>(0x90 | (channel & 0x0F)), static_cast<uint8_t>(note),
                       static_cast<uint8_t>(velocity)});
}

SmfWriter& SmfWriter::NoteOff(uint32_t delta, int channel, int note, int velocity) {
    return Raw(delta, {static_cast<uint8_t>(0x80 | (channel & 0x0F)), static_cast<uint8_t>(note),
                       static_cast<uint8_t>(velocity)});
}

SmfWriter& SmfWriter::Note(uint32_t delta, int channel, int note, uint32_t length) {
    // The note-off's delta is `length`, so it falls that many ticks after the note-on.
    return NoteOn(delta, channel, note).NoteOff(length, channel, note);
}

SmfWriter::Bytes SmfWriter::Finish(bool endOfTrack) const {
    // Works on a copy, so Finish can be called again and events can still be added.
    Bytes track = mTrack;
    if (endOfTrack) {
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    }
    // The track length includes the end-of-track bytes when they are added.
    const auto length = static_cast<uint32_t>(track.size());
    // The header has a chunk length of 6, format 0 and one track, then the division in big-endian
    // order.
    Bytes out = {'M',
                 'T',
                 'h',
                 'd',
                 0,
                 0,
                 0,
                 6,
                 0,
                 0,
                 0,
                 1,
                 static_cast<uint8_t>(mDivision >> 8),
                 static_cast<uint8_t>(mDivision),
                 'M',
                 'T',
                 'r',
                 'k',
                 static_cast<uint8_t>(length >> 24),
                 static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length)};
    out.insert(out.end(), track.begin(), track.end());
    return out;
}
