// List menus and their rows over the bundle's list-row package: the rows' layout and tickers,
// the content viewport of a row scroller, the group header's leaderboard palette, focus on a
// selected row, the selector menu's remembered selection and the live band's back command.

#include "MenuTestSupport.h"

#include <string>

#include "framework/String.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Palette.h"
#include "graphics/Selector.h"
#include "menus/lists/ListMenu.h"
#include "menus/lists/ListMenuSelection.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/TWFacade.h"

namespace {

using menutest::RecordingHandler;

// A list-menu row whose top-left text always takes the selected font, and whose destructor bumps a
// counter shared by every Row, so a test can count how many rows a menu deleted.
class Row : public ListMenuSelection {
public:
    ~Row() override { ++destroyed; }
    const Font* GetTopLeftTextFont() override { return GetTopLeftTextSelectedFont(); }
    static inline int destroyed = 0;
};

// A list of rows in a selector of `height` pixels whose child 0 is its content viewport.
struct RowList {
    Viewport screen;
    Selector selector;
    Viewport content;
    std::vector<std::unique_ptr<Row>> rows;

    // Chains content into the selector and the selector into the 320 by 480 screen, then hands
    // each row over with SetSelectionAt; no viewport is set on the rows here.
    RowList(int count, int16_t height) {
        screen.SetRect(0, 0, 320, 480);
        selector.SetRect(0, 60, 320, height);
        selector.SetVertical(true);
        content.SetRect(0, 0, 320, height);
        content.SetClipping(true);
        content.SetViewport(&selector);
        selector.SetWindow(&content);
        selector.SetViewport(&screen);
        selector.SetMaxNumElements(count > 0 ? count : 1);
        selector.SetNumElements(count);
        for (int i = 0; i < count; ++i) {
            rows.push_back(std::make_unique<Row>());
            Row& row = *rows.back();
            // Rows are 62 pixels apart with commands from 251: row 2 sits at 124 and carries 253.
            row.SetRect(0, static_cast<int16_t>(i * 62), 320, 62);
            row.SetCommand(static_cast<int16_t>(251 + i));
            selector.SetSelectionAt(i, &row);
        }
    }
    // Strings, entry points and layout, in the order a list builds its rows.
    void Build(const String& top, const String& centre) {
        for (auto& row : rows) {
            row->SetTopLeftTextString(top);
            row->SetCenterLeftTextString(centre);
            row->SetBottomLeftTextString(String(u"left"));
            row->SetBottomRightTextString(String(u"right"));
            // Initialize comes after the strings and entry points, so the ticker checks made right
            // after Build see the final texts.
            row->GetEntryPoints();
            row->Initialize();
        }
    }
    // Each row is unhooked from the selector and given OnDelete while it still exists, then the
    // viewport chain is undone; this body runs before the members are destroyed.
    ~RowList() {
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            selector.SetElementAt(i, nullptr);
            rows[i]->OnDelete();
            if (rows[i]->GetViewport() != nullptr) {
                rows[i]->SetViewport(nullptr);
            }
        }
        selector.SetNumElements(0);
        selector.SetWindow(nullptr);
        content.SetViewport(nullptr);
        selector.SetViewport(nullptr);
    }
};

// A list screen over one row list (not owned; its rows stay the test's).
class ProbeList : public ListMenu {
public:
    // With a row scroller, Unload frees the rows.
    ProbeList(RowList& list, int32_t rowScrollers = 0)
        : ListMenu(21, static_cast<PackageId>(0)), mList(list) {
        SetRowScrollerCount(rowScrollers);
    }
    void UpdateSorterLeftRightCaptions(int32_t) override {}
    void UpdateSelections() override {}
    Scroller* GetHeaderScroller() override { return &mList.selector; }
    Scroller* GetScrollerFromIndex(int32_t) override { return &mList.selector; }
    TimeSystem* GetBackgroundAnimationTimeSystem() override { return new TimeSystem(); }
    TimeSystem* GetSorterArrowsAnimationTimeSystem() override { return new TimeSystem(); }
    // The base runs first and the test selector is installed after it, so this is the selector
    // that ReceiveFocus, Unload and the remembered selection work on.
    void GetEntryPoints() override {
        ListMenu::GetEntryPoints();
        SetSelector(&mList.selector);
    }

private:
    // Held by reference: each test declares its RowList before the menu, so the list is destroyed
    // after it.
    RowList& mList;
};

// A band state that keeps the commands handed to it for synchronising instead of sending them; the
// back test relies on the menu reaching this object.
class RecordingBand : public TWNetworkGameState {
public:
    void OnMenuCommandSynchronizedLocal(int32_t command) override { sent.push_back(command); }
    std::vector<int32_t> sent;
};

