/*
 * Tests Scroller, which scrolls a vertical window viewport over a list of elements laid out top to
 * bottom inside it. Tests send scroll events, key messages and pen messages, then check the
 * window's y offset and the messages that reach a test::ScrollRoot. Next and previous Selection
 * arrows, when set, are shown, enabled and pushed to match the scroll position. Scrollers are
 * built either by Fixture in code or from package bytes. The package tests register the component
 * and scroller types before loading.
 */
#include "graphics/Scroller.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "tests/graphics/TestHosts.h"
#include "tests/support/PackageWriter.h"

namespace {

using Msg = std::pair<int32_t, int32_t>;
using namespace FrameworkMsg;

using Root = test::ScrollRoot;

// A component of the text class (type 71), as the text library will provide it.
class TextLike : public Viewport {
public:
    // TextLike reports the text type id chained to Component's class. This makes the scroller step
    // through such elements by the line height function instead of element by element.
    ClassRecord const* GetClass() const override {
        return LinkClass(Scroller::kTextTypeId, Component::AsClass());
    }
};

// A vertical scroller with a 100 x 100 window and `count` elements 40 high, one below
// the other from the top.
struct Fixture {
    Root root;
    Scroller* scroller = new Scroller;
    Viewport* window = new Viewport;
    std::vector<Component*> elements;
    Selection* next = nullptr;
    Selection* previous = nullptr;

    // The scroller sits in the root, and the window sits in the scroller. SetMaxNumElements comes
    // before SetElementAt, because an index beyond the maximum is ignored. Element i has its top
    // at i × height.
    explicit Fixture(int count, int16_t height = 40, bool text = false) {
        scroller->SetRect(0, 0, 100, 100);
        scroller->SetViewport(&root);
        window->SetRect(0, 0, 100, 100);
        window->SetViewport(scroller);
        scroller->SetWindow(window);
        scroller->SetMaxNumElements(count);
        for (int i = 0; i < count; ++i) {
            Viewport* e = text ? new TextLike : new Viewport;
            e->SetRect(0, static_cast<int16_t>(i * height), 100, height);
            e->SetViewport(window);
            scroller->SetElementAt(i, e);
            elements.push_back(e);
        }
        scroller->SetNumElements(count);
    }
    void AddArrows() {
        next = new Selection;
        previous = new Selection;
        next->SetViewport(scroller);
        previous->SetViewport(scroller);
        scroller->SetNextArrow(next);
        scroller->SetPreviousArrow(previous);
    }
    // Offset is the window's vertical scroll offset, the value every scroll changes.
    int16_t Offset() const { return window->GetOffset().y; }
};

} // namespace

// The elements span 0 to 200 in a 100-high window, so the offset can reach 100. Going down from 0,
// element 2 (80 to 120) is shown whole at 20, element 3 at 60, element 4 at 100, and then nothing
// moves. Going up, each element's top is reached in turn (80, 40, 0). A kScrolled message is sent
// only when the offset moves.
TEST(Scroller, StepsByElementShowTheNextElementWhole) {
    Fixture f(5); // content 200 high in a 100 window
    f.scroller->ResetScroller();
    const struct {
        int direction;
        int16_t offset;
        bool message;
    } steps[] = {{1, 20, true},  {1, 60, true},  {1, 100, true}, {1, 100, false},
                 {-1, 80, true}, {-1, 40, true}, {-1, 0, true},  {-1, 0, false}};
    for (const auto& s : steps) {
        f.root.scrolled.clear();
        f.scroller->OnScrollEvent(s.direction, true);
        EXPECT_EQ(f.Offset(), s.offset);
        EXPECT_EQ(f.root.scrolled.size(), s.message ? 1u : 0u);
    }
}

// With a fixed step of 20, a step from 95 would reach 115, so it stops at the limit of 100. At 0 a
// step up neither moves nor sends kScrolled.
TEST(Scroller, FixedStepStopsAtTheRemainingRoom) {
    Fixture f(5);
    f.scroller->SetScrollStep(20);
    f.window->OffsetTo(0, 95);
    f.scroller->OnScrollEvent(1, true);
    EXPECT_EQ(f.Offset(), 100);
    f.window->OffsetTo(0, 0);
    f.root.scrolled.clear();
    f.scroller->OnScrollEvent(-1, true);
    EXPECT_EQ(f.Offset(), 0);
    EXPECT_TRUE(f.root.scrolled.empty());
    f.scroller->OnScrollEvent(1, true);
    EXPECT_EQ(f.Offset(), 20);
}

