// The soft keys, the looks the subtype handler gives selections (with the bundle's menu
// fonts and soft-key labels, on a manual clock), and the selector layouts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/GlobalTime.h"
#include "framework/LanguageManager.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/SelectionHooks.h"
#include "game/SubtypeHandler.h"
#include "game/widgets/HorizontalSelector.h"
#include "game/widgets/Softkey.h"
#include "game/widgets/VerticalScroller.h"
#include "game/widgets/VerticalTextScroller.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/GLContext.h"

namespace {

// Allocates the child with new and returns the raw pointer, so later GetChild indexes match the
// order of the Add calls; the helpers below never delete what they create.
template <class T> T* Add(Viewport& parent, int16_t x, int16_t y, int16_t w, int16_t h) {
    auto* child = new T();
    child->SetRect(x, y, w, h);
    child->SetViewport(&parent);
    child->BringToFront(); // children keep the order they were added in
    return child;
}

// The bundle's library, with the menu fonts and the soft-key labels held, and a global time
// driven by hand.
class WidgetTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the type registrations exist before any
    // SetUp asks the library for a package.
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    // Both folders point at the bundle. The language manager is created before the library. With
    // immediate load mode on, GetPackage already returns loaded packages, which the two asserts
    // check; a failed ASSERT in SetUp stops the test before its body runs.
    void SetUp() override {
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        fonts = library->GetPackage(PackageIds::kMenuFonts);
        labels = library->GetPackage(PackageIds::kSoftKeys);
        ASSERT_TRUE(library->IsPackageLoaded(fonts));
        ASSERT_TRUE(library->IsPackageLoaded(labels));
        // Handlers that register for time end up in this fixture's root, which only Tick advances.
        SetGlobalTime(&root);
    }
    // Undoes SetUp in reverse: global time is cleared first so nothing is ticked against a dying
    // root, and the packages are released before the library and languages are destroyed.
    void TearDown() override {
        SetGlobalTime(nullptr);
        library->ReleasePackage(fonts);
        library->ReleasePackage(labels);
        library.reset();
        languages.reset();
    }
    // The indexes in the Look table below are entry indexes into the menu fonts package, resolved
    // here.
    const Font* FontAt(int index) {
        return PackageEntries::As<Font>(PackageIds::kMenuFonts, index);
    }
    // Entry 0 of the soft-key package is the label atlas used by every IndexedSprite in these
    // tests.
    BitmapMap* LabelAtlas() { return PackageEntries::As<BitmapMap>(PackageIds::kSoftKeys, 0); }
    // Passes both the running total and the step, so with the 15 ms default, Ticks(7) advances the
    // clock by 105 ms. `now` keeps growing across the loops inside a test, and starts at zero only
    // because each test gets a new fixture.
    void Tick(int32_t ms = 15) {
        now += ms;
        root.OnTime(now, ms);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
        }
    }

    // Declared first, so it is constructed before and destroyed after the library that loads
    // bitmaps into it.
    test::GLContext gl{8, 8};                   // bitmaps make their textures as they load
    std::unique_ptr<LanguageManager> languages; // the library's languages
    std::unique_ptr<GameLibrary> library;
    MetaPackage* fonts = nullptr;
    MetaPackage* labels = nullptr;
    // The global time for the whole test; SetUp installs it and TearDown removes it.
    TimeSystem root;
    int32_t now = 0;
};

// --- Soft keys ---------------------------------------------------------------------------------

