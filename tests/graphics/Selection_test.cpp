/*
 * Tests Selection's enabled, selected and pushed states and the messages it passes up to its
 * viewport. Root acts as the ComponentHost and installs its TimeSystem as global time for its
 * lifetime, restoring both when destroyed. Each step is either a message sent to the selection, a
 * change to its enabled state, or a run of 15 ms ticks that drives auto-repeat. Every case gets a
 * fresh Root and Selection, so no state carries over between cases.
 */
#include "graphics/Selection.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"

namespace {

using Msg = std::pair<int32_t, int32_t>;
constexpr int32_t kPen = 0x40010; // a pen parameter
constexpr int32_t kSelect = Selection::kSelectKey;

// The application's part for components: a root viewport that records the messages
// reaching it, the focus and the redraw flag.
class Root : public Viewport, public ComponentHost {
public:
    // Focus-change and attach messages are left out of seen, so the expected lists hold only the
    // other messages that climb to the root.
    std::vector<Msg> seen;
    Component* focus = this;
    bool redraw = false;

    // The previous host is kept so that the destructor can put it back; global time is cleared
    // again there.
    Root() {
        mPrevious = SetComponentHost(this);
        SetGlobalTime(&time);
    }
    ~Root() override {
        SetGlobalTime(nullptr);
        SetComponentHost(mPrevious);
    }
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id != FrameworkMsg::kFocusChanged && id != FrameworkMsg::kAttached) {
            seen.emplace_back(id, param);
        }
        return 0;
    }
    Viewport* GetRootComponent() override { return this; }
    void RequestRedraw() override { redraw = true; }
    bool IsRedrawNeeded() const override { return redraw; }
    void ClearRedrawRequest() override { redraw = false; }
    Component* GetCurrentFocus() const override { return focus; }
    // The host stores whatever the target forwards focus to, which the focus test relies on.
    void SetCurrentFocus(Component* target) override { focus = target->ForwardFocus(); }
    Component* GetPenCapture() const override { return nullptr; }
    void SetPenCapture(Component*) override {}

    TimeSystem time;

private:
    ComponentHost* mPrevious = nullptr;
};

// Every kind other than kMsg (kDisable, kEnable, kTicks) acts on the selection or the clock
// directly instead of sending it a message. For kTicks, param is the number of ticks.
struct Step {
    enum Kind { kMsg, kDisable, kEnable, kTicks } kind;
    int32_t id = 0;
    int32_t param = 0;
};
Step M(int32_t id, int32_t param) {
    return {Step::kMsg, id, param};
}
Step Ticks(int32_t frames) {
    return {Step::kTicks, 0, frames};
}
const Step kDisable{Step::kDisable};
const Step kEnable{Step::kEnable};

using namespace FrameworkMsg;

} // namespace