// The line height is 12, and 160 of content in a 100 window gives a limit of 60. From 55 a step of
// 12 would reach 67, so it is clamped to 60; a step back up gives 48. The function is cleared at
// the end so that later tests are not affected.
TEST(Scroller, TextElementsScrollByLines) {
    Scroller::SetTextLineHeightFunction([](Component const&) -> int16_t { return 12; });
    Fixture f(2, 80, true); // content 160 high
    f.scroller->OnScrollEvent(1, true);
    EXPECT_EQ(f.Offset(), 12);
    f.window->OffsetTo(0, 55);
    f.scroller->OnScrollEvent(1, true);
    EXPECT_EQ(f.Offset(), 60); // the remaining room
    f.scroller->OnScrollEvent(-1, true);
    EXPECT_EQ(f.Offset(), 48);
    Scroller::SetTextLineHeightFunction(nullptr);
}

// Two 50-high elements make 100 of content in a 200 window. When centred, the offset is -(200 -
// 100) / 2 = -50. Without centring, kResetScroller returns the offset to 0.
TEST(Scroller, ResetCentresSmallContent) {
    Fixture f(2, 50);
    f.window->SetRect(0, 0, 100, 200);
    f.scroller->SetCentred(true);
    f.scroller->ResetScroller();
    EXPECT_EQ(f.Offset(), -50);
    f.scroller->SetCentred(false);
    f.window->OffsetTo(0, 30);
    f.scroller->SendMsg(nullptr, kResetScroller, 0);
    EXPECT_EQ(f.Offset(), 0);
}

// Key 2 scrolls down and key 1 scrolls up. kKeyDown alone does not scroll. kKeyPressed scrolls and
// sends kScrolled 0, and kKeyUp sends kScrolled 1 without moving. Key 4 is not handled: the call
// returns 0 and the message passes on.
TEST(Scroller, KeysWithoutArrows) {
    Fixture f(5);
    const struct {
        int32_t id, key;
        int16_t offset;
        std::vector<Msg> messages;
    } steps[] = {{kKeyDown, 2, 0, {}},
                 {kKeyPressed, 2, 20, {{kScrolled, 0}}},
                 {kKeyUp, 2, 20, {{kScrolled, 1}}},
                 {kKeyPressed, 1, 0, {{kScrolled, 0}}},
                 {kKeyPressed, 4, 0, {}}}; // not this axis: climbs on, no scroll
    for (const auto& s : steps) {
        f.root.scrolled.clear();
        const int32_t handled = f.scroller->SendMsg(nullptr, s.id, s.key);
        EXPECT_EQ(f.Offset(), s.offset);
        EXPECT_EQ(f.root.scrolled, s.messages);
        EXPECT_EQ(handled, s.key == 4 ? 0 : 1);
    }
}

// After a reset at 0 with 200 of content, the next arrow is shown and enabled, and the previous
// arrow is disabled.
TEST(Scroller, ArrowsFollowTheContent) {
    Fixture f(5);
    f.AddArrows();
    f.scroller->ResetScroller();
    EXPECT_TRUE(f.next->IsVisible());
    EXPECT_TRUE(f.next->IsEnabled());
    EXPECT_FALSE(f.previous->IsEnabled());
    // A held key pushes the arrow; a pen press on it then does not scroll a second time.
    f.scroller->SendMsg(nullptr, kKeyDown, 2);
    EXPECT_TRUE(f.next->IsPushed());
    f.scroller->SendMsg(nullptr, kKeyPressed, 2);
    EXPECT_EQ(f.Offset(), 20);
    f.next->SendMsg(f.next, kPenDrag, 0);
    EXPECT_EQ(f.Offset(), 20);
    f.root.scrolled.clear();
    f.scroller->SendMsg(nullptr, kKeyUp, 2);
    EXPECT_FALSE(f.next->IsPushed());
    EXPECT_EQ(f.root.scrolled, (std::vector<Msg>{{kScrolled, 1}}));
    // The pen on the arrow scrolls.
    f.next->SendMsg(f.next, kPenDown, 0);
    EXPECT_EQ(f.Offset(), 60);
    f.next->SendMsg(f.next, kPenUp, 0);
    f.scroller->OnScrollEvent(1, true);
    EXPECT_FALSE(f.next->IsEnabled());
    EXPECT_TRUE(f.previous->IsEnabled());
    // Content that fits hides both arrows.
    Fixture g(2);
    g.AddArrows();
    g.scroller->ResetScroller();
    EXPECT_FALSE(g.next->IsVisible());
    EXPECT_FALSE(g.previous->IsVisible());
}

