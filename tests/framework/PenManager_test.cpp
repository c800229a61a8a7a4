#include "framework/PenManager.h"

#include "bench/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

#include "application/Application.h"
#include "framework/EventQueue.h"
#include "graphics/Component.h"
#include "graphics/Messages.h"
#include "host/PhoneHosts.h"
#include "host/TouchView.h"

namespace {

struct Received {
    const Component* to;
    const Component* sender;
    int32_t id;
    int32_t param;
    int32_t at = -1; // the moment of the touch as the handler sees it; -1 when none
};

std::vector<Received> gLog;

class Probe : public Component {
public:
    Probe(Viewport& parent, int16_t x, int16_t y, int16_t w, int16_t h) {
        SetRect(x, y, w, h);
        SetPassThrough(false);
        SetViewport(&parent);
    }
    void OnDraw(DisplayContext&) const override {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        gLog.push_back({this, sender, id, param});
        GetInputEventTime(gLog.back().at);
        return 1;
    }
};

class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

class PenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        ClearEvents();
        InstallPhoneHosts(nullptr, nullptr);
        app = new TestApp();
        a = new Probe(*app, 0, 0, 100, 100);
        b = new Probe(*app, 100, 0, 100, 100);
        pens = VnPenManager::Get();
        pens->Activate();
    }
    void TearDown() override {
        delete app; // releases the probes and the managers
        UninstallPhoneHosts();
        ClearEvents();
    }

    TestApp* app = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
    VnPenManager* pens = nullptr;
};

TEST_F(PenManagerTest, TouchReachesTheComponentUnderItWithThePackedParameter) {
    pens->OnPenDown(10, 20, 3);
    ASSERT_EQ(1u, gLog.size());
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(a, gLog[0].sender);
    EXPECT_EQ(FrameworkMsg::kPenDown, gLog[0].id);
    EXPECT_EQ((10 << 18) | (20 << 4) | 3, gLog[0].param);
}

TEST_F(PenManagerTest, OrientationMappings) {
    struct Case {
        Application::GameOrientation orientation;
        int16_t x, y;
        int wantX, wantY;
    };
    // The application is 320 x 480.
    const Case cases[] = {
        {Application::kPortrait, 100, 50, 100, 50},
        {Application::kQuarterTurn, 100, 50, 50, 380},
        {Application::kUpsideDown, 100, 50, 220, 430},
        {Application::kThreeQuarterTurn, 100, 50, 270, 100},
    };
    for (const Case& c : cases) {
        app->SetGameOrientation(c.orientation, false);
        gLog.clear();
        VnPenManager::Get()->AddListener(a);
        pens->OnPenDown(c.x, c.y, 0);
        pens->OnPenUp(c.x, c.y, 0);
        VnPenManager::Get()->RemoveListener(a);
        ASSERT_FALSE(gLog.empty());
        const Received& last = gLog.back(); // the listener's copy of the pen-up
        EXPECT_EQ(c.wantX, VnPenManager::GetPenPositionX(last.param)) << c.orientation;
        EXPECT_EQ(c.wantY, VnPenManager::GetPenPositionY(last.param)) << c.orientation;
    }
}

TEST_F(PenManagerTest, DragOntoAnotherComponentMovesTheTarget) {
    pens->OnPenDown(50, 50, 0);
    pens->OnPenDrag(50, 50, 0); // no movement: nothing
    pens->OnPenDrag(150, 50, 0);
    pens->OnPenUp(150, 50, 0);
    ASSERT_EQ(4u, gLog.size());
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(FrameworkMsg::kPenDown, gLog[0].id);
    EXPECT_EQ(a, gLog[1].to);
    EXPECT_EQ(FrameworkMsg::kPenLeft, gLog[1].id);
    EXPECT_EQ(b, gLog[2].to);
    EXPECT_EQ(FrameworkMsg::kPenDrag, gLog[2].id);
    EXPECT_EQ(b, gLog[3].to);
    EXPECT_EQ(FrameworkMsg::kPenUp, gLog[3].id);
}

TEST_F(PenManagerTest, TheTargetKeepsThePenForTheWholeStroke) {
    pens->OnPenDown(50, 50, 1);
    pens->OnPenDrag(60, 60, 1);
    pens->OnPenDrag(70, 70, 1);
    pens->OnPenUp(70, 70, 1);
    for (const Received& r : gLog) {
        EXPECT_EQ(a, r.to);
    }
    EXPECT_EQ(nullptr, pens->GetPenTarget(1));
}

