// The menu base classes on their own: the loading screen's command and flags, and the
// scroller and selector menus without the component their package should give.

#include <gtest/gtest.h>

#include <vector>

#include "framework/String.h"
#include "game/GameCommandHandler.h"
#include "menus/lists/ScrollerMenu.h"
#include "menus/lists/SelectorMenu.h"
#include "menus/road/LoadingMenu.h"

namespace {

// The command sink of the game, recording what reaches it.
class RecordingHandler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        return 1;
    }
    std::vector<int32_t> executed;
};

TEST(LoadingMenuTest, EachLoadingDoneMessageRunsTheCommandOnce) {
    RecordingHandler handler;
    LoadingMenu menu(62, static_cast<PackageId>(LoadingMenu::kLoadingPackage), 214);
    EXPECT_TRUE(menu.HasFlag(BaseScene::kMenu));
    EXPECT_TRUE(menu.HasFlag(BaseScene::kNoLoadingIndicator));
    EXPECT_EQ(1, menu.OnMsg(nullptr, LoadingMenu::kLoadingDoneMsg, 0));
    EXPECT_EQ(1, menu.OnMsg(nullptr, LoadingMenu::kLoadingDoneMsg, 0));
    EXPECT_EQ(std::vector<int32_t>({214, 214}), handler.executed);
}

TEST(LoadingMenuTest, ATipWithoutItsTextIsDroppedSafely) {
    LoadingMenu menu(62, static_cast<PackageId>(LoadingMenu::kLoadingPackage), 214);
    menu.GetEntryPoints(); // no library: no tip text
    EXPECT_EQ(nullptr, menu.GetTipText());
    menu.SetTipCaption(new String(u"tip"));
}

TEST(MenuBasesTest, MenusWithoutTheirComponentSkipItsSteps) {
    SelectableScrollerMenu scroller(21, static_cast<PackageId>(0));
    scroller.GetEntryPoints();
    EXPECT_EQ(nullptr, scroller.GetScroller());
    scroller.Initialize();
    EXPECT_EQ(nullptr, scroller.GetPenController());
    scroller.Unload();

    SelectorMenu selector(21, static_cast<PackageId>(0));
    selector.GetEntryPoints();
    EXPECT_EQ(nullptr, selector.GetSelector());
    selector.ReceiveFocus();
    EXPECT_EQ(0, selector.GetRememberedSelection());
    selector.Unload();
}

} // namespace
