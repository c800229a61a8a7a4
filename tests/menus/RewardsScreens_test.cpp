// The progression strip in the whole game over the built bundle: the snap table of a lifted
// drag, the touch band, the arrows and descriptions, and the eased slide after a long drag.

#include "ScreenWorld.h"

#include <string>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/settings/AchievementsMenu.h"
#include "menus/settings/ProgressionMenu.h"
#include "menus/settings/StatisticsMenu.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/FileSegmentStream.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"

namespace {

using namespace screenworld;

// Turns a caption into a std::u16string so that gtest can compare and print it. A null String
// becomes "<null>", so a missing caption fails with a readable message rather than crashing.
std::u16string U(const String* s) {
    return s != nullptr ? std::u16string(s->GetData()) : u"<null>";
}

class RewardsScreensTest : public ScreenWorld {
protected:
    // Each test starts once scene 16 is active and runs with sound effects switched off.
    void SetUp() override {
        ScreenWorld::SetUp();
        ASSERT_TRUE(RunUntilActive(16));
        Settings::Get()->SetSoundFxEnabled(false);
    }
    // The rewards record with the progression rewards of `obtained` (bit r: reward r).
    static void SetProgression(int obtained) {
        // Builds a rewards record in memory and reads it back. First come 22 zero bytes, which the
        // achievements test below fills with per-achievement states. Then come 6 booleans, where
        // reward r is bit r of `obtained`. For example, 0b000101 writes true, false, true, false,
        // false, false. The stream is marked valid and switched to read mode before Rewards reads
        // it.
        FileSegmentStream segment(64);
        segment.SetMode(FileSegmentStream::kWrite);
        for (int a = 0; a < 22; ++a) {
            segment.WriteByte(0);
        }
        for (int r = 0; r < 6; ++r) {
            segment.WriteBoolean(((obtained >> r) & 1) != 0);
        }
        segment.SetValidDataFlag(true);
        segment.SetMode(FileSegmentStream::kRead);
        Rewards::Get()->Read(&segment);
    }
    ProgressionMenu* OpenStrip() {
        auto* menu = Open<ProgressionMenu>(C::cmdGotoProgressionMenu, 28);
        EXPECT_NE(nullptr, menu);
        return menu;
    }
    // Packs a pen position into the message parameter, with 0 as the third field.
    static int32_t Pen(int x, int y) { return PackPenParam(x, y, 0); }
    // Lets a slide run out.
    void Settle() { Ticks(30); }
};

// The strip's left edge sits at 105 - 160 * k when reward k is centred. Reward 2 is at -215 and
// reward 3 at -375, so the halfway point is -295. At -294 the strip snaps back to 2, and at -295
// it snaps on to 3. Positions right of 105, even up to 185, clamp to reward 0. Positions far to
// the left clamp to reward 5, the last of 6.
TEST_F(RewardsScreensTest, ALiftedDragSnapsToTheNearestReward) {
    ProgressionMenu* menu = OpenStrip();
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(ProgressionMenu::kStripX, menu->GetStrip()->GetLeft());
    struct Case {
        const char* what;
        int16_t stripX;
        int32_t reward;
    } const cases[] = {
        {"just short of halfway to reward 3", 105 - 160 * 2 - 79, 2},
        {"one pixel further left", 105 - 160 * 2 - 80, 3},
        {"at reward 1", 105 - 160, 1},
        {"right of x 185", 200, 0},
        {"at x 185", 185, 0},
        {"far left", -3000, 5},
    };
    for (const Case& c : cases) {
        // The strip is placed directly, then only a pen-up is sent. The release alone must choose
        // the reward, move the selector and start the slide. The static SnapIndex must agree with
        // it on every row.
        menu->GetStrip()->SetTopLeft(c.stripX, menu->GetStrip()->GetTop());
        EXPECT_EQ(1, menu->OnPenMsg(nullptr, FrameworkMsg::kPenUp, Pen(160, 200)));
        EXPECT_EQ(c.reward, menu->GetCurrentReward()) << c.what;
        EXPECT_EQ(c.reward, menu->GetSelector()->GetSelectedIndex()) << c.what;
        Settle();
        EXPECT_EQ(105 - 160 * c.reward, menu->GetStrip()->GetLeft()) << c.what;
        EXPECT_EQ(c.reward, ProgressionMenu::SnapIndex(c.stripX, 6)) << c.what;
    }
}

// The band runs from y 79 to y 447 inclusive, and the rows test one pixel either side of each
// edge. The menu returns 1 even outside the band. Only inside it does a drag from x 200 to x 100
// move the strip left by 100.
TEST_F(RewardsScreensTest, OnlyATouchInsideTheBandDragsTheStrip) {
    ProgressionMenu* menu = OpenStrip();
    ASSERT_NE(nullptr, menu);
    struct Case {
        int y;
        bool drags;
    } const cases[] = {{78, false}, {79, true}, {447, true}, {448, false}};
    for (const Case& c : cases) {
        const int16_t before = menu->GetStrip()->GetLeft();
        EXPECT_EQ(1, menu->OnPenMsg(nullptr, FrameworkMsg::kPenDown, Pen(200, c.y)));
        EXPECT_EQ(c.drags, menu->IsDragging()) << c.y;
        menu->OnPenMsg(nullptr, FrameworkMsg::kPenDrag, Pen(100, c.y));
        EXPECT_EQ(c.drags ? before - 100 : before, menu->GetStrip()->GetLeft()) << c.y;
        // The release snaps in every case.
        menu->OnPenMsg(nullptr, FrameworkMsg::kPenUp, Pen(100, c.y));
        EXPECT_FALSE(menu->IsDragging());
        Settle();
        EXPECT_EQ(105 - 160 * menu->GetCurrentReward(), menu->GetStrip()->GetLeft()) << c.y;
    }
}

// Each pen-down at x 300 followed by a drag to x 0 moves the strip 300 further left. After 90
// rounds it has moved about 27000 pixels, which still fits in int16. The release clamps the strip
// to reward 5, whose target left edge is -695. Each tick must bring the strip no further left and
// never past the target. A wrapped intermediate value would break that monotone climb.
TEST_F(RewardsScreensTest, ALongDragEasesBackWithoutOverflow) {
    ProgressionMenu* menu = OpenStrip();
    ASSERT_NE(nullptr, menu);
    // Far to the left, past anything a 32-bit cubic ease could carry: each new pen-down
    // takes up the drag where the strip is.
    for (int i = 0; i < 90; ++i) {
        menu->OnPenMsg(nullptr, FrameworkMsg::kPenDown, Pen(300, 200));
        menu->OnPenMsg(nullptr, FrameworkMsg::kPenDrag, Pen(0, 200));
    }
    const int16_t start = menu->GetStrip()->GetLeft();
    ASSERT_LT(start, -20000);
    menu->OnPenMsg(nullptr, FrameworkMsg::kPenUp, Pen(0, 200));
    ASSERT_EQ(5, menu->GetCurrentReward());
    const int16_t target = 105 - 160 * 5;
    int16_t previous = start;
    for (int i = 0; i < 30; ++i) {
        Tick();
        const int16_t x = menu->GetStrip()->GetLeft();
        EXPECT_GE(x, previous) << "tick " << i;
        EXPECT_LE(x, target) << "tick " << i;
        previous = x;
    }
    EXPECT_EQ(target, previous);
}

// Rewards 0 and 2 are obtained. In the table, the unobtained rewards 1 and 5 expect the same text
// 207 and picture frame 6. The obtained rewards expect their own text, and a frame equal to their
// index.
TEST_F(RewardsScreensTest, ArrowsAndDescriptionsFollowTheCurrentReward) {
    SetProgression(0b000101); // rewards 0 and 2 obtained
    ProgressionMenu* menu = OpenStrip();
    ASSERT_NE(nullptr, menu);
    struct Case {
        int32_t reward;
        bool left;
        bool right;
        int32_t text;
        int32_t frame;
    } const cases[] = {
        {0, false, true, 194, 0},
        {1, true, true, 207, 6},
        {2, true, true, 198, 2},
        {5, true, false, 207, 6},
    };
    for (const Case& c : cases) {
        // The selection is set without notification, and OnChangeSelector is called by hand. This
        // updates the arrows, description and picture before they are checked.
        menu->GetSelector()->SetSingleSelection(c.reward, false, false, false);
        menu->OnChangeSelector();
        EXPECT_EQ(c.left, menu->GetArrows()->GetChild(0)->IsVisible()) << c.reward;
        EXPECT_EQ(c.right, menu->GetArrows()->GetChild(1)->IsVisible()) << c.reward;
        EXPECT_EQ(U(EntryPoint::GetString(PackageIds::kMenuTexts, c.text)),
                  U(menu->GetDescription()->GetCaption()))
            << c.reward;
        EXPECT_EQ(c.frame, menu->GetPicture(c.reward)->GetCurrentFrame()) << c.reward;
        Settle();
        Screenshot("progression_" + std::to_string(c.reward));
    }
}

// With a fresh profile, fields with no data show "-" and counters show 0. Entry 10 shows the 22
// achievement slots as "0/22".
TEST_F(RewardsScreensTest, AFreshProfileShowsZerosAndKeepsThePackageCaptions) {
    auto* page = Open<StatisticsMenu>(C::cmdGotoStatisticsMenu, 26);
    ASSERT_NE(nullptr, page);
    struct Case {
        int32_t entry;
        std::u16string caption;
    } const cases[] = {
        {4, u"-"}, {5, u"-"},     {6, u"0%"}, {7, u"0"},  {8, u"0"},
        {9, u"-"}, {10, u"0/22"}, {15, u"0"}, {16, u"-"}, {17, u"-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.caption, U(page->GetText(c.entry)->GetCaption())) << c.entry;
    }
    // Streak rows: the instrument icon in its own font (a tagged run), then the count.
    EXPECT_EQ(u"g0", U(page->GetText(11)->GetCaption()));
    EXPECT_EQ(u"v0", U(page->GetText(14)->GetCaption()));
    EXPECT_GE(page->GetText(11)->GetRunCount(), 2);
    const std::unique_ptr<String> tagged(StatisticsMenu::SetupMultiFontString(u"g", u"0"));
    EXPECT_EQ(u"<1>g</>0", U(tagged.get()));
    Screenshot("statistics_fresh");
}

TEST_F(RewardsScreensTest, TheBestSongIsCentredWhenItFitsAndTicksWhenItDoesNot) {
    // The best score needs the song list to name its song, so the list is built first if it is
    // still missing.
    if (!SongManager::Get()->HasSongListBeenInitialized()) {
        SongManager::Get()->UpdateSongList();
    }
    Statistics* stats = Statistics::Get();
    ASSERT_TRUE(stats->UpdateBestScore(12345, 0, TWTypes::kBass, 4));
    stats->IncreaseFavoriteInstrumentCount(TWTypes::kBass);
    auto* page = Open<StatisticsMenu>(C::cmdGotoStatisticsMenu, 26);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(U(&stats->GetBestScoreSongNameAndBandName()), U(page->GetText(16)->GetCaption()));
    const String best = TWUtils::GetScoreString(12345);
    EXPECT_EQ(U(&best), U(page->GetText(15)->GetCaption()));
    EXPECT_EQ(u"b" + U(TWUtils::GetInstrumentString(TWTypes::kBass)),
              U(page->GetText(17)->GetCaption()));
    EXPECT_EQ(u"b" + U(TWUtils::GetInstrumentString(TWTypes::kBass)),
              U(page->GetText(4)->GetCaption()));
    const Text* song = page->GetText(16);
    const Viewport* view = page->GetBestSongViewport();
    // A song name that fits is centred. For example, a 200-wide view and a 120-wide name give a
    // left edge of 40, and the ticker stays idle. A longer name starts at 0 and ticks.
    if (song->GetWidth() <= view->GetWidth()) {
        EXPECT_FALSE(page->GetTicker()->NeedsToTick());
        EXPECT_EQ((view->GetWidth() - song->GetWidth()) / 2, song->GetLeft());
    } else {
        EXPECT_TRUE(page->GetTicker()->NeedsToTick());
        EXPECT_EQ(0, song->GetLeft());
    }
    Screenshot("statistics_best");
}

TEST_F(RewardsScreensTest, AchievementsShowTheObtainedOnesAndLeaveOutTheBandOnes) {
    // Writes achievements 0 and 5 as kShown and all the others as kLocked, with no progression
    // rewards.
    FileSegmentStream segment(64);
    segment.SetMode(FileSegmentStream::kWrite);
    for (int a = 0; a < 22; ++a) {
        segment.WriteByte(a == 0 || a == 5 ? Rewards::kShown : Rewards::kLocked);
    }
    for (int r = 0; r < 6; ++r) {
        segment.WriteBoolean(false);
    }
    segment.SetValidDataFlag(true);
    segment.SetMode(FileSegmentStream::kRead);
    Rewards::Get()->Read(&segment);
    auto* list = Open<AchievementsMenu>(C::cmdGotoAchievementsMenu, 27);
    ASSERT_NE(nullptr, list);
    // This machine's device services offer no peer-to-peer link: 18 rows.
    EXPECT_EQ(18, list->GetCount());
    EXPECT_EQ(18, list->GetScroller()->GetNumElements());
    for (int32_t a = 0; a < 18; ++a) {
        ASSERT_NE(nullptr, list->GetIcon(a)) << a;
        EXPECT_EQ(a == 0 || a == 5 ? 0 : 1, list->GetIcon(a)->GetCurrentFrame()) << a;
    }
    EXPECT_EQ(nullptr, list->GetIcon(18));
    Screenshot("achievements");
}

} // namespace
