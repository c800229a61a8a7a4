/*
 * Drives a Selector with keys, pen presses, scroll events, arrows and hotkeys, then checks which
 * element ends up selected, applied, focused and scrolled into view. Each test builds a Fixture
 * whose selector sits under a test::ScrollRoot. That root records focus changes and scroll
 * messages, so assertions can read it as well as the selector and its elements. The last test
 * reads a selector from a written package and checks that the stored selection and flags are
 * applied on load.
 */
#include "graphics/Selector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "tests/graphics/TestHosts.h"
#include "tests/support/PackageWriter.h"

namespace {

using Msg = std::pair<int32_t, int32_t>;
using namespace FrameworkMsg;

using Root = test::ScrollRoot;

// A horizontal selector of selections 40 wide in a 100-wide window; `enabled` gives the
// count and which of them are enabled.
struct Fixture {
    // Records the focus and the scroll messages the selector sends upward; tests clear scrolled
    // after setup so they see only the messages of the step under test.
    Root root;
    Selector* selector = new Selector;
    Viewport* window = new Viewport;
    std::vector<Selection*> items;
    Selection* next = nullptr;
    Selection* previous = nullptr;

    explicit Fixture(const std::string& enabled) {
        // The selector and then its window are placed and parented before SetWindow links them.
        // Elements at x = 40 * i make element 2 span 80..119, 20 past the window's right edge.
        selector->SetRect(0, 0, 100, 20);
        selector->SetViewport(&root);
        window->SetRect(0, 0, 100, 20);
        window->SetViewport(selector);
        selector->SetWindow(window);
        // The capacity is set before SetElementAt fills the slots, and the element count only
        // after every slot is filled.
        selector->SetMaxNumElements(static_cast<int>(enabled.size()));
        for (size_t i = 0; i < enabled.size(); ++i) {
            auto* s = new Selection;
            s->SetRect(static_cast<int16_t>(40 * i), 0, 40, 20);
            // Only '1' enables an element; any other character leaves it disabled.
            s->SetEnabledState(enabled[i] == '1');
            s->SetViewport(window);
            selector->SetElementAt(static_cast<int>(i), s);
            items.push_back(s);
        }
        selector->SetNumElements(static_cast<int>(enabled.size()));
    }
    void AddArrows() {
        next = new Selection;
        previous = new Selection;
        next->SetViewport(selector);
        previous->SetViewport(selector);
        selector->SetNextArrow(next);
        selector->SetPreviousArrow(previous);
    }
};

} // namespace

// Per the case comments, flag 1 skips disabled elements and flag 2 wraps. Example: flags 1,
// "1101", from 1, forward: index 2 is disabled and skipped, so 3 is selected. From 3 nothing
// follows, and without wrap the selection stays at 3.
TEST(Selector, FlagModes) {
    const struct {
        uint8_t flags;
        const char* enabled;
        int from, direction, expected;
    } cases[] = {
        {1, "1101", 3, 1, 3},  // skip, no wrap: stays at the last enabled element
        {1, "1101", 1, 1, 3},  // skips the disabled one
        {1, "0111", 1, -1, 1}, // nothing enabled before: stays
        {3, "1101", 3, 1, 0},  // skip and wrap: to the first enabled element
        {3, "0110", 1, -1, 2}, // wraps backwards past a disabled end
        {3, "0100", 1, 1, 1},  // only the selected one enabled: stays
        {3, "0100", 1, -1, 1}, {0, "1001", 0, 1, 1}, // no skip: may select a disabled element
        {0, "1111", 3, 1, 3},                        // no wrap: stops at the end
        {0, "1111", 0, -1, 0}, {2, "1001", 3, 1, 0}, // wrap without skipping
        {2, "1001", 0, -1, 3},
    };
    for (const auto& c : cases) {
        Fixture f(c.enabled);
        f.selector->SetFlags(c.flags);
        // Sets the starting index before the move; the other three arguments are held the same in
        // every test.
        f.selector->SetSingleSelection(c.from, false, false, true);
        // The second argument applies the move, so the applied index follows the selected one, as
        // checked below.
        f.selector->OnScrollEvent(c.direction, true);
        EXPECT_EQ(f.selector->GetSelectedIndex(), c.expected)
            << "flags " << int(c.flags) << " " << c.enabled << " from " << c.from;
        EXPECT_EQ(f.selector->GetAppliedIndex(), c.expected);
        for (int i = 0; i < static_cast<int>(f.items.size()); ++i) {
            // An element shows as selected only when it is the target and enabled. In the no-skip
            // case "1001" from 0, the index lands on disabled element 1 and no element reports
            // selected.
            EXPECT_EQ(f.items[i]->IsSelected(), i == c.expected && f.items[i]->IsEnabled());
        }
    }
}

