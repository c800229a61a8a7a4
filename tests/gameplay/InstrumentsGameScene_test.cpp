#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "game/CommandIds.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/IntroOutroAnimator.h"
#include "gameplay/hud/SoloMeter.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "tests/gameplay/GameSceneTestSupport.h"
#include "tests/gameplay/InstrumentsTestSupport.h"

// The instrument scene played headless on a manual clock over the built-in songs of the
// built bundle (their real MIDI charts): touches and keys to lanes, chords, drums, a whole
// song pressed by a script, a song of misses, the synchronisation delay and overdrive.
namespace {

using instrumentstest::kTick;
using instrumentstest::LaneKey;
using instrumentstest::Rig;
using instrumentstest::TestScene;

TEST(InstrumentsGameScene, TouchesOnTheBottomStripPickLanes) {
    Rig rig(TWTypes::kGuitar, TWTypes::kEasy);
    TestScene* scene = rig.NewScene();
    struct Case {
        int16_t x, y;
        int32_t key;
    };
    const Case cases[] = {{0, 302, 4},   {80, 302, 4},   {81, 302, 8},   {160, 479, 8},
                          {161, 400, 9}, {240, 400, 9},  {241, 400, 10}, {319, 400, 10},
                          {80, 301, -1}, {320, 400, -1}, {-1, 400, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(scene->PenToKey(c.x, c.y), c.key) << c.x << "," << c.y;
    }
    // Touch indexes outside the five touches are ignored.
    for (int8_t touch : {-1, 5, 100}) {
        scene->OnPenDown(nullptr, touch, 100, 400);
        scene->OnPenMove(nullptr, touch, 200, 400);
        scene->OnPenUp(nullptr, touch, 200, 400);
    }
}

TEST(InstrumentsGameScene, SynchronisationDelayOfTheChart) {
    EXPECT_EQ(InstrumentsGameScene::CalculateHighwayTempoTime(1000, 2.0f), 2000);
    EXPECT_EQ(InstrumentsGameScene::CalculateHighwayTempoTime(9000, 2.0f), 18000);
    // One tempo of 120 BPM, an intro of 0 ms, the sync point at 1000 ms: 2027.
    gameplaytest::GameSceneRig base(TWTypes::kQuickPlay, 4);
    struct SyncScene : InstrumentsGameScene {
        SyncScene() { SetIntroOutroAnimator(new IntroOutroAnimator(0, 0)); }
        SongData& Chart() { return const_cast<SongData&>(GetSongData()); }
    };
    SyncScene scene;
    scene.Chart().SetHighwayAnimSyncTime(1000);
    EXPECT_EQ(scene.GetSynchronizationDelay(), 2027);
}

TestScene* PlayEverything(Rig& rig, bool press) {
    TestScene* scene = rig.NewScene();
    scene->RunToPlay();
    instrumentstest::PlaySong(*scene, press);
    return scene;
}

TEST(InstrumentsGameScene, AWholeSongPressedOnTimeScoresEveryNote) {
    struct Case {
        int32_t instrument;
        int32_t difficulty;
        int32_t song;
    };
    for (const Case& c :
         {Case{TWTypes::kGuitar, TWTypes::kHard, 0}, Case{TWTypes::kDrums, TWTypes::kHard, 1},
          Case{TWTypes::kBass, TWTypes::kMedium, 2}}) {
        SCOPED_TRACE(c.instrument);
        Rig rig(c.instrument, c.difficulty, c.song);
        TestScene* scene = PlayEverything(rig, true);
        const int32_t gems = scene->GetSongData().GetGemCount();
        ASSERT_GT(gems, 50);
        const HitListener* hits = scene->GetHitListener();
        EXPECT_EQ(scene->GetGameState(), GameScene::kSongOver);
        EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem), gems);
        EXPECT_EQ(hits->GetHitCount(TWTypes::kMissedGem), 0);
        EXPECT_EQ(hits->GetHitCount(TWTypes::kEmptyTouch), 0);
        EXPECT_EQ(hits->GetMaxConsecutiveHits(), gems);
        EXPECT_EQ(hits->GetStars(), TWTypes::kMaxStars);
        EXPECT_GT(hits->GetHitCount(TWTypes::kSustainTick), 0);
        EXPECT_EQ(rig.handler.Commands(),
                  std::vector<int32_t>{CommandIds::cmdGotoQuickPlayResultScreen});
        scene->Unload();
        EXPECT_EQ(scene->GetLaneManager().GetNoteGenerator().GetPool().CountUsed(), 0);
        EXPECT_EQ(scene->GetLaneManager().GetNodeGenerator().GetPool().CountUsed(), 0);
    }
}

