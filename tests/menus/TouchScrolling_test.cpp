// Touch scrolling through the real pen path: the phone layer's pen manager hit-tests the
// application tree and sends each message to the list's scroller; a router standing where a
// menu stands hands pen messages to the controller, ends drags at pen-up and turns released
// rows into commands (swallowing a release while dragging, as a menu does).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MenuTestSupport.h"
#include "framework/EventQueue.h"
#include "framework/PenManager.h"
#include "game/widgets/ScrollerHelper.h"
#include "game/widgets/ScrollerPenController.h"
#include "graphics/Messages.h"
#include "host/PhoneHosts.h"

namespace {

using menutest::TestList;

class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

// Stands where a menu stands: above the list, below the application.
class Router : public Viewport {
public:
    // Pen down and pen up both stop any glide or spring-back before the controller sees them. That
    // is why a touch during a glide ends it. Every message this router handles returns 1; anything
    // it does not handle returns 0.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        switch (id) {
        case FrameworkMsg::kPenDown:
            controller->StopScrolling();
            dragging = true;
            controller->OnPenMsg(sender, id, param);
            return 1;
        case FrameworkMsg::kPenUp:
            controller->StopScrolling();
            dragging = false;
            controller->OnPenMsg(sender, id, param);
            return 1;
        case FrameworkMsg::kPenDrag:
        case FrameworkMsg::kPenLeft:
            controller->OnPenMsg(sender, id, param);
            return 1;
        case FrameworkMsg::kPushed:
            if (param == 0) {
                // A kPushed with param 0 is recorded only when its sender is a Selection. Pushes
                // with any other param are still answered with 1 but record nothing.
                if (auto* row = AsKind<Selection>(sender)) {
                    commands.push_back(row->GetCommand());
                }
            }
            return 1;
        default:
            return 0;
        }
    }
    // Set by MakeList, so MakeList must run before any pen message reaches the router.
    ScrollerPenController* controller = nullptr;
    bool dragging = false;
    // Row commands in the order the rows were released, which is what the tap tests compare
    // against.
    std::vector<int32_t> commands;
};

class TouchScrollingTest : public ::testing::Test {
protected:
    // The router covers the whole 320x480 application, and MakeList hangs the list's screen under
    // it, so pen hit tests reach the rows through the router. The global time is the test's own
    // root, so glides and spring-backs move only when Tick is called.
    void SetUp() override {
        ClearEvents();
        InstallPhoneHosts(nullptr, nullptr);
        app = new TestApp();
        app->SetRect(0, 0, 320, 480);
        router = new Router();
        router->SetRect(0, 0, 320, 480);
        router->SetViewport(app);
        pens = VnPenManager::Get();
        pens->Activate();
        SetGlobalTime(&root);
    }
    // The controller goes before the list whose scroller it was given. The list's screen is
    // detached from the router before the list is freed. The hosts are uninstalled only after the
    // application is deleted.
    void TearDown() override {
        controller.reset();
        if (list != nullptr) {
            list->screen.SetViewport(nullptr);
            list.reset();
        }
        SetGlobalTime(nullptr);
        delete app;
        UninstallPhoneHosts();
        ClearEvents();
    }
    // 10 rows of 50 pixels in a 200-pixel window: the content runs from offset 0 to 300.
    void MakeList(int rows = 10, int32_t cut = 0) {
        // Rows are 50 pixels tall, so at offset 0 a pen at y 120 lands in row 2, which spans 100
        // to 149.
        list = std::make_unique<TestList>(rows, 50, 200);
        list->screen.SetViewport(router);
        controller = std::make_unique<ScrollerPenController>(&list->scroller, cut);
        router->controller = controller.get();
    }
    // Moves the manual clock forward and delivers one time step of ms to everything registered in
    // the root.
    void Tick(int32_t ms) {
        now += ms;
        root.OnTime(now, ms);
    }
    // The pen always sits at x 100, inside the 320-pixel width, so only y decides the row.
    void Down(int16_t y) { pens->OnPenDown(100, y, 0); }
    void Drag(int16_t y) { pens->OnPenDrag(100, y, 0); }
    void Up(int16_t y) { pens->OnPenUp(100, y, 0); }
    // Negative once the content is pulled past its top.
    int16_t Offset() const { return list->Offset(); }

    TestApp* app = nullptr;
    Router* router = nullptr;
    VnPenManager* pens = nullptr;
    std::unique_ptr<TestList> list;
    std::unique_ptr<ScrollerPenController> controller;
    TimeSystem root;
    int32_t now = 0;
};

