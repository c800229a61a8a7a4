/*
 * Tests a process-wide event queue. AddEvent posts a typed event with two int arguments into a
 * queue of fixed capacity, and ProcessEvents drains it in order into the handler installed with
 * SetEventHandler. The fixture empties the queue and installs a RecordingHandler, then restores
 * the previous handler and empties the queue again in TearDown. This keeps one test's events from
 * reaching another. The tests cover overflow, merged tilt readings, quit and suspend, posting
 * during a dispatch, posting from another thread, unknown types, and packing a pen position.
 */
#include "framework/EventQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/Accelerometer.h"

namespace {

// Records what the queue hands over; may post from inside a dispatch.
class RecordingHandler : public EventHandler {
public:
    // Only the marker pair (cross-promo with b of 12345) posts from inside the dispatch, and
    // AddEvent's return is kept so the test can see whether the post was queued.
    void OnEvent(const IPhoneEvent& event) override {
        events.push_back(event);
        if (event.type == kEventCrossPromo && event.b == 12345) {
            // A dispatch that posts: the new event must be appended and drained too.
            postedFromDispatch = AddEvent(kEventMailFinished, 7, 0);
        }
    }
    void OnSuspendEvent() override { ++suspends; }
    // The queue length taken here shows whether events still waiting were drained before the quit
    // ran.
    void OnQuitRequest() override {
        ++quits;
        queuedWhenQuit = GetEventCount();
    }

    std::vector<IPhoneEvent> events;
    int suspends = 0;
    int quits = 0;
    int queuedWhenQuit = -1;
    int postedFromDispatch = -1;
};

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        previous = GetEventHandler();
        SetEventHandler(&handler);
    }
    void TearDown() override {
        ClearEvents();
        SetEventHandler(previous);
    }

    RecordingHandler handler;
    EventHandler* previous = nullptr;
};

TEST_F(EventQueueTest, HundredEventsArriveInOrderAndTheHundredAndFirstIsDropped) {
    for (int i = 0; i < kEventQueueCapacity; ++i) {
        ASSERT_EQ(1, AddEvent(kEventCrossPromo, i, -i));
    }
    // AddEvent returns 1 when it queues and 0 when it does not; the post past capacity is refused,
    // and the hundred earlier events are kept.
    EXPECT_EQ(0, AddEvent(kEventCrossPromo, 100, 0));
    EXPECT_EQ(kEventQueueCapacity, GetEventCount());
    ProcessEvents();
    ASSERT_EQ(static_cast<size_t>(kEventQueueCapacity), handler.events.size());
    for (int i = 0; i < kEventQueueCapacity; ++i) {
        EXPECT_EQ(i, handler.events[i].a);
        EXPECT_EQ(-i, handler.events[i].b);
    }
    EXPECT_EQ(0, GetEventCount());
    EXPECT_EQ(1, AddEvent(kEventCrossPromo, 0, 0)); // room again after the drain
}