TEST(InstrumentsGameScene, ASongOfMissesScoresNothing) {
    Rig rig(TWTypes::kGuitar, TWTypes::kEasy);
    TestScene* scene = PlayEverything(rig, false);
    const HitListener* hits = scene->GetHitListener();
    // The crowd gives up on a band that misses everything, so the song ends failed before its
    // last gems: every gem that reached the line was missed.
    EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem), 0);
    EXPECT_GT(hits->GetHitCount(TWTypes::kMissedGem), 0);
    EXPECT_LE(hits->GetHitCount(TWTypes::kMissedGem), scene->GetSongData().GetGemCount());
    EXPECT_EQ(hits->GetPoints(), 0);
    EXPECT_EQ(hits->GetStars(), 0);
}

// Runs to the first chord of the chart and returns its two lanes and its start.
struct Chord {
    int32_t first = -1, second = -1, start = -1;
};
Chord RunToFirstChord(TestScene* scene) {
    const SongData& chart = scene->GetSongData();
    Chord chord;
    for (int32_t i = 0; i + 1 < chart.GetGemCount(); ++i) {
        const InstrumentGemEvent* a = chart.GetInstrumentGemEvent(i);
        const InstrumentGemEvent* b = chart.GetInstrumentGemEvent(i + 1);
        if (a->GetStartTime() == b->GetStartTime()) {
            chord = {a->GetLane(), b->GetLane(), a->GetStartTime()};
            break;
        }
    }
    // Every gem before the chord is pressed on its frame, so the chord is the next thing.
    int32_t next = 0;
    while (scene->GetSongTime() < chord.start) {
        scene->OnTime(0, 1);
        while (next < chart.GetGemCount() &&
               chart.GetInstrumentGemEvent(next)->GetStartTime() < chord.start &&
               chart.GetInstrumentGemEvent(next)->GetStartTime() <= scene->GetSongTime()) {
            scene->OnKeyDown(LaneKey(chart.GetInstrumentGemEvent(next++)->GetLane()));
        }
    }
    return chord;
}

// Hard guitar (or another part's channel) at 120 beats a minute: single gems, then a chord of lanes
// 1 and 2 on beat 5, then single gems again.
std::vector<uint8_t> ChordChart(int channel = SongData::kGuitarChannel) {
    SmfWriter w(480);
    w.Tempo(0, 500000);
    uint32_t delta = 480;
    for (int32_t i = 0; i < 4; ++i) {
        w.Note(delta, channel, 84 + i % 4, 120);
        delta = 360;
    }
    w.NoteOn(360, channel, 85)
        .NoteOn(0, channel, 86)
        .NoteOff(120, channel, 85)
        .NoteOff(0, channel, 86);
    for (int32_t i = 0; i < 4; ++i) {
        w.Note(360, channel, 84 + i % 4, 120);
    }
    return w.Finish();
}

TEST(InstrumentsGameScene, AChordWaitsUpTo100MsForItsSecondFinger) {
    for (int32_t joinAfter : {99, -1}) {
        SCOPED_TRACE(joinAfter);
        Rig rig(TWTypes::kGuitar, TWTypes::kHard, 0, ChordChart());
        TestScene* scene = rig.NewScene();
        scene->RunToPlay();
        const Chord chord = RunToFirstChord(scene);
        ASSERT_NE(chord.start, -1);
        const int32_t wrongBefore = scene->GetHitListener()->GetHitCount(TWTypes::kEmptyTouch);
        const int32_t hitsBefore = scene->GetHitListener()->GetHitCount(TWTypes::kHitGem);
        EXPECT_TRUE(scene->OnKeyDown(LaneKey(chord.first)));
        EXPECT_EQ(scene->GetPendingChordLane(), chord.first);
        if (joinAfter > 0) {
            for (int32_t t = 0; t < joinAfter; ++t) {
                scene->OnTime(0, 1);
            }
            scene->OnKeyDown(LaneKey(chord.second));
        }
        for (int32_t i = 0; i < 10; ++i) {
            scene->OnTime(0, 16);
        }
        EXPECT_EQ(scene->GetPendingChordLane(), -1);
        const HitListener* hits = scene->GetHitListener();
        if (joinAfter > 0) {
            EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem) - hitsBefore, 2);
        } else {
            EXPECT_EQ(hits->GetHitCount(TWTypes::kEmptyTouch) - wrongBefore, 1);
        }
    }
}