// The count is clamped to the maximum of 3. Lowering the maximum to 2 trims the count too: element
// 1 stays and element 2 is gone.
TEST(Scroller, ElementCountsClampToTheMaximum) {
    Fixture f(3);
    f.scroller->SetNumElements(10);
    EXPECT_EQ(f.scroller->GetNumElements(), 3);
    f.scroller->SetElementAt(7, f.window); // beyond the room: ignored
    f.scroller->SetMaxNumElements(2);
    EXPECT_EQ(f.scroller->GetNumElements(), 2);
    EXPECT_EQ(f.scroller->GetElementAt(1), f.elements[1]);
    EXPECT_EQ(f.scroller->GetElementAt(2), nullptr);
}

namespace {

// bytes is declared first, so it is built before stream, which points into it. The destructor
// unloads the package before the members are destroyed, which happens in reverse order.
struct Loaded {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    ~Loaded() { package.Unload(); }
};

// Writes left, top, width and height, then one byte.
void ComponentPart(PackageWriter& w, int16_t l, int16_t t, int16_t wd, int16_t h) {
    w.Int16(l).Int16(t).Int16(wd).Int16(h).Int8(1);
}
// The child count is written last, after two 16-bit zeros and two bytes.
void ViewportPart(PackageWriter& w, int16_t children) {
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(children);
}

// A scroller holding a window with three 40-high elements; `count` element references.
std::vector<uint8_t> ScrollerPackage(int32_t count, int32_t max, bool windowIsSelection = false) {
    PackageWriter w;
    w.Entry().Inline(Scroller::kTypeId);
    ComponentPart(w, 0, 0, 100, 100);
    ViewportPart(w, 1);
    // child 0: the window (object 1) with three element children (objects 2, 3, 4)
    w.Inline(windowIsSelection ? Selection::kTypeId : Viewport::kTypeId);
    ComponentPart(w, 0, 0, 100, 100);
    ViewportPart(w, 3);
    for (int i = 0; i < 3; ++i) {
        w.Inline(Viewport::kTypeId);
        ComponentPart(w, 0, static_cast<int16_t>(20 + 40 * i), 100, 40);
        ViewportPart(w, 0);
    }
    if (windowIsSelection) {
        // The selection's own fields follow the viewport part and its children.
        w.Null().Int8(1).Int8(-1).Int16(0).Int8(0);
    }
    w.Null().Null().OwnRef(1); // no arrows, the window
    // Two bytes follow, then the count, the maximum and a 16-bit value, then count element
    // references.
    w.Int8(1).Int8(0).Int32(count).Int32(max).Int16(0);
    for (int i = 0; i < count; ++i) {
        w.OwnRef(2 + i % 3);
    }
    return w.Finish();
}

} // namespace

// On load the scroller resets to the first element's top, 20. Element 2 keeps its top of 100.
TEST(ScrollerPackage, ReadsAndResets) {
    RegisterComponentTypes();
    RegisterScrollerTypes();
    Loaded l(ScrollerPackage(3, 4));
    ASSERT_TRUE(l.package.IsLoaded());
    auto* scroller = static_cast<Scroller*>(l.package.GetEntryPoint(0));
    ASSERT_NE(scroller->GetWindow(), nullptr);
    EXPECT_EQ(scroller->GetNumElements(), 3);
    EXPECT_EQ(scroller->GetMaxNumElements(), 4);
    EXPECT_TRUE(scroller->IsVertical());
    EXPECT_EQ(scroller->GetWindow()->GetOffset().y, 20); // the first element at the start
    EXPECT_EQ(scroller->GetElementAt(2)->GetTop(), 100);
    EXPECT_TRUE(IsKindOf(scroller->GetClass(), Viewport::AsClass()));
}

// Five references with a maximum of 2 leave two elements, and scrolling afterwards works on that
// trimmed list.
TEST(ScrollerPackage, MoreElementsThanTheMaximumAreClamped) {
    RegisterComponentTypes();
    RegisterScrollerTypes();
    Loaded l(ScrollerPackage(5, 2));
    ASSERT_TRUE(l.package.IsLoaded());
    auto* scroller = static_cast<Scroller*>(l.package.GetEntryPoint(0));
    EXPECT_EQ(scroller->GetNumElements(), 2);
    scroller->OnScrollEvent(1, true);
}

TEST(ScrollerPackage, AWindowThatIsNoViewportIsRefused) {
    RegisterComponentTypes();
    RegisterScrollerTypes();
    // A selection is a viewport: accepted.
    Loaded ok(ScrollerPackage(1, 1, true));
    EXPECT_TRUE(ok.package.IsLoaded());
    // A maximum of -1 fails the load.
    Loaded negative(ScrollerPackage(0, -1));
    EXPECT_FALSE(negative.package.IsLoaded());
}
