/*
 * Decodes the first track chunk of a standard MIDI file into the chart. BuildTargets checks the
 * header, then walks the track's events, turning tick deltas into milliseconds through the tempo
 * events. Note events on the chart's channel go to PartNote, and those on channel 4 go to
 * BackgroundNote. Both keep open starts in one Pending record for the whole call and add an event
 * when the matching note-off comes. TrackReader bounds every read by the track's end, so a short
 * file ends the walk as truncated instead of reading past it.
 */
#include "songs/MidiDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "songs/SongData.h"

namespace {

// The MIDI header chunk takes 14 bytes and the track chunk's tag and length take 8 more, so track
// data starts at byte 22.
constexpr int32_t kHeaderSize = 22;
// When the chart's own channel is 4, its notes go to the part and none to the background.
constexpr int32_t kBackgroundChannel = 4;

// Notes read on every difficulty.
constexpr int32_t kSyncNote = 125;
constexpr int32_t kOverdriveNote = 116;
constexpr int32_t kSoloNote = 103;
constexpr int32_t kClapNote = 96;

// The difficulty of a note on a part's channel: easy 60-63, 65, 66; medium 72-75, 77, 78;
// hard 84-87, 89, 90; -1 for every other note.
int32_t NoteDifficulty(int32_t note) {
    // Example: note 77 is 72 + 5, so difficulty 1. Notes 64 and 67 fit no range and give -1, which
    // PartNote keeps on every difficulty.
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        const int32_t base = 60 + 12 * difficulty;
        if ((note >= base && note <= base + 3) || note == base + 5 || note == base + 6) {
            return difficulty;
        }
    }
    return -1;
}

// The lane 0-3 of a gem note of any difficulty; -1 otherwise.
int32_t NoteLane(int32_t note) {
    // Example: note 86 gives (86 - 60) % 12 = 2, so lane 2. Note 77 gives offset 5, which is no
    // lane.
    if (note < 60 || note > 87) {
        return -1;
    }
    const int32_t offset = (note - 60) % 12;
    return offset <= 3 ? offset : -1;
}

bool IsForceHoPoNote(int32_t note) {
    // The force notes are each difficulty's base plus 5, and the no-force ones base plus 6, so the
    // difficulty filter passes only the chart's own pair.
    return note == 65 || note == 77 || note == 89;
}

bool IsForceNoHoPoNote(int32_t note) {
    return note == 66 || note == 78 || note == 90;
}

// The bytes of the track with a read position; every read checks the end.
class TrackReader {
public:
    TrackReader(const uint8_t* bytes, int64_t pos, int64_t end)
        : mBytes(bytes), mPos(pos), mEnd(end) {}

    bool AtEnd() const { return mPos >= mEnd; }
    int64_t GetPosition() const { return mPos; }
    // Written as a difference, so a large count cannot overflow the position sum.
    bool Has(int64_t count) const { return count >= 0 && mEnd - mPos >= count; }
    // This read is unchecked: callers first check Has for enough bytes, as the tempo,
    // time-signature and channel-message reads do.
    uint8_t Byte(int64_t offset) const { return mBytes[mPos + offset]; }
    // Moves on by count bytes; false (and at the end) when they run past it.
    bool Skip(int64_t count) {
        if (!Has(count)) {
            // Jumping to the end makes AtEnd true, so the walk stops even where the result is
            // ignored.
            mPos = mEnd;
            return false;
        }
        mPos += count;
        return true;
    }
    bool ReadByte(uint8_t& out) {
        if (!Has(1)) {
            return false;
        }
        out = mBytes[mPos++];
        return true;
    }
    // A variable-length quantity: seven bits a byte, most significant group first, bit 7 set
    // on every byte but the last. Longer values wrap in 32 bits.
    bool ReadVarLen(uint32_t& out) {
        out = 0;
        uint8_t byte = 0;
        do {
            if (!ReadByte(byte)) {
                return false;
            }
            // Example: bytes 0x81 0x48 give (1 << 7) | 0x48 = 200 ticks.
            out = (out << 7) | (byte & 0x7Fu);
        } while (byte & 0x80u);
        return true;
    }

private:
    const uint8_t* mBytes;
    int64_t mPos;
    int64_t mEnd;
};