TEST_F(TouchScrollingTest, ATapRunsTheRowsCommandAndTheListStays) {
    MakeList();
    Down(120);
    EXPECT_EQ(ScrollerPenController::kPressed, controller->GetState());
    EXPECT_TRUE(list->rows[2]->IsPushed());
    Drag(122); // within 3 pixels: still a press
    Up(122);
    // 253 is the command TestList gives row 2, the row under y 120.
    EXPECT_EQ(std::vector<int32_t>({253}), router->commands);
    EXPECT_EQ(0, Offset());
}

TEST_F(TouchScrollingTest, MovingTenPixelsCancelsThePressAndScrolls) {
    MakeList();
    Down(120);
    Drag(130); // the first move only turns the press into a drag
    EXPECT_TRUE(list->rows[2]->IsPushed());
    EXPECT_EQ(ScrollerPenController::kDragAllowed, controller->GetState());
    // The finger goes from 130 back to 120. That 10-pixel step up moves the offset from 0 to 10.
    Drag(120); // the first real step: the content follows the finger up
    EXPECT_FALSE(list->rows[2]->IsPushed());
    EXPECT_FALSE(list->rows[2]->IsSelected());
    EXPECT_EQ(10, Offset());
    EXPECT_EQ(ScrollerPenController::kDragUp, controller->GetState());
    Up(120);
    EXPECT_TRUE(router->commands.empty());
}

TEST_F(TouchScrollingTest, PastAnEndTheContentMovesAtHalfSpeedWithACarry) {
    struct Case {
        const char* what;
        std::vector<int16_t> steps; // finger steps downwards from offset 0
        std::vector<int16_t> offsets;
    } const cases[] = {
        {"steps of 2", {2, 2, 2}, {-2, -3, -4}},
        {"odd steps carry", {2, 3, 3}, {-2, -3, -5}},
    };
    for (const Case& c : cases) {
        MakeList();
        int16_t y = 100;
        Down(y);
        Drag(static_cast<int16_t>(y + 10)); // past the press threshold
        y += 10;
        // Past the top each finger pixel moves the content half a pixel, with the remainder
        // carried. In the odd case the step of 3 moves 1 and keeps 1; that carry joins the next 3
        // to make 4, which moves 2, giving -5.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            y = static_cast<int16_t>(y + c.steps[i]);
            Drag(y);
            EXPECT_EQ(c.offsets[i], Offset()) << c.what << " step " << i;
        }
        Up(y);
        // Ends any spring-back so the next case starts from a still controller.
        controller->OnDelete();
    }
}

TEST_F(TouchScrollingTest, TheSpringBackEasesOutWithinSixHundredMilliseconds) {
    MakeList();
    Down(100);
    Drag(110);
    // 40 drags from 112 to 190. The first moves the content the full 2 pixels to -2. The other 39
    // are past the top and move 1 each, ending at -41.
    for (int16_t y = 112; y <= 190; y += 2) {
        Drag(y); // 2 pixels, then 1 pixel a step past the top
    }
    EXPECT_EQ(-41, Offset());
    Up(190); // the last step was 1 pixel: no glide, the spring back starts
    EXPECT_TRUE(controller->IsSpringingBack());
    EXPECT_FALSE(controller->GetHelper()->IsGliding());
    // target - (target - start) x q^3 / 10^6 with q = 100 - elapsed / 6.
    struct Sample {
        int32_t at;
        int16_t offset;
    } const samples[] = {{60, -29}, {300, -5}, {540, 0}};
    int32_t elapsed = 0;
    for (const Sample& s : samples) {
        while (elapsed < s.at) {
            Tick(10);
            elapsed += 10;
        }
        EXPECT_EQ(s.offset, Offset()) << s.at;
    }
    EXPECT_FALSE(controller->IsSpringingBack()) << "the content reached its place";
    controller->OnDelete();
}

TEST_F(TouchScrollingTest, ALongStretchSpringsBackInSixHundredMillisecondsWithoutOverflow) {
    MakeList(20);
    // With a start of -30000, the term 30000 x 100^3 is 3 x 10^10, beyond a 32-bit int. The test
    // still expects the content at 0 within 600 ms.
    list->content.OffsetTo(0, -30000); // far past the top
    // Starts the spring-back without any pen message, as the end of a scroll would.
    controller->OnScrollEnd();
    ASSERT_TRUE(controller->IsSpringingBack());
    int32_t elapsed = 0;
    // The 2000 ms cap makes a spring-back that never ends fail the test instead of hanging it.
    while (controller->IsSpringingBack() && elapsed < 2000) {
        Tick(10);
        elapsed += 10;
    }
    // Ticks are 10 ms, so the last one lands between 590 and 600.
    EXPECT_GT(elapsed, 580);
    EXPECT_LE(elapsed, 600);
    EXPECT_EQ(0, Offset());
}