// Readings between two drains merge into one pending event that carries the latest values, so the
// tenth gives 0.1·10, -0.2·10 and 0.3·10, which are 1, -2 and 3.
TEST_F(EventQueueTest, TenTiltReadingsBetweenFramesGiveOneEventWithTheTenth) {
    VnAccelerometerIPhoneImp backEnd; // registers itself as the receiver
    for (int i = 1; i <= 10; ++i) {
        AddAccelerationEvent(0.1f * i, -0.2f * i, 0.3f * i);
    }
    EXPECT_EQ(1, GetEventCount());
    ProcessEvents();
    EXPECT_FLOAT_EQ(1.0f, backEnd.GetAcceleration().x);
    EXPECT_FLOAT_EQ(-2.0f, backEnd.GetAcceleration().y);
    EXPECT_FLOAT_EQ(3.0f, backEnd.GetAcceleration().z);
    // The next frame's reading queues a new event.
    AddAccelerationEvent(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(1, GetEventCount());
}

TEST_F(EventQueueTest, TiltReadingFindingAFullQueueStillUpdatesTheValues) {
    VnAccelerometerIPhoneImp backEnd;
    for (int i = 0; i < kEventQueueCapacity; ++i) {
        AddEvent(kEventCrossPromo, i, 0);
    }
    AddAccelerationEvent(0.5f, 0.5f, 0.5f); // not queued
    ProcessEvents();
    EXPECT_FLOAT_EQ(-1.0f, backEnd.GetAcceleration().y);
    // The drain above made room, so this reading is queued and delivered.
    AddAccelerationEvent(0.25f, 0.5f, 0.75f); // the next reading tries again
    ProcessEvents();
    EXPECT_FLOAT_EQ(0.25f, backEnd.GetAcceleration().x);
}

// Quit and suspend call the handler inside AddEvent itself, which returns 0 because nothing was
// queued; the count of 1 at quit shows the earlier event was still waiting.
TEST_F(EventQueueTest, QuitAndSuspendRunAtOnceAndAreNeverQueued) {
    AddEvent(kEventCrossPromo, 1, 0);
    EXPECT_EQ(0, AddEvent(kEventQuitRequest, 0, 0));
    EXPECT_EQ(1, handler.quits);
    EXPECT_EQ(1, handler.queuedWhenQuit); // ran before the queued event was drained
    EXPECT_EQ(0, AddEvent(kEventSuspend, 0, 0));
    EXPECT_EQ(1, handler.suspends);
    EXPECT_EQ(1, GetEventCount());
    ProcessEvents();
    ASSERT_EQ(1u, handler.events.size());
    EXPECT_EQ(kEventCrossPromo, handler.events[0].type);
}

// The event posted during the drain is delivered by that same ProcessEvents call, which leaves the
// queue empty.
TEST_F(EventQueueTest, DispatchThatPostsNeitherDeadlocksNorLosesTheEvent) {
    AddEvent(kEventCrossPromo, 99, 12345);
    ProcessEvents();
    EXPECT_EQ(1, handler.postedFromDispatch);
    ASSERT_EQ(2u, handler.events.size());
    EXPECT_EQ(kEventMailFinished, handler.events[1].type);
    EXPECT_EQ(7, handler.events[1].a);
    EXPECT_EQ(0, GetEventCount());
}

TEST_F(EventQueueTest, EventsPostedFromAnotherThreadAreAllDelivered) {
    // Fifty posts stay under the capacity, and the join comes before the drain, so every post is
    // already in the queue when ProcessEvents runs.
    std::thread poster([] {
        for (int i = 0; i < 50; ++i) {
            AddEvent(kEventCrossPromo, i, 0);
        }
    });
    poster.join();
    ProcessEvents();
    EXPECT_EQ(50u, handler.events.size());
}

// Neither 17 nor -1 reaches OnEvent.
TEST_F(EventQueueTest, UnknownTypesAreDropped) {
    AddEvent(static_cast<IPhoneEventType>(17), 0, 0);
    AddEvent(static_cast<IPhoneEventType>(-1), 0, 0);
    ProcessEvents();
    EXPECT_TRUE(handler.events.empty());
}

// Both coordinates travel in one event argument, each clamped to the 16-bit range: 40000 gives
// 32767, -40000 gives -32768 and 70000 gives 32767. A y of -5 comes back as 0, while an x of -3
// stays -3.
TEST(PenEventPosition, PacksAndClampsIntoTheEventArgument) {
    struct Case {
        int x, y;
        int16_t wantX, wantY;
    };
    const Case cases[] = {
        {300, 470, 300, 470},           {0, -5, 0, 0}, {-3, 10, -3, 10}, {40000, 10, 32767, 10},
        {-40000, 70000, -32768, 32767},
    };
    for (const Case& c : cases) {
        int16_t x = 0;
        int16_t y = 0;
        UnpackPenEventPosition(PackPenEventPosition(c.x, c.y), x, y);
        EXPECT_EQ(c.wantX, x) << c.x << "," << c.y;
        EXPECT_EQ(c.wantY, y) << c.x << "," << c.y;
    }
}

} // namespace