TEST_F(WidgetTest, SoftKeysDriveTheirSelection) {
    // A null soft key must be ignored without touching anything.
    Softkey::Update(nullptr, 93, true); // nothing to do
    // A soft key never initialized has command 0, is disabled and reports frame -1; pushing it has
    // no selection to act on.
    Softkey unbound;
    EXPECT_EQ(0, unbound.GetCommand());
    EXPECT_FALSE(unbound.IsEnabled());
    EXPECT_EQ(-1, unbound.GetIndexedSpriteFrameIndex());
    unbound.SetPushed(true);

    Viewport root;
    auto* key = Add<Selection>(root, 0, 447, 64, 33);
    Add<Sprite>(*key, 0, 0, 64, 33);
    auto* label = Add<IndexedSprite>(*key, 12, 0, 40, 33);
    label->SetBitmapMap(LabelAtlas());
    Softkey softkey;
    // Binds the soft key to the key selection, whose child 1 is the label sprite on the atlas.
    softkey.Initialize(Softkey::kClear, key);
    // Update sets both the command and the enabled state; enabling also shows the key.
    Softkey::Update(&softkey, -68, true);
    EXPECT_EQ(-68, softkey.GetCommand()); // 16 bits, sign-extended
    EXPECT_TRUE(softkey.IsEnabled());
    EXPECT_TRUE(key->IsVisible());
    softkey.SetIndexedSpriteFrameIndex(4);
    EXPECT_EQ(4, softkey.GetIndexedSpriteFrameIndex());
    softkey.SetPushed(true);
    EXPECT_TRUE(key->IsPushed());
    softkey.SetPushed(false);
    // Disabling hides the key, and while disabled SetPushed leaves the key unpushed.
    Softkey::Update(&softkey, 0, false);
    EXPECT_FALSE(key->IsVisible());
    softkey.SetPushed(true); // disabled: no pushed look
    EXPECT_FALSE(key->IsPushed());
    // Only the low 16 bits survive: 0x12345 reads back as 0x2345.
    softkey.SetCommand(0x12345);
    EXPECT_EQ(0x2345, softkey.GetCommand());
    // Frames 0 to 5: pause, home, select, left-right, back, add.
    EXPECT_GE(LabelAtlas()->GetBitmapCount(), 6);
}

// --- Subtype looks -----------------------------------------------------------------------------

struct Look {
    // Subtype code given to the selection before the handler sees it.
    int8_t subtype;
    int child;  // the text that changes
    bool inner; // the text is child 0 of that child
    // Font entry indexes expected on the text after deselection and after the delayed selection.
    int notSelected;
    int selected;
};

// The static_cast assumes the look's child is a Viewport whenever inner is set; SelectionFor
// builds it that way.
const Text* TextOf(Selection& selection, const Look& look) {
    Component* child = selection.GetChild(look.child);
    if (look.inner) {
        child = static_cast<Viewport*>(child)->GetChild(0);
    }
    return AsKind<Text>(child);
}

// A selection of four children where the look's child is a text (or a viewport holding one).
std::unique_ptr<Viewport> SelectionFor(const Look& look, Selection*& selection) {
    // The returned root keeps the tree alive; the selection comes back through the reference. All
    // four children are texts except the look's child, which may be a viewport wrapping one, so a
    // look with child 3 (subtype 24) is still in range.
    auto root = std::make_unique<Viewport>();
    selection = Add<Selection>(*root, 0, 0, 200, 40);
    selection->SetSubtypeCode(look.subtype);
    selection->SetEnabledState(true);
    for (int i = 0; i < 4; ++i) {
        if (i == look.child && look.inner) {
            Add<Text>(*Add<Viewport>(*selection, 0, 0, 200, 40), 0, 0, 200, 20);
        } else {
            Add<Text>(*selection, 0, 0, 200, 20);
        }
    }
    return root;
}

