/*
 * Tests for TutorialManager through a TestContext that collects the popups it opens, with popup
 * texts taken from the package entries 313, 320 and 323. Intro tutorials are tied to scenes, open
 * once and set a flag that Write and Read keep as eight boolean bytes, while the studio star
 * tutorial opens on every matching request.
 */
#include "game/TutorialManager.h"

#include <gtest/gtest.h>

#include "songs/FileSegmentStream.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

struct TutorialTest : ::testing::Test {
    gametest::TextPackages texts{{{313, u"Studio"}, {320, u"Pick"}, {323, u"Stars"}}, u"...", 330};
    TestContext context;
    TutorialManager tutorials;
};

} // namespace

TEST_F(TutorialTest, EachIntroTutorialShowsOnce) {
    struct Case {
        int32_t scene;
        int32_t tutorial;
    };
    // Each scene opens its own tutorial index; the second call for the same scene opens nothing
    // because that flag is already set.
    const Case cases[] = {{31, 0}, {34, 1}, {33, 2}, {17, 3}, {18, 4}, {19, 5}, {20, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        context.popups.clear();
        tutorials.HandleIntroTutorial(c.scene);
        tutorials.HandleIntroTutorial(c.scene);
        ASSERT_EQ(context.popups.size(), 1u);
        EXPECT_EQ(context.popups[0].selectCommand, 93);
        EXPECT_FALSE(context.popups[0].starTutorial);
        EXPECT_TRUE(tutorials.IsIntroTutorialShown(c.tutorial));
    }
    context.popups.clear();
    // Scenes next to and far from the mapped ones open no popup.
    for (const int32_t other : {0, 16, 21, 32, 35, -1, 1000}) {
        tutorials.HandleIntroTutorial(other);
    }
    EXPECT_TRUE(context.popups.empty());
}

TEST_F(TutorialTest, StudioHubShowsItsText) {
    tutorials.HandleIntroTutorial(31);
    tutorials.HandleIntroTutorial(31);
    ASSERT_EQ(context.popups.size(), 1u);
    EXPECT_EQ(ToStd(context.popups[0].text), "Studio");
}

TEST_F(TutorialTest, MusicianSelectionShowsOnlyInALiveBand) {
    // Scene 30 depends on the session type: in quick play it neither opens a popup nor sets flag
    // 7, so it can still show later in a live multiplayer session.
    context.sessionType = TWTypes::kQuickPlay;
    tutorials.HandleIntroTutorial(30);
    EXPECT_TRUE(context.popups.empty());
    EXPECT_FALSE(tutorials.IsIntroTutorialShown(7));
    context.sessionType = TWTypes::kMultiplayerLive;
    tutorials.HandleIntroTutorial(30);
    ASSERT_EQ(context.popups.size(), 1u);
    EXPECT_EQ(ToStd(context.popups[0].text), "Pick");
    EXPECT_TRUE(tutorials.IsIntroTutorialShown(7));
}

TEST_F(TutorialTest, StudioStarTutorialShowsOnEveryRequest) {
    tutorials.HandleStudioTutorial(TutorialManager::kStudioTutorial2);
    tutorials.HandleStudioTutorial(TutorialManager::kStudioTutorial2);
    // Only kStudioTutorial2 opens a popup; other values, negative included, are ignored.
    tutorials.HandleStudioTutorial(5);
    tutorials.HandleStudioTutorial(-1);
    ASSERT_EQ(context.popups.size(), 2u);
    for (const ProfilePopup& popup : context.popups) {
        EXPECT_EQ(ToStd(popup.text), "Stars");
        EXPECT_TRUE(popup.starTutorial);
        EXPECT_EQ(popup.selectCommand, 93);
    }
}

TEST_F(TutorialTest, FlagsAreEightBooleans) {
    tutorials.HandleIntroTutorial(34);
    tutorials.HandleIntroTutorial(20);
    FileSegmentStream segment(8);
    tutorials.Write(&segment);
    EXPECT_TRUE(segment.HasValidData());
    // Scenes 34 and 20 set flags 1 and 6, each flag written as one byte in index order.
    EXPECT_EQ(Bytes(segment.GetBody(), segment.GetBody() + 8), (Bytes{0, 1, 0, 0, 0, 0, 1, 0}));
    TutorialManager copy;
    segment.SetMode(FileSegmentStream::kRead);
    copy.Read(&segment);
    EXPECT_TRUE(copy.IsIntroTutorialShown(1));
    EXPECT_TRUE(copy.IsIntroTutorialShown(6));
    EXPECT_FALSE(copy.IsIntroTutorialShown(0));
    copy.Reset();
    EXPECT_FALSE(copy.IsIntroTutorialShown(1));
    // Reading a segment without valid data leaves the flags as they were.
    FileSegmentStream notValid(8);
    tutorials.Read(&notValid);
    EXPECT_TRUE(tutorials.IsIntroTutorialShown(1));
}
