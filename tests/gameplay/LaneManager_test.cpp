#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "game/Utilities.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/OverdriveIntervalMonitor.h"
#include "gameplay/instruments/LaneManager.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/TWTypes.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The lane manager and its lanes over hand-made charts at 120 beats a minute (a beat 500 ms,
// an eighth 250 ms): spawning, hammer-ons, judging, chords, the state stream and its
// messages, and what happens when the pools or rings run out.
namespace {

using gameplaytest::MessageLog;

struct Gem {
    int32_t lane;
    int32_t start;
    int32_t length = 10;
};

struct Rig {
    void Play(int32_t instrument, const std::vector<Gem>& gems) {
        session.emplace(TWTypes::kQuickPlay, instrument, TWTypes::kEasy);
        chart.AddTempo(new TempoEvent(500000, 0));
        for (const Gem& g : gems) {
            chart.AddGem(new InstrumentGemEvent(g.lane, g.start, g.start + g.length));
        }
        chart.SetDuration(gems.empty() ? 1000 : gems.back().start + 5000);
        chart.PostBuildProcess();
        sender.SetBaseScene(&log);
        manager.SetGameplayEventSender(&sender);
        manager.Initialize(chart, 150);
        manager.InitLanesAnim(chart.GetBPS(0).ToFloat(), 0);
        monitor.Initialize(chart);
    }
    // Frames of `step` ms until `to`.
    void RunTo(int32_t to, int32_t step = 16) {
        while (now < to) {
            const int32_t dt = now + step <= to ? step : to - now;
            now += dt;
            manager.OnTime(now, dt);
            manager.Update(now, dt, chart, canPlay, monitor);
        }
    }
    void Press(int32_t lane, bool slide = false) {
        manager.HitLane(now, lane, slide, chart, monitor);
    }
    // The ids of the lane messages posted so far (FreeRideStarted left out).
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& [id, param] : log.messages) {
            if (id != TWTypes::kMsgFreeRideStarted) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    const Note* FirstNote(int32_t lane) const { return manager.GetLane(lane).GetNote(0); }

    std::optional<gameplaytest::CurrentSession> session;
    SongData chart;
    MessageLog log;
    GameplayEventSender sender;
    OverdriveIntervalMonitor monitor;
    LaneManager manager;
    int32_t now = 0;
    bool canPlay = true;
};

class Lanes : public ::testing::Test, public Rig {};

// A gem at 2000 ms pressed at an offset: +-149 hits, +-150 is a wrong press.
TEST_F(Lanes, TheWindowIsStrictlyUnder150Ms) {
    const std::pair<int32_t, int32_t> cases[] = {{-149, TWTypes::kMsgGemHit},
                                                 {149, TWTypes::kMsgGemHit},
                                                 {-150, TWTypes::kMsgWrongTap},
                                                 {150, TWTypes::kMsgWrongTap}};
    for (const auto& [offset, expected] : cases) {
        Rig t;
        t.Play(TWTypes::kGuitar, {{0, 2000}});
        t.RunTo(2000 + offset);
        t.Press(0);
        t.RunTo(2000 + offset + 16);
        ASSERT_FALSE(t.Ids().empty()) << offset;
        EXPECT_EQ(t.Ids()[0], expected) << offset;
    }
}

TEST_F(Lanes, AGemPassesAtTheFirstFrameMoreThan150MsLate) {
    Play(TWTypes::kGuitar, {{2, 2000}});
    RunTo(2150, 1);
    EXPECT_TRUE(Ids().empty());
    RunTo(2152, 1);
    EXPECT_EQ(Ids(), std::vector<int32_t>{TWTypes::kMsgGemPassed});
    int32_t instrument = -1;
    const int32_t value = Utilities::InstrumentUnmerge(log.messages.back().second, instrument);
    EXPECT_EQ(instrument, TWTypes::kGuitar);
    EXPECT_EQ(LaneManager::GetLaneIndexFromParam(value), 2);
    EXPECT_EQ(LaneManager::GetNoteIndexFromParam(value), 0);
    EXPECT_FALSE(manager.IsGamePausable(chart));
}

// Gems spawn when they are 8.1867 units (about 3.27 beats, 1637 ms at 120) before the play
// line; the first posts FreeRideStarted once.
TEST_F(Lanes, GemsEnterAboutThreeBeatsAheadAndFreeRideStartsOnce) {
    Play(TWTypes::kGuitar, {{0, 3000}, {1, 3500}});
    RunTo(1362, 1);
    EXPECT_EQ(manager.GetTotalNotesAdded(), 0);
    RunTo(1364, 1);
    EXPECT_EQ(manager.GetTotalNotesAdded(), 1);
    EXPECT_EQ(log.Params(TWTypes::kMsgFreeRideStarted).size(), 1u);
    // The gem reaches the play line at its start time.
    RunTo(3000, 1);
    EXPECT_NEAR(FirstNote(0)->GetGraph().GetRootPosition(), 8.18670654296875f, 0.01f);
    RunTo(4000);
    EXPECT_EQ(log.Params(TWTypes::kMsgFreeRideStarted).size(), 1u);
}

// Hammer-ons: (instrument, gems, index of the gem asked about, expected).
TEST_F(Lanes, HammerOnRule) {
    struct Case {
        int32_t instrument;
        std::vector<Gem> gems;
        int32_t lane;
        bool hammerOn;
    };
    const Case cases[] = {
        {TWTypes::kGuitar, {{1, 1000}, {2, 1200}}, 2, true}, // 200 <= 252
        {TWTypes::kGuitar, {{1, 1000}, {2, 1252}}, 2, true},
        {TWTypes::kGuitar, {{1, 1000}, {2, 1253}}, 2, false},
        {TWTypes::kGuitar, {{1, 1000}, {2, 1200}, {3, 1200}}, 2, false}, // a chord
        {TWTypes::kGuitar, {{0, 1000}, {1, 1000}, {2, 1200}}, 2, false}, // after a chord
        {TWTypes::kGuitar, {{1, 1000}, {3, 1200}}, 3, false},            // two lanes away
        {TWTypes::kBass, {{1, 1000}, {2, 1200}}, 2, true},
        {TWTypes::kDrums, {{1, 1000}, {2, 1200}}, 2, false},
    };
    for (const Case& c : cases) {
        Rig t;
        t.Play(c.instrument, c.gems);
        t.RunTo(1000);
        ASSERT_NE(t.FirstNote(c.lane), nullptr);
        EXPECT_EQ(t.FirstNote(c.lane)->IsPlayableHammerOn(), c.hammerOn)
            << c.instrument << " lane " << c.lane << " at " << c.gems.back().start;
    }
}

TEST_F(Lanes, AChordIsTwoGemsWithin1Ms) {
    const std::pair<int32_t, bool> cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& [gap, chord] : cases) {
        Rig t;
        t.Play(TWTypes::kGuitar, {{0, 1000}, {3, 1000 + gap}});
        t.RunTo(900);
        EXPECT_EQ(t.manager.IsChordNext(), chord) << gap;
        t.manager.HitChord(t.now, 0, 3, t.chart, t.monitor);
        t.RunTo(1000);
        const std::vector<int32_t> ids = t.Ids();
        const int32_t hits =
            static_cast<int32_t>(std::count(ids.begin(), ids.end(), TWTypes::kMsgGemHit));
        EXPECT_EQ(hits, chord ? 2 : 0) << gap;
    }
}

