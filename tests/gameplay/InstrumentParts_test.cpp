/*
 * Runs instrument-play components on their own, with no scene. DataPool hands out and takes back
 * preallocated objects, and a Note builds its trail from SustainedNoteNodes drawn from a shared
 * SustainedNoteNodeGenerator, which must get every node back when the chain is freed. Highway
 * distance is read from tempo-only charts built by Tempos. OverdriveIntervalMonitor reports phrase
 * messages through GameplayEventSender into a MessageLog. OverdriveDetector reads the
 * VnAccelerometer singleton against an injected clock and sends key-up 17 to its controller when
 * the device turns far enough.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/Accelerometer.h"
#include "framework/EventQueue.h"
#include "game/BaseController.h"
#include "game/DataPool.h"
#include "game/Settings.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/OverdriveDetector.h"
#include "gameplay/OverdriveIntervalMonitor.h"
#include "gameplay/instruments/Highway.h"
#include "gameplay/instruments/Note.h"
#include "gameplay/instruments/NoteGenerator.h"
#include "gameplay/instruments/SustainedNoteNodeGenerator.h"
#include "graphics/Messages.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The pieces of instrument play on their own: the fixed pools, a note's trail and motion,
// trail segment chains, the highway's distance, overdrive phrases and the tilt detector.
namespace {

// Counts constructions and destructions in static counters shared by every test, so a test must
// zero them before reading them.
struct Counted {
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    static inline int made = 0;
    static inline int destroyed = 0;
};

// All three slots are taken, so GetNext is 3 before b is released.
TEST(DataPool, HandsOutInEntryOrderAndCompactsAtTheTop) {
    DataPool<int> pool;
    pool.Initialize(3);
    int* a = pool.Acquire();
    int* b = pool.Acquire();
    int* c = pool.Acquire();
    pool.Release(b);
    // Compaction moves the third object's pointer down; the freed object comes back.
    EXPECT_EQ(pool.Acquire(), b);
    EXPECT_EQ(pool.GetEntry(1), c);
    // After b comes back, the used count is three again.
    EXPECT_EQ(pool.GetNext(), 3);
    // Everything released: the next acquire compacts to 0 and gives the object at index 0.
    for (int* p : {a, b, c}) {
        pool.Release(p);
    }
    EXPECT_EQ(pool.Acquire(), pool.GetEntry(0));
    EXPECT_EQ(pool.GetNext(), 1);
}

// Capacity is two, so the third Acquire finds no free object.
TEST(DataPool, ExhaustedAnswersNullAndBadReleasesChangeNothing) {
    DataPool<int> pool;
    pool.Initialize(2);
    DataPool<int> other;
    other.Initialize(1);
    int* a = pool.Acquire();
    ASSERT_NE(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr);
    pool.Release(other.Acquire()); // not of this pool
    // A pointer from another pool is ignored, so the count stays at 2.
    EXPECT_EQ(pool.CountUsed(), 2);
    pool.Release(a);
    pool.Release(a); // twice
    // The second release of a is ignored, so the count drops only once, from 2 to 1.
    EXPECT_EQ(pool.CountUsed(), 1);
    EXPECT_EQ(pool.Acquire(), a);
    // A pool that was never initialized has no objects, so Acquire gives null.
    DataPool<int> empty;
    EXPECT_EQ(empty.Acquire(), nullptr);
}

// Initialize(4) builds 4 objects, and Initialize(2) destroys those 4 before building 2, giving
// made 6 and destroyed 4; the pool's destructor then destroys the last 2, for 6 in all.
TEST(DataPool, InitializeAgainDestroysTheOldObjectsFirst) {
    Counted::made = Counted::destroyed = 0;
    {
        DataPool<Counted> pool;
        pool.Initialize(4);
        pool.Initialize(2);
        EXPECT_EQ(Counted::made, 6);
        EXPECT_EQ(Counted::destroyed, 4);
    }
    EXPECT_EQ(Counted::destroyed, 6);
}

// A note's trail: tip scale, segment chain and body for trails of n eighths (250 ms each).
TEST(Note, TrailShapesByLength) {
    // Each row holds a gem length, whether the note counts as sustained, its tip scale, the trail
    // node count with the nodes' positions in chain order, the body scale and whether the body
    // shows.
    struct Case {
        int32_t lengthMs;
        bool sustain;
        float tipScale;
        int32_t nodes;
        std::vector<float> positions;
        float bodyScale;
        bool body;
    };
    const Case cases[] = {
        {200, false, 1.0f, 0, {}, 1.0f, false},
        {374, true, Note::kShortTipScale, 0, {}, 1.0f, false},
        {500, true, 1.0f, 2, {1.25f, 5.0f}, Note::kShortTipScale, true},
        {1250, true, 1.0f, 2, {5.0f, 5.0f}, 3.0f + Note::kShortTipScale, true},
        {1500, true, 1.0f, 3, {1.25f, 5.0f, 5.0f}, 4.0f + Note::kShortTipScale, true},
    };
    // Placeholder nodes: the test only compares pointers, and the 16 meshes are split four each
    // into tips, segments, overdrive tips and overdrive segments.
    GroupNode layers[3];
    GroupNode* const layerPtrs[3] = {&layers[0], &layers[1], &layers[2]};
    GroupNode meshes[16];
    GroupNode* tips[4] = {&meshes[0], &meshes[1], &meshes[2], &meshes[3]};
    GroupNode* segments[4] = {&meshes[4], &meshes[5], &meshes[6], &meshes[7]};
    GroupNode* odTips[4] = {&meshes[8], &meshes[9], &meshes[10], &meshes[11]};
    GroupNode* odSegments[4] = {&meshes[12], &meshes[13], &meshes[14], &meshes[15]};
    // One generator serves every case, and each case frees its nodes, so a used count of 0 after
    // the loop shows that no node is left held.
    SustainedNoteNodeGenerator nodes;
    for (const Case& c : cases) {
        // The gem starts at 1000 ms and lasts lengthMs; 250 is the eighth length in ms that
        // Initialize receives.
        InstrumentGemEvent gem(0, 1000, 1000 + c.lengthMs);
        Note note;
        note.Initialize(&gem, layerPtrs, 250, 0.0f, false, {tips, segments, odTips, odSegments},
                        &nodes);
        EXPECT_EQ(note.IsSustainNote(), c.sustain) << c.lengthMs;
        EXPECT_EQ(note.GetGraph().IsTrailTipVisible(), c.sustain) << c.lengthMs;
        if (c.sustain) {
            EXPECT_FLOAT_EQ(note.GetGraph().GetTipScale(), c.tipScale) << c.lengthMs;
        }
        EXPECT_EQ(note.CountTrailNodes(), c.nodes) << c.lengthMs;
        // i walks the expected positions in the same order as the chain, from the first node
        // through GetChildNode.
        int32_t i = 0;
        for (const SustainedNoteNode* n = note.GetFirstTrailNode(); n != nullptr;
             n = n->GetChildNode()) {
            EXPECT_FLOAT_EQ(n->GetNodePosition(), c.positions[i++]) << c.lengthMs;
        }
        EXPECT_EQ(note.GetGraph().IsTrailBodyVisible(), c.body) << c.lengthMs;
        if (c.body) {
            EXPECT_FLOAT_EQ(note.GetGraph().GetBodyScale(), c.bodyScale) << c.lengthMs;
        }
        note.FreeSustainedNodes(&nodes);
        note.Unload();
    }
    EXPECT_EQ(nodes.GetPool().CountUsed(), 0);
    // n = 5: no partial segment, held tips index 3.
    InstrumentGemEvent five(0, 0, 1250);
    Note note;
    note.Initialize(&five, layerPtrs, 250, 0.0f, false, {tips, segments, odTips, odSegments},
                    &nodes);
    // Five eighths (1250 ms) pick the fourth held tip and the fourth segment mesh.
    EXPECT_EQ(note.GetHeldTip(), tips[3]);
    EXPECT_EQ(note.GetFirstTrailNode()->GetNormalMesh(), segments[3]);
    note.FreeSustainedNodes(&nodes);
    note.Unload();
}

// A trail longer than 57 eighths still ends where it should: its end time does not wrap, the
// note moves forward the whole time and stays on the highway until then.
TEST(Note, LongTrailsEndOnTime) {
    GroupNode layers[3];
    GroupNode* const layerPtrs[3] = {&layers[0], &layers[1], &layers[2]};
    // Null meshes throughout, because only timing and position are checked.
    GroupNode* none[4] = {};
    SustainedNoteNodeGenerator nodes;
    // Sixty eighths of 250 ms, so the trail lasts 15000 ms.
    InstrumentGemEvent gem(0, 0, 60 * 250);
    Note note;
    note.Initialize(&gem, layerPtrs, 250, 0.0f, false, {none, none, none, none}, &nodes);
    // Expected end time: 4000 + 500 x 60 = 34000 ms.
    EXPECT_EQ(note.GetEndTime(), 4000 + 500 * 60);
    EXPECT_TRUE(note.IsPlayable());
    float last = note.GetGraph().GetRootPosition();
    // Steps t = 0, 1000, ..., 33000 make 34 advances totalling 34000 ms, exactly the end time, so
    // the note must still be live; the single extra ms below carries it past the end.
    for (int32_t t = 0; t < note.GetEndTime(); t += 1000) {
        note.Advance(1000);
        EXPECT_GT(note.GetGraph().GetRootPosition(), last);
        last = note.GetGraph().GetRootPosition();
        EXPECT_FALSE(note.IsDone()) << t;
    }
    note.Advance(1);
    EXPECT_TRUE(note.IsDone());
    // It travels 2.5 units per beat: 10 + 1.25 x 60 in all.
    EXPECT_NEAR(note.GetGraph().GetRootPosition(), 10.0f + 75.0f, 1e-3);
    note.FreeSustainedNodes(&nodes);
    note.Unload();
}

TEST(SustainedNoteNodes, FreeingAChainGivesEveryNodeBackReset) {
    // A generator of 8 nodes; three of them are chained a, b, c.
    SustainedNoteNodeGenerator nodes(8);
    GroupNode normal, overdrive;
    SustainedNoteNode* a = nodes.Generate();
    SustainedNoteNode* b = nodes.Generate();
    SustainedNoteNode* c = nodes.Generate();
    for (SustainedNoteNode* n : {a, b, c}) {
        n->SetMeshes(&normal, &overdrive);
        n->SetNodeNodePosition(5.0f);
    }
    a->AddChildNode(b);
    b->AddChildNode(c);
    // Visibility set on the head reaches every node down the chain.
    a->SetTrailOverdriveVisible(true);
    a->SetTrailVisible(true);
    for (SustainedNoteNode* n : {a, b, c}) {
        EXPECT_TRUE(n->IsTrailVisible());
        EXPECT_TRUE(n->IsTrailOverdriveVisible());
    }
    // Hiding b hides c below it but leaves a above it visible, so visibility passes only to
    // children.
    b->SetTrailVisible(false);
    EXPECT_TRUE(a->IsTrailVisible());
    EXPECT_FALSE(c->IsTrailVisible());
    // Freeing the head returns the whole chain to the pool and resets each node.
    nodes.Free(a);
    EXPECT_EQ(nodes.GetPool().CountUsed(), 0);
    for (SustainedNoteNode* n : {a, b, c}) {
        EXPECT_EQ(n->GetChildNode(), nullptr);
        EXPECT_EQ(n->GetNormalMesh(), nullptr);
        EXPECT_FALSE(n->IsTrailVisible());
        EXPECT_FALSE(n->IsTrailOverdriveVisible());
        EXPECT_FLOAT_EQ(n->GetNodePosition(), 0.0f);
    }
}

// A chart of tempos only: (start ms, microseconds per quarter).
void Tempos(SongData& chart, std::initializer_list<std::pair<int32_t, int32_t>> tempos) {
    // Each pair becomes one TempoEvent of its microseconds per quarter from its start ms; a
    // zero-length gem and a 10 s duration complete the chart before PostBuildProcess.
    for (const auto& [start, us] : tempos) {
        chart.AddTempo(new TempoEvent(us, start));
    }
    chart.AddGem(new InstrumentGemEvent(0, 0, 0));
    chart.SetDuration(10000);
    chart.PostBuildProcess();
}

TEST(Highway, DistanceIsTwoAndAHalfUnitsPerBeat) {
    SongData steady;
    Tempos(steady, {{0, 500000}});
    // At 500000 us per quarter (500 ms a beat), 1000 ms is 2 beats x 2.5 = 5.0 units and 250 ms is
    // 1.25.
    EXPECT_FLOAT_EQ(Highway::GetDistance(steady, 1000), 5.0f);
    EXPECT_FLOAT_EQ(Highway::GetDistance(steady, 250), 1.25f);
    SongData change; // 120 then 100 BPM from 2000 ms: four beats, then 600 ms a beat
    Tempos(change, {{0, 500000}, {2000, 600000}});
    // Units per ms after the change: 2.5 over a 600 ms beat, so at 3000 ms the distance is 10 +
    // 1000 x 2.5 / 600, about 14.17.
    const float perBeatAfter = 2.5f / static_cast<float>(change.Get4thNoteDuration(2000));
    EXPECT_NEAR(Highway::GetDistance(change, 3000), 10.0f + 1000.0f * perBeatAfter, 1e-4);
    EXPECT_FLOAT_EQ(Highway::GetDistance(change, 2000), 10.0f);
}

TEST(Highway, LooksFollowTheirStates) {
    Highway highway;
    // A second danger call does not start the look again, so the look start count stays 1.
    highway.OnDanger();
    highway.OnDanger();
    EXPECT_EQ(highway.GetLookStarts(), 1);
    highway.OnExitBaseGroove(); // not in bass groove: nothing
    EXPECT_EQ(highway.GetLookState(), Highway::kDangerLook);
    // Failing and then entering bass groove gives the bass groove look, and being saved leaves it
    // as it is.
    highway.OnFailed();
    highway.OnBaseGroove();
    EXPECT_EQ(highway.GetLookState(), Highway::kBassGrooveLook);
    highway.OnSaved();
    EXPECT_EQ(highway.GetLookState(), Highway::kBassGrooveLook);
    highway.InitHighwayAnim(2.0f, 2027);
    // Reset drops the animation set just before it and leaves the speed at -1.
    highway.Reset();
    EXPECT_FLOAT_EQ(highway.GetAnimSpeed(), -1.0f);
}

// Overdrive phrases: (gem count, phrase start, end).
class Phrases : public ::testing::Test {
protected:
    // Phrase p opens at 1000 + p x (gemsEach x 100 + 1000) and ends 50 ms after its last gem's
    // start; with 5 gems a phrase runs 450 ms and they are 1500 ms apart. The monitor is
    // initialized only after PostBuildProcess, once the sender is wired to the log.
    void Build(int32_t phrases, int32_t gemsEach) {
        chart.AddTempo(new TempoEvent(500000, 0));
        int32_t t = 1000;
        for (int32_t p = 0; p < phrases; ++p) {
            chart.AddOverdriveInterval(new OverdriveEvent(t, t + gemsEach * 100 - 50));
            for (int32_t g = 0; g < gemsEach; ++g) {
                chart.AddGem(new InstrumentGemEvent(g % 4, t, t + 10));
                t += 100;
            }
            t += 1000;
        }
        chart.SetDuration(t);
        chart.PostBuildProcess();
        sender.SetBaseScene(&log);
        monitor.SetGameplayEventSender(&sender);
        monitor.Initialize(chart);
    }
    SongData chart;
    gameplaytest::MessageLog log;
    GameplayEventSender sender;
    OverdriveIntervalMonitor monitor;
};

TEST_F(Phrases, CompletedBrokenAndUnmonitored) {
    Build(26, 5);
    // The monitor keeps 25 of the 26 intervals built.
    EXPECT_EQ(monitor.GetIntervalCount(), 25);
    for (int32_t g = 0; g < 5; ++g) {
        monitor.MonitorIntervals(1000 + 100 * g, OverdriveIntervalMonitor::kGemHit);
    }
    EXPECT_EQ(log.Ids(),
              (std::vector<int32_t>{TWTypes::kMsgPhraseStarted, TWTypes::kMsgPhraseCompleted}));
    log.Clear();
    // The second phrase starts at 2500 and ends at 2950, the param the broken message carries.
    const int32_t second = 1000 + 500 + 1000;
    EXPECT_TRUE(monitor.IsOverdriveIntervalValid(second));
    // A miss on the phrase's first gem breaks it; the later hit does not make it valid again.
    monitor.MonitorIntervals(second, OverdriveIntervalMonitor::kGemMissed);
    monitor.MonitorIntervals(second + 100, OverdriveIntervalMonitor::kGemHit);
    EXPECT_EQ(log.messages,
              (std::vector<gameplaytest::Message>{{TWTypes::kMsgPhraseStarted, 0},
                                                  {TWTypes::kMsgPhraseBroken, second + 450}}));
    EXPECT_FALSE(monitor.IsOverdriveIntervalValid(second + 100));
    log.Clear();
    // The 26th phrase, at 38500, is beyond the monitored intervals, so hits there log nothing.
    const int32_t last = 1000 + 25 * 1500; // the 26th phrase
    for (int32_t g = 0; g < 5; ++g) {
        monitor.MonitorIntervals(last + 100 * g, OverdriveIntervalMonitor::kGemHit);
    }
    EXPECT_TRUE(log.messages.empty());
    EXPECT_FALSE(monitor.IsOverdriveIntervalValid(last));
}

// The tilt: the device turns by an angle between two ticks 700 ms apart.
class Tilt : public ::testing::Test {
protected:
    // Get creates the accelerometer singleton, which TearDown destroys. The clock reads the static
    // now, which Run moves on in step with the tick times.
    void SetUp() override {
        accelerometer = VnAccelerometer::Get();
        Aim(0.0f);
        now = 10000;
        detector.SetClock([] { return now; });
    }
    void TearDown() override { VnAccelerometer::Destroy(); }
    void Aim(float degrees) {
        // 57.29578 degrees to the radian. At 0 degrees the reading is (0, -1, 0); tilting turns it
        // into z.
        const float r = degrees / 57.29578f;
        accelerometer->GetImp()->UpdateAccelerometerValues({0.0f, -std::cos(r), std::sin(r)});
    }
    // Ticks of 20 ms from `from` for `ms`.
    void Run(int32_t from, int32_t ms) {
        // Ticks run from from + 20 to from + ms inclusive, so Run(0, 700) makes 35 ticks.
        for (int32_t t = from + 20; t <= from + ms; t += 20) {
            now += 20;
            detector.OnTime(t, 20);
        }
    }
    // Records every message it receives, with its param, and answers 1.
    struct Controller : BaseController {
        int32_t OnMsg(Component*, int32_t id, int32_t param) override {
            received.emplace_back(id, param);
            return 1;
        }
        std::vector<std::pair<int32_t, int32_t>> received;
    } controller;
    Settings settings;
    VnAccelerometer* accelerometer = nullptr;
    static inline int32_t now = 0;
    OverdriveDetector detector{&controller};
};

TEST_F(Tilt, SixtyDegreesTriggersFortyFiveDoesNot) {
    detector.SetDetectionEnabled(true);
    Run(0, 700);
    // A 45-degree turn over the 700 ms window must not trigger.
    Aim(45.0f);
    Run(700, 700);
    EXPECT_TRUE(controller.received.empty());
    // From 45 to 105 degrees is a 60-degree turn, which triggers within the window.
    Aim(45.0f + 60.0f);
    int32_t t = 1400;
    while (controller.received.empty() && t < 2100) {
        Run(t, 20);
        t += 20;
    }
    ASSERT_EQ(controller.received.size(), 1u);
    EXPECT_EQ(controller.received[0],
              std::make_pair(static_cast<int32_t>(FrameworkMsg::kKeyUp), 17));
    // A trigger turns detection off by itself.
    EXPECT_FALSE(detector.IsDetectionEnabled());
    // Enabled again at once: nothing triggers within 675 ms of the trigger, and the first
    // tick after it starts a fresh history.
    detector.SetDetectionEnabled(true);
    Aim(0.0f);
    Run(t, 1000);
    EXPECT_EQ(controller.received.size(), 1u);
}

// Nothing else in the game creates the accelerometer: the first detector, built with its game
// scene, starts it (and with it the device's readings), and a tilt read from the event queue,
// as the shell posts it, then triggers the detector.
TEST(TiltDetector, StartsTheAccelerometerAndTriggersOnATiltReadFromTheEventQueue) {
    // Destroyed first, so that the detector is what creates the accelerometer; ClearEvents empties
    // the event queue of earlier readings.
    VnAccelerometer::Destroy();
    ClearEvents();
    Settings settings;
    struct Controller : BaseController {
        int32_t OnMsg(Component*, int32_t id, int32_t param) override {
            received.emplace_back(id, param);
            return 1;
        }
        std::vector<std::pair<int32_t, int32_t>> received;
    } controller;
    static int32_t now = 0;
    now = 50400; // a multiple of 105
    OverdriveDetector detector(&controller);
    detector.SetClock([] { return now; });
    const VnAccelerometer* accelerometer = VnAccelerometer::Peek();
    ASSERT_NE(accelerometer, nullptr);
    EXPECT_TRUE(accelerometer->IsEnabled());
    detector.SetDetectionEnabled(true);
    // Frames of 15 ms with a reading every 105 ms: upright, then tilted towards the player.
    auto run = [&](int32_t ms, float y, float z) {
        for (int32_t t = 0; t < ms; t += 15) {
            now += 15;
            // 105 = 7 x 15, and now starts on a multiple of 105, so every seventh frame posts a
            // reading; ProcessEvents delivers it before the detector's tick.
            if (now % 105 == 0) {
                AddAccelerationEvent(0.0f, y, z);
            }
            ProcessEvents();
            detector.OnTime(now, 15);
        }
    };
    // 1050 ms upright: 70 frames and 10 readings.
    run(1050, -1.0f, 0.0f);
    EXPECT_TRUE(controller.received.empty());
    // 210 ms (two readings) turned 90 degrees onto -z.
    run(210, 0.0f, -1.0f);
    ASSERT_EQ(controller.received.size(), 1u);
    EXPECT_EQ(controller.received[0],
              std::make_pair(static_cast<int32_t>(FrameworkMsg::kKeyUp), 17));
    VnAccelerometer::Destroy();
}

TEST_F(Tilt, EarlyTimesAndAZeroVectorAreSafe) {
    detector.SetDetectionEnabled(true);
    // A zero vector gives no direction to measure a turn from.
    accelerometer->GetImp()->UpdateAccelerometerValues({0.0f, 0.0f, 0.0f});
    Run(0, 200); // global times under 675 ms, no direction
    EXPECT_TRUE(controller.received.empty());
    // Once a real reading follows, a 90-degree turn still triggers exactly once.
    Aim(90.0f);
    Run(200, 700);
    EXPECT_EQ(controller.received.size(), 1u);
}

} // namespace