TEST(Selector, AMoveActivatesScrollsAndTakesTheFocus) {
    Fixture f("11111");
    f.selector->SetSingleSelection(0, false, false, true);
    // Drops the messages caused by the initial selection.
    f.root.scrolled.clear();
    // The key press is sent with no sender. Moving right from 0 selects 1, focuses it and yields
    // exactly one scroll message.
    f.selector->SendMsg(nullptr, kKeyPressed, 4); // right
    EXPECT_EQ(f.selector->GetSelectedIndex(), 1);
    EXPECT_EQ(f.root.focus, f.items[1]);
    EXPECT_EQ(f.root.scrolled, (std::vector<Msg>{{kScrolled, 0}})); // from the -124/0
    f.selector->SendMsg(nullptr, kKeyPressed, 4);
    // Element 2 ends at 120, so the window scrolls by 120 - 100 = 20 to show it whole.
    EXPECT_EQ(f.window->GetOffset().x, 20); // element 2 (80..119) shown whole
    EXPECT_EQ(f.selector->ForwardFocus(), f.items[2]);
    // Without apply only the index moves.
    f.selector->OnScrollEvent(1, false);
    EXPECT_EQ(f.selector->GetSelectedIndex(), 3);
    EXPECT_TRUE(f.items[2]->IsSelected());
    // Applying the next move continues from index 3 to 4 and clears the selection on element 2,
    // the last applied one.
    f.selector->OnScrollEvent(1, true); // deselects the applied element 2
    EXPECT_FALSE(f.items[2]->IsSelected());
    EXPECT_EQ(f.selector->GetSelectedIndex(), 4);
}

TEST(Selector, PenActivationSelectsTheElement) {
    Fixture f("111");
    f.selector->SetFlags(Selector::kSkipDisabled | Selector::kFocusOnActivate);
    f.selector->SetSingleSelection(0, false, false, true);
    f.root.scrolled.clear();
    // The pen press is sent to the element itself, yet the selector's index, the focus and the
    // scroll message all change, with no call on the selector.
    f.items[2]->SendMsg(f.items[2], kPenDown, 0);
    EXPECT_EQ(f.selector->GetSelectedIndex(), 2);
    EXPECT_FALSE(f.items[0]->IsSelected());
    EXPECT_EQ(f.root.focus, f.items[2]);
    EXPECT_EQ(f.root.scrolled, (std::vector<Msg>{{kScrolled, 1}}));
}

TEST(Selector, ArrowsWithoutWrapFollowTheEnabledEnds) {
    Fixture f("01110");
    f.AddArrows();
    f.selector->SetSingleSelection(3, false, false, true);
    // Without wrap the arrows follow the enabled ends of "01110". At index 3, the last enabled
    // element, next is disabled; at index 1, the first, previous is.
    EXPECT_FALSE(f.next->IsEnabled());
    EXPECT_TRUE(f.previous->IsEnabled());
    f.selector->SetSingleSelection(1, false, false, true);
    EXPECT_TRUE(f.next->IsEnabled());
    EXPECT_FALSE(f.previous->IsEnabled());
    f.selector->SetFlags(Selector::kWrap);
    // The arrows are refreshed explicitly after the flag change; wrap then enables previous even
    // at the first enabled element.
    f.selector->UpdateArrowsEnabledState();
    EXPECT_TRUE(f.previous->IsEnabled());
    // The next arrow's press moves the selection.
    f.next->SendMsg(f.next, kPenDown, 0);
    EXPECT_EQ(f.selector->GetSelectedIndex(), 2);
}