TEST_F(WidgetTest, EachSubtypeChangesTheFontOfItsText) {
    // Each row is {subtype, child, inner, notSelected, selected}; for example {3, 0, false, 42,
    // 41} means child 0 shows font 41 once the selection delay ends and font 42 as soon as it is
    // deselected.
    const Look looks[] = {
        {-9, 1, false, 0, 1},   {-2, 0, false, 0, 1},     {-1, 0, false, 0, 1},
        {3, 0, false, 42, 41},  {4, 0, false, 43, 41},    {5, 0, false, 45, 44},
        {6, 0, false, 76, 75},  {8, 0, false, 83, 82},    {9, 0, false, 38, 37},
        {10, 2, false, 33, 32}, {11, 2, false, 33, 32},   {12, 0, false, 97, 96},
        {16, 0, false, 24, 23}, {17, 0, false, 24, 23},   {19, 0, false, 26, 25},
        {21, 0, false, 28, 27}, {22, 1, true, 127, 126},  {-10, 0, true, 0, 1},
        {24, 3, false, 88, 89}, {15, 1, false, 108, 107},
    };
    for (const Look& look : looks) {
        // Cast so the int8_t code prints as a number, not a character.
        SCOPED_TRACE(static_cast<int>(look.subtype));
        Selection* selection = nullptr;
        auto tree = SelectionFor(look, selection);
        // A fresh tree and handler for each look, so no waiting selection carries over from the
        // previous subtype.
        SubtypeHandler handler;
        selection->SetSelectedState(true, false, false);
        handler.OnSubtype(nullptr, selection, FrameworkMsg::kSelectedChanged, 1);
        Ticks(7); // 105 ms
        EXPECT_EQ(FontAt(look.selected), TextOf(*selection, look)->GetFont());
        selection->SetSelectedState(false, false, false);
        handler.OnSubtype(nullptr, selection, FrameworkMsg::kSelectedChanged, 0);
        // The not-selected font is expected with no tick, while the selected one needed 105 ms.
        EXPECT_EQ(FontAt(look.notSelected), TextOf(*selection, look)->GetFont());
        // Once the selected look has been applied and the row deselected, the handler has left
        // global time.
        EXPECT_FALSE(handler.IsRegisteredInGlobalTime());
    }
}

TEST_F(WidgetTest, TheSelectedLookWaitsMoreThan100MillisecondsAndOnlyForTheLastSelection) {
    // Subtype 3: font 41 when selected, 42 when not.
    const Look look{3, 0, false, 42, 41};
    SubtypeHandler handler;
    std::vector<std::unique_ptr<Viewport>> trees;
    Selection* rows[3] = {};
    // Three separate trees share one handler, which holds a single waiting selection.
    for (Selection*& row : rows) {
        trees.push_back(SelectionFor(look, row));
    }
    // Focus sweeps over three rows in 30 ms: each is deselected at once, only the last one
    // gets its selected look when its delay ends.
    for (int i = 0; i < 3; ++i) {
        // Each previous row is deselected before the next row is selected, as a moving focus would
        // do.
        if (i > 0) {
            rows[i - 1]->SetSelectedState(false, false, false);
            handler.OnSubtype(nullptr, rows[i - 1], FrameworkMsg::kSelectedChanged, 0);
        }
        rows[i]->SetSelectedState(true, false, false);
        handler.OnSubtype(nullptr, rows[i], FrameworkMsg::kSelectedChanged, 1);
        // Row 2 is selected on the third pass; this final tick puts it 15 ms into its delay, and
        // the next five ticks bring it to 90 ms.
        Tick();
    }
    // Rows 0 and 1 are no longer waiting; only the last selection is.
    EXPECT_EQ(rows[2], handler.GetWaitingSelection());
    Ticks(5); // 90 ms since the last row was selected
    // At 90 ms the delay has not ended, and the handler stays registered to see it end.
    EXPECT_NE(FontAt(41), TextOf(*rows[2], look)->GetFont());
    EXPECT_TRUE(handler.IsRegisteredInGlobalTime());
    Tick(); // 105 ms
    // Rows 0 and 1 kept the not-selected font set when they were deselected; only row 2 gets 41.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FontAt(i == 2 ? 41 : 42), TextOf(*rows[i], look)->GetFont()) << i;
    }
    EXPECT_FALSE(handler.IsRegisteredInGlobalTime());

    // Selected and deselected within the delay: the not-selected look at once, and again when
    // the delay ends.
    rows[0]->SetSelectedState(true, false, false);
    // Row 0 is selected, then deselected 30 ms later, well inside the delay.
    handler.OnSubtype(nullptr, rows[0], FrameworkMsg::kSelectedChanged, 1);
    Ticks(2);
    rows[0]->SetSelectedState(false, false, false);
    handler.OnSubtype(nullptr, rows[0], FrameworkMsg::kSelectedChanged, 0);
    EXPECT_EQ(FontAt(42), TextOf(*rows[0], look)->GetFont());
    // Six more ticks take it to 120 ms after selection, past the delay, yet font 42 must remain
    // because the row is no longer selected.
    Ticks(6);
    EXPECT_EQ(FontAt(42), TextOf(*rows[0], look)->GetFont());
    EXPECT_FALSE(handler.IsRegisteredInGlobalTime());

    // A disabled selection keeps its look.
    rows[1]->SetEnabledState(false);
    // Row 1 is disabled and already shows font 42; the selected message must not change it.
    handler.OnSelectedMsg(rows[1]);
    EXPECT_EQ(FontAt(42), TextOf(*rows[1], look)->GetFont());
}