// The pending starts of one call; -1 when nothing is pending.
struct Pending {
    // One start per lane: a second note-on of a lane before its note-off overwrites the start, and
    // the earlier note adds no gem.
    int32_t lanes[4] = {-1, -1, -1, -1};
    int32_t vocalStart = -1;
    // Only one vocal is pending at a time, so any vocal note-off closes the gem of the last vocal
    // note-on, whatever its note.
    int32_t vocalTrack = -1;
    int32_t overdrive = -1;
    int32_t solo = -1;
    int32_t forceHoPo = -1;
    int32_t forceNoHoPo = -1;
    // The id is the note number of the last channel-4 note-on, and the event is dated at that
    // note-on.
    int32_t backgroundId = -1;
    int32_t backgroundTime = -1;
};

int32_t VocalTrack(int32_t note) {
    if (note == kClapNote) {
        return MidiDecoder::kClap;
    }
    const int32_t lane = NoteLane(note);
    // Notes with a lane give kVocalTrack1 plus the lane; any other note gives kNone.
    return lane >= 0 ? MidiDecoder::kVocalTrack1 + lane : MidiDecoder::kNone;
}

void PartNote(SongData& chart, Pending& pending, int32_t note, bool on, int32_t time) {
    const int32_t difficulty = NoteDifficulty(note);
    // Notes of another difficulty are dropped, on and off alike. Notes without a difficulty (sync,
    // overdrive, solo, clap) pass on every difficulty.
    if (difficulty != -1 && difficulty != chart.GetDifficulty()) {
        return;
    }
    const bool vocals = chart.GetMidiChannel() == SongData::kVocalsChannel;
    if (on) {
        if (note == kSyncNote) {
            chart.SetHighwayAnimSyncTime(time);
        } else if (note == kOverdriveNote) {
            pending.overdrive = time;
        } else if (note == kSoloNote) {
            pending.solo = time;
        } else if (IsForceHoPoNote(note)) {
            pending.forceHoPo = time;
        } else if (IsForceNoHoPoNote(note)) {
            pending.forceNoHoPo = time;
        } else if (vocals) {
            pending.vocalStart = time;
            pending.vocalTrack = VocalTrack(note);
        } else if (NoteLane(note) >= 0) {
            pending.lanes[NoteLane(note)] = time;
        }
        return;
    }
    // A note-off closes what its note-on opened; one with nothing open adds nothing.
    if (note == kOverdriveNote) {
        if (pending.overdrive >= 0) {
            chart.AddOverdriveInterval(new OverdriveEvent(pending.overdrive, time));
        }
        pending.overdrive = -1;
    } else if (note == kSoloNote) {
        if (pending.solo >= 0) {
            chart.AddSoloInterval(new SoloEvent(pending.solo, time));
        }
        pending.solo = -1;
    } else if (IsForceHoPoNote(note)) {
        if (pending.forceHoPo >= 0) {
            chart.AddForceHoPoInterval(new Event(pending.forceHoPo, time));
        }
        pending.forceHoPo = -1;
    } else if (IsForceNoHoPoNote(note)) {
        if (pending.forceNoHoPo >= 0) {
            chart.AddForceNoHoPoInterval(new Event(pending.forceNoHoPo, time));
        }
        pending.forceNoHoPo = -1;
    } else if (note == kSyncNote) {
        // The sync time is the note-on's.
    } else if (vocals) {
        if (pending.vocalStart >= 0) {
            chart.AddGem(new VocalGemEvent(pending.vocalTrack, pending.vocalStart, time));
        }
        pending.vocalStart = -1;
        pending.vocalTrack = -1;
    } else if (NoteLane(note) >= 0) {
        // Taken by reference, so the lane's start is cleared in place. Example: note 62 on at 1000
        // ms and off at 1250 ms gives a gem on lane 2 from 1000 to 1250.
        int32_t& start = pending.lanes[NoteLane(note)];
        if (start >= 0) {
            chart.AddGem(new InstrumentGemEvent(NoteLane(note), start, time));
        }
        start = -1;
    }
}