// A slide plays hammer-ons only.
TEST_F(Lanes, SlidesTakeHammerOnsOnly) {
    Play(TWTypes::kGuitar, {{1, 1000}, {2, 1200}, {3, 2000}});
    RunTo(1000);
    Press(1);
    RunTo(1200);
    Press(2, true); // a hammer-on: hit
    RunTo(2000);
    Press(3, true); // a plain gem: a wrong press
    RunTo(2100);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{TWTypes::kMsgGemHit, TWTypes::kMsgSustainEnded,
                                           TWTypes::kMsgGemHit, TWTypes::kMsgSustainEnded,
                                           TWTypes::kMsgWrongTap}));
}

TEST_F(Lanes, SustainsTickWhileHeldAndReleasedEarlyShowsTheReleasedSkin) {
    Play(TWTypes::kGuitar, {{0, 1000, 1000}, {1, 3000, 1000}});
    RunTo(1000);
    Press(0);
    RunTo(2200); // held to the end
    std::vector<int32_t> ids = Ids();
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids.front(), TWTypes::kMsgGemHit);
    EXPECT_EQ(ids.back(), TWTypes::kMsgSustainEnded);
    EXPECT_GT(std::count(ids.begin(), ids.end(), TWTypes::kMsgSustainTick), 30);
    log.Clear();
    RunTo(3000);
    Press(1);
    RunTo(3200);
    manager.ReleaseLane(1);
    EXPECT_EQ(FirstNote(1)->GetSkin(), NoteSkin::kReleasedEarly);
    RunTo(3300);
    ids = Ids();
    EXPECT_EQ(ids.front(), TWTypes::kMsgGemHit);
    EXPECT_EQ(ids.back(), TWTypes::kMsgSustainReleasedEarly);
    EXPECT_FALSE(manager.IsGamePausable(chart));
}

