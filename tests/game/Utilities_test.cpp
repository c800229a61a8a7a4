/*
 * Tests for the Utilities helpers: number packing and parsing, eased interpolation, text
 * measuring, trimming, replacing and shortening against a test font, menu text lookup, animation
 * time systems driven by a global clock, element handling and scrolling in a Scroller, and badge
 * layout. Fixtures build small real object trees, a time system chain ending in a ClockProbe and a
 * scroller whose window holds stacked selections, so each helper is checked through the state it
 * leaves behind. Several cases pass null or empty input to show the call returns a neutral value
 * or does nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/Utilities.h"
#include "graphics/Node.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "tests/game/GameTestSupport.h"
#include "tests/graphics/TestHosts.h"

namespace {

std::u16string U16(const String& s) {
    return std::u16string(s.GetData());
}

TEST(Utilities, InstrumentMergeTagsTheQuantity) {
    // Only the top byte changes: with 3 it becomes 0x53, and unmerging returns the untouched low
    // 24 bits 0xBCDEF1 and the 3.
    const int32_t merged = Utilities::InstrumentMerge(0x7ABCDEF1, 3);
    EXPECT_EQ(static_cast<uint32_t>(merged), 0x53BCDEF1u);
    int32_t instrument = -1;
    EXPECT_EQ(Utilities::InstrumentUnmerge(merged, instrument), 0xBCDEF1);
    EXPECT_EQ(instrument, 3);
    EXPECT_EQ(Utilities::InstrumentUnmerge(Utilities::InstrumentMerge(42, 0), instrument), 42);
    EXPECT_EQ(instrument, 0);
}

TEST(Utilities, ParseIntReadsDigitsAndLettersByPlaceAndNeverOverflows) {
    struct Case {
        std::u16string text;
        int32_t value;
    };
    // Each character shifts the value one decimal place: digits add their value, uppercase letters
    // add 10 to 35 and any other character adds 0, so "A5" is 10*10+5 = 105 and "1a2" is
    // 1*100+0*10+2 = 102; a leading minus negates, and results past the 32-bit range saturate at
    // INT32_MAX or INT32_MIN.
    const Case cases[] = {
        {u"-42", -42},
        {u"A5", 105},
        {u"1a2", 102}, // the letter takes a place
        {u"", 0},
        {u"007", 7},
        {u"Z", 35},
        {u"12-3", 1203}, // a minus inside only takes its place
        {u"--5", -5},
        {u"5-", 50},
        {u"x7", 7},
        {u"7x", 70},
        {u"1Z", 45},
        {u"2147483647", 2147483647},
        {u"-2147483648", INT32_MIN},
        {u"99999999999999999999", INT32_MAX},
        {u"-99999999999999999999", INT32_MIN},
        {std::u16string(300, u'Z'), INT32_MAX},
        {u"1" + std::u16string(40, u'0'), INT32_MAX},
        {u"1" + std::u16string(40, u'x'), INT32_MAX}, // a 1 far beyond the 32-bit range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utilities::ParseInt(String(c.text.c_str())), c.value)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST(Utilities, NumbersAndKeys) {
    // The upper bound wins when the bounds are reversed, so Clip(5, 10, 0) gives 0.
    EXPECT_EQ(Utilities::Clip(5, 10, 0), 0);
    EXPECT_EQ(Utilities::Clip(5, 0, 10), 5);
    EXPECT_EQ(Utilities::Clip(-5, 0, 10), 0);
    const int32_t values[] = {3, 7, 7};
    // Ties keep the first maximum, so of 3, 7, 7 index 1 wins; a count of 0 gives 0.
    EXPECT_EQ(Utilities::FindMaxValueIndex(values, 3), 1);
    EXPECT_EQ(Utilities::FindMaxValueIndex(values, 1), 0);
    EXPECT_EQ(Utilities::FindMaxValueIndex(values, 0), 0);
    // Keys 7 to 16 map to 0 to 9; keys outside that range give -1.
    const std::pair<int32_t, int> keys[] = {{7, 0}, {16, 9}, {6, -1}, {17, -1}, {4, -1}};
    for (const auto& [key, value] : keys) {
        EXPECT_EQ(Utilities::GetKeyValue(key), value) << key;
    }
    // Going from 16 to 8 fractional bits keeps 2.5, which both precisions hold exactly.
    EXPECT_EQ(Utilities::ChangeFixedPointPrecision(VnFixed::FromFloat(2.5f), 16, 8).ToFloat(),
              2.5f);
}

TEST(Utilities, EasedInterpolation) {
    struct Case {
        const char* name;
        int16_t time, start, from, end, to;
        int16_t increasing, decreasing;
    };
    // The values follow progress p as the truncated whole percent of the interval, the increasing
    // curve adding (to-from)*p^3/100^3 to from and the decreasing one taking
    // (to-from)*(100-p)^3/100^3 from to: at p = 33 with 300, 300*35937/1000000 = 10 and 300 -
    // 300*300763/1000000 = 300 - 90 = 210; an empty interval gives from before its end and to at
    // it.
    const Case cases[] = {
        {"half way", 50, 0, 0, 100, 1000, 125, 875},
        {"start", 0, 0, 0, 100, 1000, 0, 0},
        {"end", 100, 0, 0, 100, 1000, 1000, 1000},
        {"downwards", 50, 0, 1000, 100, 0, 875, 125},
        {"truncated progress", 1, 0, 0, 3, 300, 10, 210}, // p = 33
        {"empty interval, before", 4, 5, 10, 5, 20, 10, 10},
        {"empty interval, at its end", 5, 5, 10, 5, 20, 20, 20},
        // Far outside the interval: exact wide products, the result cut to 16 bits.
        {"wide range", 32767, -32768, -32768, -32767, 32767, -32767, -32761},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            Utilities::InterpolateIncreasingExponentially(c.time, c.start, c.from, c.end, c.to),
            c.increasing);
        EXPECT_EQ(
            Utilities::InterpolateDecreasingExponentially(c.time, c.start, c.from, c.end, c.to),
            c.decreasing);
    }
}

TEST(Utilities, TextHelpers) {
    EXPECT_EQ(Utilities::LastIndexOf(String(u"ab"), u'a'), -1);
    EXPECT_EQ(Utilities::LastIndexOf(String(u"xaxax"), u'a'), 3);
    EXPECT_EQ(Utilities::LastIndexOf(String(u""), u'a'), -1);

    // Only trailing spaces go: the tab before them and the leading spaces stay.
    String trimmed(u"  hi \t  ");
    Utilities::RightTrim(trimmed);
    EXPECT_EQ(U16(trimmed), u"  hi \t");

    String text(u"%d of %d");
    // Only the first '%' is replaced; ReplaceCharByValueInString then replaces the next one with
    // the number's decimal text and returns the same string, and a character not present leaves
    // the text unchanged.
    Utilities::ReplaceCharInString(text, u'%', String(u"<n>"));
    EXPECT_EQ(U16(text), u"<n>d of %d");
    EXPECT_EQ(U16(*Utilities::ReplaceCharByValueInString(&text, u'%', -12)), u"<n>d of -12d");
    Utilities::ReplaceCharInString(text, u'#', String(u"x"));
    EXPECT_EQ(U16(text), u"<n>d of -12d");
    EXPECT_EQ(Utilities::ReplaceCharByValueInString(nullptr, u'%', 1), nullptr);
}

TEST(Utilities, ReplaceEndsForEveryReplacement) {
    struct Case {
        std::u16string text, what, with, result;
    };
    // The search neither loops on a replacement that contains the searched text nor misses a match
    // the replacement forms with the text before it, as "aabb" becomes "aab" and then "aa".
    const Case cases[] = {
        {u"a-b-c", u"-", u"+", u"a+b+c"},
        {u"abc", u"", u"x", u"abc"},      // an empty search replaces nothing
        {u"aaa", u"a", u"aa", u"aaaaaa"}, // the replacement holds the searched text
        {u"xax", u"a", u"bab", u"xbabx"},
        {u"aabb", u"ab", u"a", u"aa"}, // a match formed by the replacement counts
        {u"none", u"q", u"z", u"none"},
        {u"ab", u"ab", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(Utilities::Replace(String(c.text.c_str()), String(c.what.c_str()),
                                         String(c.with.c_str()))),
                  c.result);
    }
}

TEST(Utilities, TruncShortensToTheWidthWithDots) {
    const gametest::TestFont font;
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(Utilities::TextWidth(String(u"abc"), font.Get()), 18);
    EXPECT_EQ(Utilities::TextWidth(String(u"a ."), font.Get()), 11);
    struct Case {
        std::u16string text;
        int width;
        std::u16string result;
    };
    // Text that fits stays; otherwise characters go from the end until the rest with the dots is
    // narrower than the width, so "abcde..." at exactly 36 is not kept but "abcd..." at 30 is, a
    // space left before the dots is removed, text of spaces only becomes one space, and with no
    // room for any letter just the dots remain.
    const Case cases[] = {
        {u"abcdef", 36, u"abcdef"},   // fits exactly
        {u"abcdefg", 36, u"abcd..."}, // 30 < 36
        {u"abc defg", 36, u"abc d..."},
        {u"abcd efg", 34, u"abcd..."}, // the space left before the dots goes
        {u"      ", 10, u" "},         // only spaces: one space
        {u"abc", 0, u"..."},           // no width: only the dots
        {u"abcd", 5, u"..."},
    };
    for (const Case& c : cases) {
        String text(c.text.c_str());
        Utilities::Trunc(&text, c.width, font.Get());
        EXPECT_EQ(U16(text), c.result) << c.width;
    }
}

TEST(Utilities, LongStringsAreCutAtWordsThenGetTheLocalisedEllipsis) {
    const gametest::TestFont font;
    struct Case {
        std::u16string ellipsis;
        std::u16string text;
        int width;
        std::u16string result;
    };
    // The cut at a word boundary is tried first and falls back to dropping characters when even
    // the last whole word with the ellipsis is too wide, as "ab cd" at 33 against 30; the ellipsis
    // comes from the loaded text package, so a one-character ellipsis leaves room for one more
    // letter.
    const Case cases[] = {
        {u"...", u"ab cd ef", 60, u"ab cd ef"},  // fits
        {u"...", u"ab cd efgh", 30, u"ab c..."}, // "ab cd" is 27 wide, with the dots 33
        {u"...", u"ab cdefghij", 40, u"ab..."},
        {u"...", u"abcdefghij", 40, u"abcde..."},        // no space: characters go
        {u"\u2026", u"abcdefghij", 40, u"abcdef\u2026"}, // a one-character ellipsis
        {u"...", u"abcdefghij", 0, u"..."},
    };
    for (const Case& c : cases) {
        const gametest::TextPackages texts({}, c.ellipsis);
        String text(c.text.c_str());
        Utilities::UpdateLongStringWithEllipsis(&text, &font.Get(), c.width);
        EXPECT_EQ(U16(text), c.result) << c.width;
    }
    String untouched(u"abc");
    // A null font leaves the text unchanged.
    Utilities::UpdateLongStringWithEllipsis(&untouched, nullptr, 0);
    EXPECT_EQ(U16(untouched), u"abc");
}

TEST(Utilities, MenuStringsComeFromTheMenuTextPackage) {
    // Without a loaded menu package the lookup gives null; once loaded, ids beyond the package
    // give null while unset ids inside it hold the test package's placeholder text.
    EXPECT_EQ(Utilities::GetMenuString(3), nullptr); // not loaded
    const gametest::TextPackages texts({{245, u"Guitar"}});
    ASSERT_NE(Utilities::GetMenuString(245), nullptr);
    EXPECT_EQ(U16(*Utilities::GetMenuString(245)), u"Guitar");
    EXPECT_EQ(U16(*Utilities::GetMenuString(0)), u"text 0");
    EXPECT_EQ(Utilities::GetMenuString(5000), nullptr);
}

// A child of a time system that records the clock it is shown.
class ClockProbe : public TimeControlled {
public:
    void OnTime(int32_t total, int32_t delta) override {
        lastTotal = total;
        lastDelta = delta;
        ++ticks;
    }
    int32_t lastTotal = -1;
    int32_t lastDelta = -1;
    int ticks = 0;
};

class AnimationTest : public ::testing::Test {
protected:
    // The chain root, animation, inner, probe lets each test read the time the animation passes
    // down to its children.
    AnimationTest() {
        SetGlobalTime(&root);
        animation->Register(inner);
        inner->Register(probe);
    }
    // The animation leaves global time before the global time is cleared and before it is deleted,
    // so the root keeps no pointer to it.
    ~AnimationTest() override {
        animation->UnRegisterInGlobalTime();
        SetGlobalTime(nullptr);
        delete animation;
    }

    TimeSystem root;
    TimeSystem* animation = new TimeSystem; // owns inner, which owns the probe
    TimeSystem* inner = new TimeSystem;
    ClockProbe* probe = new ClockProbe;
};

TEST_F(AnimationTest, StartShowsTimeTAtOnceAndRunsForward) {
    animation->Stop();
    // Starting a stopped animation registers and unpauses it and pushes time 500 with a zero delta
    // at once, so the objects show the start time before the first tick; a 100 tick then moves
    // them to 600.
    Utilities::StartAnimationTimeSystem(*animation, 500);
    EXPECT_TRUE(animation->IsRegisteredInGlobalTime());
    EXPECT_FALSE(animation->IsPaused());
    EXPECT_EQ(probe->lastTotal, 500);
    EXPECT_EQ(probe->lastDelta, 0);
    root.OnTime(0, 100);
    EXPECT_EQ(probe->lastTotal, 600);
}

TEST_F(AnimationTest, InverseRunsBackwardFromT) {
    // The inverse start counts down: one 100 tick from 500 leaves the total at 400.
    Utilities::StartAnimationTimeSystemInverse(*animation, 500);
    EXPECT_EQ(probe->lastTotal, 500);
    root.OnTime(0, 100);
    EXPECT_EQ(animation->GetTotalTime(), 400);
    EXPECT_EQ(probe->lastTotal, 400);
}

TEST_F(AnimationTest, StopTakesItOutOfGlobalTime) {
    Utilities::StartAnimationTimeSystem(*animation, 200);
    Utilities::StopAnimationTimeSystem(*animation);
    EXPECT_FALSE(animation->IsRegisteredInGlobalTime());
    EXPECT_TRUE(animation->IsPaused());
    const int ticks = probe->ticks;
    root.OnTime(0, 100);
    EXPECT_EQ(probe->ticks, ticks);
}

TEST_F(AnimationTest, ResetAndStopLeavesTheObjectsAtTimeT) {
    // Also from a stopped animation, whose ticks are otherwise ignored.
    for (bool running : {true, false}) {
        if (running) {
            Utilities::StartAnimationTimeSystem(*animation, 900);
        } else {
            Utilities::StopAnimationTimeSystem(*animation);
        }
        // In both states the probe gets 300 at once, without waiting for a tick that a stopped
        // animation would ignore.
        Utilities::ResetAndStopAnimationTimeSystem(*animation, 300);
        EXPECT_EQ(probe->lastTotal, 300);
        EXPECT_FALSE(animation->IsRegisteredInGlobalTime());
        EXPECT_TRUE(animation->IsPaused());
    }
}

// A vertical scroller with a 100 x 50 window holding `count` selections 20 high with the
// commands 10, 11, ..., one below the other from the top.
struct ScrollerFixture {
    test::ScrollRoot root;
    Scroller* scroller = new Scroller;
    Viewport* window = new Viewport;
    std::vector<Selection*> elements;

    // Elements sit i*20 apart along the chosen axis, so five of them make 100 of content in the
    // 50-long window; the maximum count is set before SetElementAt fills the slots and the element
    // count only after all are placed.
    explicit ScrollerFixture(int count, bool vertical = true) {
        scroller->SetRect(0, 0, 100, 50);
        scroller->SetVertical(vertical);
        scroller->SetViewport(&root);
        window->SetRect(0, 0, 100, 50);
        window->SetViewport(scroller);
        scroller->SetWindow(window);
        scroller->SetMaxNumElements(count);
        for (int i = 0; i < count; ++i) {
            elements.push_back(Make(static_cast<int16_t>(10 + i)));
            const auto at = static_cast<int16_t>(i * 20);
            elements.back()->SetTopLeft(vertical ? 0 : at, vertical ? at : 0);
            scroller->SetElementAt(i, elements.back());
        }
        scroller->SetNumElements(count);
    }
    Selection* Make(int16_t command) {
        auto* s = new Selection;
        s->SetRect(0, 0, 20, 20);
        s->SetCommand(command);
        s->SetViewport(window);
        return s;
    }
    std::vector<int16_t> Commands() const {
        std::vector<int16_t> commands;
        for (int i = 0; i < scroller->GetNumElements(); ++i) {
            commands.push_back(static_cast<Selection*>(scroller->GetElementAt(i))->GetCommand());
        }
        return commands;
    }
    std::vector<int16_t> Tops() const {
        std::vector<int16_t> tops;
        for (int i = 0; i < scroller->GetNumElements(); ++i) {
            tops.push_back(scroller->GetElementAt(i)->GetTop());
        }
        return tops;
    }
};

TEST(UtilitiesScroller, FindsSelectionsByCommandAndSelectedState) {
    ScrollerFixture f(3);
    // The command lookup gives the element's index, or -1 for an unknown command, an empty
    // scroller or a null one.
    EXPECT_EQ(Utilities::GetSelectionIndexFromCommand(f.scroller, 11), 1);
    EXPECT_EQ(Utilities::GetSelectionIndexFromCommand(f.scroller, 99), -1);
    // With nothing selected the result is -1; once element 2 is enabled and selected it is 2.
    EXPECT_EQ(Utilities::GetSingleSelection(f.scroller), -1);
    f.elements[2]->SetEnabledState(true);
    f.elements[2]->SetSelectedState(true, false, false);
    EXPECT_EQ(Utilities::GetSingleSelection(f.scroller), 2);
    ScrollerFixture empty(0);
    EXPECT_EQ(Utilities::GetSelectionIndexFromCommand(empty.scroller, 10), -1);
    EXPECT_EQ(Utilities::GetSelectionIndexFromCommand(nullptr, 10), -1);
}

TEST(UtilitiesScroller, AddAndRemoveKeepTheElementsStacked) {
    ScrollerFixture f(3);
    Selection* added = f.Make(50);
    added->SetVisible(false);
    // Insertion at index 1 shifts the later elements one 20-step down so the tops stay 0, 20, 40,
    // 60, makes the added element visible and lets the maximum grow to fit.
    Utilities::AddElement(f.scroller, added, 1);
    EXPECT_EQ(f.Commands(), (std::vector<int16_t>{10, 50, 11, 12}));
    EXPECT_EQ(f.Tops(), (std::vector<int16_t>{0, 20, 40, 60}));
    EXPECT_TRUE(added->IsVisible());
    EXPECT_GE(f.scroller->GetMaxNumElements(), 4);

    Utilities::AddElement(f.scroller, f.Make(60), 99); // clamped to the end
    EXPECT_EQ(f.Commands(), (std::vector<int16_t>{10, 50, 11, 12, 60}));

    // Removing by index hides the removed element and moves the later ones up to close the gap.
    Utilities::RemoveElement(f.scroller, 0);
    EXPECT_EQ(f.Commands(), (std::vector<int16_t>{50, 11, 12, 60}));
    EXPECT_EQ(f.Tops(), (std::vector<int16_t>{0, 20, 40, 60}));
    EXPECT_FALSE(f.elements[0]->IsVisible());

    Utilities::RemoveElement(f.scroller, static_cast<Component*>(added));
    EXPECT_EQ(f.Commands(), (std::vector<int16_t>{11, 12, 60}));
    // An index past the end or an element already removed leaves the count at 3.
    Utilities::RemoveElement(f.scroller, 7);
    Utilities::RemoveElement(f.scroller, static_cast<Component*>(added));
    EXPECT_EQ(f.scroller->GetNumElements(), 3);
}

TEST(UtilitiesScroller, ScrollsAlongItsAxisAndReports) {
    for (bool vertical : {true, false}) {
        ScrollerFixture f(5, vertical);
        // The window starts offset by 3 on both axes; ScrollVertically moves it along the
        // scroller's axis and sets the other axis to 0, giving 3+10 = 13, while a zero step
        // neither moves it nor reports a scroll to the root.
        f.window->OffsetTo(3, 3);
        Utilities::ScrollVertically(f.scroller, 0);
        EXPECT_TRUE(f.root.scrolled.empty());
        Utilities::ScrollVertically(f.scroller, 10);
        EXPECT_EQ(f.window->GetOffset().x, vertical ? 0 : 13);
        EXPECT_EQ(f.window->GetOffset().y, vertical ? 13 : 0);
        ASSERT_EQ(f.root.scrolled.size(), 1u);
        EXPECT_EQ(f.root.scrolled[0].second, 0);
    }
}

TEST(UtilitiesScroller, ScrollLimits) {
    ScrollerFixture f(5); // 100 of content in a 50 window
    // The bottom limit is the content length minus the window plus the margin passed: 100 - 50 + 0
    // = 50 and 100 - 50 + 10 = 60.
    EXPECT_EQ(Utilities::GetTopScrollOffsetLimit(f.scroller), 0);
    EXPECT_EQ(Utilities::GetBottomScrollOffsetLimit(f.scroller, 0), 50);
    EXPECT_EQ(Utilities::GetBottomScrollOffsetLimit(f.scroller, 10), 60);
    struct Case {
        int16_t offset;
        bool top, bottom;
    };
    // Only offsets strictly beyond a limit count as passed: -1 above the top limit 0, 51 below the
    // bottom limit 50.
    const Case cases[] = {
        {-1, true, false}, {0, false, false}, {50, false, false}, {51, false, true}};
    for (const Case& c : cases) {
        f.window->OffsetTo(0, c.offset);
        EXPECT_EQ(Utilities::HasVerticalScrollerPassedTopScrollLimit(f.scroller), c.top);
        EXPECT_EQ(Utilities::HasVerticalScrollerPassedBottomScrollLimit(f.scroller, 0), c.bottom);
    }
    EXPECT_FALSE(Utilities::HasVerticalScrollerPassedTopScrollLimit(nullptr));
}

TEST(Utilities, EmptyGroupNodeRemovesEveryChild) {
    // The children are not released: they stay the caller's.
    std::vector<std::unique_ptr<GroupNode>> children;
    GroupNode group(4);
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_unique<GroupNode>(1));
        group.InsertChild(children.back().get());
    }
    Utilities::EmptyGroupNode(&group);
    ASSERT_EQ(group.GetNumChildren(), 0);
    // A null group is ignored.
    Utilities::EmptyGroupNode(nullptr);
}

TEST(Utilities, BadgeNumberLayout) {
    const gametest::TestFont font;
    test::ScrollRoot root;
    auto* badge = new Viewport;
    badge->SetRect(0, 0, 30, 18);
    badge->SetViewport(&root);
    auto* background = new IndexedSprite;
    background->SetBitmapMap(font.Get().GetAtlas()); // a package's atlas with many frames
    background->SetViewport(badge);
    auto* text = new Text;
    text->SetFont(&font.Get());
    text->SetTopLeft(0, 2);
    text->SetViewport(badge);
    struct Case {
        int32_t number;
        bool visible;
        int16_t width;
        int16_t textWidth;
        std::u16string caption;
        int32_t frame;
    };
    // One digit keeps the badge 26 wide on frame 0, two or more digits make it 28 wide on frame 1,
    // and 0 hides the badge while still laying it out; the text is centred by halving both widths
    // with integer division, so for 10 its left is 28/2 - 12/2 = 8, and the last case shows the
    // badge shrinking back.
    const Case cases[] = {{0, false, 26, 6, u"0", 0},
                          {7, true, 26, 6, u"7", 0},
                          {10, true, 28, 12, u"10", 1},
                          {123, true, 28, 18, u"123", 1},
                          {5, true, 26, 6, u"5", 0}};
    for (const Case& c : cases) {
        Utilities::DisplayBadgeNumberInViewport(badge, c.number);
        EXPECT_EQ(badge->IsVisible(), c.visible);
        EXPECT_EQ(badge->GetWidth(), c.width);
        EXPECT_EQ(badge->GetHeight(), 18);
        EXPECT_EQ(text->GetWidth(), c.textWidth);
        EXPECT_EQ(text->GetHeight(), 20);
        EXPECT_EQ(text->GetLeft(), c.width / 2 - c.textWidth / 2);
        EXPECT_EQ(text->GetTop(), 2);
        EXPECT_EQ(U16(*text->GetCaption()), c.caption);
        EXPECT_EQ(background->GetCurrentFrame(), c.frame);
    }
    // A null viewport is ignored.
    Utilities::DisplayBadgeNumberInViewport(nullptr, 3);
}

} // namespace
