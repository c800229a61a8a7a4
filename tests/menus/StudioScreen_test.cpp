// The studio in the whole game over the built bundle: swipes of 70, 71 and 150 pixels, the
// ends of the row of entries, taps on the icons, keys during the slide, the two band members,
// and the entry kept when the player comes back; frames kept as artefacts.

#include "ScreenWorld.h"

#include "game/Settings.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "menus/settings/StudioMenu.h"
#include "songs/SongManager.h"

namespace {

using namespace screenworld;

class StudioScreenTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ASSERT_TRUE(RunUntilActive(16));
        Settings::Get()->SetSoundFxEnabled(false);
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
    }
    StudioMenu* OpenStudio() { return Open<StudioMenu>(C::cmdGotoStudioMenu, 31); }
    // One touch over the room from x0 to x1, moving a pixel at a time.
    static void Drag(StudioMenu* studio, int x0, int x1) {
        const int16_t y = 200;
        studio->OnPenDown(nullptr, 0, static_cast<int16_t>(x0), y);
        const int step = x1 > x0 ? 1 : -1;
        for (int x = x0 + step; x != x1 + step; x += step) {
            studio->OnPenMove(nullptr, 0, static_cast<int16_t>(x), y);
        }
    }
    // A tap on icon i.
    static void TapIcon(StudioMenu* studio, int32_t i) {
        const Component* icon = studio->GetIconStrip()->GetChild(i);
        const auto x = static_cast<int16_t>(icon->GetAbsoluteLeft() + icon->GetWidth() / 2);
        const auto y = static_cast<int16_t>(icon->GetAbsoluteTop() + icon->GetHeight() / 2);
        studio->OnPenDown(nullptr, 0, x, y);
        studio->OnPenUp(nullptr, 0, x, y);
    }
    // Lets a change animation end.
    void Settle() { Ticks(40); }
};

TEST_F(StudioScreenTest, SwipesMoveOneEntryPerSeventyOnePixels) {
    StudioMenu* studio = OpenStudio();
    ASSERT_NE(nullptr, studio);
    struct Case {
        int32_t from;
        int dx; // negative: a drag to the left (the next entry)
        int32_t to;
    } const cases[] = {
        {0, -70, 0}, {0, -71, 1}, {0, -150, 2}, {2, 70, 2},
        {2, 71, 1},  {0, 71, 0},  {4, -150, 4}, {3, -150, 4},
    };
    for (const Case& c : cases) {
        if (studio->GetCurrentEntry() != c.from) {
            TapIcon(studio, c.from);
            Settle();
        }
        ASSERT_EQ(c.from, studio->GetCurrentEntry());
        Drag(studio, c.dx < 0 ? 200 : 100, (c.dx < 0 ? 200 : 100) + c.dx);
        studio->OnPenUp(nullptr, 0, 10, 200);
        EXPECT_EQ(c.to, studio->GetCurrentEntry()) << c.from << " by " << c.dx;
        Settle();
        EXPECT_EQ(-StudioMenu::kBackgroundPositions[c.to], studio->GetBackground()->GetLeft());
        EXPECT_EQ(-320 * c.to, studio->GetTextStrip()->GetLeft());
        EXPECT_EQ(c.to, studio->GetIndicator()->GetCurrentFrame());
    }
    Screenshot("studio");
}

TEST_F(StudioScreenTest, KeysWaitForTheSlideAndTheCurrentIconSendsItsCommand) {
    StudioMenu* studio = OpenStudio();
    ASSERT_NE(nullptr, studio);
    EXPECT_NE(studio->GetCharacter(0), studio->GetCharacter(1));
    EXPECT_TRUE(studio->OnKeyUp(4));
    EXPECT_EQ(1, studio->GetCurrentEntry());
    Ticks(30); // 450 ms into the 500 ms slide
    EXPECT_FALSE(studio->OnKeyUp(4)) << "ignored during the slide";
    EXPECT_EQ(1, studio->GetCurrentEntry());
    Settle();
    EXPECT_TRUE(studio->OnKeyUp(3));
    EXPECT_EQ(0, studio->GetCurrentEntry());
    Settle();
    // Tapping the current icon (the tour) opens the tour; coming back shows the same entry.
    TapIcon(studio, 0);
    ASSERT_TRUE(RunUntilActive(34)) << "the tour";
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(31));
    studio = dynamic_cast<StudioMenu*>(Current());
    ASSERT_NE(nullptr, studio);
    EXPECT_EQ(0, studio->GetCurrentEntry());
    Screenshot("studio_entry_0");
    TapIcon(studio, 3);
    Settle();
    Execute(C::cmdGotoHelpContentsIntroductionScene);
    ASSERT_TRUE(RunUntilActive(63));
    Execute(C::cmdBack);
    ASSERT_TRUE(RunUntilActive(31));
    studio = dynamic_cast<StudioMenu*>(Current());
    ASSERT_NE(nullptr, studio);
    EXPECT_EQ(3, studio->GetCurrentEntry());
    EXPECT_EQ(-StudioMenu::kBackgroundPositions[3], studio->GetBackground()->GetLeft());
    EXPECT_EQ(-320 * 3, studio->GetTextStrip()->GetLeft());
    EXPECT_EQ(3, studio->GetIndicator()->GetCurrentFrame());
}

TEST_F(StudioScreenTest, TheHintAndTheEntryTextTakeTurnsWhileIdle) {
    StudioMenu* studio = OpenStudio();
    ASSERT_NE(nullptr, studio);
    const Component* text = studio->GetTextStrip()->GetChild(0);
    Ticks(140); // past 2000 ms since the opening
    EXPECT_TRUE(studio->GetHint()->IsVisible());
    EXPECT_FALSE(text->IsVisible());
    Ticks(134);
    EXPECT_FALSE(studio->GetHint()->IsVisible());
    EXPECT_TRUE(text->IsVisible());
}

} // namespace