// A row that lays itself out again, and a ticker, counting what they are asked.
class Row : public Selection, public SelfLayingSelection {
public:
    // Counts the calls the handler makes through the SelfLayingSelection interface.
    void UpdateLayout() override { ++layouts; }
    void UpdateTickers() override { ++tickers; }
    int layouts = 0;
    int tickers = 0;
};
class Ticker : public Viewport, public TickingText {
public:
    // Whether the handler starts ticking depends on NeedsToTick; longText lets the test switch
    // that off.
    bool NeedsToTick() const override { return longText; }
    void StartTicking() override { ++starts; }
    void StopAndResetTicking() override { ++stops; }
    bool longText = true;
    int starts = 0;
    int stops = 0;
};

TEST_F(WidgetTest, SpritesArrowsBarsRowsAndTickers) {
    Viewport root;
    SubtypeHandler handler;
    // Calls OnSelectedMsg directly, and the checks that follow run with no ticks in between.
    auto select = [&](Selection* selection, bool selected) {
        selection->SetSelectedState(selected, false, false);
        handler.OnSelectedMsg(selection);
    };
    // The static_cast assumes the child at that index is an IndexedSprite; `sprites` puts them
    // first.
    auto frameOf = [](Selection* selection, int child) {
        return static_cast<IndexedSprite*>(selection->GetChild(child))->GetCurrentFrame();
    };
    // Builds spriteCount sprites on the label atlas followed by one text, so the text's index
    // equals spriteCount.
    auto sprites = [&](int8_t subtype, int spriteCount) {
        auto* selection = Add<Selection>(root, 0, 0, 100, 40);
        selection->SetSubtypeCode(subtype);
        selection->SetEnabledState(true);
        for (int i = 0; i < spriteCount; ++i) {
            Add<IndexedSprite>(*selection, 0, 0, 40, 33)->SetBitmapMap(LabelAtlas());
        }
        Add<Text>(*selection, 0, 0, 100, 20);
        return selection;
    };
    // 15: child 0 shows frame 0 when selected, 1 when not.
    Selection* coop = sprites(15, 1);
    select(coop, true);
    EXPECT_EQ(0, frameOf(coop, 0));
    select(coop, false);
    EXPECT_EQ(1, frameOf(coop, 0));
    // 24: children 1 and 2 show 2 or 0, the others 3 or 1; the last child is the text.
    Selection* politics = sprites(24, 3);
    select(politics, true);
    EXPECT_EQ(3, frameOf(politics, 0));
    EXPECT_EQ(2, frameOf(politics, 1));
    EXPECT_EQ(2, frameOf(politics, 2));
    select(politics, false);
    EXPECT_EQ(1, frameOf(politics, 0));
    EXPECT_EQ(0, frameOf(politics, 1));

    // 10: child 0 only when selected, child 1 only when not.
    Selection* bar = sprites(10, 2);
    select(bar, true);
    EXPECT_TRUE(bar->GetChild(0)->IsVisible());
    EXPECT_FALSE(bar->GetChild(1)->IsVisible());
    select(bar, false);
    EXPECT_FALSE(bar->GetChild(0)->IsVisible());
    EXPECT_TRUE(bar->GetChild(1)->IsVisible());

    // -8 to -5: child 0 shows exactly while the arrow is enabled.
    Selection* arrow = sprites(-6, 1);
    arrow->SetEnabledState(false);
    handler.OnSubtype(nullptr, arrow, FrameworkMsg::kEnabledChanged, 0);
    EXPECT_FALSE(arrow->GetChild(0)->IsVisible());
    arrow->SetEnabledState(true);
    handler.OnSubtype(nullptr, arrow, FrameworkMsg::kAttached, 1);
    EXPECT_TRUE(arrow->GetChild(0)->IsVisible());

    // 1, 14 and 23: the row lays itself out; 23 also updates its tickers.
    for (int8_t subtype : {1, 14, 23}) {
        // A new Row for each subtype, so its counters start at zero and one select must give
        // exactly one layout.
        auto* row = new Row();
        row->SetViewport(&root);
        row->SetSubtypeCode(subtype);
        row->SetEnabledState(true);
        select(row, true);
        EXPECT_EQ(1, row->layouts) << static_cast<int>(subtype);
        // Only subtype 23 updates tickers; 1 and 14 only lay out.
        EXPECT_EQ(subtype == 23 ? 1 : 0, row->tickers) << static_cast<int>(subtype);
    }

    // -10: the ticker starts when selected (if its text needs to move), stops when not.
    auto* tickerRow = Add<Selection>(root, 0, 0, 100, 40);
    tickerRow->SetSubtypeCode(-10);
    tickerRow->SetEnabledState(true);
    auto* ticker = new Ticker();
    ticker->SetViewport(tickerRow);
    Add<Text>(*ticker, 0, 0, 100, 20);
    select(tickerRow, true);
    select(tickerRow, false);
    ticker->longText = false;
    select(tickerRow, true);
    EXPECT_EQ(1, ticker->starts);
    EXPECT_EQ(1, ticker->stops);
    // The ticker's text holds font 1, the selected font of subtype -10 in the looks table, with no
    // tick having run.
    EXPECT_EQ(FontAt(1), static_cast<Text*>(ticker->GetChild(0))->GetFont());
}