TEST(InstrumentsGameScene, DrumsNeverWaitForAChord) {
    Rig rig(TWTypes::kDrums, TWTypes::kHard, 1, ChordChart(SongData::kDrumsChannel));
    TestScene* scene = rig.NewScene();
    EXPECT_FALSE(scene->AreChordsEnabled());
    scene->RunToPlay();
    const Chord chord = RunToFirstChord(scene);
    ASSERT_NE(chord.start, -1);
    scene->OnKeyDown(LaneKey(chord.first));
    EXPECT_EQ(scene->GetPendingChordLane(), -1);
}

// The result of one solo as the meter fixed it when the solo closed.
struct SoloResult {
    int32_t percentage;
    int32_t points;
    int32_t gemsHit;
};

// Plays the song to its end pressing every gem `late` ms after its start (a chord's keys
// together, on a frame that lands exactly there) and holding each key to its gem's end.
// Returns every solo's result and the largest lateness of a press.
std::vector<SoloResult> PlayLate(TestScene& scene, int32_t late, int32_t* latest) {
    const SongData& chart = scene.GetSongData();
    SoloMeter& meter = scene.GetSoloMeter();
    std::vector<SoloResult> results;
    int32_t next = 0;
    int32_t releaseAt[4] = {-1, -1, -1, -1};
    *latest = 0;
    for (int32_t frame = 0; frame < 40000 && scene.GetGameState() != GameScene::kSongOver;
         ++frame) {
        int32_t step = kTick;
        if (next < chart.GetGemCount()) {
            const int32_t due =
                chart.GetInstrumentGemEvent(next)->GetStartTime() + late - scene.GetSongTime();
            step = due > 0 && due < kTick ? due : kTick;
        }
        const SoloMeter::State before = meter.GetState();
        scene.OnTime(0, step);
        if (before == SoloMeter::kActive && meter.GetState() == SoloMeter::kFadingOut) {
            results.push_back({meter.GetPercentage(), meter.GetSoloPoints(), meter.GetGemsHit()});
        }
        const int32_t now = scene.GetSongTime();
        for (int32_t lane = 0; lane < 4; ++lane) {
            if (releaseAt[lane] != -1 && now >= releaseAt[lane]) {
                scene.OnKeyUp(LaneKey(lane));
                releaseAt[lane] = -1;
            }
        }
        while (next < chart.GetGemCount() &&
               chart.GetInstrumentGemEvent(next)->GetStartTime() + late <= now) {
            const InstrumentGemEvent* gem = chart.GetInstrumentGemEvent(next++);
            *latest = std::max(*latest, now - gem->GetStartTime());
            scene.OnKeyDown(LaneKey(gem->GetLane()));
            releaseAt[gem->GetLane()] = gem->GetEndTime();
        }
    }
    return results;
}

// Every hit inside the window counts for the solo, also a late one on its last gem, which
// lands after the solo's end (the built-in solos end on their last gem's start).
TEST(InstrumentsGameScene, ALateHitOnASolosLastGemStillCountsForTheBonus) {
    for (int32_t late : {0, 80, 149}) {
        SCOPED_TRACE(late);
        Rig rig(TWTypes::kGuitar, TWTypes::kHard, 0);
        TestScene* scene = rig.NewScene();
        scene->RunToPlay();
        const SongData& chart = scene->GetSongData();
        const TWArray<SoloEvent>& solos = chart.GetSoloArray();
        ASSERT_GT(solos.GetCount(), 0);
        int32_t latest = 0;
        const std::vector<SoloResult> results = PlayLate(*scene, late, &latest);
        EXPECT_EQ(latest, late);
        const HitListener* hits = scene->GetHitListener();
        EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem), chart.GetGemCount());
        EXPECT_EQ(hits->GetHitCount(TWTypes::kMissedGem), 0);
        ASSERT_EQ(static_cast<int32_t>(results.size()), solos.GetCount());
        for (int32_t i = 0; i < solos.GetCount(); ++i) {
            const int32_t gems = solos.GetAt(i)->GetGemsCount();
            ASSERT_GT(gems, 0);
            EXPECT_EQ(results[i].gemsHit, gems) << "solo " << i;
            EXPECT_EQ(results[i].percentage, 100) << "solo " << i;
            EXPECT_EQ(results[i].points, gems * 100) << "solo " << i;
        }
    }
}

