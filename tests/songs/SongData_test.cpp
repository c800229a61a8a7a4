#include <gtest/gtest.h>

#include "songs/SongData.h"

namespace {

// Microseconds per quarter note of a BPM.
int32_t Us(int bpm) {
    return 60000000 / bpm;
}

// A chart with the given tempos (BPM, start) and duration, post-processed.
void WithTempos(SongData& chart, std::initializer_list<std::pair<int, int32_t>> tempos,
                int32_t duration) {
    for (const auto& [bpm, start] : tempos) {
        chart.AddTempo(new TempoEvent(Us(bpm), start));
    }
    chart.SetDuration(duration);
    chart.PostBuildProcess();
}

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
        EXPECT_NEAR(chart.GetTemposArray()[0]->GetBPM().ToFloat(), c.expectFirst, 0.001) << c.first;
        EXPECT_NEAR(chart.GetTemposArray()[1]->GetBPM().ToFloat(), c.expectSecond, 0.001)
            << c.first;
    }
}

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

TEST(SongData, NoteLengthsAreSinglePrecisionFloored) {
    struct Case {
        int bpm;
        int32_t quarter, eighth, sixteenth;
    };
    const Case cases[] = {{120, 500, 250, 125}, {140, 428, 214, 107}, {100, 600, 300, 150},
                          {180, 333, 166, 83}};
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
    WithTempos(two, {{120, 0}, {150, 30000}, {150, 30000}}, 60000);
    EXPECT_FLOAT_EQ(two.GetTemposArray()[0]->GetBeatCount().ToFloat(), 60.0f);
    EXPECT_FLOAT_EQ(two.GetTemposArray()[1]->GetBeatCount().ToFloat(), 0.0f); // 0 ms long
    EXPECT_FLOAT_EQ(two.GetTemposArray()[2]->GetBeatCount().ToFloat(), 75.0f);
}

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
        {0, 0, 0, 4, 4, 7},
        {7999, 0, 0, 4, 4, 7},
        {8000, 0, 0, 3, 4, 7},
        {9999, 0, 0, 3, 4, 7},
        {10000, 1, 10000, 3, 4, 7},
        {19999, 1, 10000, 3, 4, 7},
        {20000, 1, 10000, 3, 4, 9},
        {99999, 1, 10000, 3, 4, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart.GetIndexOfLastTempoEvent(c.time), c.tempoIndex) << c.time;
        EXPECT_EQ(chart.GetTempoStartTime(c.time), c.tempoStart) << c.time;
        EXPECT_EQ(chart.GetBeatsPerMeasure(c.time), c.beats) << c.time;
        EXPECT_EQ(chart.GetMeasureBeatUnit(c.time), c.unit) << c.time;
        EXPECT_EQ(chart.GetCurrentBackground(c.time), c.background) << c.time;
    }
    EXPECT_EQ(chart.GetNextBackgroundEventTime(0), 500);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(500), 20000);
    EXPECT_EQ(chart.GetNextBackgroundEventTime(20000), -1);
    EXPECT_EQ(chart.Get4thNoteDuration(9999), 500);
    EXPECT_EQ(chart.Get4thNoteDuration(10000), 400);
}

TEST(SongData, IntervalsIncludeBothEnds) {
    SongData chart;
    chart.SetupSongData(TWTypes::kGuitar, TWTypes::kEasy);
    for (int32_t start : {999, 1000, 1500, 2000, 2001}) {
        chart.AddGem(new InstrumentGemEvent(start % 4, start, start + 10));
    }
    chart.AddSoloInterval(new SoloEvent(0, 400));
    chart.AddSoloInterval(new SoloEvent(1000, 2000));
    chart.AddOverdriveInterval(new OverdriveEvent(1500, 2001));
    chart.AddForceHoPoInterval(new Event(999, 999));
    chart.AddForceNoHoPoInterval(new Event(2001, 3000));
    chart.PostBuildProcess();

    EXPECT_EQ(chart.GetSoloArray()[1]->GetGemsCount(), 3);
    EXPECT_EQ(chart.GetSoloArray()[0]->GetGemsCount(), 0);
    EXPECT_EQ(chart.GetOverdriveArray()[0]->GetGemsCount(), 3);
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
    EXPECT_EQ(chart.GetLaneGemsCount(4), 0);
    EXPECT_EQ(chart.GetInstrumentGemEvent(4)->GetLane(), 1);
    EXPECT_EQ(chart.GetInstrumentGemEvent(5), nullptr);
}

TEST(SongData, VocalGems) {
    SongData chart;
    chart.SetupSongData(TWTypes::kVocals, TWTypes::kHard);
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
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(chart.GetLaneGemsCount(lane), 0);
    }
    EXPECT_EQ(chart.GetInstrumentGemEvent(0), nullptr);
}

TEST(SongData, PartChannelsAndSyncTime) {
    const std::pair<int32_t, int32_t> channels[] = {{TWTypes::kGuitar, 2}, {TWTypes::kBass, 1},
                                                    {TWTypes::kDrums, 0}, {TWTypes::kVocals, 3},
                                                    {4, -1}, {-1, -1}};
    for (const auto& [instrument, channel] : channels) {
        SongData chart;
        chart.SetupSongData(instrument, TWTypes::kMedium);
        EXPECT_EQ(chart.GetMidiChannel(), channel) << instrument;
        EXPECT_EQ(chart.GetDifficulty(), TWTypes::kMedium);
    }
    SongData chart;
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), -1);
    chart.AddGem(new InstrumentGemEvent(2, 750, 800));
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 750);
    chart.SetHighwayAnimSyncTime(40);
    EXPECT_EQ(chart.GetHighwayAnimSyncTime(), 40);
}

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

} // namespace