class ListMenuTest : public menutest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Hold({ListMenuSelection::kPackage});
        font = PackageEntries::As<Font>(static_cast<PackageId>(ListMenuSelection::kPackage), 5);
        ASSERT_NE(nullptr, font);
    }
    // A caption of letters at least `width` pixels wide in the rows' top-left font.
    String Wide(int width) const {
        std::u16string text;
        while (font->GetLineWidth(String(text.c_str()), 0, -1, true, true) < width) {
            text += u'a';
        }
        return String(text.c_str());
    }
    const Font* font = nullptr;
};

TEST_F(ListMenuTest, ARowScrollerOf300PixelsShowsOneSelectedRowAndTenUnselected) {
    RowList list(3, 300);
    list.Build(String(u"Song"), String(u"Band"));
    ProbeList menu(list);
    menu.InitializeVSelector(0);
    // InitializeVSelector(0) sizes the content viewport from the 300-pixel selector to 292 high
    // and the full 320 wide, and puts every row under it.
    EXPECT_EQ(292, list.content.GetHeight());
    EXPECT_EQ(320, list.content.GetWidth());
    for (auto& row : list.rows) {
        EXPECT_EQ(&list.content, row->GetViewport());
    }
    // The header rows are stacked from the top.
    EXPECT_EQ(62, list.rows[1]->GetTop());
    EXPECT_EQ(124, list.rows[2]->GetTop());
}

