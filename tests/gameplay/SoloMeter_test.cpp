/*
 * Drives a solo meter by song time against a chart with two solos: 1000 to 5000 ms with 20 gems,
 * and 6000 to 12000 ms with 10. It checks the meter's phases, its start and over messages, and its
 * rating. The fixture hands the meter a sender whose base scene is a message log, so every message
 * the meter sends can be read back. SoloOverPoints splits each over message's parameter into
 * points and instrument. The phases run active, fading out, rating, points, inactive, with song
 * over as a separate end.
 */
#include "gameplay/hud/SoloMeter.h"

#include <gtest/gtest.h>

#include "game/Utilities.h"
#include "gameplay/GameplayEventSender.h"
#include "songs/Event.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongData.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The solo meter without its package: the display's phases run on the song time.
namespace {

using gameplaytest::CurrentSession;
using gameplaytest::MessageLog;

class SoloMeterTest : public ::testing::Test {
protected:
    // The session's instrument is bass, so SoloOverPoints expects bass in every over parameter.
    SoloMeterTest() : mSession(TWTypes::kQuickPlay, TWTypes::kBass, TWTypes::kHard) {
        mFirst = new SoloEvent(1000, 5000);
        mFirst->SetGemsCount(20);
        mChart.AddSoloInterval(mFirst);
        mSecond = new SoloEvent(6000, 12000);
        mSecond->SetGemsCount(10);
        mChart.AddSoloInterval(mSecond);
        mSender.SetBaseScene(&mLog);
        // The sender is set before Initialize, and set again after each Unload.
        mMeter.SetGameplayEventSender(&mSender);
        mMeter.SetEntryPoints(nullptr, nullptr, nullptr, nullptr, PackageIds::kInstrumentScene,
                              169);
        mMeter.Initialize();
    }
    // Gives the points of every over message logged so far, in order. Each parameter is unmerged,
    // and the instrument half must be bass.
    std::vector<int32_t> SoloOverPoints() const {
        std::vector<int32_t> points;
        for (int32_t param : mLog.Params(TWTypes::kMsgSoloOver)) {
            int32_t instrument = -1;
            points.push_back(Utilities::InstrumentUnmerge(param, instrument));
            EXPECT_EQ(instrument, TWTypes::kBass);
        }
        return points;
    }