TEST_F(TouchScrollingTest, TheLastStepDecidesTheGlide) {
    struct Case {
        int16_t step;
        bool glides;
        int32_t speed;
    } const cases[] = {{3, false, 0}, {4, true, 160}, {10, true, 400}};
    for (const Case& c : cases) {
        MakeList();
        Down(150);
        Drag(140);
        Drag(static_cast<int16_t>(140 - c.step));
        Up(static_cast<int16_t>(140 - c.step));
        EXPECT_EQ(c.glides, controller->GetHelper()->IsGliding()) << c.step;
        if (c.glides) {
            EXPECT_EQ(c.speed, static_cast<int32_t>(controller->GetHelper()->GetSpeed()));
            EXPECT_EQ(-1, controller->GetHelper()->GetDirection());
            const int16_t before = Offset();
            // At most 1000 ms of ticks, so a glide that never ends fails instead of looping.
            for (int i = 0; i < 100 && controller->GetHelper()->IsGliding(); ++i) {
                Tick(10);
            }
            EXPECT_FALSE(controller->GetHelper()->IsGliding());
            EXPECT_GT(Offset(), before) << c.step; // the content glided on, further down
        }
        controller->OnDelete();
    }
}

TEST_F(TouchScrollingTest, AGlideOfTenPixelsTravelsAboutAHundredAndFiftyPixels) {
    MakeList(20);
    // Twenty rows make 1000 pixels in a 200-pixel window. Starting at 100 leaves room for the
    // glide to run without reaching either end.
    list->content.OffsetTo(0, 100);
    Down(150);
    Drag(140);
    Drag(130);
    const int16_t before = Offset();
    Up(130);
    ASSERT_TRUE(controller->GetHelper()->IsGliding());
    EXPECT_EQ(400, static_cast<int32_t>(controller->GetHelper()->GetSpeed()));
    int32_t elapsed = 0;
    while (controller->GetHelper()->IsGliding()) {
        Tick(10);
        elapsed += 10;
    }
    EXPECT_NEAR(150, Offset() - before, 3);
    EXPECT_LE(elapsed, 750);
}

TEST_F(TouchScrollingTest, ListsThatFitNeverDragButRowsStillGetTheirMoves) {
    MakeList(3); // 150 pixels in a 200-pixel window
    // y 60 is row 1 (50 to 99) and y 100 is row 2. The drags carry the push from row 1 to row 2,
    // whose command is 253.
    Down(60);
    Drag(80);
    Drag(100);
    EXPECT_EQ(0, Offset());
    EXPECT_FALSE(list->rows[1]->IsPushed()) << "the row the pen left";
    EXPECT_TRUE(list->rows[2]->IsPushed()) << "the move reached the row under the pen";
    Up(100);
    EXPECT_EQ(std::vector<int32_t>({253}), router->commands);
}

TEST_F(TouchScrollingTest, TouchingDuringAGlideStopsIt) {
    MakeList(20);
    list->content.OffsetTo(0, 100);
    Down(150);
    Drag(140);
    Drag(130);
    Up(130);
    ASSERT_TRUE(controller->GetHelper()->IsGliding());
    // Part of the way into the glide, so it is still running when the pen comes down.
    Tick(50);
    Down(120); // inside the limits: the glide stops and the touched row is pressed
    EXPECT_FALSE(controller->GetHelper()->IsGliding());
    EXPECT_FALSE(controller->IsSpringingBack());
    EXPECT_EQ(ScrollerPenController::kPressed, controller->GetState());
    Up(120);
    EXPECT_EQ(1u, router->commands.size());
}

TEST_F(TouchScrollingTest, ATrackedRowWithASubtypeStaysSelectedAfterThePenGoesUp) {
    MakeList();
    // The subtype code decides whether a row stays selected after release: 14 keeps it selected, 0
    // does not. y 170 is row 3.
    list->rows[2]->SetSubtypeCode(14);
    Down(120);
    Up(120);
    EXPECT_TRUE(list->rows[2]->IsSelected());
    list->rows[3]->SetSubtypeCode(0);
    Down(170);
    Up(170);
    EXPECT_FALSE(list->rows[3]->IsSelected());
}

TEST_F(TouchScrollingTest, DeletingDuringASpringBackPutsTheContentAtItsTarget) {
    MakeList();
    Down(100);
    Drag(110);
    // After the threshold drag, the steps of 2 past the top leave the offset at -3. Up comes after
    // a 2-pixel step, below the 4 that glides, so a spring-back starts instead.
    Drag(112);
    Drag(114);
    Up(114);
    ASSERT_TRUE(controller->IsSpringingBack());
    controller->OnDelete();
    EXPECT_EQ(0, Offset());
    EXPECT_FALSE(controller->IsRegisteredInGlobalTime());
}

} // namespace