// Unplayable gems (a failed live player) are counted and posted, no note is taken.
TEST_F(Lanes, WithoutPlayEveryGemIsInvalidAndCounted) {
    Play(TWTypes::kGuitar, {{0, 1000}, {1, 1500}, {2, 2000}});
    canPlay = false;
    RunTo(2500);
    EXPECT_EQ(log.Params(TWTypes::kMsgInvalidGem).size(), 3u);
    EXPECT_EQ(manager.GetNoteGenerator().GetPool().CountUsed(), 0);
    EXPECT_FALSE(manager.IsGamePausable(chart));
}

// More gems at once than the note pool (150) or a lane's ring (80) holds: the rest are
// invalid gems, counted as processed, and the song still comes to its end.
TEST_F(Lanes, ExhaustedPoolsAndFullRingsNeverHoldTheSongUp) {
    struct Case {
        int32_t gems;
        int32_t lanes;
        size_t invalid;
    };
    for (const Case& c : {Case{200, 4, 50}, Case{100, 1, 20}}) {
        Rig t;
        std::vector<Gem> gems;
        for (int32_t i = 0; i < c.gems; ++i) {
            gems.push_back({i % c.lanes, 2000 + 2 * i});
        }
        t.Play(TWTypes::kGuitar, gems);
        t.RunTo(6000);
        EXPECT_EQ(t.log.Params(TWTypes::kMsgInvalidGem).size(), c.invalid) << c.gems;
        EXPECT_EQ(t.manager.GetTotalNotesProcessed(), c.gems);
        EXPECT_FALSE(t.manager.IsGamePausable(t.chart));
        EXPECT_EQ(t.manager.GetNoteGenerator().GetPool().CountUsed(), 0);
    }
}

// A burst of wrong presses between two frames never pushes a hit or a passed gem out of
// the state queue.
TEST_F(Lanes, WrongPressBurstsKeepHitsAndPasses) {
    Play(TWTypes::kGuitar, {{0, 1000}, {0, 1400}});
    RunTo(1200);
    for (int32_t i = 0; i < 100; ++i) {
        Press(0);
    }
    RunTo(1300);
    Press(0);
    RunTo(2000);
    const std::vector<int32_t> ids = Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), TWTypes::kMsgGemHit), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), TWTypes::kMsgGemPassed), 1);
    EXPECT_EQ(manager.GetTotalNotesProcessed(), 2);
}

TEST_F(Lanes, ResetReturnsEveryNoteAndRespawnsTheUnjudged) {
    Play(TWTypes::kGuitar, {{0, 1000}, {1, 1500}, {2, 3000, 2000}});
    RunTo(1000);
    Press(0);
    RunTo(1500);
    manager.Reset();
    EXPECT_EQ(manager.GetNoteGenerator().GetPool().CountUsed(), 0);
    EXPECT_EQ(manager.GetNodeGenerator().GetPool().CountUsed(), 0);
    EXPECT_EQ(manager.GetTotalNotesAdded(), 1);
    EXPECT_EQ(manager.GetLane(0).GetCurrentState(), Lane::kIdle);
    RunTo(1600);
    EXPECT_EQ(manager.GetTotalNotesAdded(), 3);
}

} // namespace
