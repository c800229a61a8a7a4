/*
 * Tests for the events tracker, read back through a TestTracker that records what reaches the
 * underlying event tracker: events with their keys and values, the configuration, send requests
 * and terminations. The cases cover the id-to-priority-class map, value cutting, the opt-in
 * setting read by Init, the label strings, and the launch events that depend on what the previous
 * run saved.
 */
#include "game/TarnwickEventsTracker.h"

#include <gtest/gtest.h>

#include "game/DeviceServices.h"
#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

// Each case is an inclusive id range with its class, -1 meaning none; the -1 ranges between
// classed ones pin down where each classed range starts and ends.
TEST(TarnwickEventsTracker, EveryIdHasItsPriorityClass) {
    struct Case {
        int32_t first;
        int32_t last;
        int32_t priorityClass;
    };
    const Case cases[] = {
        {121, 121, 1},      {141, 160, 1},     {10000, 10000, 1}, {30000, 30002, 1},
        {30008, 30008, 1},  {40000, 40000, 1}, {40002, 40004, 1}, {10001, 10003, 2},
        {30009, 30009, 2},  {50002, 50002, 2}, {50005, 50005, 2}, {50007, 50007, 2},
        {20000, 20001, 3},  {30010, 30010, 3}, {50012, 50012, 3}, {40001, 40001, -1},
        {120, 120, -1},     {122, 140, -1},    {161, 9999, -1},   {30003, 30007, -1},
        {50000, 50001, -1}, {-1, 0, -1},
    };
    for (const Case& c : cases) {
        // ASSERT stops at the first wrong id so a bad range cannot flood the log with thousands of
        // failures.
        for (int32_t id = c.first; id <= c.last; ++id) {
            ASSERT_EQ(TarnwickEventsTracker::GetPriorityClass(id), c.priorityClass) << id;
        }
    }
}

TEST(TarnwickEventsTracker, EventsReachTheTrackerWithTheirClass) {
    TestTracker events;
    TarnwickEventsTracker tracker;
    // Id 40001 has class -1 yet is still passed on; its 26-letter value arrives cut to 20
    // characters while the short second value stays whole.
    tracker.LogEvent(40001, 7, String(u"abcdefghijklmnopqrstuvwxyz"), -1, String(u"x"));
    tracker.LogEvent(TarnwickEventsTracker::kSongStarted, -1,
                     TarnwickEventsTracker::GetEventStartConditionString(1), 2, String());
    ASSERT_EQ(events.GetEvents().size(), 2u);
    const RecordingEventTracker::Event& first = events.GetEvents()[0];
    EXPECT_EQ(first.id, 40001);
    EXPECT_EQ(first.priorityClass, -1);
    EXPECT_EQ(first.key1, 7);
    EXPECT_EQ(ToStd(first.value1), "abcdefghijklmnopqrst");
    EXPECT_EQ(ToStd(first.value2), "x");
    EXPECT_EQ(events.GetEvents()[1].priorityClass, 1);
    EXPECT_EQ(ToStd(events.GetEvents()[1].value1), "Restart");
    // Terminate logs 20000 as its last event before the single termination.
    tracker.SendEventsToServer();
    EXPECT_EQ(events.GetSendRequests(), 1);
    tracker.Terminate();
    EXPECT_EQ(events.GetEventIds().back(), 20000);
    EXPECT_EQ(events.GetTerminations(), 1);
}

// With no stored settings Init enables tracking; after the opt-out it disables it, with the other
// configuration fields checked below.
TEST(TarnwickEventsTracker, InitFollowsTheOptIn) {
    TestTracker events;
    TarnwickEventsTracker tracker;
    tracker.Init();
    EXPECT_TRUE(events.GetConfiguration().enabled) << "no settings: on";
    Settings settings;
    settings.SetEventsTrackingEnabled(false);
    // This event, logged before the second Init, shows that opting out also discards stored
    // events.
    tracker.LogEvent(150, 1, String(), 2, String());
    tracker.Init();
    const RecordingEventTracker::Configuration& c = events.GetConfiguration();
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(c.capacity, 28);
    EXPECT_EQ(c.counterTableSize, 100);
    EXPECT_TRUE(c.option1 && c.option2);
    EXPECT_EQ(c.periodMs, 36000);
    EXPECT_TRUE(events.GetEvents().empty()) << "opting out drops the stored events";
    tracker.LogEvent(150, 1, String(), 2, String());
    EXPECT_TRUE(events.GetEvents().empty());
}

