/*
 * Tests for SongData, a chart that collects tempos, time signatures, backgrounds, gems and solo,
 * overdrive and HoPo intervals, then answers time-based queries about them. A chart is built with
 * the Add calls, given a duration, and then usually passed through PostBuildProcess. The tests
 * expect that step to double slow tempos, to give each tempo segment its beat count and to count
 * the gems in each interval. Several tests compare a post-processed chart with one never
 * post-processed, or with arrays changed afterwards, and expect the same answers from both.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "songs/SongData.h"

namespace {

// Microseconds per quarter note of a BPM.
int32_t Us(int bpm) {
    // Integer division truncates, so 120 gives 500000 but 140 gives 428571, not 428571.43.
    return 60000000 / bpm;
}

// A chart with the given tempos (BPM, start) and duration, post-processed.
void WithTempos(SongData& chart, std::initializer_list<std::pair<int, int32_t>> tempos,
                int32_t duration) {
    // Tempos are added in the order given, so the list must already be sorted by start time.
    for (const auto& [bpm, start] : tempos) {
        chart.AddTempo(new TempoEvent(Us(bpm), start));
    }
    // The duration is set before post-processing because the last segment's beat count runs up to
    // it: one tempo of 120 over 60000 ms gives 120 beats.
    chart.SetDuration(duration);
    chart.PostBuildProcess();
}

// Both segments last 1000 ms, so the average is the mean of the two BPMs. Both tempos are doubled
// only when that average is strictly below 99: 90 and 100 average 95 and become 180 and 200.
TEST(SongData, SlowChartsAreDoubledAtAnAverageBelow99) {
    struct Case {
        int first, second;
        float expectFirst, expectSecond;
    };
    const Case cases[] = {
        {90, 100, 180.0f, 200.0f}, // average 95
        {98, 100, 98.0f, 100.0f},  // average 99.00007 in single precision
        {48, 150, 48.0f, 150.0f},  // average exactly 99 is not below
        {120, 120, 120.0f, 120.0f},
    };
    for (const Case& c : cases) {
        SongData chart;
        WithTempos(chart, {{c.first, 0}, {c.second, 1000}}, 2000);
        // The tolerance of 0.001 absorbs the rounding of BPM values rebuilt from whole
        // microseconds.
        EXPECT_NEAR(chart.GetTemposArray()[0]->GetBPM().ToFloat(), c.expectFirst, 0.001) << c.first;
        EXPECT_NEAR(chart.GetTemposArray()[1]->GetBPM().ToFloat(), c.expectSecond, 0.001)
            << c.first;
    }
}

// 60 BPM averages below 99, so it is doubled to 120. Only the tempo changes: the gem still starts
// at 1000, and 4000 ms at 2 beats per second gives 8 beats.
TEST(SongData, DoublingChangesNoteLengthsNotTimes) {
    SongData chart;
    chart.AddGem(new InstrumentGemEvent(0, 1000, 1500));
    WithTempos(chart, {{60, 0}}, 4000);
    EXPECT_EQ(chart.Get4thNoteDuration(0), 500); // 120 after doubling
    EXPECT_EQ(chart.GetTempoStartTime(0), 0);
    EXPECT_EQ(chart.GetGemsArray()[0]->GetStartTime(), 1000);
    EXPECT_FLOAT_EQ(chart.GetBPS(0).ToFloat(), 2.0f);
    EXPECT_FLOAT_EQ(chart.GetTemposArray()[0]->GetBeatCount().ToFloat(), 8.0f);
}

// No PostBuildProcess here, so no doubling. At 140 BPM the quarter is 428.57 ms floored to 428,
// the eighth 214.28 to 214 and the sixteenth 107.14 to 107.
TEST(SongData, NoteLengthsAreSinglePrecisionFloored) {
    struct Case {
        int bpm;
        int32_t quarter, eighth, sixteenth;
    };
    const Case cases[] = {
        {120, 500, 250, 125}, {140, 428, 214, 107}, {100, 600, 300, 150}, {180, 333, 166, 83}};
    for (const Case& c : cases) {
        SongData chart;
        chart.AddTempo(new TempoEvent(Us(c.bpm), 0));
        EXPECT_EQ(chart.Get4thNoteDuration(0), c.quarter) << c.bpm;
        EXPECT_EQ(chart.Get8thNoteDuration(0), c.eighth) << c.bpm;
        EXPECT_EQ(chart.Get16thNoteDuration(0), c.sixteenth) << c.bpm;
    }
}

TEST(SongData, BeatCountOfATempoSegment) {
    SongData chart;
    WithTempos(chart, {{120, 0}}, 60000);
    EXPECT_FLOAT_EQ(chart.GetTemposArray()[0]->GetBeatCount().ToFloat(), 120.0f);

    SongData two;
    // The second 150 tempo shares its start with the first, so the first 150 segment lasts 0 ms
    // and gets no beats. The last segment runs from 30000 to the duration of 60000, and 30000 ms
    // at 150 BPM gives 75 beats.
    WithTempos(two, {{120, 0}, {150, 30000}, {150, 30000}}, 60000);
    EXPECT_FLOAT_EQ(two.GetTemposArray()[0]->GetBeatCount().ToFloat(), 60.0f);
    EXPECT_FLOAT_EQ(two.GetTemposArray()[1]->GetBeatCount().ToFloat(), 0.0f); // 0 ms long
    EXPECT_FLOAT_EQ(two.GetTemposArray()[2]->GetBeatCount().ToFloat(), 75.0f);
}

// Each change applies from its own start time inclusive: the 3/4 signature from 8000, the second
// tempo from 10000 and background 9 from 20000. Times before the first start get the first
// element.
TEST(SongData, ElementsInForceChangeAtTheirStart) {
    SongData chart;
    chart.AddTempo(new TempoEvent(Us(120), 0));
    chart.AddTempo(new TempoEvent(Us(150), 10000));
    chart.AddTimeSignature(new TimeSignatureEvent(0, 4, 4));
    chart.AddTimeSignature(new TimeSignatureEvent(8000, 3, 4));
    chart.AddBackgroundEvent(new BackgroundEvent(7, 500));
    chart.AddBackgroundEvent(new BackgroundEvent(9, 20000));
    struct Case {
        int32_t time;
        int32_t tempoIndex, tempoStart, beats, unit, background;
    };
    const Case cases[] = {
        {-5, 0, 0, 4, 4, 7}, // before every start the first is in force
        {0, 0, 0, 4, 4, 7},         {7999, 0, 0, 4, 4, 7},      {8000, 0, 0, 3, 4, 7},
        {9999, 0, 0, 3, 4, 7},      {10000, 1, 10000, 3, 4, 7}, {19999, 1, 10000, 3, 4, 7},
        {20000, 1, 10000, 3, 4, 9}, {99999, 1, 10000, 3, 4, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart.GetIndexOfLastTempoEvent(c.time), c.tempoIndex) << c.time;
        EXPECT_EQ(chart.GetTempoStartTime(c.time), c.tempoStart) << c.time;
        EXPECT_EQ(chart.GetBeatsPerMeasure(c.time), c.beats) << c.time;
        EXPECT_EQ(chart.GetMeasureBeatUnit(c.time), c.unit) << c.time;
        EXPECT_EQ(chart.GetCurrentBackground(c.time), c.background) << c.time;
    }
    // The next background time is strictly after the given time, so asking at 500 skips the event
    // at 500. When nothing follows, the answer is -1.
    EXPECT_EQ(chart.GetNextBackgroundEventTime(0), 500);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(500), 20000);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(20000), -1);
    EXPECT_EQ(chart.Get4thNoteDuration(9999), 500);
    EXPECT_EQ(chart.Get4thNoteDuration(10000), 400);
}

// Solo 1000 to 2000 holds the gems at 1000, 1500 and 2000 but not those at 999 and 2001. Overdrive
// 1500 to 2001 also holds three gems, so both ends count.
TEST(SongData, IntervalsIncludeBothEnds) {
    SongData chart;
    chart.SetupSongData(TWTypes::kGuitar, TWTypes::kEasy);
    for (int32_t start : {999, 1000, 1500, 2000, 2001}) {
        chart.AddGem(new InstrumentGemEvent(start % 4, start, start + 10));
    }
    chart.AddSoloInterval(new SoloEvent(0, 400));
    chart.AddSoloInterval(new SoloEvent(1000, 2000));
    chart.AddOverdriveInterval(new OverdriveEvent(1500, 2001));
    // A zero-length interval at 999 still holds the gem that starts at 999.
    chart.AddForceHoPoInterval(new Event(999, 999));
    chart.AddForceNoHoPoInterval(new Event(2001, 3000));
    chart.PostBuildProcess();

    EXPECT_EQ(chart.GetSoloArray()[1]->GetGemsCount(), 3);
    EXPECT_EQ(chart.GetSoloArray()[0]->GetGemsCount(), 0);
    EXPECT_EQ(chart.GetOverdriveArray()[0]->GetGemsCount(), 3);
    // The test expects no solo at time 0 but the first solo at 400, its end, and the second at
    // 2000, its end.
    EXPECT_EQ(chart.GetSoloEvent(0), nullptr); // even though a solo starts at 0
    EXPECT_EQ(chart.GetSoloEvent(400), chart.GetSoloArray()[0]);
    EXPECT_EQ(chart.GetSoloEvent(2000), chart.GetSoloArray()[1]);
    EXPECT_EQ(chart.GetSoloEvent(2001), nullptr);
    const auto& gems = chart.GetGemsArray();
    EXPECT_FALSE(chart.IsInSoloInterval(gems[0]));
    EXPECT_TRUE(chart.IsInSoloInterval(gems[1]));
    EXPECT_TRUE(chart.IsInOverdriveInterval(gems[4]));
    EXPECT_TRUE(chart.IsInForceHoPoInterval(gems[0]));
    EXPECT_FALSE(chart.IsInForceHoPoInterval(gems[1]));
    EXPECT_TRUE(chart.IsInForceNoHoPoInterval(gems[4]));
    // Lanes 999 % 4 = 3, 0, 0, 0, 1.
    EXPECT_EQ(chart.GetLaneGemsCount(0), 3);
    EXPECT_EQ(chart.GetLaneGemsCount(1), 1);
    EXPECT_EQ(chart.GetLaneGemsCount(2), 0);
    EXPECT_EQ(chart.GetLaneGemsCount(3), 1);
    // Lane 4 has no gems, so its count is 0.
    EXPECT_EQ(chart.GetLaneGemsCount(4), 0);
    EXPECT_EQ(chart.GetInstrumentGemEvent(4)->GetLane(), 1);
    // Index 5 is one past the five gems and gives nullptr.
    EXPECT_EQ(chart.GetInstrumentGemEvent(5), nullptr);
}

TEST(SongData, VocalGems) {
    SongData chart;
    chart.SetupSongData(TWTypes::kVocals, TWTypes::kHard);
    // The test expects the gem with 96 as its first argument to be a clap of length 0, despite its
    // 100 to 400 span. The gem with 125 keeps its length of 400.
    chart.AddGem(new VocalGemEvent(96, 100, 400));
    chart.AddGem(new VocalGemEvent(125, 500, 900));
    chart.PostBuildProcess();
    const auto* clap = static_cast<const VocalGemEvent*>(chart.GetGemsArray()[0]);
    const auto* cue = static_cast<const VocalGemEvent*>(chart.GetGemsArray()[1]);
    EXPECT_TRUE(clap->IsVocalClap());
    EXPECT_EQ(clap->GetLength(), 0);
    EXPECT_FALSE(cue->IsVocalClap());
    EXPECT_EQ(cue->GetLength(), 400);
    EXPECT_EQ(chart.GetMidiChannel(), 3);
    // Vocal gems are counted in no lane and are not returned as instrument gems.
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(chart.GetLaneGemsCount(lane), 0);
    }
    EXPECT_EQ(chart.GetInstrumentGemEvent(0), nullptr);
}

TEST(SongData, PartChannelsAndSyncTime) {
    // Each of the four parts has its own channel. Any other value, such as 4 or -1, gives -1.
    const std::pair<int32_t, int32_t> channels[] = {{TWTypes::kGuitar, 2},
                                                    {TWTypes::kBass, 1},
                                                    {TWTypes::kDrums, 0},
                                                    {TWTypes::kVocals, 3},
                                                    {4, -1},
                                                    {-1, -1}};
    for (const auto& [instrument, channel] : channels) {
        SongData chart;
        chart.SetupSongData(instrument, TWTypes::kMedium);
        EXPECT_EQ(chart.GetMidiChannel(), channel) << instrument;
        EXPECT_EQ(chart.GetDifficulty(), TWTypes::kMedium);
    }
    SongData chart;
    // With no gems and no explicit value the sync time is -1. Adding a gem makes it that gem's
    // start of 750, and an explicit set replaces that.
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), -1);
    chart.AddGem(new InstrumentGemEvent(2, 750, 800));
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 750);
    chart.SetHighwayAnimSyncTime(40);
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 40);
}

// A chart with no events, even after post-processing, returns neutral values: -1 indices, 0
// durations and BPS, and nullptr events.
TEST(SongData, EmptyChartQueriesAnswerWithoutFailing) {
    SongData chart;
    chart.PostBuildProcess();
    EXPECT_EQ(chart.GetIndexOfLastTempoEvent(100), -1);
    EXPECT_EQ(chart.GetTempoStartTime(100), 0);
    EXPECT_EQ(chart.Get4thNoteDuration(100), 0);
    EXPECT_EQ(chart.Get16thNoteDuration(100), 0);
    EXPECT_FLOAT_EQ(chart.GetBPS(100).ToFloat(), 0.0f);
    EXPECT_EQ(chart.GetBeatsPerMeasure(100), 0);
    EXPECT_EQ(chart.GetCurrentBackground(100), -1);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(100), -1);
    EXPECT_EQ(chart.GetSoloEvent(100), nullptr);
    EXPECT_EQ(chart.GetInstrumentGemEvent(0), nullptr);
}

TEST(SongData, ResetDeletesEventsKeepsThePart) {
    SongData chart;
    chart.SetupSongData(TWTypes::kBass, TWTypes::kHard);
    chart.SetTimeDiv(480);
    chart.SetHighwayAnimSyncTime(12);
    chart.AddGem(new InstrumentGemEvent(1, 0, 10));
    chart.AddTempo(new TempoEvent(500000, 0));
    chart.SetDuration(10);
    chart.PostBuildProcess();
    // Reset clears the events, duration and time division but keeps the part's channel, difficulty
    // and sync time.
    chart.Reset();
    EXPECT_EQ(chart.GetGemCount(), 0);
    EXPECT_EQ(chart.GetTemposArray().GetCount(), 0);
    EXPECT_EQ(chart.GetLaneGemsCount(1), 0);
    EXPECT_EQ(chart.GetDuration(), 0);
    EXPECT_EQ(chart.GetTimeDiv(), 0);
    EXPECT_EQ(chart.GetMidiChannel(), 1);
    EXPECT_EQ(chart.GetDifficulty(), TWTypes::kHard);
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 12);
}

// An overdrive phrase that counts how often it is asked whether it holds a time.
struct CountingPhrase : OverdriveEvent {
    // The counter is shared through a pointer, and `asked` is declared before the chart in the
    // test, so it outlives the phrases.
    CountingPhrase(int32_t start, int32_t end, int64_t* asked)
        : OverdriveEvent(start, end), mAsked(asked) {}
    bool IsInInterval(int32_t time) const override {
        ++*mAsked;
        return OverdriveEvent::IsInInterval(time);
    }
    int64_t* mAsked;
};

TEST(SongData, PhrasesAreCountedAndQueriedWithoutAskingEveryPhrasePerGem) {
    // Every gem in its own phrase: counting gems per phrase and asking, for every gem,
    // whether it is in a phrase must not compare each gem with each phrase.
    constexpr int32_t kGems = 20000;
    // Each gem starts at 10 * i inside its own phrase from 10 * i to 10 * i + 1. Comparing every
    // gem with every phrase would take 20000 * 20000 = 400 million calls, far over the limit of 64
    // * 20000 = 1280000.
    int64_t asked = 0;
    SongData chart;
    for (int32_t i = 0; i < kGems; ++i) {
        chart.AddGem(new InstrumentGemEvent(i % 4, 10 * i, 10 * i + 5));
        chart.AddOverdriveInterval(new CountingPhrase(10 * i, 10 * i + 1, &asked));
    }
    chart.PostBuildProcess();
    int32_t inPhrase = 0;
    int32_t counted = 0;
    for (int32_t i = 0; i < kGems; ++i) {
        inPhrase += chart.IsInOverdriveInterval(chart.GetGemsArray()[i]) ? 1 : 0;
        counted += chart.GetOverdriveArray()[i]->GetGemsCount();
    }
    EXPECT_EQ(inPhrase, kGems);
    EXPECT_EQ(counted, kGems);
    EXPECT_LE(asked, 64 * kGems);
}

// The answers of a post-processed chart (searched) and of the same chart with the arrays
// walked (a chart never post-processed) agree, for intervals that overlap, nest, touch,
// share starts or are empty, and for instants that share times.
TEST(SongData, SearchedAndWalkedChartsAnswerAlike) {
    // The fixed seed 7 makes every round the same on each run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SongData searched;
        SongData walked;
        int32_t start = static_cast<int32_t>(random() % 5);
        for (int i = 0; i < 40; ++i) {
            // Starts never decrease and may repeat. Ends range from start - 1 to start + 10, so
            // some intervals are empty and many overlap, nest or touch.
            start += static_cast<int32_t>(random() % 4);
            const int32_t end = start + static_cast<int32_t>(random() % 12) - 1;
            searched.AddSoloInterval(new SoloEvent(start, end));
            walked.AddSoloInterval(new SoloEvent(start, end));
            searched.AddOverdriveInterval(new OverdriveEvent(start, end));
            walked.AddOverdriveInterval(new OverdriveEvent(start, end));
            searched.AddBackgroundEvent(new BackgroundEvent(i, start));
            walked.AddBackgroundEvent(new BackgroundEvent(i, start));
            // Tempos run from 300000 to 339000 microseconds, roughly 200 down to 177 BPM. That is
            // far above 99, so doubling never makes the two charts differ.
            searched.AddTempo(new TempoEvent(300000 + 1000 * i, start));
            walked.AddTempo(new TempoEvent(300000 + 1000 * i, start));
        }
        searched.SetDuration(start + 20);
        searched.PostBuildProcess();
        // `walked` is never post-processed, so its queries must give the same answers without that
        // step.
        walked.SetDuration(start + 20);
        for (int32_t t = -2; t < start + 20; ++t) {
            const Event probe(t, t);
            const SoloEvent* solo = searched.GetSoloEvent(t);
            const SoloEvent* walkedSolo = walked.GetSoloEvent(t);
            ASSERT_EQ(solo == nullptr, walkedSolo == nullptr) << round << " " << t;
            if (solo != nullptr) {
                EXPECT_EQ(solo->GetStartTime(), walkedSolo->GetStartTime()) << round << " " << t;
                EXPECT_EQ(solo->GetEndTime(), walkedSolo->GetEndTime()) << round << " " << t;
            }
            // Neither chart has force HoPo intervals, so both must answer false for every probe.
            EXPECT_EQ(searched.IsInForceHoPoInterval(&probe), walked.IsInForceHoPoInterval(&probe));
            const GemEvent gem(t, t);
            EXPECT_EQ(searched.IsInOverdriveInterval(&gem), walked.IsInOverdriveInterval(&gem))
                << round << " " << t;
            EXPECT_EQ(searched.GetCurrentBackground(t), walked.GetCurrentBackground(t)) << t;
            EXPECT_EQ(searched.GetNextBackgroundEventTime(t), walked.GetNextBackgroundEventTime(t))
                << t;
            EXPECT_EQ(searched.GetIndexOfLastTempoEvent(t), walked.GetIndexOfLastTempoEvent(t))
                << t;
            float searchedBeats = -1.0f;
            float walkedBeats = -1.0f;
            // Beat counts come from post-processing; the walk sums the searched chart's own.
            const int32_t segment = searched.GetHighwaySegment(t, &searchedBeats);
            int32_t walkedSegment = 0;
            walkedBeats = 0.0f;
            const auto& tempos = searched.GetTemposArray();
            // The segment is the last tempo starting strictly before t: a tempo starting exactly
            // at t does not count yet. Beats are the sum of the earlier segments' counts, added in
            // order. With a single tempo the loop never runs, and the answer is segment 0 with 0
            // beats.
            for (int32_t i = 1; i < tempos.GetCount(); ++i) {
                if (tempos[i]->GetStartTime() >= t) {
                    walkedSegment = i - 1;
                    break;
                }
                walkedBeats += tempos[i - 1]->GetBeatCount().ToFloat();
                if (i == tempos.GetCount() - 1) {
                    walkedSegment = i;
                }
            }
            EXPECT_EQ(segment, walkedSegment) << t;
            // Exact float equality requires the searched sum to match this left-to-right sum bit
            // for bit.
            EXPECT_EQ(searchedBeats, walkedBeats) << t;
        }
    }
}

TEST(SongData, ChangedOrUnorderedArraysAreWalked) {
    SongData chart;
    chart.AddSoloInterval(new SoloEvent(100, 200));
    // The solos are out of time order, so a search by time could miss the one at 10 to 20. The
    // test expects both to be found.
    chart.AddSoloInterval(new SoloEvent(10, 20)); // out of order
    chart.AddBackgroundEvent(new BackgroundEvent(1, 50));
    chart.PostBuildProcess();
    // Background 2 is appended after post-processing, with an earlier time than the existing one.
    chart.AddBackgroundEvent(new BackgroundEvent(2, 10)); // added after post-processing
    EXPECT_EQ(chart.GetSoloEvent(15), chart.GetSoloArray()[1]);
    EXPECT_EQ(chart.GetSoloEvent(150), chart.GetSoloArray()[0]);
    EXPECT_EQ(chart.GetSoloEvent(50), nullptr);
    // These answers follow array order rather than time. The next time after 0 is 50, the first
    // entry, not 10. The background at 60 is 2, the last entry at or before 60.
    EXPECT_EQ(chart.GetNextBackgroundEventTime(0), 50);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(50), -1);
    EXPECT_EQ(chart.GetCurrentBackground(60), 2);
}

} // namespace
