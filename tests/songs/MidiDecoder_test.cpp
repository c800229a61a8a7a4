/*
 * Builds standard MIDI files in memory with SmfWriter, decodes them through
 * MidiDecoder::BuildTargets into a SongData chart set up for one part and difficulty, and checks
 * the result as text of millisecond start-end pairs. Decode wraps the set-up and the decoding and
 * returns the duration together with the status. Gems and Intervals turn chart arrays into those
 * strings. The timing cases pin the single-precision tick-to-millisecond conversion, the 120 BPM
 * default before any tempo, and the refusal of a zero tempo. The others cover which notes each
 * part and difficulty keeps, unpaired note-offs, and the status for refused, cut-short and
 * every-prefix inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "tests/support/SmfWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// MIDI channels the tests write each part's events on; Decode takes TWTypes values for the part
// instead.
constexpr int kDrums = 0, kBass = 1, kGuitar = 2, kVocals = 3, kVenue = 4;

struct Decoded {
    int32_t duration;
    MidiDecoder::Status status;
};

// The chart is set up for one part and difficulty before decoding, which decides what notes it
// keeps. The default is guitar easy.
Decoded Decode(const Bytes& bytes, SongData& chart, int32_t instrument = TWTypes::kGuitar,
               int32_t difficulty = TWTypes::kEasy) {
    chart.SetupSongData(instrument, difficulty);
    Decoded out{};
    // The duration is BuildTargets' return value; the status comes back through the pointer.
    out.duration =
        MidiDecoder::BuildTargets(reinterpret_cast<const signed char*>(bytes.data()),
                                  static_cast<int32_t>(bytes.size()), chart, &out.status);
    return out;
}

// "start-end" of every gem, in chart order, with the lane or track: "lane:start-end".
std::string Gems(const SongData& chart) {
    std::string out;
    for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
        const GemEvent* gem = chart.GetGemsArray()[i];
        // The value is the lane for instrument parts and the track for vocals, as the vocal tests
        // show; times are in milliseconds.
        out += (out.empty() ? "" : " ") + std::to_string(gem->GetValue()) + ":" +
               std::to_string(gem->GetStartTime()) + "-" + std::to_string(gem->GetEndTime());
    }
    return out;
}

// Lists the intervals of any section array as space-separated "start-end" pairs in milliseconds.
template <class T> std::string Intervals(const TWArray<T>& events) {
    std::string out;
    for (int32_t i = 0; i < events.GetCount(); ++i) {
        out += (out.empty() ? "" : " ") + std::to_string(events[i]->GetStartTime()) + "-" +
               std::to_string(events[i]->GetEndTime());
    }
    return out;
}

// 480 ticks a quarter at 120 BPM: 480 ticks are 499 ms (the rate is 1041.6666 us a tick in
// single precision), 960 ticks 999 ms.
SmfWriter At120() {
    SmfWriter w(480);
    // 500000 microseconds a quarter note, which with 480 ticks a quarter is 120 BPM.
    w.Tempo(0, 500000);
    return w;
}

TEST(MidiDecoder, EmptyTrackGivesAnEmptyChart) {
    SongData chart;
    const Decoded d = Decode(SmfWriter(480).Finish(false), chart);
    EXPECT_EQ(d.duration, 0);
    EXPECT_EQ(d.status, MidiDecoder::kOk);
    EXPECT_EQ(chart.GetGemCount(), 0);
    EXPECT_EQ(chart.GetTemposArray().GetCount(), 0);
    // The division from the header is kept even though the track holds no events.
    EXPECT_EQ(chart.GetTimeDiv(), 480);
}

TEST(MidiDecoder, SinglePrecisionTiming) {
    struct Case {
        const char* name;
        uint32_t tempo;
        std::vector<uint32_t> deltas; // note-on, note-off, note-on, note-off on lanes 0 and 1
        const char* gems;
    };
    // Times are cut down to whole milliseconds. In the second case, ticks 1 to 4 at 1250 us are
    // 1.25, 2.5, 3.75 and 5 ms, kept as 1, 2, 3 and 5.
    const Case cases[] = {
        {"480 ticks at 500000 us are 499999 us", 500000, {480, 480, 0, 1}, "0:499-999 1:999-1001"},
        {"1250 us a tick, one tick apart", 600000, {1, 1, 1, 1}, "0:1-2 1:3-5"},
        {"a zero delta keeps the time", 600000, {0, 0, 0, 8}, "0:0-0 1:0-10"},
    };
    for (const Case& c : cases) {
        SmfWriter w(480);
        // On guitar easy, notes 60 and 61 become lanes 0 and 1.
        w.Tempo(0, c.tempo)
            .NoteOn(c.deltas[0], kGuitar, 60)
            .NoteOff(c.deltas[1], kGuitar, 60)
            .NoteOn(c.deltas[2], kGuitar, 61)
            .NoteOff(c.deltas[3], kGuitar, 61);
        SongData chart;
        Decode(w.Finish(), chart);
        EXPECT_EQ(Gems(chart), c.gems) << c.name;
    }
}

// Before the first tempo event, and in a chart with none, time runs at the standard's 120
// beats a minute, and the tempo map says so from 0 ms.
TEST(MidiDecoder, BeforeTheFirstTempoTheDefaultOf120BeatsAMinuteHolds) {
    struct Case {
        const char* name;
        SmfWriter chart;
        const char* gems;
        std::vector<std::pair<int32_t, float>> tempos; // start ms, beats a minute
        int32_t duration;
    };
    SmfWriter none(480);
    none.Note(480, kGuitar, 60, 480).Note(0, kGuitar, 61, 960);
    SmfWriter later(480);
    later.Note(480, kGuitar, 60, 480).Tempo(0, 400000).Note(480, kGuitar, 61, 480);
    SmfWriter atZero(480);
    atZero.Note(0, kGuitar, 62, 0).Tempo(0, 400000).Note(480, kGuitar, 61, 480);
    // In the second case the tempo arrives at tick 480 (999 ms), so the next 480 ticks run at
    // 400000 us a quarter, 833.33 us a tick, and the note starts 400 ms later at 1399. In the
    // third case a tempo at 0 replaces the default, so the map holds only 150.
    const Case cases[] = {
        {"no tempo event", none, "0:499-999 1:999-1999", {{0, 120.0f}}, 1999},
        {"a tempo after the first notes",
         later,
         "0:499-999 1:1399-1799",
         {{0, 120.0f}, {999, 150.0f}},
         1799},
        {"a tempo at 0 after a note at 0", atZero, "2:0-0 1:400-800", {{0, 150.0f}}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongData chart;
        const Decoded d = Decode(c.chart.Finish(), chart);
        EXPECT_EQ(d.status, MidiDecoder::kOk);
        EXPECT_EQ(Gems(chart), c.gems);
        EXPECT_EQ(d.duration, c.duration);
        // The tempo map as start time and beats a minute, compared whole with the case.
        std::vector<std::pair<int32_t, float>> tempos;
        for (int32_t i = 0; i < chart.GetTemposArray().GetCount(); ++i) {
            const TempoEvent* tempo = chart.GetTemposArray()[i];
            tempos.emplace_back(tempo->GetStartTime(), tempo->GetBPM().ToFloat());
        }
        EXPECT_EQ(tempos, c.tempos);
    }
}

TEST(MidiDecoder, TempoChangesAffectOnlyLaterDeltas) {
    SmfWriter w(480);
    w.Tempo(0, 500000).Tempo(960, 1000000).Note(480, kGuitar, 62, 0);
    SongData chart;
    Decode(w.Finish(), chart);
    // 960 ticks at 1041.6666 us, then 480 at 2083.3333 us.
    ASSERT_EQ(chart.GetTemposArray().GetCount(), 2);
    EXPECT_EQ(chart.GetTemposArray()[1]->GetStartTime(), 999);
    EXPECT_EQ(Gems(chart), "2:1999-1999");
    // 120 and 60 BPM average 90: doubled.
    EXPECT_FLOAT_EQ(chart.GetTemposArray()[1]->GetBPM().ToFloat(), 120.0f);
}

TEST(MidiDecoder, ATempoOfZeroRefusesTheChart) {
    struct Case {
        const char* name;
        SmfWriter chart;
    };
    SmfWriter first(480);
    first.Tempo(0, 0).Note(480, kGuitar, 60, 480).Note(480, kGuitar, 61, 480);
    SmfWriter later = At120();
    later.Note(480, kGuitar, 60, 480).Tempo(0, 0).Note(480, kGuitar, 61, 480);
    SmfWriter last = At120();
    last.Note(480, kGuitar, 60, 480).Tempo(480, 0);
    SmfWriter wide = At120();
    // A tempo meta event with four data bytes instead of the standard three is refused too.
    wide.Note(480, kGuitar, 60, 480).Meta(0, 0x51, {0x80, 0x00, 0x00, 0x00});
    const Case cases[] = {
        {"first", first}, {"after notes", later}, {"last", last}, {"beyond 32 bits", wide}};
    for (const Case& c : cases) {
        SongData chart;
        const Decoded d = Decode(c.chart.Finish(), chart);
        // A refused chart keeps nothing, not even the notes and tempo read before the bad event.
        EXPECT_EQ(d.status, MidiDecoder::kBadTempo) << c.name;
        EXPECT_EQ(d.duration, 0) << c.name;
        EXPECT_EQ(chart.GetGemCount(), 0) << c.name;
        EXPECT_EQ(chart.GetTemposArray().GetCount(), 0) << c.name;
    }
}

TEST(MidiDecoder, TimeSignatures) {
    SmfWriter w = At120();
    // The third argument is the denominator's power of two: 2 gives quarter notes, 3 gives
    // eighths. The signature 1920 ticks in lands at 1999 ms.
    w.TimeSignature(0, 4, 2).TimeSignature(1920, 6, 3).TimeSignature(0, 7, 40);
    SongData chart;
    Decode(w.Finish(), chart);
    const auto& signatures = chart.GetTimeSignatureArray();
    ASSERT_EQ(signatures.GetCount(), 2); // 2^40 is no denominator
    EXPECT_EQ(signatures[0]->GetNumerator(), 4);
    EXPECT_EQ(signatures[0]->GetDenominator(), 4);
    EXPECT_EQ(signatures[1]->GetNumerator(), 6);
    EXPECT_EQ(signatures[1]->GetDenominator(), 8);
    EXPECT_EQ(signatures[1]->GetStartTime(), 1999);
}

TEST(MidiDecoder, ChordsSustainsAndNoteOffOrder) {
    SmfWriter w = At120();
    // A three-note chord; lane 2 is held longest, lane 0 released first.
    w.NoteOn(0, kGuitar, 60).NoteOn(0, kGuitar, 61).NoteOn(0, kGuitar, 62);
    w.NoteOff(480, kGuitar, 60).NoteOff(0, kGuitar, 61).NoteOff(960, kGuitar, 62);
    // A note-on of velocity 0 closes like a note-off.
    w.NoteOn(0, kGuitar, 63).NoteOn(480, kGuitar, 63, 0);
    SongData chart;
    Decode(w.Finish(), chart);
    // Each note-off closes the gem of its own note whatever the order, and gems follow their
    // note-ons. Lane 2 closes at tick 1440, 1499 ms, so its length is 1499.
    EXPECT_EQ(Gems(chart), "0:0-499 1:0-499 2:0-1499 3:1499-1999");
    EXPECT_EQ(chart.GetGemsArray()[2]->GetLength(), 1499);
    EXPECT_EQ(chart.GetLaneGemsCount(2), 1);
}

TEST(MidiDecoder, PartsAndDifficulties) {
    // One chart holding every part and difficulty: each decode keeps only its own.
    SmfWriter w = At120();
    // Channel c writes notes 60, 72 and 84, each moved up by c, one after another at 480 ticks
    // each: twelve notes in all.
    for (int channel : {kDrums, kBass, kGuitar, kVocals}) {
        for (int note : {60, 72, 84}) {
            w.Note(0, channel, note + channel % 4, 480);
        }
    }
    struct Case {
        int32_t instrument, difficulty;
        const char* gems;
    };
    // Easy notes start at 60, medium at 72 and hard at 84, so guitar's 86 is hard lane 2. It is
    // the ninth note and starts at 8 × 480 ticks, 3999 ms. Both vocal difficulties report track
    // 127.
    const Case cases[] = {
        {TWTypes::kDrums, TWTypes::kEasy, "0:0-499"},
        {TWTypes::kBass, TWTypes::kMedium, "1:1999-2499"},
        {TWTypes::kGuitar, TWTypes::kHard, "2:3999-4499"},
        {TWTypes::kVocals, TWTypes::kEasy, "127:4499-4999"},
        {TWTypes::kVocals, TWTypes::kHard, "127:5499-5999"},
    };
    const Bytes bytes = w.Finish();
    for (const Case& c : cases) {
        SongData chart;
        Decode(bytes, chart, c.instrument, c.difficulty);
        EXPECT_EQ(Gems(chart), c.gems) << c.instrument << "/" << c.difficulty;
    }
}

TEST(MidiDecoder, MediumReadsEveryDifficultyNotesButSkipsOthers) {
    SmfWriter w = At120();
    w.Note(0, kGuitar, 60, 480)    // easy: skipped
        .Note(0, kGuitar, 84, 480) // hard: skipped
        .Note(0, kGuitar, 73, 480) // medium lane 1
        .NoteOn(0, kGuitar, 116)
        .NoteOn(0, kGuitar, 103)
        .NoteOn(0, kGuitar, 125)
        .NoteOn(0, kGuitar, 77)
        .NoteOn(0, kGuitar, 78)
        .NoteOn(0, kGuitar, 65) // easy hammer-on: skipped
        .Note(0, kGuitar, 74, 480)
        .NoteOff(0, kGuitar, 116)
        .NoteOff(0, kGuitar, 103)
        .NoteOff(0, kGuitar, 125)
        .NoteOff(0, kGuitar, 77)
        .NoteOff(480, kGuitar, 78)
        .NoteOff(0, kGuitar, 65)
        .Note(0, kGuitar, 64, 10)   // no meaning
        .Note(0, kGuitar, 100, 10); // no meaning
    SongData chart;
    Decode(w.Finish(), chart, TWTypes::kGuitar, TWTypes::kMedium);
    // Notes 60 and 84 take the first two 480-tick slots and add no gem, so medium's 73 starts at
    // 999 ms and 74 at 1499.
    EXPECT_EQ(Gems(chart), "1:999-1499 2:1499-1999");
    EXPECT_EQ(Intervals(chart.GetOverdriveArray()), "1499-1999");
    EXPECT_EQ(Intervals(chart.GetSoloArray()), "1499-1999");
    EXPECT_EQ(Intervals(chart.GetForceHoPoArray()), "1499-1999");
    // All the section notes open at 1499 ms. Note 78 closes 480 ticks after the others, and only
    // the ForceNoHoPo range runs to 2499.
    EXPECT_EQ(Intervals(chart.GetForceNoHoPoArray()), "1499-2499");
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 1499);
    // A section counts the gems inside it: here only the lane 2 gem at 1499 ms.
    EXPECT_EQ(chart.GetOverdriveArray()[0]->GetGemsCount(), 1);
    EXPECT_EQ(chart.GetSoloArray()[0]->GetGemsCount(), 1);
}

TEST(MidiDecoder, VocalTracksAndClaps) {
    SmfWriter w = At120();
    w.Note(0, kVocals, 96, 480)     // clap
        .Note(0, kVocals, 100, 480) // no vocal meaning: track -1
        .Note(0, kVocals, 61, 480)  // track 125
        .Note(0, kVocals, 116, 480);
    SongData chart;
    Decode(w.Finish(), chart, TWTypes::kVocals, TWTypes::kEasy);
    // The clap keeps its start but gets length 0, though its note lasts 480 ticks. Note 116 gives
    // the overdrive section instead of a gem.
    EXPECT_EQ(Gems(chart), "96:0-499 -1:499-999 125:999-1499");
    EXPECT_EQ(chart.GetGemsArray()[0]->GetLength(), 0);
    EXPECT_EQ(Intervals(chart.GetOverdriveArray()), "1499-1999");
    for (int lane = 0; lane < 4; ++lane) {
        // Vocal gems fill no lanes.
        EXPECT_EQ(chart.GetLaneGemsCount(lane), 0);
    }
}

TEST(MidiDecoder, VenueBackgrounds) {
    SmfWriter w = At120();
    w.NoteOn(0, kVenue, 3).NoteOff(480, kVenue, 3).NoteOn(480, kVenue, 0).NoteOn(10, kVenue, 0, 0);
    w.NoteOff(0, kVenue, 9); // nothing pending: nothing added
    SongData chart;
    // Backgrounds take their id from the note number and their start from the note-on: 3 at 0 ms,
    // and 0 at 960 ticks, 999 ms, closed by a note-on of velocity 0.
    Decode(w.Finish(), chart);
    const auto& backgrounds = chart.GetBackgroundArray();
    ASSERT_EQ(backgrounds.GetCount(), 2);
    EXPECT_EQ(backgrounds[0]->GetBackgroundId(), 3);
    EXPECT_EQ(backgrounds[0]->GetStartTime(), 0);
    EXPECT_EQ(backgrounds[1]->GetBackgroundId(), 0);
    EXPECT_EQ(backgrounds[1]->GetStartTime(), 999);
}

TEST(MidiDecoder, MessageLengthsAndSkippedEvents) {
    SmfWriter w = At120();
    // Each message must be stepped over by its exact length; a wrong count would shift every later
    // byte and misread the note that follows.
    w.Raw(0, {0xC5, 0x10})             // program change: status and one byte
        .Raw(0, {0xB2, 0x07, 0x64})    // control change: status and two bytes
        .Raw(0, {0xD2, 0x40})          // channel pressure on the part's channel
        .Raw(0, {0xE2, 0x00, 0x40})    // pitch bend on the part's channel
        .Raw(0, {0xA2, 60, 0x40})      // key pressure is not a note
        .Raw(0, {0xF0, 0x03, 1, 2, 3}) // system exclusive with its length
        .Meta(0, 0x03, {'t', 'r', 'k'})
        .Note(480, kGuitar, 60, 480)
        .Note(0, 5, 61, 480); // another channel
    SongData chart;
    const Decoded d = Decode(w.Finish(), chart);
    // Only the part's own channel gives a gem; the channel 5 note is read but ignored.
    EXPECT_EQ(Gems(chart), "0:499-999");
    EXPECT_EQ(d.status, MidiDecoder::kOk);
    EXPECT_EQ(d.duration, 1499); // the end-of-track event
}

TEST(MidiDecoder, UnpairedNoteOffsAddNothing) {
    SmfWriter w = At120();
    for (int note : {60, 116, 103, 65, 66, 125}) {
        // Note-offs with no note-on before them, for a lane and for the section notes, are each
        // ignored.
        w.NoteOff(0, kGuitar, note);
    }
    // The second note-off of 61 comes after its gem closed and changes nothing.
    w.Note(480, kGuitar, 61, 480).NoteOff(0, kGuitar, 61);
    SongData chart;
    Decode(w.Finish(), chart);
    EXPECT_EQ(Gems(chart), "1:499-999");
    EXPECT_EQ(chart.GetOverdriveArray().GetCount(), 0);
    EXPECT_EQ(chart.GetSoloArray().GetCount(), 0);
    EXPECT_EQ(chart.GetForceHoPoArray().GetCount(), 0);
    EXPECT_EQ(chart.GetForceNoHoPoArray().GetCount(), 0);

    SmfWriter vocal = At120();
    // An unpaired note-off on the vocal channel is skipped too, and note 62 still gives track 126.
    vocal.NoteOff(0, kVocals, 60).Note(0, kVocals, 62, 480);
    SongData vocals;
    Decode(vocal.Finish(), vocals, TWTypes::kVocals, TWTypes::kEasy);
    EXPECT_EQ(Gems(vocals), "126:0-499");
}

TEST(MidiDecoder, RefusedCharts) {
    struct Case {
        const char* name;
        Bytes bytes;
        MidiDecoder::Status status;
    };
    Bytes zeroDivision = At120().Note(0, kGuitar, 60, 480).Finish();
    // Bytes 12 and 13 of the header hold the division, the ticks a quarter note in its usual form.
    zeroDivision[12] = zeroDivision[13] = 0;
    Bytes smpte = At120().Note(0, kGuitar, 60, 480).Finish();
    // A division with its top bit set is in SMPTE form, which the decoder refuses.
    smpte[12] = 0xE7; // -25 frames a second
    smpte[13] = 40;
    // 22 bytes are the file header of 14 and the track header of 8, the least a chart needs.
    const Case cases[] = {
        {"no bytes", {}, MidiDecoder::kNotAChart},
        {"shorter than the header", Bytes(21, 0), MidiDecoder::kNotAChart},
        {"division 0", zeroDivision, MidiDecoder::kUnsupportedDivision},
        {"SMPTE division", smpte, MidiDecoder::kUnsupportedDivision},
    };
    for (const Case& c : cases) {
        SongData chart;
        chart.AddGem(new InstrumentGemEvent(0, 1, 2)); // reset away
        // Each refusal empties the chart, removing the gem added before.
        const Decoded d = Decode(c.bytes, chart);
        EXPECT_EQ(d.status, c.status) << c.name;
        EXPECT_EQ(d.duration, 0) << c.name;
        EXPECT_EQ(chart.GetGemCount(), 0) << c.name;
        EXPECT_EQ(chart.GetDuration(), 0) << c.name;
    }
    SongData chart;
    // A null buffer gives 0 even with a size claimed; the status pointer can be left out.
    EXPECT_EQ(MidiDecoder::BuildTargets(nullptr, 100, chart), 0);
}

TEST(MidiDecoder, TrackLengthBeyondTheBufferStopsAtItsEnd) {
    Bytes bytes = At120().Note(0, kGuitar, 60, 480).Note(0, kGuitar, 61, 480).Finish();
    // Byte 18 is the high byte of the track's length, just after the track's four-letter tag.
    bytes[18] = 0x7F; // the track claims two gigabytes
    SongData chart;
    const Decoded d = Decode(bytes, chart);
    EXPECT_EQ(d.status, MidiDecoder::kTruncated);
    // Both gems inside the real bytes are kept, and the status says the track ended early.
    EXPECT_EQ(Gems(chart), "0:0-499 1:499-999");
}

// A chart of every kind of event, cut after each byte: each prefix decodes within its bytes
// (run under the address sanitizer) into what the prefix holds whole.
TEST(MidiDecoder, EveryPrefixOfAValidChartDecodes) {
    SmfWriter w(480);
    w.Tempo(0, 500000).TimeSignature(0, 4, 2).Meta(0, 0x03, {'g', 't', 'r'});
    // Each round adds two guitar gems inside a section note, a program change, a venue background
    // and a new tempo; eight rounds give the 16 gems checked below.
    for (int i = 0; i < 8; ++i) {
        w.NoteOn(0, kGuitar, 116)
            .NoteOn(0, kGuitar, 60 + i % 2)
            .NoteOn(0, kGuitar, 62)
            .NoteOff(240, kGuitar, 60 + i % 2)
            .NoteOff(0, kGuitar, 62)
            .NoteOff(0, kGuitar, 116)
            .Raw(0, {0xC2, 5})
            .NoteOn(0, kVenue, i)
            .NoteOff(20000, kVenue, i) // a delta of three bytes
            .Tempo(0, 400000 + 1000 * i);
    }
    const Bytes full = w.Finish();
    SongData whole;
    ASSERT_EQ(Decode(full, whole).status, MidiDecoder::kOk);
    ASSERT_EQ(whole.GetGemCount(), 16);
    int32_t previousGems = 0;
    for (size_t size = 0; size <= full.size(); ++size) {
        // The prefix lies alone in a buffer of its size, so reading past it is caught.
        std::vector<signed char> prefix(full.begin(), full.begin() + static_cast<long>(size));
        SongData chart;
        chart.SetupSongData(TWTypes::kGuitar, TWTypes::kEasy);
        MidiDecoder::Status status = MidiDecoder::kOk;
        // An empty prefix is passed as a null pointer with size 0.
        MidiDecoder::BuildTargets(prefix.empty() ? nullptr : prefix.data(),
                                  static_cast<int32_t>(size), chart, &status);
        // Under 22 bytes there is no whole header; any longer prefix short of the full chart is
        // truncated.
        EXPECT_EQ(status, size < 22            ? MidiDecoder::kNotAChart
                          : size < full.size() ? MidiDecoder::kTruncated
                                               : MidiDecoder::kOk)
            << size;
        // Decoding more bytes never gives fewer gems.
        EXPECT_GE(chart.GetGemCount(), previousGems) << size;
        previousGems = chart.GetGemCount();
    }
    EXPECT_EQ(previousGems, 16);
}

} // namespace