// --- Layouts -----------------------------------------------------------------------------------

// A scroller (or selector) of the given size with its content viewport, a bar of two arrows
// (when asked) and `count` elements of a height.
template <class S>
S* MakeScroller(Viewport& root, int16_t w, int16_t h, int count, int16_t elementHeight,
                bool withBar, int16_t barHeight = 20) {
    // Children are laid out so that child 0 is the content viewport and child 1 is the bar (when
    // asked), with the two arrows as the bar's children.
    auto* scroller = Add<S>(root, 0, 0, w, h);
    Add<Viewport>(*scroller, 0, 0, w, h);
    if (withBar) {
        auto* bar = Add<Viewport>(*scroller, 0, 0, w, barHeight);
        Add<Selection>(*bar, 0, 0, 20, 20);
        Add<Selection>(*bar, 0, 0, 20, 20);
    }
    // The maximum is set before the count. Elements are built with new and handed to SetElementAt
    // without a viewport; each text sits at x 5.
    scroller->SetMaxNumElements(count);
    scroller->SetNumElements(count);
    for (int i = 0; i < count; ++i) {
        auto* element = new Selection();
        element->SetRect(0, 0, w, elementHeight);
        auto* text = new Text();
        text->SetRect(5, 0, 50, 20);
        text->SetViewport(element);
        scroller->SetElementAt(i, element);
    }
    return scroller;
}

