/*
 * Tests for the component tree. They cover how a message climbs from a leaf through OnMsg,
 * OnDefaultMsg and each parent to the application root, and when moves, resizes and visibility
 * changes ask the root for a redraw. They also cover geometry and depth in nested viewports,
 * channel values read and written directly and through a Controller, focus and pen capture when
 * components leave the tree, and the class records. TestApp is the root: it counts RequestRedraw
 * calls and still passes them on. Probe is a leaf that logs each message into a shared vector,
 * with a tag naming where it arrived, so order can be checked across components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/Controller.h"
#include "graphics/Component.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"

namespace {

// One logged message: where holds the handler tag, and the other fields hold the arguments as
// received, so a test can check they pass unchanged.
struct Call {
    std::string where;
    Component* sender;
    int32_t id;
    int32_t param;
};

// The application root with a redraw counter and a record of what reaches it.
struct TestApp : Application {
    int redraws = 0;
    std::vector<Call> calls;
    void OnLowMemoryWarning() override {}
    void RequestRedraw() override {
        ++redraws;
        // Counts the request, then forwards it so the base behaviour is kept.
        Application::RequestRedraw();
    }
    // Logs messages that reach the root under the tag "root" and returns 0.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        calls.push_back({"root", sender, id, param});
        return 0;
    }
};

// A leaf that records its messages and answers with chosen results.
struct Probe : Component {
    std::string name;
    // Not owned; the probes and the root can share one log, so the order across them is kept.
    std::vector<Call>* log;
    // Return values for OnMsg and OnDefaultMsg; the tests set them to choose whether a message
    // stops at the leaf.
    int32_t msgResult = 0;
    int32_t defaultResult = 0;
    int visibilityChanges = 0;
    Probe(std::string n, std::vector<Call>* l) : name(std::move(n)), log(l) {}
    void OnDraw(DisplayContext&) const override {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        log->push_back({name + ".OnMsg", sender, id, param});
        return msgResult;
    }
    int32_t OnDefaultMsg(Component* sender, int32_t id, int32_t param) override {
        log->push_back({name + ".OnDefaultMsg", sender, id, param});
        return defaultResult;
    }
    void OnVisibilityChange() override { ++visibilityChanges; }
};

TEST(Component, UnhandledMessageReachesTheRootWithSenderAndParameterUnchanged) {
    TestApp app;
    auto* middle = new Viewport;
    middle->SetViewport(&app);
    auto* leaf = new Probe("leaf", &app.calls);
    leaf->SetViewport(middle);
    Probe origin("origin", &app.calls);
    app.calls.clear(); // the attach notifications

    // Both leaf handlers return 0, so the message goes on through the middle Viewport, which logs
    // nothing, to the root; the root's 0 is the result.
    EXPECT_EQ(leaf->SendMsg(&origin, -50, 0x12345678), 0);
    ASSERT_EQ(app.calls.size(), 3u);
    EXPECT_EQ(app.calls[0].where, "leaf.OnMsg");
    EXPECT_EQ(app.calls[1].where, "leaf.OnDefaultMsg");
    EXPECT_EQ(app.calls[2].where, "root");
    EXPECT_EQ(app.calls[2].sender, &origin);
    EXPECT_EQ(app.calls[2].param, 0x12345678);
    EXPECT_EQ(app.calls[2].id, -50);
}

TEST(Component, OnMsgPreemptsOnDefaultMsgAndTheParents) {
    TestApp app;
    auto* leaf = new Probe("leaf", &app.calls);
    leaf->SetViewport(&app);
    leaf->msgResult = 7;
    leaf->defaultResult = 9;
    // A nonzero OnMsg result is returned at once, so neither OnDefaultMsg nor the root sees the
    // message.
    EXPECT_EQ(leaf->SendMsg(nullptr, -1, 0), 7);
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].where, "leaf.OnMsg");

    app.calls.clear();
    leaf->msgResult = 0;
    // With OnMsg at 0, OnDefaultMsg runs and its nonzero 9 ends the climb, so the root is not
    // reached.
    EXPECT_EQ(leaf->SendMsg(nullptr, -1, 0), 9);
    ASSERT_EQ(app.calls.size(), 2u);
    EXPECT_EQ(app.calls[1].where, "leaf.OnDefaultMsg");
}

TEST(Component, RedrawRule) {
    enum Action { kMove, kResize, kCenter, kHide, kShow, kSameVisibility, kPassThrough };
    struct Case {
        const char* what;
        bool visible;
        Action action;
        int redraws;
    } cases[] = {
        {"move visible", true, kMove, 2},
        {"move hidden", false, kMove, 0},
        {"resize visible", true, kResize, 2},
        {"resize hidden", false, kResize, 0},
        {"centre hidden", false, kCenter, 0},
        {"hide visible: once, before", true, kHide, 1},
        {"show hidden: once, after", false, kShow, 1},
        {"visible unchanged", true, kSameVisibility, 0},
        {"hidden unchanged", false, kSameVisibility, 0},
        {"pass-through flag", true, kPassThrough, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        std::vector<Call> log;
        auto* probe = new Probe("p", &log);
        probe->SetVisible(c.visible);
        probe->SetViewport(&app);
        // The counters are reset after attaching, so only the action below is measured.
        app.redraws = 0;
        probe->visibilityChanges = 0;
        switch (c.action) {
        case kMove:
            probe->SetTopLeft(5, 6);
            break;
        case kResize:
            probe->SetSize(5, 6);
            break;
        case kCenter:
            probe->SetCenter(5, 6);
            break;
        case kHide:
            probe->SetVisible(false);
            break;
        case kShow:
            probe->SetVisible(true);
            break;
        case kSameVisibility:
            probe->SetVisible(c.visible);
            break;
        case kPassThrough:
            probe->SetPassThrough(false);
            break;
        }
        // A visible probe that moves or resizes asks for two redraws and a hidden one asks for
        // none. A hide or show asks once, and repeating the same visibility or setting the
        // pass-through flag asks for nothing.
        EXPECT_EQ(app.redraws, c.redraws);
        // OnVisibilityChange fires only on a real hide or show.
        EXPECT_EQ(probe->visibilityChanges, (c.action == kHide || c.action == kShow) ? 1 : 0);
    }
}

TEST(Component, GeometryAndDepth) {
    TestApp app;
    std::vector<Call> log;
    Probe detached("d", &log);
    // A component with no parent has depth 1, and each parent adds one, as view 2 and child 3 show
    // below.
    EXPECT_EQ(detached.GetDepth(), 1);
    // Right and bottom are inclusive: 10 + 7 - 1 = 16 and 20 + 5 - 1 = 24.
    detached.SetRect(10, 20, 7, 5);
    EXPECT_EQ(detached.GetRight(), 16);
    EXPECT_EQ(detached.GetBottom(), 24);
    detached.SetCenter(0, 0); // 7 / 2 and 5 / 2 truncate
    EXPECT_EQ(detached.GetLeft(), -3);
    EXPECT_EQ(detached.GetTop(), -2);

    auto* view = new Viewport;
    view->SetRect(100, 50, 80, 80);
    // The view's content offset is subtracted from child positions: absolute left is 100 + 15 - 10
    // = 105 and absolute top is 50 + 40 - 30 = 60.
    view->OffsetTo(10, 30);
    view->SetViewport(&app);
    auto* child = new Probe("c", &log);
    child->SetRect(15, 40, 5, 5);
    child->SetViewport(view);
    EXPECT_EQ(view->GetDepth(), 2);
    EXPECT_EQ(child->GetDepth(), 3);
    EXPECT_EQ(child->GetAbsoluteLeft(), 100 + 15 - 10);
    EXPECT_EQ(child->GetAbsoluteTop(), 50 + 40 - 30);
    EXPECT_TRUE(app.IsSelfOrAncestorOf(child));
    EXPECT_TRUE(child->IsSelfOrAncestorOf(child));
    // The check holds for the component itself and its ancestors, but not for a child asked about
    // its parent.
    EXPECT_FALSE(child->IsSelfOrAncestorOf(view));
}

TEST(Component, ChannelValues) {
    std::vector<Call> log;
    Probe p("p", &log);
    p.SetRect(0, 0, 10, 10);
    const int32_t size[2] = {4, 6};
    // The centred size keeps the centre of the 10 x 10 rect at (5, 5): left is 5 - 4/2 = 3 and top
    // is 5 - 6/2 = 2.
    ASSERT_TRUE(p.ApplyChannelValue(Channel::kCentredSize, size));
    EXPECT_EQ(p.GetRect(), VnRect(3, 2, 4, 6));

    int32_t out[4] = {};
    // GetChannelValue returns how many values it wrote: 2 for a size, 1 for visibility and 0 for a
    // channel the component does not handle.
    EXPECT_EQ(p.GetChannelValue(Channel::kCentredSize, out), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 6);
    const int32_t rect[4] = {-1, -2, 30, 40};
    ASSERT_TRUE(p.ApplyChannelValue(Channel::kRect, rect));
    EXPECT_EQ(p.GetRect(), VnRect(-1, -2, 30, 40));
    const int32_t hidden[1] = {0};
    ASSERT_TRUE(p.ApplyChannelValue(Channel::kVisibility, hidden));
    EXPECT_FALSE(p.IsVisible());
    EXPECT_EQ(p.GetChannelValue(Channel::kVisibility, out), 1);
    EXPECT_EQ(out[0], 0);
    // Channels of other classes are not the component's.
    EXPECT_EQ(p.GetChannelValue(Channel::kOpacity, out), 0);
    EXPECT_FALSE(p.ApplyChannelValue(Channel::kViewportRect, rect));
}

TEST(Component, ControllerReadsAndAppliesChannels) {
    TestApp app;
    std::vector<Call> log;
    auto* p = new Probe("p", &log);
    p->SetRect(10, 20, 30, 40);
    p->SetViewport(&app);
    Controller controller;
    controller.SetControlParameters(p, Channel::kPosition);
    p->ControlValue(Channel::kPosition, false, &controller);
    int32_t reported[4] = {};
    controller.GetControlledValue(reported, 4); // absolute: the animated value, still 0
    controller.SetIsAbsolute(false);
    controller.GetControlledValue(reported, 2); // relative: current (reported) + animated
    // The animated value is still 0, so the relative reading is just the rect's current top-left.
    EXPECT_EQ(reported[0], 10);
    EXPECT_EQ(reported[1], 20);
    controller.SetIsAbsolute(true);
    controller.GetAnimatedValue()[0] = 5;
    controller.GetAnimatedValue()[1] = -7;
    app.redraws = 0;
    p->ControlValue(Channel::kPosition, true, &controller);
    // The absolute animated value (5, -7) becomes the new top-left and the size stays; the root
    // counts two redraws, as for a visible move in RedrawRule.
    EXPECT_EQ(p->GetRect(), VnRect(5, -7, 30, 40));
    EXPECT_EQ(app.redraws, 2);
    // Visibility follows the controller's bool reading; unknown channels do nothing.
    controller.GetAnimatedValue()[0] = 2;
    p->ControlValue(Channel::kVisibility, true, &controller);
    EXPECT_FALSE(p->IsVisible());
    p->ControlValue(Channel::kColor, true, &controller);
    EXPECT_EQ(p->GetRect(), VnRect(5, -7, 30, 40));
}

TEST(Component, DetachingTheFocusGivesItBackToTheApplication) {
    TestApp app;
    std::vector<Call> log;
    auto* view = new Viewport;
    view->SetViewport(&app);
    auto* leaf = new Probe("leaf", &log);
    leaf->SetViewport(view);
    leaf->TakeFocus();
    EXPECT_EQ(app.GetCurrentFocus(), leaf);
    EXPECT_TRUE(view->DescendentOrSelfHasFocus());

    view->SetViewport(nullptr); // the whole branch leaves the tree
    // Detaching a branch that holds the focus hands the focus back to the root application.
    EXPECT_EQ(app.GetCurrentFocus(), &app);
    // Once detached, the view is deleted here by the test.
    delete view;
}

TEST(Component, DestroyingThePenCaptureLeavesItWithTheApplication) {
    TestApp app;
    std::vector<Call> log;
    auto* leaf = new Probe("leaf", &log);
    leaf->SetViewport(&app);
    app.SetPenCapture(leaf);
    delete leaf;
    // Deleting an attached child removes it from the root's children and resets the pen capture to
    // the root.
    EXPECT_EQ(app.GetPenCapture(), &app);
    EXPECT_EQ(app.GetChildCount(), 0);
}

TEST(Component, ClassRecordsLinkTheComponentClasses) {
    TestApp app;
    EXPECT_TRUE(IsKindOf(app.GetClass(), Component::AsClass()));
    // The application's class record is Viewport's own, and its type id is 68.
    EXPECT_EQ(app.GetClass(), Viewport::AsClass());
    EXPECT_EQ(app.GetTypeID(), 68);
    EXPECT_NE(AsKind<Viewport>(static_cast<Component*>(&app)), nullptr);
    std::vector<Call> log;
    Probe p("p", &log);
    // AsKind gives null when the class is not the asked kind: a plain Probe is a Component and a
    // TimeControlled but not a Viewport.
    EXPECT_EQ(AsKind<Viewport>(static_cast<Component*>(&p)), nullptr);
    EXPECT_TRUE(IsKindOf(p.GetClass(), TimeControlled::AsClass()));
}

} // namespace