TEST_F(PenManagerTest, ListenersHearEveryPenWithTheTargetAsSender) {
    pens->AddListener(b);
    pens->OnPenDown(10, 10, 0);
    pens->OnPenDown(250, 400, 1); // no component there
    ASSERT_EQ(3u, gLog.size());
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(b, gLog[1].to);
    EXPECT_EQ(a, gLog[1].sender);
    EXPECT_EQ(b, gLog[2].to);
    EXPECT_EQ(nullptr, gLog[2].sender);
}

TEST_F(PenManagerTest, DeactivateCancelsEveryHeldPenAndIgnoresLaterEvents) {
    pens->OnPenDown(10, 10, 0);
    pens->OnPenDown(150, 10, 1);
    gLog.clear();
    pens->Deactivate();
    ASSERT_EQ(2u, gLog.size());
    EXPECT_EQ(FrameworkMsg::kPenCancelled, gLog[0].id);
    EXPECT_EQ(-16, gLog[0].param);
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(-15, gLog[1].param);
    EXPECT_EQ(b, gLog[1].to);
    EXPECT_EQ(16383, VnPenManager::GetPenPositionX(-15));
    gLog.clear();
    pens->OnPenUp(10, 10, 0);
    EXPECT_TRUE(gLog.empty());
    pens->Activate();
    pens->OnPenDown(10, 10, 0);
    EXPECT_EQ(1u, gLog.size());
}

// Input off while a screen that is drawn waits to take it: a stroke that begins meanwhile is
// kept and reaches its target, in order and with its moments, at the frame after input comes
// back; a stroke that began before the holding is not.
TEST_F(PenManagerTest, StrokesBegunWhileHeldArriveOnceInputIsOn) {
    pens->Deactivate();
    pens->OnPenDown(150, 10, 1); // before the holding: dropped, and so is its end
    pens->HoldStrokes();
    EXPECT_TRUE(pens->IsHolding());
    {
        const InputEventTimeScope at(7000);
        pens->OnPenDown(10, 10, 0);
    }
    pens->OnPenDrag(20, 10, 0);
    pens->OnPenUp(150, 10, 1);
    pens->OnPenUp(20, 10, 0);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(3, pens->GetHeldEventCount());

    pens->Activate();
    EXPECT_TRUE(gLog.empty()); // not inside the call that turned input on
    EXPECT_FALSE(pens->IsHolding());
    ProcessEvents();
    ASSERT_EQ(3u, gLog.size());
    EXPECT_EQ(FrameworkMsg::kPenDown, gLog[0].id);
    EXPECT_EQ(VnPenManager::PackParam(10, 10, 0), gLog[0].param);
    EXPECT_EQ(7000, gLog[0].at);
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(FrameworkMsg::kPenDrag, gLog[1].id);
    EXPECT_EQ(FrameworkMsg::kPenUp, gLog[2].id);
    EXPECT_EQ(VnPenManager::PackParam(20, 10, 0), gLog[2].param);
    EXPECT_EQ(0, pens->GetHeldEventCount());
}

TEST_F(PenManagerTest, HeldStrokesAreDroppedWhenInputIsTurnedOffOrLacksRoom) {
    // Turned off again (another screen change, a popup): the held stroke is gone.
    pens->Deactivate();
    pens->HoldStrokes();
    pens->OnPenDown(10, 10, 0);
    pens->Deactivate();
    EXPECT_FALSE(pens->IsHolding());
    pens->OnPenUp(10, 10, 0);
    pens->Activate();
    ProcessEvents();
    EXPECT_TRUE(gLog.empty());

    // Holding while input is on changes nothing.
    pens->HoldStrokes();
    EXPECT_FALSE(pens->IsHolding());

    // A long drag fills the room: its later moves are dropped, its end is kept, and a stroke
    // that finds no room is dropped whole.
    pens->Deactivate();
    pens->HoldStrokes();
    pens->OnPenDown(10, 10, 0);
    for (int16_t x = 11; x < 90; ++x) {
        pens->OnPenDrag(x, 10, 0);
    }
    pens->OnPenDown(150, 10, 1);
    pens->OnPenUp(150, 10, 1);
    pens->OnPenUp(89, 10, 0);
    EXPECT_EQ(VnPenManager::kHeldEventCount - VnPenManager::kPenCount + 1,
              pens->GetHeldEventCount());
    pens->Activate();
    ProcessEvents();
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(FrameworkMsg::kPenUp, gLog.back().id);
    EXPECT_EQ(a, gLog.back().to);
    for (const Received& r : gLog) {
        EXPECT_NE(b, r.to);
    }
}