// Valid only when the scroller was built with a bar, because without one child 1 does not exist.
Viewport* BarOf(Scroller* scroller) {
    return static_cast<Viewport*>(scroller->GetChild(1));
}

TEST_F(WidgetTest, TheVerticalScrollerStacksItsElementsAndPlacesItsBar) {
    struct Case {
        const char* name;
        int count;
        int32_t spacing;
        int32_t style;
        bool barVisible;
        int contentHeight;
        VnRect bar;
    } const cases[] = {
        // 200 pixels high, a 20-pixel bar, rows of 44: four whole rows above the bar.
        {"bottom", 5, 0, VerticalScroller::kBottom, true, 176, {0, 180, 280, 20}},
        {"fits", 4, 0, VerticalScroller::kBottom, false, 200, {0, 0, 280, 20}},
        {"right column", 6, 4, VerticalScroller::kRightColumn, true, 188, {260, 0, 20, 192}},
        {"one row", 6, 0, VerticalScroller::kOneRow, true, 44, {0, 0, 20, 84}},
        {"as placed", 6, 0, 3, true, 200, {0, 0, 280, 20}},
    };
    // In every case Initialize gets a top margin of 6 and a left margin of 3; the element loop
    // checks them as element i at 6 + i*(44 + spacing), e.g. row 2 of the right column at 6 + 2*48
    // = 102.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewport root;
        auto* scroller = MakeScroller<Scroller>(root, 280, 200, c.count, 44, true);
        // Initialize moves each element into the content viewport and makes the content the window
        // and the bar's two children the arrows.
        VerticalScroller::Initialize(scroller, c.spacing, c.style, 6, 3);
        Viewport* content = static_cast<Viewport*>(scroller->GetChild(0));
        EXPECT_EQ(c.barVisible, BarOf(scroller)->IsVisible());
        EXPECT_EQ(c.contentHeight, content->GetHeight());
        EXPECT_EQ(280, content->GetWidth());
        EXPECT_EQ(c.bar, BarOf(scroller)->GetRect());
        EXPECT_EQ(content, scroller->GetWindow());
        EXPECT_EQ(BarOf(scroller)->GetChild(0), scroller->GetPreviousArrow());
        EXPECT_EQ(BarOf(scroller)->GetChild(1), scroller->GetNextArrow());
        for (int i = 0; i < c.count; ++i) {
            const Component* element = scroller->GetElementAt(i);
            EXPECT_EQ(content, element->GetViewport());
            EXPECT_EQ(3, element->GetLeft());
            EXPECT_EQ(6 + i * (44 + c.spacing), element->GetTop()) << i;
        }
    }
    // A right column places its arrows at its top and bottom.
    Viewport root;
    auto* scroller = MakeScroller<Scroller>(root, 280, 200, 6, 44, true);
    // With no spacing or margins, the next arrow's top is 4*44 - 20 = 156, so its 20 pixels end at
    // 176, the bottom of four whole rows.
    VerticalScroller::Initialize(scroller, 0, VerticalScroller::kRightColumn, 0, 0);
    EXPECT_EQ(0, scroller->GetPreviousArrow()->GetTop());
    EXPECT_EQ(4 * 44 - 20, scroller->GetNextArrow()->GetTop());
    // No elements, elements of no height: nothing is divided by zero.
    auto* empty = MakeScroller<Scroller>(root, 280, 200, 0, 44, true);
    VerticalScroller::Initialize(empty, 0, VerticalScroller::kBottom, 0, 0);
    auto* flat = MakeScroller<Scroller>(root, 280, 200, 3, 0, true);
    VerticalScroller::Initialize(flat, 0, VerticalScroller::kBottom, 0, 0);
    EXPECT_FALSE(BarOf(flat)->IsVisible());
}

