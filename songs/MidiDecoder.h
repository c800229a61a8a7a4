#pragma once

#include <cstdint>

class SongData;

// Decodes a song's chart, a standard MIDI file held in memory, into a SongData in one pass:
// the events of the one part (MIDI channel) and difficulty chosen beforehand with
// SongData::SetupSongData, the tempo map, the time signatures and the venue background
// changes (channel 4). Only the time division (offset 12) and the first track (length at
// offset 18, events from offset 22) are read.
//
// Timing is single precision, as the charts were authored against: each delta advances the
// time in microseconds by floor(microseconds per tick x delta) computed as a float, at the
// rate in force before the event. Before the first tempo event the MIDI standard's default
// of 120 beats a minute (500,000 microseconds a quarter note) is in force, and the chart's
// tempo map then begins with it at 0 ms (a chart with no tempo event at all plays at 120).
//
// The chart is outside data: the decoder is given the buffer's size and never reads beyond
// it. A buffer shorter than the header, a time division of 0 or in the SMPTE form (top bit
// set) gives an empty chart (duration 0) and a status saying why; a track whose length runs
// past the buffer, or an event cut by the end, ends the decoding there (kTruncated) with what
// was read whole. A tempo of 0 (or one beyond 32 bits) would stop the clock and put every
// note after it at one time: the chart is refused (empty, duration 0, kBadTempo). A
// note-off with no pending note-on on the same lane, interval or track adds nothing;
// running status is not read.
class MidiDecoder {
public:
    // The vocal track kept by a vocal gem.
    enum MidiElement : int32_t {
        kNone = -1,
        kClap = 96,
        kVocalTrack1 = 124,
        kVocalTrack2 = 125,
        kVocalTrack3 = 126,
        kVocalTrack4 = 127,
    };

    enum Status : int32_t {
        kOk = 0,
        kTruncated = 1,           // the track ran past the buffer: decoded up to its end
        kNotAChart = 2,           // shorter than the 22-byte header
        kUnsupportedDivision = 3, // time division 0 or SMPTE
        kBadTempo = 4,            // a tempo of 0 microseconds a quarter, or one beyond 32 bits
    };

    // The tempo before the first tempo event: microseconds a quarter note.
    static constexpr int32_t kDefaultTempo = 500000;

    // Fills the chart (after resetting it) and returns its duration in ms; 0 for a refused
    // chart. The status, when asked for, says whether the whole track was read.
    static int32_t BuildTargets(const signed char* data, int32_t size, SongData& chart,
                                Status* status = nullptr);

    MidiDecoder() = delete;
};