TEST_F(PenManagerTest, CoordinatesOutsideThePackedRangeAreClamped) {
    EXPECT_EQ(static_cast<int32_t>((16383u << 18) | (0u << 4) | 2u),
              VnPenManager::PackParam(40000, -7, 2));
    app->SetGameOrientation(Application::kUpsideDown, false);
    pens->AddListener(a);
    pens->OnPenDown(400, 500, 0); // off the screen: game (-80, -20)
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(0, VnPenManager::GetPenPositionX(gLog.back().param));
    EXPECT_EQ(0, VnPenManager::GetPenPositionY(gLog.back().param));
}

TEST_F(PenManagerTest, RemoveListenerTakesTheNewestMatch) {
    pens->AddListener(a);
    pens->AddListener(b);
    pens->AddListener(a);
    pens->RemoveListener(a);
    pens->RemoveListener(app); // not listed: ignored
    pens->OnPenDown(300, 470, 0);
    ASSERT_EQ(2u, gLog.size());
    EXPECT_EQ(a, gLog[0].to);
    EXPECT_EQ(b, gLog[1].to);
}

TEST_F(PenManagerTest, SixFingersGetFivePensAndTheSixthIsIgnored) {
    TouchView view;
    for (int finger = 0; finger < 6; ++finger) {
        const int pen = view.OnTouch(100 + finger, TouchView::kBegan, 10.0f + finger, 20.0f);
        EXPECT_EQ(finger < 5 ? finger : -1, pen);
    }
    EXPECT_EQ(-1, view.OnTouch(105, TouchView::kMoved, 30.0f, 30.0f));
    EXPECT_EQ(-1, view.OnTouch(105, TouchView::kEnded, 30.0f, 30.0f));
    EXPECT_EQ(5, GetEventCount());
    ProcessEvents();
    ASSERT_EQ(5u, gLog.size());
    for (int pen = 0; pen < 5; ++pen) {
        EXPECT_EQ(FrameworkMsg::kPenDown, gLog[pen].id);
        EXPECT_EQ(pen, VnPenManager::GetPenIndex(gLog[pen].param));
        EXPECT_EQ(10 + pen, VnPenManager::GetPenPositionX(gLog[pen].param));
    }
    // A finger that ends frees its pen for the next touch.
    EXPECT_EQ(2, view.OnTouch(102, TouchView::kEnded, 12.0f, 20.0f));
    EXPECT_EQ(2, view.OnTouch(200, TouchView::kBegan, 50.0f, 50.0f));
}

TEST_F(PenManagerTest, NegativeYFromTheViewArrivesAsZero) {
    TouchView view;
    view.OnTouch(1, TouchView::kBegan, 300.9f, -4.0f);
    ProcessEvents();
    EXPECT_EQ(300, pens->GetPenX(0));
    EXPECT_EQ(0, pens->GetPenY(0));
}

TEST_F(PenManagerTest, ResumeCancelsHeldPensAndStaysActive) {
    pens->OnPenDown(10, 10, 0);
    gLog.clear();
    app->FocusLost();
    app->FocusGained();
    ASSERT_EQ(1u, gLog.size());
    EXPECT_EQ(FrameworkMsg::kPenCancelled, gLog[0].id);
    EXPECT_TRUE(pens->IsActive());
}

} // namespace

// A component destroyed in the middle of a stroke, as target or as listener, gets no
// further pen message (under ASan a message to it would be a use after free).
TEST_F(PenManagerTest, AComponentDestroyedMidStrokeGetsNoFurtherMessage) {
    Probe* listener = new Probe(*app, 300, 300, 10, 10);
    pens->AddListener(listener);
    pens->OnPenDown(10, 20, 0);
    ASSERT_EQ(pens->GetPenTarget(0), a);
    delete a;
    delete listener;
    gLog.clear();
    pens->OnPenDrag(12, 22, 0);
    pens->OnPenUp(12, 22, 0);
    for (const Received& r : gLog) {
        EXPECT_NE(r.to, a);
        EXPECT_NE(r.to, listener);
    }
    EXPECT_EQ(pens->GetPenTarget(0), nullptr);
}

