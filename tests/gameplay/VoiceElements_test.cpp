#include <gtest/gtest.h>

#include <vector>

#include "game/Utilities.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/OverdriveIntervalMonitor.h"
#include "gameplay/vocals/VoiceCue.h"
#include "gameplay/vocals/VoiceElementsManager.h"
#include "graphics/Viewport.h"
#include "tests/gameplay/GameplayTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The voice elements judged against the song clock on a manual clock: the hit zone, which
// bands play which element, held cues, the carpet position across tempo changes, placement
// on the carpet viewport, the free ride, the pitch-line context and a resume after a pause.
// Charts are real MIDI files decoded by the chart decoder.
namespace {

using gameplaytest::Message;
using vocaltest::Gem;
using vocaltest::kClap;

constexpr int32_t kVocals = TWTypes::kVocals;

int32_t Merge(int32_t index, int32_t instrument = kVocals) {
    return Utilities::InstrumentMerge(index, instrument);
}

class VoiceElementsTest : public ::testing::Test {
protected:
    void Build(const std::vector<Gem>& gems,
               const std::vector<vocaltest::TempoChange>& tempos = {{0, 500000}}) {
        vocaltest::Decode(vocaltest::VocalChart(gems, tempos), chart);
        sender.SetBaseScene(&log);
        manager.SetGameplayEventSender(&sender);
        manager.SetCarpetViewport(&carpet);
        manager.Initialize(chart);
        // A fresh start (the indexes outlive a rebuild, as they must across a pause).
        manager.Reset();
        log.Clear();
    }
    void Tick(int32_t t) { manager.Update(t, chart); }
    // The messages other than the pitch-line context.
    std::vector<Message> Judged() const {
        std::vector<Message> out;
        for (const Message& m : log.messages) {
            if (m.first != TWTypes::kMsgPitchLineContextChanged) {
                out.push_back(m);
            }
        }
        return out;
    }
    int32_t Count(int32_t id) const { return static_cast<int32_t>(log.Params(id).size()); }