void BackgroundNote(SongData& chart, Pending& pending, int32_t note, bool on, int32_t time) {
    if (on) {
        pending.backgroundId = note;
        pending.backgroundTime = time;
        return;
    }
    // Any note-off on channel 4 adds the pending event with its note-on's time; the note-off's own
    // time is not kept.
    if (pending.backgroundId >= 0) {
        chart.AddBackgroundEvent(new BackgroundEvent(pending.backgroundId, pending.backgroundTime));
    }
    pending.backgroundId = -1;
    pending.backgroundTime = -1;
}

// floor(rate x delta) in single precision, saturated to what the 32-bit clock can hold.
int64_t TimeStep(float rate, uint32_t delta) {
    // Example: 600000 µs per quarter over division 480 gives 1250 µs per tick, so a delta of 96
    // gives 120000 µs.
    const float step = std::floor(rate * static_cast<float>(delta));
    // Written negated so that a NaN product also gives 0.
    if (!(step > 0.0f)) {
        return 0;
    }
    // The literal rounds to 2^31 in single precision, so every step too large for 32 bits
    // saturates.
    return step >= 2147483647.0f ? INT32_MAX : static_cast<int64_t>(step);
}

} // namespace

int32_t MidiDecoder::BuildTargets(const signed char* data, int32_t size, SongData& chart,
                                  Status* status) {
    // The reset comes first, so no return leaves anything of an earlier build.
    chart.Reset();
    Status result = kOk;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderSize) {
        result = kNotAChart;
    } else {
        // Bytes 12-13 hold the big-endian ticks per quarter note. A set bit 15 is the standard's
        // frame-based timing, and 0 would divide the tempo by zero.
        const int32_t division = (bytes[12] << 8) | bytes[13];
        if (division == 0 || (division & 0x8000) != 0) {
            result = kUnsupportedDivision;
        } else {
            chart.SetTimeDiv(division);
        }
    }
    // On a header failure the duration is 0, PostBuildProcess does not run, and 0 is returned.
    if (result != kOk) {
        chart.SetDuration(0);
        if (status != nullptr) {
            *status = result;
        }
        return 0;
    }

    // Bytes 18-21 hold the track's big-endian length. Adding it in 64 bits keeps a length near
    // 2^32 from wrapping.
    const uint32_t trackLength = (static_cast<uint32_t>(bytes[18]) << 24) |
                                 (static_cast<uint32_t>(bytes[19]) << 16) |
                                 (static_cast<uint32_t>(bytes[20]) << 8) | bytes[21];
    int64_t end = kHeaderSize + static_cast<int64_t>(trackLength);
    // A track longer than the file is read up to the file's end and reported as truncated, keeping
    // what was decoded.
    if (end > size) {
        end = size;
        result = kTruncated;
    }
    TrackReader track(bytes, kHeaderSize, end);
    const int32_t channel = chart.GetMidiChannel();
    const float division = static_cast<float>(chart.GetTimeDiv());
    Pending pending;
    int64_t timeUs = 0;
    // The rate stays at the default tempo until the first tempo event.
    float rate = static_cast<float>(kDefaultTempo) / division; // microseconds per tick
    bool tempoRead = false;
    // The time of the last event read whole; it becomes both the duration and the return value.
    int32_t lastEventMs = 0;
    bool cut = false;
    bool badTempo = false;

    while (!track.AtEnd()) {
        uint32_t delta = 0;
        uint8_t statusByte = 0;
        // A delta cut off by the end stops the walk, keeping every event before it.
        if (!track.ReadVarLen(delta)) {
            cut = true;
            break;
        }
        // A default entry is added only when a nonzero delta comes before any tempo. A file whose
        // first event is a tempo event at delta 0 gets its own tempo at 0 instead.
        if (delta > 0 && !tempoRead) {
            // Time runs at the standard's default tempo until the first tempo event; the
            // chart's tempo map says so from 0.
            chart.AddTempo(new TempoEvent(kDefaultTempo, 0));
            tempoRead = true;
        }
        // The step uses the rate in force before this event, so a tempo change affects only later
        // deltas. The clamp stops the clock at INT32_MAX microseconds instead of wrapping.
        timeUs = std::min<int64_t>(timeUs + TimeStep(rate, delta), INT32_MAX);
        const auto timeMs = static_cast<int32_t>(timeUs / 1000);
        if (!track.ReadByte(statusByte)) {
            cut = true;
            break;
        }
        if (statusByte == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            // Meta events carry a type byte, a variable length and data. Data running past the
            // track ends the walk as truncated.
            if (!track.ReadByte(type) || !track.ReadVarLen(length) || !track.Has(length)) {
                cut = true;
                break;
            }
            // Type 0x51 is the standard's set-tempo event: microseconds per quarter note,
            // big-endian over the event's data bytes.
            if (type == 0x51) {
                uint32_t microseconds = 0;
                for (uint32_t i = 0; i < length; ++i) {
                    microseconds = (microseconds << 8) | track.Byte(i);
                }
                // A tempo of 0 (or one that does not fit) would stop the clock: no chart.
                if (microseconds == 0 || microseconds > INT32_MAX) {
                    badTempo = true;
                    break;
                }
                // Example: 750000 µs over division 480 gives 1562.5 µs per tick. The tempo entry
                // is dated at this event's own time.
                rate = static_cast<float>(microseconds) / division;
                tempoRead = true;
                chart.AddTempo(new TempoEvent(static_cast<int32_t>(microseconds), timeMs));
                track.Skip(length);
            } else if (type == 0x58) {
                if (!track.Has(2)) {
                    cut = true;
                    break;
                }
                // Type 0x58 is the standard's time signature: the numerator, then the denominator
                // as a power of two. Example: 6 and 3 give 6/8.
                const int32_t numerator = track.Byte(0);
                const int32_t exponent = track.Byte(1);
                // A denominator beyond 2^30 is no time signature.
                if (exponent <= 30) {
                    chart.AddTimeSignature(
                        new TimeSignatureEvent(timeMs, numerator, 1 << exponent));
                }
                // Moves past the four data bytes of a standard time-signature event; a shorter
                // track ends the walk as truncated.
                if (!track.Skip(4)) {
                    cut = true;
                    break;
                }
            } else {
                // Other meta events are skipped over their checked length.
                track.Skip(length);
            }
        } else if (statusByte >= 0xF0) {
            uint32_t length = 0;
            // Other system status bytes are read as a length and data, all skipped.
            if (!track.ReadVarLen(length) || !track.Skip(length)) {
                cut = true;
                break;
            }
        } else {
            // Program change (0xC_) and channel pressure (0xD_) carry one data byte; every other
            // channel message carries two.
            const int32_t dataBytes = (statusByte >= 0xC0 && statusByte <= 0xDF) ? 1 : 2;
            if (!track.Has(dataBytes)) {
                cut = true;
                break;
            }
            // Example: status 0x93 is a note-on (kind 0x90) on channel 3.
            const int32_t eventChannel = statusByte & 0x0F;
            const int32_t kind = statusByte & 0xF0;
            if (dataBytes == 2 && (kind == 0x80 || kind == 0x90) &&
                (eventChannel == channel || eventChannel == kBackgroundChannel)) {
                const int32_t note = track.Byte(0);
                // A note-on with velocity 0 counts as a note-off, as the standard allows.
                const bool on = kind == 0x90 && track.Byte(1) != 0;
                if (eventChannel == channel) {
                    PartNote(chart, pending, note, on, timeMs);
                } else {
                    BackgroundNote(chart, pending, note, on, timeMs);
                }
            }
            track.Skip(dataBytes);
        }
        // Every event read whole moves this time, skipped ones included, so the duration reaches
        // the track's last event.
        lastEventMs = timeMs;
    }

    // A bad tempo discards the whole chart, unlike a cut track, which keeps what was built.
    if (badTempo) {
        chart.Reset();
        if (status != nullptr) {
            *status = kBadTempo;
        }
        return 0;
    }
    if (cut) {
        result = kTruncated;
    }
    // PostBuildProcess also runs on a truncated chart, whose duration ends at its last whole
    // event.
    chart.SetDuration(lastEventMs);
    chart.PostBuildProcess();
    if (status != nullptr) {
        *status = result;
    }
    return lastEventMs;
}