    CurrentSession mSession;
    SongData mChart;
    SoloEvent* mFirst;
    SoloEvent* mSecond;
    MessageLog mLog;
    GameplayEventSender mSender;
    SoloMeter mMeter;
};

// Each case builds a fresh meter and clears the log. The expected report is a 0 followed by the
// bonus, and nothing more once the meter hides. For example, 19 of 20 gems gives 950 points and
// caption entry 6, all 20 give 2000 and entry 7, and 11 give 0 and entry 1.
TEST_F(SoloMeterTest, BonusByBandReportedOnceAfterAZero) {
    struct Case {
        int32_t hits, points, captionEntry;
    } cases[] = {{19, 950, 6}, {20, 2000, 7}, {11, 0, 1}, {14, 140, 3}};
    for (const Case& c : cases) {
        SoloMeter meter;
        meter.SetGameplayEventSender(&mSender);
        mLog.Clear();
        meter.Update(1500, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kActive);
        EXPECT_EQ(mLog.Params(TWTypes::kMsgSoloStarted).size(), 1u);
        for (int32_t h = 0; h < c.hits; ++h) {
            meter.MonitorInterval(mFirst, SoloMeter::kGemHit);
        }
        // Anything but a gem hit inside a solo does not count.
        meter.MonitorInterval(nullptr, SoloMeter::kGemHit);
        // An interval event other than a gem hit, on the right solo, must not count.
        meter.MonitorInterval(mFirst, static_cast<SoloMeter::SoloIntervalEvent>(1));
        meter.Update(4900, mChart, false);
        // The solo is over but its last sustain is still played.
        meter.Update(5100, mChart, true);
        EXPECT_TRUE(mLog.Params(TWTypes::kMsgSoloOver).empty());
        meter.Update(5200, mChart, false);
        EXPECT_EQ(SoloOverPoints(), (std::vector<int32_t>{0, c.points})) << c.hits;
        EXPECT_EQ(meter.GetState(), SoloMeter::kFadingOut);
        // The fade runs 200 ms, from 5200 to 5400.
        meter.Update(5399, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kFadingOut);
        meter.Update(5400, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kRating);
        EXPECT_EQ(meter.GetRatingCaptionEntry(), c.captionEntry);
        // The rating lasts 1733 ms and the points another 1733 ms; 1732 ms into the points the
        // meter still shows them.
        meter.Update(5400 + 1733, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kPoints);
        meter.Update(5400 + 1733 + 1732, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kPoints);
        meter.Update(5400 + 1733 + 1733, mChart, false);
        EXPECT_EQ(meter.GetState(), SoloMeter::kInactive);
        EXPECT_FALSE(meter.IsRootShown());
        EXPECT_EQ(SoloOverPoints().size(), 2u);
    }
}

TEST_F(SoloMeterTest, APauseMidDisplayReplaysTheEndWithoutASecondReport) {
    mMeter.Update(1500, mChart, false);
    for (int32_t h = 0; h < 20; ++h) {
        mMeter.MonitorInterval(mFirst, SoloMeter::kGemHit);
    }
    mMeter.Update(5200, mChart, false);
    mMeter.Update(5400, mChart, false);
    ASSERT_EQ(mMeter.GetState(), SoloMeter::kRating);
    // The scene unloads for the pause menu and initialises again.
    mMeter.Unload();
    mMeter.SetGameplayEventSender(&mSender);
    mMeter.Initialize();
    EXPECT_EQ(mMeter.GetState(), SoloMeter::kActive);
    EXPECT_TRUE(mMeter.IsRootShown());
    mMeter.Update(5500, mChart, false);
    EXPECT_EQ(SoloOverPoints(), (std::vector<int32_t>{0, 2000, 0}));
    EXPECT_EQ(mMeter.GetState(), SoloMeter::kFadingOut);
}

TEST_F(SoloMeterTest, HitsOfTheNextSoloDuringTheResultAreKept) {
    mMeter.Update(1500, mChart, false);
    mMeter.Update(5200, mChart, false);
    // The second solo starts at 6000 while the first one's result shows (rating from 6100,
    // points from 7833, hidden at 9566).
    mMeter.Update(6100, mChart, false);
    for (int32_t h = 0; h < 4; ++h) {
        mMeter.MonitorInterval(mSecond, SoloMeter::kGemHit);
    }
    mMeter.Update(7833, mChart, false);
    mMeter.Update(9566, mChart, false);
    ASSERT_EQ(mMeter.GetState(), SoloMeter::kInactive);
    mMeter.Update(9600, mChart, false);
    // Activation at 9600 picks up the 4 hits already counted: 4 of 10 gems is 40%.
    EXPECT_EQ(mMeter.GetState(), SoloMeter::kActive);
    EXPECT_EQ(mMeter.GetGemsHit(), 4);
    EXPECT_EQ(mMeter.GetPercentage(), 40);
}

TEST_F(SoloMeterTest, SongOverHidesAndReportsNothing) {
    mMeter.Update(1500, mChart, false);
    mMeter.MonitorInterval(mFirst, SoloMeter::kGemHit);
    ASSERT_TRUE(mMeter.IsActivated());
    // Once the song is over, the later pass of the solo's end neither shows the meter nor sends an
    // over message.
    mMeter.OnSongOver();
    mMeter.Update(5200, mChart, false);
    EXPECT_EQ(mMeter.GetState(), SoloMeter::kSongOver);
    EXPECT_FALSE(mMeter.IsRootShown());
    EXPECT_TRUE(mLog.Params(TWTypes::kMsgSoloOver).empty());
}

} // namespace