// In the auto-repeat case, 33 ticks make 495 ms, which is not over 500, so nothing repeats. One
// more tick makes 510 and gives kPushed 2. Ten more ticks make exactly 150, so nothing repeats;
// the next tick makes 165 and repeats. The kScrolled steps mark places in the sequence, and
// kPushed 3 appears when the pen leaves or is cancelled.
TEST(Selection, EventSequences) {
    struct Case {
        std::string name;
        bool enabled;
        bool autoRepeat;
        std::vector<Step> steps;
        std::vector<Msg> expected;
        bool selected, pushed;
    };
    const std::vector<Case> cases = {
        {"pen down then up clicks",
         true,
         false,
         {M(kPenDown, kPen), M(kPenUp, kPen)},
         {{kSelectedChanged, 1}, {kActivated, 1}, {kPushed, 1}, {kPushed, 0}},
         true,
         false},
        {"leave cancels, return pushes again, up clicks",
         true,
         false,
         {M(kPenDown, kPen), M(kPenLeft, kPen), M(kPenDrag, kPen), M(kPenUp, kPen)},
         {{kSelectedChanged, 1},
          {kActivated, 1},
          {kPushed, 1},
          {kPushed, 3},
          {kActivated, 1},
          {kPushed, 1},
          {kPushed, 0}},
         true,
         false},
        {"pen cancelled",
         true,
         false,
         {M(kPenDown, kPen), M(kPenCancelled, -16)},
         {{kSelectedChanged, 1}, {kActivated, 1}, {kPushed, 1}, {kPushed, 3}},
         true,
         false},
        {"pen on a disabled selection changes nothing",
         false,
         false,
         {M(kPenDown, kPen), M(kPenUp, kPen), M(kKeyPressed, kSelect)},
         {},
         false,
         false},
        {"other messages climb on",
         false,
         false,
         {M(kKeyPressed, 3), M(kScrolled, 0)},
         {{kKeyPressed, 3}, {kScrolled, 0}},
         false,
         false},
        {"key down plus press pushes once, up releases, nothing selected",
         true,
         false,
         {M(kKeyDown, kSelect), M(kKeyPressed, kSelect), M(kKeyUp, kSelect)},
         {{kPushed, 1}, {kPushed, 0}},
         false,
         false},
        {"pen up without a press is only consumed",
         true,
         false,
         {M(kPenUp, kPen)},
         {},
         false,
         false},
        {"disabling a pushed, selected selection",
         true,
         false,
         {M(kPenDown, kPen), kDisable},
         {{kSelectedChanged, 1},
          {kActivated, 1},
          {kPushed, 1},
          {kPushed, 3},
          {kSelectedChanged, 0},
          {kEnabledChanged, 0}},
         false,
         false},
        {"enabling", false, false, {kEnable, kEnable}, {{kEnabledChanged, 1}}, false, false},
        {"auto-repeat: first after more than 500 ms, then every 150 ms more",
         true,
         true,
         {M(kKeyDown, kSelect), Ticks(33), M(kScrolled, 33), Ticks(1), Ticks(10), M(kScrolled, 44),
          Ticks(1), M(kKeyUp, kSelect), Ticks(40)},
         {{kPushed, 1}, {kScrolled, 33}, {kPushed, 2}, {kScrolled, 44}, {kPushed, 2}, {kPushed, 0}},
         false,
         false},
        {"no repeat without auto-repeat",
         true,
         false,
         {M(kKeyDown, kSelect), Ticks(100)},
         {{kPushed, 1}},
         false,
         true},
    };
    for (const Case& c : cases) {
        Root root;
        auto* sel = new Selection;
        sel->SetViewport(&root);
        sel->SetAutoRepeat(c.autoRepeat);
        if (c.enabled) {
            sel->SetEnabledState(true);
        }
        root.seen.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::kMsg:
                sel->SendMsg(sel, s.id, s.param);
                break;
            case Step::kDisable:
                sel->SetEnabledState(false);
                break;
            case Step::kEnable:
                sel->SetEnabledState(true);
                break;
            case Step::kTicks:
                // Each tick advances global time by 15 ms.
                for (int i = 0; i < s.param; ++i) {
                    root.time.OnTime(0, 15);
                }
                break;
            }
        }
        EXPECT_EQ(root.seen, c.expected) << c.name;
        EXPECT_EQ(sel->IsSelected(), c.selected) << c.name;
        EXPECT_EQ(sel->IsPushed(), c.pushed) << c.name;
        // The selection stays registered in global time only while it is both pushed and
        // auto-repeating.
        EXPECT_EQ(sel->IsRegisteredInGlobalTime(), c.autoRepeat && c.pushed) << c.name;
    }
}

// While disabled, no message is sent. Once enabled, kActivated carries the third argument each
// time. kSelectedChanged appears only when the selected state actually changes, so the second call
// sends only kActivated 1.
TEST(Selection, SetSelectedStateNotifies) {
    Root root;
    auto* sel = new Selection;
    sel->SetViewport(&root);
    sel->SetSelectedState(true, true, true); // disabled: nothing
    EXPECT_TRUE(root.seen.empty());
    sel->SetEnabledState(true);
    root.seen.clear();
    sel->SetSelectedState(true, true, false);
    sel->SetSelectedState(true, true, true);
    sel->SetSelectedState(false, true, true);
    const std::vector<Msg> expected = {
        {kSelectedChanged, 1}, {kActivated, 0}, {kActivated, 1}, {kSelectedChanged, 0}};
    EXPECT_EQ(root.seen, expected);
}

// While disabled, ForwardFocus returns the selection itself; once enabled, it returns the focus
// target. Disabling while the focus is on the inner viewport moves the host's focus to the
// selection.
TEST(Selection, DisablingMovesAFocusInsideToTheSelectionAndForwardingNeedsEnabled) {
    Root root;
    auto* sel = new Selection;
    auto* inner = new Viewport;
    sel->SetViewport(&root);
    inner->SetViewport(sel);
    sel->SetFocusTarget(inner);
    EXPECT_EQ(sel->ForwardFocus(), sel);
    sel->SetEnabledState(true);
    EXPECT_EQ(sel->ForwardFocus(), inner);
    root.focus = inner;
    sel->SetEnabledState(false);
    EXPECT_EQ(root.focus, sel);
    EXPECT_FALSE(sel->IsPassThrough());
}

// Pushing an enabled auto-repeat selection registers it in global time, and deleting it removes
// the registration. The tick after the delete runs with the selection gone.
TEST(Selection, DestroyingAPushedRepeatingSelectionLeavesGlobalTime) {
    Root root;
    auto* sel = new Selection;
    sel->SetViewport(&root);
    sel->SetAutoRepeat(true);
    sel->SetEnabledState(true);
    sel->SetPushedState(true);
    EXPECT_TRUE(root.time.IsRegistered(sel));
    delete sel;
    EXPECT_FALSE(root.time.IsRegistered(sel));
    root.time.OnTime(0, 15);
}