TEST(TarnwickEventsTracker, StartTexts) {
    struct Case {
        String (*text)(int32_t);
        int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {TarnwickEventsTracker::GetEventStartModeString, 0, "Quick Play"},
        {TarnwickEventsTracker::GetEventStartModeString, 1, "Solo Tour"},
        {TarnwickEventsTracker::GetEventStartModeString, 2, "Online Play"},
        {TarnwickEventsTracker::GetEventStartModeString, 3, "Live Multiplayer"},
        {TarnwickEventsTracker::GetEventStartModeString, 4, ""},
        {TarnwickEventsTracker::GetEventStartConditionString, 0, "Normal"},
        {TarnwickEventsTracker::GetEventStartConditionString, 1, "Restart"},
        {TarnwickEventsTracker::GetEventStartConditionString, -1, ""},
        {TarnwickEventsTracker::GetEventInstrumentString, 0, "Guitar"},
        {TarnwickEventsTracker::GetEventInstrumentString, 1, "Bass"},
        {TarnwickEventsTracker::GetEventInstrumentString, 2, "Drums"},
        {TarnwickEventsTracker::GetEventInstrumentString, 3, "Vocals"},
        {TarnwickEventsTracker::GetEventInstrumentString, 4, ""},
        {TarnwickEventsTracker::GetEventDifficultyString, 0, "Easy"},
        {TarnwickEventsTracker::GetEventDifficultyString, 1, "Medium"},
        {TarnwickEventsTracker::GetEventDifficultyString, 2, "Hard"},
        {TarnwickEventsTracker::GetEventDifficultyString, 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToStd(c.text(c.value)), c.expected);
    }
}

namespace {

// The device's push notifications and badge.
class Badge : public DeviceServices {
public:
    // Installs itself as the device services and keeps the previous one for the destructor to
    // reinstall, so each block below leaves the services as it found them.
    Badge(bool supported, int32_t number)
        : mSupported(supported), mNumber(number), mPrevious(DeviceServices::Install(this)) {}
    ~Badge() override { DeviceServices::Install(mPrevious); }
    bool IsPushNotificationSupported() override { return mSupported; }
    int32_t GetIconBadgeNumber() override { return mNumber; }

private:
    bool mSupported;
    int32_t mNumber;
    DeviceServices* mPrevious;
};

} // namespace

// All three launches share one folder, so each reads what the previous one saved.
TEST(TarnwickEventsTracker, LaunchEventsTellHowTheLastRunEnded) {
    TempFolder folder;
    TestTracker events;
    {
        const Badge badge(true, 3);
        Launch first(folder);
        EXPECT_EQ(events.NewIds(), (std::vector<int32_t>{10002, 10001})) << "a new device";
        first.EnterMainMenu();
        first.statistics->IncreaseFavoriteInstrumentCount(0);
        ASSERT_TRUE(first.Save());
        // Saving before ending without the exit event lets the next launch find both.
        first.EndWithoutExit();
    }
    events.Mark();
    {
        const Badge badge(false, 3);
        Launch second(folder);
        EXPECT_EQ(events.NewIds(), (std::vector<int32_t>{20001, 10000}))
            << "the last run ended without its exit event";
    }
    events.Mark();
    {
        const Badge badge(true, 0);
        Launch third(folder);
        // Only the launch after the run without its exit logs 20001; the missing push support and
        // the zero badge change none of the ids.
        EXPECT_EQ(events.NewIds(), std::vector<int32_t>{10000});
    }
    // Launch events carry no data: keys -1, values empty.
    for (const RecordingEventTracker::Event& event : events.GetEvents()) {
        EXPECT_EQ(event.key1, -1);
        EXPECT_EQ(event.key2, -1);
        EXPECT_TRUE(event.value1.IsEmpty() && event.value2.IsEmpty());
    }
}

TEST(TarnwickEventsTracker, WithoutAStoreTheLaunchHasNoSaveFile) {
    TestTracker events;
    TarnwickEventsTracker tracker;
    tracker.ApplicationLaunched();
    EXPECT_EQ(events.GetEventIds(), std::vector<int32_t>{10002});
}