TEST(Selector, HotkeySelectsAndPushes) {
    Fixture f("111");
    f.items[1]->SetHotkey(7);
    // SendMsg returns 1 when the selector handles the key and 0 when the message is left for the
    // parent.
    EXPECT_EQ(f.selector->SendMsg(nullptr, kKeyDown, 7), 1);
    EXPECT_EQ(f.selector->GetSelectedIndex(), 1);
    // Key down pushes the matching element and key up releases it.
    EXPECT_TRUE(f.items[1]->IsPushed());
    f.selector->SendMsg(nullptr, kKeyUp, 7);
    EXPECT_FALSE(f.items[1]->IsPushed());
    EXPECT_EQ(f.selector->SendMsg(nullptr, kKeyDown, 8), 0); // no such hotkey: climbs on
    f.items[1]->SetEnabledState(false);
    EXPECT_EQ(f.selector->SendMsg(nullptr, kKeyDown, 7), 0); // skip flag: disabled ignored
}

TEST(Selector, ElementsThatAreNoSelectionsAreNeverSelected) {
    Fixture f("11");
    // A Viewport that is not a Selection replaces element 1 in the selector's slot, while the
    // fixture's items still hold the old element.
    auto* plain = new Viewport;
    plain->SetViewport(f.window);
    f.selector->SetElementAt(1, plain);
    f.selector->SetFlags(Selector::kWrap); // no skipping: the move lands on the plain element
    f.selector->SetSingleSelection(0, false, false, true);
    f.selector->OnScrollEvent(1, true);
    EXPECT_EQ(f.selector->GetSelectedIndex(), 1);
    // The index can rest on the plain element, but no selection is returned for it and focus falls
    // back to the selector itself.
    EXPECT_EQ(f.selector->GetSelectionAt(1), nullptr);
    EXPECT_EQ(f.selector->ForwardFocus(), f.selector);
    f.selector->SetFlags(Selector::kWrap | Selector::kSkipDisabled);
    f.selector->OnScrollEvent(1, true);
    // With wrap and skip, the move from index 1 goes round to 0.
    EXPECT_EQ(f.selector->GetSelectedIndex(), 0);
    f.selector->SetSingleSelection(9, false, false, true); // outside the list: ignored
    EXPECT_EQ(f.selector->GetSelectedIndex(), 0);
}

TEST(SelectorPackage, ReadsWithTheInitialSelection) {
    // Both registrations must come before the load so the selector, window and selection type ids
    // can be resolved.
    RegisterComponentTypes();
    RegisterScrollerTypes();
    PackageWriter w;
    // Objects are numbered in inline order: the selector first, then the window as object 1 and
    // the three selections as objects 2 to 4. OwnRef refers to them by these numbers further on.
    w.Entry().Inline(Selector::kTypeId);
    w.Int16(0).Int16(0).Int16(100).Int16(20).Int8(1);
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(1);
    w.Inline(Viewport::kTypeId); // the window, object 1
    w.Int16(0).Int16(0).Int16(100).Int16(20).Int8(1);
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(3);
    for (int i = 0; i < 3; ++i) { // objects 2..4
        w.Inline(Selection::kTypeId);
        w.Int16(static_cast<int16_t>(40 * i)).Int16(0).Int16(40).Int16(20).Int8(1);
        w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(0);
        // Each selection stores 10 + i and 100 + i, read back below as hotkey 11 and command 101
        // for i = 1.
        w.Null().Int8(1).Int8(static_cast<int8_t>(10 + i)).Int16(static_cast<int16_t>(100 + i));
        w.Int8(0);
    }
    w.Null().Null().OwnRef(1);
    w.Int8(0).Int8(0).Int32(3).Int32(3).Int16(0);
    w.OwnRef(2).OwnRef(3).OwnRef(4);
    w.Int32(2).Int8(3);
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
    auto* selector = static_cast<Selector*>(package.GetEntryPoint(0));
    EXPECT_EQ(selector->GetSelectedIndex(), 2);
    EXPECT_EQ(selector->GetFlags(), 3);
    // The stored selection is applied on load: element 2 is selected and scrolled into view with
    // the same offset of 20 as in the fixture.
    EXPECT_EQ(selector->GetWindow()->GetOffset().x, 20); // element 2 scrolled into view
    ASSERT_NE(selector->GetSelectionAt(2), nullptr);
    EXPECT_TRUE(selector->GetSelectionAt(2)->IsSelected());
    EXPECT_EQ(selector->GetSelectionAt(1)->GetHotkey(), 11);
    EXPECT_EQ(selector->GetSelectionAt(1)->GetCommand(), 101);
    // The selector's class counts as a kind of Scroller.
    EXPECT_TRUE(IsKindOf(selector->GetClass(), Scroller::AsClass()));
    package.Unload();
}
