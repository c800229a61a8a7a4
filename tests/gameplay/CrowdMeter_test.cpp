/*
 * Tests the crowd meter's rules: start values and fail lines per instrument and difficulty, the
 * weights of note results, free ride, danger and failure messages, icon blinking during a solo,
 * live-band icon placement and a failed crowd sinking. Rig builds a session, the SceneLoop
 * receiver, a sender and the meter in that order and wires them together, so each value the meter
 * posts comes back through Update. Each test then inspects the logged messages and the meter's
 * getters.
 */
#include "gameplay/hud/CrowdMeter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/Utilities.h"
#include "gameplay/GameplayEventSender.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The crowd meter without its package: the rules and what it would show, with the game
// scene's loop of crowd values (a posted value comes back through Update) played by the
// test's receiver.
namespace {

using gameplaytest::CurrentSession;
using gameplaytest::FixedBand;
using gameplaytest::MessageLog;

// Records the messages and hands crowd values back to the meter, as the game scene does.
class SceneLoop : public MessageLog {
public:
    // Logs the message first. A crowd-value message then becomes Update(instrument, value), with
    // the instrument taken as the offset from the guitar message, so the four crowd-value ids must
    // be consecutive in instrument order.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        MessageLog::OnMsg(sender, id, param);
        if (meter != nullptr && id >= TWTypes::kMsgCrowdValueGuitar &&
            id <= TWTypes::kMsgCrowdValueVocals) {
            meter->Update(id - TWTypes::kMsgCrowdValueGuitar, param);
        }
        return 0;
    }
    // While this is null, crowd values are only logged.
    CrowdMeter* meter = nullptr;
};

struct Rig {
    // Members are built in declaration order, so the session exists before the meter. Reset and
    // then Initialize posts the start value through the sender into the loop, where it shows as
    // 8333 for guitar on easy.
    Rig(int32_t type, int32_t instrument, int32_t difficulty)
        : session(type, instrument, difficulty) {
        sender.SetBaseScene(&loop);
        loop.meter = &meter;
        meter.Reset();
        meter.Initialize(&sender);
    }
    CurrentSession session;
    SceneLoop loop;
    GameplayEventSender sender;
    CrowdMeter meter;
};

TEST(CrowdMeter, StartValuesAndFailLimitsOfTheWindows) {
    struct Case {
        // lastFailing is the highest value that still counts as failed: guitar on easy fails at
        // 5039 and lives from 5040.
        int32_t instrument, difficulty, start, lastFailing;
    } cases[] = {
        {TWTypes::kGuitar, TWTypes::kEasy, 8333, 5039},
        {TWTypes::kDrums, TWTypes::kHard, 9083, 7024},
        {TWTypes::kVocals, TWTypes::kEasy, 6583, 2054},
        {TWTypes::kBass, TWTypes::kMedium, 8499, 6029},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrowdMeter::StartValue(c.instrument, c.difficulty), c.start);
        EXPECT_FALSE(CrowdMeter::IsAlive(c.instrument, c.difficulty, c.lastFailing));
        EXPECT_TRUE(CrowdMeter::IsAlive(c.instrument, c.difficulty, c.lastFailing + 1));
    }
}

