/*
 * Tests of Viewport trees: hit testing, drawing order through scroll offsets and clips, child
 * reordering, the offset change needed to show a child, the rectangle channel, attach and detach
 * notifications, and loading from package bytes. Block is a leaf that draws its id as the red
 * value, so a RecordingContext's rectangles and the Order helper show which child drew or where it
 * sits. TestApp counts redraw requests and records pen-down messages that reach the application.
 * Loaded keeps the package bytes alive while the package reads them, and unloads the package on
 * destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

namespace {

using test::RecordingContext;

// A solid block that draws its rectangle with its id as the red value.
struct Block : Component {
    // Identifies the block: used as the red value when drawing and read back by Order.
    int id;
    explicit Block(int i, int16_t x, int16_t y, int16_t w, int16_t h) : id(i) {
        SetRect(x, y, w, h);
        // Pass-through components are skipped by hit testing, so blocks turn it off to be hit
        // themselves.
        SetPassThrough(false);
    }
    void OnDraw(DisplayContext& context) const override {
        context.DrawRectangle(GetLeft(), GetTop(), GetWidth(), GetHeight(), true, id, 0, 0, 255);
    }
};

struct TestApp : Application {
    // Reset to 0 just before the step under test, then compared with the expected number of
    // requests.
    int redraws = 0;
    std::vector<std::pair<Component*, int32_t>> received;
    void OnLowMemoryWarning() override {}
    // Counts the request, then still lets the base application handle it.
    void RequestRedraw() override {
        ++redraws;
        Application::RequestRedraw();
    }
    // Keeps only pen-down messages, with their sender and packed parameter, so a test can check
    // which leaf a message came from.
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kPenDown) {
            received.emplace_back(sender, param);
        }
        return 0;
    }
};

// Walks from the first child along the sibling links, so ids come out back-most first; the cast
// assumes every child is a Block.
std::vector<int> Order(const Viewport& v) {
    std::vector<int> ids;
    for (Component* c = v.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
        ids.push_back(static_cast<Block*>(c)->id);
    }
    return ids;
}

// Returns the block so tests can compare it with hit-test results or reorder it.
Block* Add(Viewport& parent, int id, int16_t x, int16_t y, int16_t w, int16_t h) {
    auto* b = new Block(id, x, y, w, h);
    b->SetViewport(&parent);
    return b;
}

TEST(Viewport, HitTesting) {
    Viewport root;
    root.SetRect(0, 0, 100, 100);
    root.SetPassThrough(false);
    Block* back = Add(root, 1, 0, 0, 50, 50);
    Block* front = Add(root, 2, 40, 40, 20, 20); // overlaps the back block at 40..49
    auto* hidden = new Viewport;
    hidden->SetRect(70, 0, 30, 30);
    hidden->SetVisible(false);
    hidden->SetViewport(&root);
    Add(*hidden, 3, 0, 0, 10, 10);
    auto* through = new Viewport; // pass-through by default, scrolled by (5, 0)
    through->SetRect(0, 70, 30, 30);
    through->OffsetTo(5, 0);
    through->SetViewport(&root);
    Block* inner = Add(*through, 4, 5, 0, 10, 10);

    struct Case {
        int x, y;
        Component* expected;
    } cases[] = {
        {45, 45, front},                   // front-most first
        {39, 39, back},     {49, 0, back}, // last column of the back block is inside
        {59, 59, front},                   // last pixel of the front block
        {60, 60, &root},                   // one past it
        {75, 5, &root},                    // a hidden subtree hides its children too
        {2, 72, inner},                    // content coordinates: 2 + 5 scroll = 7 inside [5, 14]
        {20, 90, &root},                   // pass-through viewport is never hit itself
        {100, 10, nullptr},                // outside the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(root.GetHitTestComponent(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)),
                  c.expected);
    }
    // With the root pass-through as well, a point over no child yields nullptr instead of the
    // root.
    root.SetPassThrough(true);
    EXPECT_EQ(root.GetHitTestComponent(90, 90), nullptr);
    // An empty viewport is pass-through by default, so it is hit only once that is turned off.
    Viewport empty;
    empty.SetRect(0, 0, 10, 10);
    EXPECT_EQ(empty.GetHitTestComponent(5, 5), nullptr);
    empty.SetPassThrough(false);
    EXPECT_EQ(empty.GetHitTestComponent(5, 5), &empty);
}

TEST(Viewport, DrawsChildrenBackMostFirstThroughOffsetAndClip) {
    RecordingContext context;
    Viewport root;
    root.SetRect(0, 0, 320, 480);
    auto* scrolled = new Viewport;
    scrolled->SetRect(10, 20, 50, 40);
    scrolled->OffsetTo(5, 5);
    scrolled->SetClipping(true);
    scrolled->SetViewport(&root);
    Add(*scrolled, 1, 0, 0, 30, 30);
    // This hidden child records no rectangle, which is why three rectangles are expected: 1 and 3
    // from the scrolled viewport, then 4, added to the root after it.
    Add(*scrolled, 2, 20, 20, 30, 30)->SetVisible(false);
    Add(*scrolled, 3, 10, 10, 30, 30);
    Add(root, 4, 0, 0, 5, 5);

    root.OnDraw(context);
    ASSERT_EQ(context.rectangles.size(), 3u);
    EXPECT_EQ(context.rectangles[0].r, 1);
    EXPECT_EQ(context.rectangles[1].r, 3);
    EXPECT_EQ(context.rectangles[2].r, 4);
    // Child 1 at content (0, 0) appears at 10 - 5, 20 - 5.
    EXPECT_EQ(context.rectangles[0].x + context.rectangles[0].originX, 5);
    EXPECT_EQ(context.rectangles[0].y + context.rectangles[0].originY, 15);
    // The clip is the viewport's own rectangle on screen while its children draw...
    const int clip[4] = {10, 20, 50, 40};
    EXPECT_TRUE(std::equal(clip, clip + 4, context.rectangles[1].clip));
    // ...and the previous one afterwards; the origin is back at (0, 0).
    const int screen[4] = {0, 0, 320, 480};
    EXPECT_TRUE(std::equal(screen, screen + 4, context.rectangles[2].clip));
    EXPECT_EQ(context.GetOriginX(), 0);
    EXPECT_EQ(context.GetOriginY(), 0);
}

// A hidden viewport draws nothing, also when it is drawn directly rather than by its parent
// (as a game scene draws its marked components over the tree).
TEST(Viewport, AHiddenViewportDrawnDirectlyDrawsNothing) {
    RecordingContext context;
    Viewport panel;
    panel.SetRect(60, 120, 200, 60);
    Add(panel, 1, 0, 0, 200, 60);
    panel.SetVisible(false);
    panel.OnDraw(context);
    EXPECT_TRUE(context.rectangles.empty());
    panel.SetVisible(true);
    panel.OnDraw(context);
    EXPECT_EQ(context.rectangles.size(), 1u);
}

TEST(Viewport, ClippedViewportOutsideTheClipDrawsNothing) {
    RecordingContext context;
    // The clip spans x 0..100 while the viewport starts at x 150, so it draws nothing and must
    // leave the clip width and origin as they were.
    context.SetAbsoluteClippingRect(0, 0, 100, 100);
    Viewport v;
    v.SetRect(150, 0, 50, 50);
    v.SetClipping(true);
    Add(v, 1, 0, 0, 10, 10);
    v.OnDraw(context);
    EXPECT_TRUE(context.rectangles.empty());
    EXPECT_EQ(context.GetClipWidth(), 100);
    EXPECT_EQ(context.GetOriginX(), 0);
}

TEST(Viewport, Reordering) {
    TestApp app;
    auto* v = new Viewport;
    v->SetViewport(&app);
    Block* one = Add(*v, 1, 0, 0, 1, 1);
    Add(*v, 2, 0, 0, 1, 1);
    Block* three = Add(*v, 3, 0, 0, 1, 1);
    // Front means last in child order: 1, 2, 3 becomes 2, 3, 1.
    v->BringComponentToFront(*one);
    EXPECT_EQ(Order(*v), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(v->GetLastChild(), one);
    // Back means first: 2, 3, 1 becomes 3, 2, 1.
    v->SendComponentToBack(*three);
    EXPECT_EQ(Order(*v), (std::vector<int>{3, 2, 1}));
    // The same move asked of the child itself: 3, 2, 1 becomes 2, 1, 3.
    three->BringToFront();
    EXPECT_EQ(Order(*v), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(v->GetChildCount(), 3);
    EXPECT_EQ(v->GetChild(0), v->GetFirstChild());
    // A negative index gives the first child rather than nullptr.
    EXPECT_EQ(v->GetChild(-4), v->GetFirstChild());
    EXPECT_EQ(v->GetChild(2), three);

    auto* single = new Viewport;
    single->SetViewport(&app);
    Block* only = Add(*single, 9, 0, 0, 1, 1);
    app.redraws = 0;
    // Moving the only child changes nothing, and no redraw is requested.
    single->BringComponentToFront(*only);
    single->SendComponentToBack(*only);
    EXPECT_EQ(app.redraws, 0);
    EXPECT_EQ(single->GetFirstChild(), only);
    EXPECT_EQ(single->GetLastChild(), only);
}

TEST(Viewport, RequiredOffsetChange) {
    // The view is 100 wide. A block at 150, 30 wide, ends at 180, so the offset must grow by 80;
    // one at -20 needs -20; one already inside needs 0. A block 150 wide cannot fit: it stays
    // aligned at its start (0), or with alignEnd its end is shown, 150 - 100 = 50.
    struct Case {
        int16_t left, width;
        bool alignEnd;
        int16_t expected;
    } cases[] = {
        {150, 30, false, 80}, {-20, 30, false, -20}, {10, 30, false, 0},
        {0, 150, false, 0},   {0, 150, true, 50},
    };
    for (const Case& c : cases) {
        Viewport v;
        v.SetRect(0, 0, 100, 100);
        Block* b = Add(v, 1, c.left, 0, c.width, 10);
        Vector2<short> change;
        v.GetRequiredOffsetChange(change, b, c.alignEnd);
        EXPECT_EQ(change.x, c.expected) << c.left << " " << c.width << " " << c.alignEnd;
        EXPECT_EQ(change.y, 0);
    }
    // Through an intermediate scrolled viewport, and for a component outside the tree.
    Viewport outer;
    outer.SetRect(0, 0, 100, 100);
    auto* inner = new Viewport;
    inner->SetRect(0, 200, 100, 100);
    inner->OffsetTo(0, 50);
    inner->SetViewport(&outer);
    Block* deep = Add(*inner, 1, 0, 60, 10, 10); // 200 - 50 + 60 = 210 in outer's content
    Vector2<short> change;
    outer.GetRequiredOffsetChange(change, deep, false);
    // The block spans 210..220 in the outer content, and the outer view is 100 high: 220 - 100 =
    // 120.
    EXPECT_EQ(change.y, 120);
    // Not in the tree, so no offset change is computed.
    Block stranger(2, 500, 500, 5, 5);
    outer.GetRequiredOffsetChange(change, &stranger, false);
    EXPECT_EQ(change, Vector2<short>(0, 0));
}

TEST(Viewport, ChangeOffsetToShowAVisibleChildStillRedraws) {
    TestApp app;
    struct Counting : Viewport {
        int changes = 0;
        void OnOffsetChange() override { ++changes; }
    };
    auto* v = new Counting;
    v->SetRect(0, 0, 100, 100);
    v->SetViewport(&app);
    Block* b = Add(*v, 1, 10, 10, 10, 10);
    app.redraws = 0;
    // The block is already visible, so the offset stays (0, 0), yet the offset change is still
    // reported once and one redraw is requested.
    v->ChangeOffsetToShow(b, false);
    EXPECT_EQ(v->changes, 1);
    EXPECT_EQ(app.redraws, 1);
    EXPECT_EQ(v->GetOffset(), Vector2<short>(0, 0));
}

TEST(Viewport, RectangleChannelKeepsChildrenInPlace) {
    Viewport v;
    v.SetRect(0, 0, 100, 100);
    Block* b = Add(v, 1, 20, 20, 5, 5);
    const int16_t before = b->GetAbsoluteLeft();
    const int32_t rect[4] = {10, 0, 100, 100};
    // The rectangle moves right by 10 and the offset grows by 10 too, so the child stays at the
    // same absolute position on screen.
    ASSERT_TRUE(v.ApplyChannelValue(Channel::kViewportRect, rect));
    EXPECT_EQ(v.GetLeft(), 10);
    EXPECT_EQ(v.GetOffset().x, 10);
    EXPECT_EQ(b->GetAbsoluteLeft(), before);
    int32_t out[4] = {};
    // The channel is four values, left first.
    EXPECT_EQ(v.GetChannelValue(Channel::kViewportRect, out), 4);
    EXPECT_EQ(out[0], 10);
}

TEST(Viewport, AttachAndDetachNotifyChildrenThenTheViewport) {
    TestApp app;
    std::vector<std::string> log;
    struct Noting : Viewport {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void OnAttach(bool attached) override {
            log->push_back(name + (attached ? "+" : "-"));
            Viewport::OnAttach(attached);
        }
        int32_t OnMsg(Component*, int32_t id, int32_t param) override {
            if (id == FrameworkMsg::kAttached) {
                log->push_back(name + " msg " + std::to_string(param));
            }
            return id == FrameworkMsg::kAttached ? 1 : 0;
        }
    };
    auto* outer = new Noting;
    outer->log = &log;
    outer->name = "outer";
    auto* inner = new Noting;
    inner->log = &log;
    inner->name = "inner";
    inner->SetViewport(outer);
    EXPECT_TRUE(log.empty()); // not in the application's tree yet
    outer->SetViewport(&app);
    // On attach, the viewport's own OnAttach runs before its children's; the attached messages
    // then go innermost first, with param 1.
    EXPECT_EQ(log, (std::vector<std::string>{"outer+", "inner+", "inner msg 1", "outer msg 1"}));
    log.clear();
    outer->SetViewport(nullptr);
    // Detaching keeps the same order, with param 0 in the messages.
    EXPECT_EQ(log, (std::vector<std::string>{"outer-", "inner-", "inner msg 0", "outer msg 0"}));
    // Once detached from the application, the test deletes the outer viewport itself.
    delete outer;
}

// ---------------------------------------------------------------------------------------------
// Package form

struct Loaded {
    // Declared before the stream so the buffer exists when the stream is built on it; reordering
    // these members would hand the stream an unbuilt vector.
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    // Unloads before the stream and bytes are destroyed; members are destroyed in reverse order,
    // so the bytes outlive the package.
    ~Loaded() { package.Unload(); }
};

// Component fields, then the viewport fields with the child count.
PackageWriter& ViewportBody(PackageWriter& w, int16_t x, int16_t y, int16_t width, int16_t height,
                            int8_t flags, int16_t children, int16_t scrollX = 0) {
    // Field order: rectangle, flags, horizontal then vertical scroll, a zero byte, a -1 byte (read
    // back as the subtype code), then the child count. In these tests bit 0 of the flags makes the
    // component visible and bit 1 makes it pass-through.
    return w.Int16(x)
        .Int16(y)
        .Int16(width)
        .Int16(height)
        .Int8(flags)
        .Int16(scrollX)
        .Int16(0)
        .Int8(0)
        .Int8(-1)
        .Int16(children);
}

TEST(Viewport, TreeReadFromAPackageRoutesAPenMessageToTheRightLeaf) {
    // Registers the component types first so the package can create the Viewport entries it reads.
    RegisterComponentTypes();
    PackageWriter w;
    w.Entry().Inline(Viewport::kTypeId);
    ViewportBody(w, 0, 0, 320, 480, 1, 3, 0);
    // Three leaves, back-most first; visible and not pass-through (flags 1).
    w.Inline(Viewport::kTypeId);
    ViewportBody(w, 0, 0, 200, 200, 1, 0);
    w.Inline(Viewport::kTypeId);
    ViewportBody(w, 100, 100, 200, 200, 1, 0);
    w.Inline(Viewport::kTypeId);
    ViewportBody(w, 10, 300, 50, 50, 3, 0); // pass-through
    Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* tree = static_cast<Viewport*>(loaded.package.GetEntryPoint(0));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetChildCount(), 3);
    EXPECT_EQ(tree->GetChild(0)->GetRect(), VnRect(0, 0, 200, 200));
    EXPECT_EQ(tree->GetChild(1)->GetRect(), VnRect(100, 100, 200, 200));
    EXPECT_EQ(tree->GetChild(2)->GetRect(), VnRect(10, 300, 50, 50));
    EXPECT_TRUE(tree->GetChild(2)->IsPassThrough());
    EXPECT_FALSE(tree->GetChild(0)->IsPassThrough());
    // A tree read from a package has no parent until it is attached below.
    EXPECT_EQ(tree->GetViewport(), nullptr);

    TestApp app;
    tree->SetViewport(&app);
    // (150, 150) lies in both leaves: the later one is in front.
    Component* hit = app.GetHitTestComponent(150, 150);
    EXPECT_EQ(hit, tree->GetChild(1));
    const int32_t param = PackPenParam(150, 150, 0);
    // The message is sent to the hit leaf itself, and the application's OnMsg records it with that
    // leaf as sender and the same parameter.
    hit->SendMsg(hit, FrameworkMsg::kPenDown, param);
    ASSERT_EQ(app.received.size(), 1u);
    EXPECT_EQ(app.received[0].first, tree->GetChild(1));
    EXPECT_EQ(app.received[0].second, param);
    EXPECT_EQ(app.GetHitTestComponent(20, 310), tree); // the pass-through leaf is skipped
    // The tree is detached because app, declared after loaded, is destroyed before the package
    // that owns the tree.
    tree->SetViewport(nullptr);
}

TEST(Viewport, PackageWithoutChildrenOrWithANullChild) {
    RegisterComponentTypes();
    {
        PackageWriter w;
        w.Entry().Inline(Viewport::kTypeId);
        // Flags 2 means not visible and pass-through; the scroll offset is 7.
        ViewportBody(w, 1, 2, 3, 4, 2, 0, 7);
        Loaded loaded(w.Finish());
        ASSERT_TRUE(loaded.package.IsLoaded());
        auto* v = static_cast<Viewport*>(loaded.package.GetEntryPoint(0));
        EXPECT_EQ(v->GetChildCount(), 0);
        EXPECT_FALSE(v->IsVisible());
        EXPECT_TRUE(v->IsPassThrough());
        EXPECT_EQ(v->GetOffset().x, 7);
        EXPECT_EQ(v->GetSubtypeCode(), -1);
    }
    {
        PackageWriter w;
        w.Entry().Inline(Viewport::kTypeId);
        // One child is announced but the child written is null, so loading fails.
        ViewportBody(w, 0, 0, 10, 10, 1, 1).Null();
        Loaded loaded(w.Finish());
        EXPECT_FALSE(loaded.package.IsLoaded());
        EXPECT_TRUE(loaded.package.HasLoadFailed());
    }
    {
        // A child that is not a component (a plain int32) is refused.
        PackageWriter w;
        w.Entry().Inline(Viewport::kTypeId);
        ViewportBody(w, 0, 0, 10, 10, 1, 1).Inline(5).Int32(3);
        Loaded loaded(w.Finish());
        EXPECT_FALSE(loaded.package.IsLoaded());
    }
}

} // namespace