// The window losing the focus while fingers are down: the view forgets the touches and must
// free their pens too, whether or not the pen manager is active, or new touches run out of
// pens for good.
TEST_F(PenManagerTest, FocusLossWithFingersDownNeverUsesUpThePens) {
    TouchView view;
    for (const bool active : {false, true}) {
        active ? pens->Activate() : pens->Deactivate();
        for (int loss = 0; loss < 2 * VnPenManager::kPenCount; ++loss) {
            EXPECT_EQ(0, view.OnTouch(loss, TouchView::kBegan, 10.0f, 10.0f));
            EXPECT_EQ(1, view.OnTouch(1000 + loss, TouchView::kBegan, 20.0f, 10.0f));
            view.Reset();
            // The lost fingers' later events are ignored.
            EXPECT_EQ(-1, view.OnTouch(loss, TouchView::kEnded, 10.0f, 10.0f));
        }
    }
    pens->Activate();
    EXPECT_EQ(0, view.OnTouch(7, TouchView::kBegan, 10.0f, 10.0f));
}

// Pen events allocate nothing, listeners included; a listener that removes itself or another
// while being told still leaves the others told exactly once.
TEST_F(PenManagerTest, PenEventsAllocateNothingAndSurviveListenersLeavingMidway) {
    class Leaver : public Probe {
    public:
        using Probe::Probe;
        int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
            Probe::OnMsg(sender, id, param);
            if (leave != nullptr) {
                VnPenManager::Get()->RemoveListener(leave);
                leave = nullptr;
            }
            return 1;
        }
        const Component* leave = nullptr;
    };
    Leaver* first = new Leaver(*app, 300, 300, 5, 5);
    Probe* second = new Probe(*app, 310, 300, 5, 5);
    pens->AddListener(first);
    pens->AddListener(second);
    gLog.reserve(64);

    const long long before = bench::AllocationCount();
    pens->OnPenDown(10, 20, 0);
    pens->OnPenDrag(150, 20, 0);
    pens->OnPenUp(150, 20, 0);
    EXPECT_EQ(before, bench::AllocationCount());
    EXPECT_EQ(10u, gLog.size()); // down, left, drag, up to the targets; three to each listener

    // The first listener removes the second while it is told: the second hears nothing more,
    // and the list closes the hole afterwards.
    first->leave = second;
    gLog.clear();
    pens->OnPenDown(10, 20, 1);
    ASSERT_EQ(2u, gLog.size());
    EXPECT_EQ(first, gLog[1].to);
    gLog.clear();
    pens->OnPenUp(10, 20, 1);
    ASSERT_EQ(2u, gLog.size());
    EXPECT_EQ(first, gLog[1].to);

    // Removing itself mid-telling, then being destroyed: no message reaches it afterwards.
    first->leave = first;
    pens->OnPenDown(10, 20, 2);
    delete first;
    gLog.clear();
    pens->OnPenUp(10, 20, 2);
    ASSERT_EQ(1u, gLog.size());
    EXPECT_EQ(a, gLog[0].to);
}

namespace {

// A touch keeps the moment the OS saw it through the event queue: the frame that handles it
// later still sees when it was made; outside the handling there is no such moment.
TEST_F(PenManagerTest, TheHandlerSeesTheMomentOfTheTouch) {
    TouchView view;
    view.OnTouch(1, TouchView::kBegan, 10.0f, 10.0f, 5000);
    view.OnTouch(1, TouchView::kMoved, 20.0f, 10.0f, 5012);
    view.OnTouch(1, TouchView::kEnded, 20.0f, 10.0f, 5031);
    ProcessEvents();
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[0].at, 5000);
    EXPECT_EQ(gLog[1].at, 5012);
    EXPECT_EQ(gLog[2].at, 5031);
    int32_t at = 0;
    EXPECT_FALSE(GetInputEventTime(at));
}

} // namespace