TEST_F(WidgetTest, TheHorizontalSelectorShowsOneItemBetweenItsArrows) {
    Viewport root;
    // A 200 by 60 selector with a bar as tall as itself and three 40-high items.
    auto* selector = MakeScroller<Selector>(root, 200, 60, 3, 40, true, 60);
    for (int i = 0; i < 3; ++i) {
        Component* element = selector->GetElementAt(i);
        element->SetRect(0, 10, 100, 40);
        static_cast<Selection*>(element)->SetEnabledState(true);
    }
    // The second argument becomes the selected index.
    HorizontalSelector::Initialize(selector, 2);
    Viewport* content = static_cast<Viewport*>(selector->GetChild(0));
    // The content is one item wide and centred: (200 - 100) / 2 = 50. The arrows sit just outside
    // it at 50 - 20 = 30 and 50 + 100 = 150, vertically centred at (60 - 20) / 2 = 20.
    EXPECT_EQ(VnRect(50, 0, 100, 40), content->GetRect());
    EXPECT_EQ(VnRect(0, 0, 200, 60), BarOf(selector)->GetRect());
    EXPECT_EQ(VnRect(30, 20, 20, 20), selector->GetPreviousArrow()->GetRect());
    EXPECT_EQ(VnRect(150, 20, 20, 20), selector->GetNextArrow()->GetRect());
    for (int i = 0; i < 3; ++i) {
        const auto* element = static_cast<Selection*>(selector->GetElementAt(i));
        // Items sit side by side, 100 pixels apart, and keep their top of 10; the 20-high text is
        // centred in its 40-high item at 10.
        EXPECT_EQ(i * 100, element->GetLeft());
        EXPECT_EQ(10, element->GetTop());
        EXPECT_EQ(10, element->GetChild(0)->GetTop()); // the text, centred in the item
    }
    EXPECT_EQ(2, selector->GetSelectedIndex());
    EXPECT_EQ(content, selector->GetWindow());
}

TEST_F(WidgetTest, TheTextScrollerKeepsWholeLines) {
    for (const bool wholeLines : {true, false}) {
        SCOPED_TRACE(wholeLines);
        Viewport root;
        auto* scroller = Add<Scroller>(root, 0, 0, 200, 100);
        Add<Viewport>(*scroller, 0, 0, 200, 100);
        auto* text = new Text();
        // Font 35 with word wrap; sixty repetitions of "word " are enough to need more than 100
        // pixels, which the second ASSERT checks.
        text->SetFont(FontAt(35));
        text->SetWordWrap(true);
        scroller->SetMaxNumElements(1);
        scroller->SetNumElements(1);
        scroller->SetElementAt(0, text);
        std::u16string words;
        for (int i = 0; i < 60; ++i) {
            words += u"word ";
        }
        const String caption(words.c_str());
        VerticalTextScroller::Initialize(scroller, &caption, wholeLines);
        // The height counted per line leaves out the font's leading.
        const int lineHeight = text->GetLineHeight() - text->GetFont()->GetLeading();
        ASSERT_GT(lineHeight, 0);
        ASSERT_GT(text->GetNbLines() * lineHeight, 100);
        Viewport* content = static_cast<Viewport*>(scroller->GetChild(0));
        // With whole lines the content is cut to a multiple of the line height: a 100-pixel
        // scroller with 18-pixel lines would keep 5 lines, 90 pixels. Without whole lines it keeps
        // all 100.
        EXPECT_EQ(wholeLines ? (100 / lineHeight) * lineHeight : 100, content->GetHeight());
        // The caption is compared by value with what the text now holds, and the text has been
        // moved into the content viewport.
        EXPECT_EQ(caption, *text->GetCaption());
        EXPECT_EQ(content, text->GetViewport());
    }
}

} // namespace