// 10000 energy at 120 beats a minute in 4/4 lasts 16000 ms of play.
TEST(InstrumentsGameScene, OverdriveLasts16SecondsAt120) {
    gameplaytest::GameSceneRig base(TWTypes::kQuickPlay, 200);
    gameplaytest::MessageLog log;
    GameplayEventSender sender;
    sender.SetBaseScene(&log);
    SongData chart;
    chart.AddTempo(new TempoEvent(500000, 0));
    chart.AddTimeSignature(new TimeSignatureEvent(0, 4, 4));
    chart.AddGem(new InstrumentGemEvent(0, 0, 0));
    chart.SetDuration(100000);
    chart.PostBuildProcess();
    OverdriveMeter meter;
    meter.SetGameplayEventSender(&sender);
    meter.IncreaseBy(10000);
    meter.Activate();
    ASSERT_TRUE(meter.IsActivated());
    int32_t t = 0;
    while (meter.IsActivated() && t < 40000) {
        meter.Update(t, kTick, chart, true);
        t += kTick;
    }
    EXPECT_NEAR(t, 16000, kTick);
    ASSERT_FALSE(log.Params(TWTypes::kMsgOverdriveOver).empty());

    // A tempo map whose measure is shorter than 1 ms drains as if it were 1 ms long.
    SongData fast;
    fast.AddTempo(new TempoEvent(1, 0));
    fast.AddTimeSignature(new TimeSignatureEvent(0, 4, 4));
    fast.AddGem(new InstrumentGemEvent(0, 0, 0));
    fast.SetDuration(100000);
    fast.PostBuildProcess();
    meter.IncreaseBy(10000);
    meter.Activate();
    ASSERT_TRUE(meter.IsActivated());
    meter.Update(0, 1, fast, true);
    EXPECT_EQ(meter.GetEnergy(), 10000 - 1250);
    meter.Update(1, kTick, fast, true);
    EXPECT_EQ(meter.GetEnergy(), 0);
    EXPECT_FALSE(meter.IsActivated());
}

} // namespace

namespace {

// Guitar at 120 beats a minute (a sixteenth 125 ms): a gem on lane 1 at 1000 ms, a hammer-on
// on lane 2 at 1200 ms, a plain gem on lane 3 at 2062 ms, then a sustain of 2000 ms on lane 0.
std::vector<uint8_t> SlideChart() {
    SmfWriter w(480);
    w.Tempo(0, 500000);
    w.Note(960, SongData::kGuitarChannel, 85, 60);
    w.Note(132, SongData::kGuitarChannel, 86, 60);
    w.Note(768, SongData::kGuitarChannel, 87, 60);
    w.Note(1920, SongData::kGuitarChannel, 84, 1920);
    return w.Finish();
}

TEST(InstrumentsGameScene, SlidesPlayHammerOnsOnly) {
    Rig rig(TWTypes::kGuitar, TWTypes::kHard, 0, SlideChart());
    TestScene* scene = rig.NewScene();
    scene->RunToPlay();
    const SongData& chart = scene->GetSongData();
    ASSERT_EQ(chart.GetGemCount(), 4);
    auto runTo = [&](int32_t t) {
        while (scene->GetSongTime() < t) {
            scene->OnTime(0, 1);
        }
    };
    const HitListener* hits = scene->GetHitListener();
    runTo(chart.GetInstrumentGemEvent(0)->GetStartTime());
    scene->OnPenDown(nullptr, 0, 120, 400); // lane 1
    runTo(chart.GetInstrumentGemEvent(1)->GetStartTime());
    EXPECT_TRUE(scene->OnPenMove(nullptr, 0, 200, 400)); // slides onto lane 2: a hammer-on
    runTo(chart.GetInstrumentGemEvent(1)->GetStartTime() + 20);
    EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem), 2);
    runTo(chart.GetInstrumentGemEvent(2)->GetStartTime());
    scene->OnPenMove(nullptr, 0, 280, 400); // onto lane 3: a plain gem is a wrong press
    scene->OnPenMove(nullptr, 0, 280, 250); // off the strip: nothing
    runTo(chart.GetInstrumentGemEvent(2)->GetStartTime() + 20);
    EXPECT_EQ(hits->GetHitCount(TWTypes::kHitGem), 2);
    EXPECT_EQ(hits->GetHitCount(TWTypes::kEmptyTouch), 1);
    scene->OnPenUp(nullptr, 0, 280, 400);
}