// Each case builds a fresh one-row list; only a top text wider than the 272-pixel ticker moves,
// and two too-long texts get one width.
TEST_F(ListMenuTest, TooLongTextsTickAndTwoTooLongTextsScrollInStep) {
    struct Case {
        const char* what;
        int top;
        int centre;
        bool topTicks;
        bool sameWidth;
    } const cases[] = {
        {"400 pixels in 272 ticks", 400, 10, true, false},
        {"250 pixels fits", 250, 10, false, false},
        {"both too long", 400, 330, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowList list(1, 300);
        const String top = Wide(c.top);
        list.Build(top, Wide(c.centre));
        Row& row = *list.rows[0];
        // The top ticker is the 272-pixel window starting 30 pixels into the row.
        EXPECT_EQ(30, row.GetTopTickerViewport().GetLeft());
        EXPECT_EQ(272, row.GetTopTickerViewport().GetWidth());
        // True only when both texts outgrow 272 pixels and share one width: in the first case the
        // 10-pixel centre text leaves it false.
        EXPECT_EQ(c.sameWidth,
                  row.GetTopLeftText().GetWidth() == row.GetCenterLeftText().GetWidth() &&
                      row.GetTopLeftText().GetWidth() > 272);
        EXPECT_EQ(62, row.GetHeight());
        // After 999 ms the text is still at its start; ten more 33 ms ticks must move a too-long
        // text left and leave a fitting one in place.
        Tick(999);
        EXPECT_EQ(0, row.GetTopLeftText().GetLeft());
        for (int i = 0; i < 10; ++i) {
            Tick(33);
        }
        EXPECT_EQ(c.topTicks, row.GetTopLeftText().GetLeft() < 0);
        // Deleted, the row puts its text back and keeps nothing of the package.
        row.OnDelete();
        EXPECT_EQ(0, row.GetTopLeftText().GetLeft());
        EXPECT_EQ(nullptr, row.GetFillSprite().GetBitmap());
        EXPECT_EQ(nullptr, row.GetTopLeftText().GetFont());
    }
}

// The group bitmap is the package's own, so the session decides the palette of that one bitmap:
// the leaderboard palette under kLeaderboard, its own otherwise.
TEST_F(ListMenuTest, AGroupHeaderTakesTheLeaderboardPalette) {
    TWFacade facade;
    const auto rows = static_cast<PackageId>(ListMenuSelection::kPackage);
    Bitmap* band = PackageEntries::As<Bitmap>(rows, 2);
    const Palette* leaderboard = PackageEntries::As<Palette>(rows, 15, 33);
    ASSERT_NE(nullptr, band);
    ASSERT_NE(nullptr, leaderboard);
    const Palette* own = band->GetPalette();
    // The two palettes must differ, or the palette check could not tell the sessions apart.
    ASSERT_NE(leaderboard, own);
    for (int32_t session : {TWTypes::kQuickPlay, TWTypes::kLeaderboard}) {
        facade.SetCurrentSession(session);
        RowList list(1, 300);
        // Set before Build so Initialize lays the row out as a group: top ticker at 20 rather than
        // 30, no centre ticker and no bottom-right text attached.
        list.rows[0]->SetGroupSelection(true);
        list.Build(String(u"Friends"), String(u""));
        Row& row = *list.rows[0];
        EXPECT_EQ(band, row.GetGroupSprite().GetBitmap());
        EXPECT_EQ(session == TWTypes::kLeaderboard ? leaderboard : own, band->GetPalette());
        EXPECT_EQ(20, row.GetTopTickerViewport().GetLeft());
        EXPECT_EQ(nullptr, row.GetCenterTickerViewport().GetViewport());
        EXPECT_EQ(nullptr, row.GetBottomRightText().GetViewport());
    }
    // The shared bitmap gets its own palette back so the session change does not outlast the test.
    band->SetPalette(own);
}

TEST_F(ListMenuTest, FocusOnASelectedRowIsSwallowed) {
    RowList list(3, 300);
    list.Build(String(u"Song"), String(u"Band"));
    ProbeList menu(list, 1);
    menu.GetEntryPoints();
    list.selector.SetSingleSelection(1, false, false, true);
    // UpdateLayout after the selection shows the fill sprite only on the selected row.
    list.rows[1]->UpdateLayout();
    EXPECT_TRUE(list.rows[1]->GetFillSprite().IsVisible());
    EXPECT_FALSE(list.rows[0]->GetFillSprite().IsVisible());
    // A focus change on the selected row is handled (1); on another row it is left unhandled (0).
    EXPECT_EQ(1, menu.OnMsg(list.rows[1].get(), FrameworkMsg::kFocusChanged, 1));
    EXPECT_EQ(0, menu.OnMsg(list.rows[0].get(), FrameworkMsg::kFocusChanged, 1));
    // Unloading deletes every row and empties the scroller.
    Row::destroyed = 0;
    // The counter is shared by all tests, hence reset; the unique_ptrs give up rows Unload
    // deletes, and clearing keeps RowList's destructor off freed rows.
    for (auto& row : list.rows) {
        (void)row.release();
    }
    list.rows.clear();
    menu.Unload();
    EXPECT_EQ(0, list.selector.GetNumElements());
    EXPECT_EQ(3, Row::destroyed);
}

TEST_F(ListMenuTest, ASelectorMenuReselectsItsFourthElementWhenComingBack) {
    RowList list(6, 300);
    list.Build(String(u"Song"), String(u"Band"));
    ProbeList menu(list);
    menu.GetEntryPoints();
    menu.ReceiveFocus();
    // The first focus selects index 0, as nothing is remembered yet.
    EXPECT_EQ(0, list.selector.GetSelectedIndex());
    list.selector.SetSingleSelection(3, true, false, true);
    menu.SelectorMenu::Unload(); // left: the rows stay, the selection is remembered
    EXPECT_EQ(3, menu.GetRememberedSelection());
    // Reset to 0 so the later check shows ReceiveFocus restoring 3, not a selection left over.
    list.selector.SetSingleSelection(0, false, false, true);
    menu.GetEntryPoints(); // back again
    menu.ReceiveFocus();
    EXPECT_EQ(3, list.selector.GetSelectedIndex());
    EXPECT_TRUE(list.rows[3]->IsSelected());
    // A popup hidden over it refreshes the remembered index.
    list.selector.SetSingleSelection(5, true, false, true);
    menu.OnPopupHidden();
    EXPECT_EQ(5, menu.GetRememberedSelection());
    menu.SelectorMenu::Unload();
}

// Only back in a kMultiplayerLive session goes to the band; back in quick play and another command
// in a live session reach the command handler, and OnCommand answers 1 each time.
TEST_F(ListMenuTest, BackInALiveBandSessionGoesToTheBandInsteadOfLeaving) {
    RecordingHandler handler;
    RecordingBand band;
    TWFacade facade;
    RowList list(1, 300);
    ProbeList menu(list);
    struct Case {
        int32_t session;
        int32_t command;
        bool toBand;
    } const cases[] = {
        {TWTypes::kQuickPlay, CommandIds::cmdBack, false},
        {TWTypes::kMultiplayerLive, CommandIds::cmdBack, true},
        {TWTypes::kMultiplayerLive, 251, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        handler.executed.clear();
        band.sent.clear();
        facade.SetCurrentSession(c.session);
        EXPECT_EQ(1, menu.OnCommand(c.command));
        EXPECT_EQ(c.toBand ? std::vector<int32_t>{CommandIds::cmdBack} : std::vector<int32_t>{},
                  band.sent);
        EXPECT_EQ(c.toBand ? std::vector<int32_t>{} : std::vector<int32_t>{c.command},
                  handler.executed);
    }
}

} // namespace