    gameplaytest::CurrentSession session{TWTypes::kQuickPlay, TWTypes::kVocals, TWTypes::kEasy};
    SongData chart;
    gameplaytest::MessageLog log;
    GameplayEventSender sender;
    Viewport carpet;
    VoiceElementsManager manager;
};

TEST_F(VoiceElementsTest, AnElementIsJudgedFromStartMinus150UpToStartPlus150) {
    struct Case {
        const char* name;
        std::vector<int32_t> ticks;
        bool played;
        std::vector<Message> messages;
    };
    const Case cases[] = {
        {"a tick before the zone", {849}, false, {{TWTypes::kMsgWrongTap, Merge(0)}}},
        {"the first tick in the zone", {849, 850}, true, {{TWTypes::kMsgGemHit, Merge(0)}}},
        {"the last tick in the zone", {850, 1149}, true, {{TWTypes::kMsgGemHit, Merge(0)}}},
        {"the first tick after the zone",
         {850, 1150},
         false,
         {{TWTypes::kMsgGemPassed, Merge(0)}, {TWTypes::kMsgWrongTap, Merge(1)}}},
        // A tick that jumps over the whole zone never judges the element (it never becomes
        // the current one, so the wrong tap is reported for it as the next element).
        {"no tick in the zone", {849, 1150}, false, {{TWTypes::kMsgWrongTap, Merge(0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Build({{1000, 0, 124}, {5000, 0, 124}});
        for (int32_t t : c.ticks) {
            Tick(t);
        }
        EXPECT_EQ(c.played, manager.OnTrackHit(124));
        EXPECT_EQ(c.messages, Judged());
    }
}

TEST_F(VoiceElementsTest, AClapTakesAnyBandAndACueOnlyItsOwnTrack) {
    for (int32_t element : {125, kClap}) {
        for (int32_t band = 124; band <= 127; ++band) {
            SCOPED_TRACE(testing::Message() << "element " << element << ", band " << band);
            Build({{1000, 0, element}});
            Tick(1000);
            EXPECT_EQ(element == kClap || band == element, manager.OnTrackHit(band));
        }
    }
}

TEST_F(VoiceElementsTest, ALaterElementWaitsUntilTheOneInTheZoneIsPlayedOrMissed) {
    Build({{1000, 0, 124}, {1100, 0, 125}});
    Tick(1050);
    EXPECT_FALSE(manager.OnTrackHit(125)); // B is not judged while A holds the zone
    EXPECT_TRUE(manager.OnTrackHit(124));
    Tick(1066);
    EXPECT_TRUE(manager.OnTrackHit(125));
    EXPECT_EQ((std::vector<Message>{{TWTypes::kMsgWrongTap, Merge(1)},
                                    {TWTypes::kMsgGemHit, Merge(0)},
                                    {TWTypes::kMsgFreeRideStarted, 0},
                                    {TWTypes::kMsgGemHit, Merge(1)}}),
              Judged());
}

TEST_F(VoiceElementsTest, AHeldCueTicksUntilItsEndOrUntilItIsReleased) {
    // 500 ms = four sixteenths = 80 pixels of carpet.
    struct Case {
        const char* name;
        int32_t releaseAt; // -1: held to the end
        int32_t ticks;
        int32_t completed;
        int32_t releasedEarly;
        VoiceElement::VoiceElementState state;
    };
    // Ticks every 16 ms from 1016: the carpet reaches the cue's end at 1500.
    const Case cases[] = {
        {"held to its end", -1, 31, 1, 0, VoiceElement::kCompleted},
        {"released early", 1208, 12, 0, 1, VoiceElement::kReleasedEarly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Build({{1000, 500, 124}, {3000, 0, 125}});
        ASSERT_EQ(80, static_cast<VoiceCue*>(manager.GetElement(0))->GetLength());
        Tick(1000);
        ASSERT_TRUE(manager.OnTrackHit(124));
        for (int32_t t = 1016; t < 1700; t += 16) {
            if (t == c.releaseAt) {
                manager.OnTrackReleased(124);
            }
            Tick(t);
        }
        EXPECT_EQ(c.ticks, Count(TWTypes::kMsgSustainTick));
        EXPECT_EQ(c.completed, Count(TWTypes::kMsgVocalSustainCompleted));
        EXPECT_EQ(c.releasedEarly, Count(TWTypes::kMsgSustainReleasedEarly));
        EXPECT_EQ(c.state, manager.GetElement(0)->GetState());
    }
}

TEST_F(VoiceElementsTest, TheCarpetMoves20PixelsASixteenthAndStaysContinuousAcrossTempoChanges) {
    // 120, then 150 (sixteenth 100 ms) from 2000, then 100 (150 ms) from 4000 beats a minute.
    Build({}, {{0, 500000}, {2000, 400000}, {4000, 600000}});
    ASSERT_EQ(3, manager.GetTempoCount());
    EXPECT_EQ(320, manager.GetTempoPosition(1));
    EXPECT_EQ(720, manager.GetTempoPosition(2));
    const std::pair<int32_t, int32_t> positions[] = {
        {0, 0},      {125, 20},   {1999, 319}, {2000, 320}, {2100, 340},
        {3999, 719}, {4000, 720}, {4150, 740}, {4300, 760},
    };
    for (const auto& [time, position] : positions) {
        Tick(time);
        EXPECT_EQ(position, manager.CarpetPosition(time, chart)) << "at " << time;
    }
    int32_t previous = 0;
    for (int32_t t = 1; t <= 6000; ++t) {
        Tick(t);
        const int32_t position = manager.CarpetPosition(t, chart);
        ASSERT_GE(position, previous) << "at " << t;
        ASSERT_LE(position - previous, 1) << "at " << t;
        previous = position;
    }
}

TEST_F(VoiceElementsTest, ElementsAreAttachedToTheCarpetExactlyWhileVisible) {
    // The element stands at carpet position 480 (3000 ms), its left edge at 454.
    Build({{3000, 0, 126}});
    struct Case {
        int32_t time;
        bool attached;
        int32_t x;
    };
    const Case cases[] = {
        {1375, false, -1}, // position 220: 454 is not before 220 + 234
        {1382, true, 319}, // position 221
        {3000, true, 60},  // at the pitch line: 86 - 26
        {3537, true, -25}, // position 565, still reaching past 565 - 86
        {3538, false, -1}, // position 566
    };
    for (const Case& c : cases) {
        Tick(c.time);
        const VoiceElement& element = *manager.GetElement(0);
        EXPECT_EQ(c.attached, element.GetViewport() == &carpet) << "at " << c.time;
        EXPECT_EQ(c.x, element.GetX()) << "at " << c.time;
        if (c.attached) {
            EXPECT_EQ(92 - 26, element.GetY());
        }
    }
}

TEST_F(VoiceElementsTest, TheFreeRideStartsOnceWhenTheSecondElementReachesTheZone) {
    Build({{1000, 0, 124}, {2000, 0, 125}, {3000, 0, 126}});
    int32_t sentAt = -1;
    for (int32_t t = 0; t < 4000; t += 16) {
        Tick(t);
        if (sentAt == -1 && Count(TWTypes::kMsgFreeRideStarted) == 1) {
            sentAt = t;
        }
    }
    EXPECT_EQ(1, Count(TWTypes::kMsgFreeRideStarted));
    EXPECT_EQ(1856, sentAt); // the first tick at or after 2000 - 150
}

TEST_F(VoiceElementsTest, ThePitchLineContextFollowsTheKindOfTheNextElement) {
    Build({{1000, 0, 124}, {2000, 0, 125}, {3000, 0, kClap}, {4000, 0, kClap}, {5000, 0, 124}});
    manager.UpdateContext();
    for (int32_t t = 0; t < 6000; t += 16) {
        Tick(t);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), log.Params(TWTypes::kMsgPitchLineContextChanged));
}

TEST_F(VoiceElementsTest, NothingInertAtAResumeIsJudgedAfterIt) {
    // A and B before the resume point, C already at the pitch line there, D still ahead.
    const std::vector<Gem> gems = {{1000, 0, 124}, {2000, 0, 125}, {2010, 0, 126}, {4000, 0, 127}};
    Build(gems);
    for (int32_t t = 0; t <= 1856; t += 16) {
        Tick(t);
    }
    ASSERT_EQ(1, manager.GetCurrentIndex());
    OverdriveIntervalMonitor monitor;
    manager.OnPause(monitor, nullptr, 1856); // B's start is still ahead: not cut off
    manager.Unload();
    EXPECT_EQ(2000, manager.GetNextGemStartTime());

    log.Clear();
    manager.SetGameplayEventSender(&sender);
    manager.SetCarpetViewport(&carpet);
    manager.Initialize(chart);
    manager.OnResume(chart, monitor);
    const VoiceElement::VoiceElementState after[] = {
        VoiceElement::kDisabled, VoiceElement::kDisabled, VoiceElement::kDisabled,
        VoiceElement::kWaiting};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(after[i], manager.GetElement(i)->GetState()) << i;
    }
    // Play resumes 3000 ms before the resume point; every band is tapped on every tick.
    for (int32_t t = -1000; t < 5000; t += 16) {
        Tick(t);
        for (int32_t band = 124; band <= 127; ++band) {
            manager.OnTrackHit(band);
        }
        for (int32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(nullptr, manager.GetElement(i)->GetViewport()) << i << " drawn at " << t;
        }
    }
    EXPECT_EQ(std::vector<int32_t>{Merge(3, TWTypes::kVocals)}, log.Params(TWTypes::kMsgGemHit));
    EXPECT_TRUE(log.Params(TWTypes::kMsgGemPassed).empty());
}

TEST_F(VoiceElementsTest, AChartWithoutVocalGemsJudgesNothingAndStaysPausable) {
    Build({});
    manager.UpdateContext();
    for (int32_t t = 0; t < 1000; t += 16) {
        Tick(t);
    }
    EXPECT_FALSE(manager.OnTrackHit(124));
    EXPECT_TRUE(manager.IsGamePausable());
    // The tap is still a wrong tap (it costs the streak), reported for index 0.
    EXPECT_EQ((std::vector<Message>{{TWTypes::kMsgWrongTap, Merge(0)}}), log.messages);
}

} // namespace