TEST(InstrumentsGameScene, AHeldSustainScoresOneTickASixteenthAtMost) {
    Rig rig(TWTypes::kGuitar, TWTypes::kHard, 0, SlideChart());
    TestScene* scene = rig.NewScene();
    scene->RunToPlay();
    const InstrumentGemEvent* sustain = scene->GetSongData().GetInstrumentGemEvent(3);
    while (scene->GetSongTime() < sustain->GetStartTime()) {
        scene->OnTime(0, 4);
    }
    scene->OnKeyDown(LaneKey(0));
    while (scene->GetSongTime() < sustain->GetEndTime() + 200) {
        scene->OnTime(0, 4); // many frames a sixteenth
    }
    const int32_t ticks = scene->GetHitListener()->GetHitCount(TWTypes::kSustainTick);
    const int32_t sixteenths = sustain->GetLength() / 125;
    EXPECT_LE(ticks, sixteenths);
    EXPECT_GE(ticks, sixteenths - 2);
}

} // namespace

namespace {

// A press is judged at the moment it was made, not at the last frame: 155 ms before a gem at
// the frame, a press made 10 ms after the frame hits it (145 ms early), one made when the frame
// ran is a wrong press, and one with no moment (handled outside an input event) is judged at
// the frame. The moment moves the judgement by at most 100 ms either way.
TEST(InstrumentsGameScene, APressIsJudgedAtTheMomentItWasMade) {
    struct Case {
        const char* name;
        bool stamped;
        int32_t sinceFrame; // ms between the last frame and the press
        bool hit;
    };
    const Case cases[] = {{"10 ms after the frame", true, 10, true},
                          {"at the frame", true, 0, false},
                          {"no moment", false, 0, false},
                          {"a stale moment is held to 100 ms", true, -5000, false},
                          {"a late moment is held to 100 ms", true, 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualTimeSource clock(1000);
        Rig rig(TWTypes::kDrums, TWTypes::kEasy);
        TestScene* scene = rig.NewScene();
        scene->RunToPlay();
        const SongData& chart = scene->GetSongData();
        // The first gem far enough from its neighbours that only it can be in the window.
        int32_t gem = -1;
        for (int32_t i = 0; i < chart.GetGemCount() && gem < 0; ++i) {
            const int32_t start = chart.GetInstrumentGemEvent(i)->GetStartTime();
            const bool alonePrev =
                i == 0 || start - chart.GetInstrumentGemEvent(i - 1)->GetStartTime() > 400;
            const bool aloneNext = i + 1 == chart.GetGemCount() ||
                                   chart.GetInstrumentGemEvent(i + 1)->GetStartTime() - start > 400;
            if (alonePrev && aloneNext && start > scene->GetSongTime() + 1000) {
                gem = i;
            }
        }
        ASSERT_GE(gem, 0);
        const int32_t start = chart.GetInstrumentGemEvent(gem)->GetStartTime();
        const int32_t lane = chart.GetInstrumentGemEvent(gem)->GetLane();
        // Frames of 1 ms until the song time is 155 ms before the gem (earlier gems are let go).
        while (scene->GetSongTime() < start - 155) {
            clock.Advance(1);
            scene->OnTime(0, 1);
        }
        ASSERT_EQ(scene->GetSongTime(), start - 155);
        const int32_t hitsBefore = scene->GetHitListener()->GetHitCount(TWTypes::kHitGem);
        if (c.stamped) {
            const InputEventTimeScope at(clock.Now() + c.sinceFrame);
            scene->OnKeyDown(LaneKey(lane));
        } else {
            scene->OnKeyDown(LaneKey(lane));
        }
        clock.Advance(1);
        scene->OnTime(0, 1);
        EXPECT_EQ(scene->GetHitListener()->GetHitCount(TWTypes::kHitGem) - hitsBefore,
                  c.hit ? 1 : 0);
    }
}

} // namespace