TEST(CrowdMeter, NoteResultsMoveTheValueByTheWeight) {
    struct Case {
        const char* name;
        bool passed, hit, overdrive;
        // From the guitar/easy start of 8333, a hit adds 33, an overdrive hit adds 200 and a
        // passed gem takes away 167.
        int32_t expected;
    } cases[] = {
        {"hit", false, true, false, 8366},
        {"hit in overdrive", false, true, true, 8533},
        {"passed gem", true, false, false, 8166},
    };
    for (const Case& c : cases) {
        Rig rig(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
        EXPECT_EQ(rig.loop.Params(TWTypes::kMsgCrowdValueGuitar), std::vector<int32_t>{8333});
        rig.loop.Clear();
        // A wrong tap before any gem changes nothing.
        rig.meter.OnNote(TWTypes::kGuitar, false, false, false);
        EXPECT_TRUE(rig.loop.messages.empty()) << c.name;
        rig.meter.OnNote(TWTypes::kGuitar, c.passed, c.hit, c.overdrive);
        EXPECT_EQ(rig.loop.Params(TWTypes::kMsgCrowdValueGuitar), std::vector<int32_t>{c.expected})
            << c.name;
        EXPECT_EQ(rig.meter.GetValue(TWTypes::kGuitar), c.expected) << c.name;
        // Instruments not in play, or outside 0-3, are ignored.
        rig.loop.Clear();
        rig.meter.OnNote(TWTypes::kBass, true, false, false);
        for (int32_t other : {-1, 4, 99}) {
            rig.meter.OnNote(other, true, false, false);
            rig.meter.Update(other, 0);
            rig.meter.OnFailed(other);
            rig.meter.OnSoloStarted(other);
        }
        EXPECT_TRUE(rig.loop.messages.empty()) << c.name;
    }
}

TEST(CrowdMeter, FreeRideKeepsTheCrowdAtItsFloorUntilItRunsOut) {
    Rig rig(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
    // On easy, free ride lasts a fifth of the given length (200000 gives 40000). Medium gives a
    // tenth and hard gives none.
    rig.meter.OnFreeRideStart(200000);
    EXPECT_EQ(rig.meter.GetFreeRideTimeLeft(), 40000);
    for (int i = 0; i < 200; ++i) {
        rig.meter.OnNote(TWTypes::kGuitar, true, false, false);
    }
    // Two hundred passed gems at 167 each would sink far below zero. Free ride instead holds the
    // value at 5660, above the guitar/easy fail line of 5039, and no failure is sent.
    EXPECT_EQ(rig.meter.GetValue(TWTypes::kGuitar), 5660);
    EXPECT_TRUE(rig.loop.Params(TWTypes::kMsgPlayerFailed).empty());
    rig.meter.OnTime(40000, 40000);
    EXPECT_EQ(rig.meter.GetFreeRideTimeLeft(), 0);
    rig.meter.OnNote(TWTypes::kGuitar, true, false, false);
    // Once free ride has run out, this passed gem scales the value by 9800 / 10000: 5660 becomes
    // 5546.
    EXPECT_EQ(rig.meter.GetValue(TWTypes::kGuitar), 5660 * 9800 / 10000);

    struct Case {
        int32_t difficulty, expected;
    } cases[] = {{TWTypes::kMedium, 20000}, {TWTypes::kHard, 0}};
    for (const Case& c : cases) {
        Rig other(TWTypes::kQuickPlay, TWTypes::kGuitar, c.difficulty);
        other.meter.OnFreeRideStart(200000);
        EXPECT_EQ(other.meter.GetFreeRideTimeLeft(), c.expected);
    }
}

TEST(CrowdMeter, DangerThenOneFailureMessageAndTheBandFails) {
    Rig rig(TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kEasy);
    rig.loop.Clear();
    // Sixty passed gems at 167 each would take 10020 off the 8333 start, well past the fail line
    // of 5039.
    for (int i = 0; i < 60; ++i) {
        rig.meter.OnNote(TWTypes::kGuitar, true, false, false);
        rig.meter.OnTime(i * 15, 15);
    }
    EXPECT_EQ(rig.loop.Params(TWTypes::kMsgDangerEntered).size(), 1u);
    // The failure message carries the player index merged with the instrument: player 0 with
    // guitar.
    EXPECT_EQ(rig.loop.Params(TWTypes::kMsgPlayerFailed),
              std::vector<int32_t>{Utilities::InstrumentMerge(0, TWTypes::kGuitar)});
    EXPECT_FALSE(rig.loop.Params(TWTypes::kMsgBandFailed).empty());
    EXPECT_FALSE(rig.meter.IsAlive());
    EXPECT_TRUE(rig.meter.WasRed(TWTypes::kGuitar));
    // In the failed state the icon is at frame 7, the needle at frame 16 and the bar is empty.
    EXPECT_EQ(rig.meter.GetIconFrame(TWTypes::kGuitar), 7);
    EXPECT_EQ(rig.meter.GetNeedleFrame(), 16);
    EXPECT_EQ(rig.meter.GetBarHeight(), 0);

    // Hits bring it back: danger left once, the icon at its normal frame.
    rig.loop.Clear();
    for (int i = 0; i < 80; ++i) {
        rig.meter.OnNote(TWTypes::kGuitar, false, true, false);
    }
    EXPECT_EQ(rig.loop.Params(TWTypes::kMsgDangerLeft).size(), 1u);
    EXPECT_TRUE(rig.meter.IsGreen(TWTypes::kGuitar));
    EXPECT_EQ(rig.meter.GetIconFrame(TWTypes::kGuitar), 6);
    EXPECT_EQ(rig.meter.GetNeedleFrame(), 0);
}

TEST(CrowdMeter, DangerBlinksEvery333MsAndSoloFramesHold) {
    Rig rig(TWTypes::kQuickPlay, TWTypes::kDrums, TWTypes::kEasy);
    rig.meter.OnSoloStarted(TWTypes::kDrums);
    EXPECT_EQ(rig.meter.GetIconFrame(TWTypes::kDrums), 14);
    // Window 4500..9000: 20 % is 5400.
    rig.meter.Update(TWTypes::kDrums, 5400);
    EXPECT_EQ(rig.meter.GetNeedleFrame(), 2);
    // The danger icon blinks in 333 ms halves between the solo frame 14 and frame 9. So 300 falls
    // in the first half, 340 and 600 in the second, and 680 in the third.
    const int32_t frames[] = {14, 9, 9, 14};
    const int32_t times[] = {300, 340, 600, 680};
    int32_t now = 0;
    // Each tick passes the time since the previous one as elapsed, so the blink clock sees 300,
    // 40, 260 and 80 ms.
    for (int k = 0; k < 4; ++k) {
        rig.meter.OnTime(times[k], times[k] - now);
        now = times[k];
        EXPECT_EQ(rig.meter.GetIconFrame(TWTypes::kDrums), frames[k]) << times[k];
    }
    rig.meter.OnSoloOver(TWTypes::kDrums);
    // With the solo over, the icon shows frame 8.
    EXPECT_EQ(rig.meter.GetIconFrame(TWTypes::kDrums), 8);
}

TEST(CrowdMeter, LiveBandIconsShareARowAndAFailedCrowdSinks) {
    CurrentSession session(TWTypes::kMultiplayerLive, TWTypes::kGuitar, TWTypes::kEasy);
    FixedBand band;
    // Band slots 0 and 1 are assigned, so bass shows an icon alongside guitar.
    band.assigned[0] = band.assigned[1] = true;
    SceneLoop loop;
    GameplayEventSender sender;
    sender.SetBaseScene(&loop);
    CrowdMeter meter;
    loop.meter = &meter;
    meter.Initialize(&sender);
    EXPECT_TRUE(meter.IsIconShown(TWTypes::kBass));
    // Same percentage: guitar shifted 15 px right of bass.
    EXPECT_EQ(meter.GetIconX(TWTypes::kGuitar), 15);
    EXPECT_EQ(meter.GetIconX(TWTypes::kBass), 0);
    // At 83 % of a 125-pixel track measured up from y 162, the icon sits at 162 - 10375 / 100 =
    // 162 - 103 = 59.
    EXPECT_EQ(meter.GetIconY(TWTypes::kGuitar), 162 - 125 * 83 / 100);

    // The bass player fails (a value from the network): one failure message, the band lives.
    loop.Clear();
    // Going from 5000 to 4000 crosses the bass's fail line once, so one failure message is sent,
    // and the guitar still keeps the band alive.
    meter.Update(TWTypes::kBass, 5000);
    meter.Update(TWTypes::kBass, 4000);
    EXPECT_EQ(loop.Params(TWTypes::kMsgPlayerFailed).size(), 1u);
    EXPECT_TRUE(meter.IsAlive());
    // With the two values now apart, guitar no longer shares bass's row and goes back to x 0.
    EXPECT_EQ(meter.GetIconX(TWTypes::kGuitar), 0);
    meter.OnFailed(TWTypes::kBass);
    EXPECT_TRUE(meter.IsBandOverlayShown());
    // Sinking by 400 a second: 10 points of the guitar's window.
    meter.Update(TWTypes::kBass, 9000);
    // The failed time stays 0 after a value of 9000 and becomes 1 after a value of 5000.
    EXPECT_EQ(meter.GetFailedTime(TWTypes::kBass), 0);
    meter.Update(TWTypes::kBass, 5000);
    EXPECT_EQ(meter.GetFailedTime(TWTypes::kBass), 1);
    // A 999 ms tick sinks the failed bass to a bounded percentage of 0.
    meter.OnTime(999, 999);
    EXPECT_EQ(meter.GetBoundedPercentage(TWTypes::kBass), 0);
    meter.Update(TWTypes::kBass, 9000);
    // Saving the band hides the band overlay again.
    meter.OnSaved();
    EXPECT_FALSE(meter.IsBandOverlayShown());
}

TEST(CrowdMeter, NobodyInPlayFailsNoBand) {
    // With instrument -1 nobody is in play: after ten ticks the meter is not alive, yet it sends
    // no message, and the bar top sits at 177.
    Rig rig(TWTypes::kQuickPlay, -1, TWTypes::kEasy);
    for (int i = 1; i <= 10; ++i) {
        rig.meter.OnTime(i * 15, 15);
    }
    EXPECT_FALSE(rig.meter.IsAlive());
    EXPECT_TRUE(rig.loop.messages.empty());
    EXPECT_EQ(rig.meter.GetBarTop(), 177);
}

} // namespace
