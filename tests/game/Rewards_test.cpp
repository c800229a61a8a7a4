/*
 * Tests the achievement and progression records of Rewards. Each rule is checked against a
 * TestContext that the test fills in, both at its threshold and just short of it. The fixture
 * declares the context first, so it is installed before Statistics and Rewards are built and is
 * restored only after they are destroyed. Cases that need a clean game build their own context,
 * Statistics and Rewards inside the loop. The last test drops the TestContext and drives the rules
 * through a real facade session.
 */
#include "game/Rewards.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/Statistics.h"
#include "game/TutorialManager.h"
#include "songs/FileSegmentStream.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

// One context, statistics and record per test; members are built in declaration order, which puts
// the context in place before the other two.
struct RewardsTest : ::testing::Test {
    TestContext context;
    Statistics statistics;
    Rewards rewards;
};

} // namespace

TEST_F(RewardsTest, AchievementRulesMeetTheirThresholdsExactly) {
    // A case names one achievement, sets the game up and gives the expected outcome; the name is
    // shown through SCOPED_TRACE when it fails.
    struct Case {
        const char* name;
        int32_t achievement;
        std::function<void(TestContext&, Statistics&)> set;
        bool obtained;
    };
    // Records a longest note streak in Statistics for one instrument; guitar at 149 and 150 places
    // achievement 0's threshold exactly at 150.
    const auto streak = [](int32_t instrument, int32_t length) {
        return [=](TestContext&, Statistics& s) { s.UpdateLongestNoteStreak(length, instrument); };
    };
    // Sets the session's instrument and gem success percent, so the same percent can be tried
    // against the rule of another instrument.
    const auto played = [](int32_t instrument, int32_t percent) {
        return [=](TestContext& c, Statistics&) {
            c.instrument = instrument;
            c.score.SetGemSuccessPercent(percent);
        };
    };
    // Fan cases add online and offline fans: 500 + 499 = 999 fails and 500 + 500 = 1000 passes
    // achievement 12. Achievements 13 and 17 are never obtained here even with enough fans or a
    // co-op result, and 22 and -1 fall outside the range.
    const Case cases[] = {
        {"guitar streak 149", 0, streak(TWTypes::kGuitar, 149), false},
        {"guitar streak 150", 0, streak(TWTypes::kGuitar, 150), true},
        {"bass streak 150", 1, streak(TWTypes::kBass, 150), true},
        {"drums streak 149", 2, streak(TWTypes::kDrums, 149), false},
        {"vocals streak 99", 3, streak(TWTypes::kVocals, 99), false},
        {"vocals streak 100", 3, streak(TWTypes::kVocals, 100), true},
        {"streak of another instrument", 0, streak(TWTypes::kBass, 500), false},
        {"flawless drums", 6, played(TWTypes::kDrums, 100), true},
        {"99 percent on drums", 6, played(TWTypes::kDrums, 99), false},
        {"flawless, but on drums not guitar", 4, played(TWTypes::kDrums, 100), false},
        {"five stars on hard", 8,
         [](TestContext& c, Statistics&) { c.difficulty = 2, c.score.SetStars(5); }, true},
        {"four stars on hard", 8,
         [](TestContext& c, Statistics&) { c.difficulty = 2, c.score.SetStars(4); }, false},
        {"five stars on medium", 8,
         [](TestContext& c, Statistics&) { c.difficulty = 1, c.score.SetStars(5); }, false},
        {"come back in a passed song", 9,
         [](TestContext& c, Statistics&) { c.success = true, c.score.SetComeBackFromRed(true); },
         true},
        {"come back in a failed song", 9,
         [](TestContext& c, Statistics&) { c.score.SetComeBackFromRed(true); }, false},
        {"9 tour events", 10, [](TestContext& c, Statistics&) { c.completedEvents = 9; }, false},
        {"10 tour events", 10, [](TestContext& c, Statistics&) { c.completedEvents = 10; }, true},
        {"overdrive 24999 ms", 11,
         [](TestContext& c, Statistics&) { c.score.UpdateOverdriveTime(24999); }, false},
        {"overdrive 25000 ms", 11,
         [](TestContext& c, Statistics&) { c.score.UpdateOverdriveTime(25000); }, true},
        {"999 fans", 12,
         [](TestContext& c, Statistics&) { c.onlineFans = 500, c.offlineFans = 499; }, false},
        {"1000 fans", 12,
         [](TestContext& c, Statistics&) { c.onlineFans = 500, c.offlineFans = 500; }, true},
        {"5000 fans is the fans rule's", 13,
         [](TestContext& c, Statistics&) { c.onlineFans = 1000000; }, false},
        {"co-op is its own rule", 17, [](TestContext& c, Statistics&) { c.coopResult = true; },
         false},
        {"overdrive overload", 18,
         [](TestContext& c, Statistics&) { c.score.SetOverdriveOverload(true); }, true},
        {"band savior", 19, [](TestContext& c, Statistics&) { c.score.SetBandSavior(true); }, true},
        {"in unison", 20, [](TestContext& c, Statistics&) { c.score.SetInUnison(true); }, true},
        {"flawless teamwork", 21,
         [](TestContext& c, Statistics&) { c.score.SetFlawlessTeamwork(true); }, true},
        {"out of range", 22, [](TestContext&, Statistics&) {}, false},
        {"negative", -1, [](TestContext&, Statistics&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fresh context installs itself over the fixture's and puts it back when the iteration
        // ends, so no case sees another's settings.
        TestContext fresh;
        // Without this, GetSessionScore returns null and every rule that reads the score fails;
        // see the last line of the next test.
        fresh.hasScore = true;
        Statistics stats;
        Rewards record;
        c.set(fresh, stats);
        EXPECT_EQ(record.UpdateAchievementReward(c.achievement), c.obtained);
        EXPECT_EQ(record.IsAchievementRewardObtained(c.achievement), c.obtained);
        // A count of exactly 1 or 0 shows that a case changes no achievement but its own.
        EXPECT_EQ(record.GetCompletedAchievementCount(), c.obtained ? 1 : 0);
        // Once an achievement is obtained it is no longer locked, so a second update returns
        // false.
        EXPECT_FALSE(record.UpdateAchievementReward(c.achievement)) << "only once";
    }
}

// A streak of 200 meets achievement 0's rule, yet the outcome depends only on the stored state.
TEST_F(RewardsTest, OnlyALockedAchievementIsObtained) {
    statistics.UpdateLongestNoteStreak(200, TWTypes::kGuitar);
    // A shown achievement stays shown: the update returns false and leaves the state unchanged.
    rewards.SetAchievementRewardState(0, Rewards::kShown);
    EXPECT_FALSE(rewards.UpdateAchievementReward(0));
    EXPECT_EQ(rewards.GetAchievementRewardState(0), Rewards::kShown);
    // State 7 is not a known state; it counts as locked, so the next update obtains the
    // achievement and overwrites the state with kJustObtained.
    rewards.SetAchievementRewardState(0, static_cast<Rewards::AchievementRewardState>(7));
    EXPECT_FALSE(rewards.IsAchievementRewardObtained(0)) << "an unknown state is locked";
    EXPECT_TRUE(rewards.UpdateAchievementReward(0));
    EXPECT_EQ(rewards.GetAchievementRewardState(0), Rewards::kJustObtained);
    // The fixture's context has hasScore false, so rule 4 has no score to read.
    EXPECT_FALSE(rewards.UpdateAchievementReward(4)) << "no session score";
}

TEST_F(RewardsTest, FansAchievementsShowTheirPopups) {
    const gametest::TextPackages texts(
        {{328, u"Unlocked:"}, {46, u"Big"}, {48, u"Huge"}, {50, u"Vast"}}, u"...", 330);
    // With 12 and 13 already shown, 10000 online fans newly obtain 14 but not 15.
    rewards.SetAchievementRewardState(12, Rewards::kShown);
    rewards.SetAchievementRewardState(13, Rewards::kShown);
    context.onlineFans = 10000;
    EXPECT_TRUE(rewards.UpdateFansAchievementRewards());
    EXPECT_EQ(rewards.GetAchievementRewardState(14), Rewards::kJustObtained);
    EXPECT_FALSE(rewards.IsAchievementRewardObtained(15));
    rewards.HandleFansAchievementsPopups();
    // Two popups come out; each text is the text with id 328 and a line holding an upper-cased
    // name inside <1> tags, and only the second carries follow-up 226.
    ASSERT_EQ(context.popups.size(), 2u);
    EXPECT_EQ(ToStd(context.popups[0].text), "Unlocked:\n<1>BIG</>\n");
    EXPECT_EQ(context.popups[0].followUpCommand, 0);
    EXPECT_EQ(ToStd(context.popups[1].text), "Unlocked:\n<1>HUGE</>\n");
    EXPECT_EQ(context.popups[1].followUpCommand, 226);
    for (const ProfilePopup& popup : context.popups) {
        EXPECT_EQ(popup.selectCommand, 93);
        EXPECT_FALSE(popup.starTutorial);
    }
    // Handling the popups moves the new achievement from kJustObtained to kShown, so the next
    // update finds nothing new.
    EXPECT_EQ(rewards.GetAchievementRewardState(14), Rewards::kShown);
    EXPECT_FALSE(rewards.UpdateFansAchievementRewards()) << "nothing new";

    // A first fans achievement shows while it is new, and carries the follow-up alone.
    Rewards fresh;
    // The fixture's context is reused with 1000 fans in total, which is enough for achievement 12
    // only.
    context.popups.clear();
    context.onlineFans = 600;
    context.offlineFans = 400;
    EXPECT_TRUE(fresh.UpdateFansAchievementRewards());
    fresh.HandleFansAchievementsPopups();
    ASSERT_EQ(context.popups.size(), 1u);
    EXPECT_EQ(context.popups[0].followUpCommand, 226);
    EXPECT_EQ(fresh.GetAchievementRewardState(12), Rewards::kShown);
}

TEST_F(RewardsTest, CoopAchievementFollowsTheInbox) {
    // Achievement 17 needs a co-op result, and 16 is refused even when one exists.
    EXPECT_FALSE(rewards.UpdateCoopAchievementReward(17));
    context.coopResult = true;
    EXPECT_FALSE(rewards.UpdateCoopAchievementReward(16));
    EXPECT_TRUE(rewards.UpdateCoopAchievementReward(17));
    EXPECT_FALSE(rewards.UpdateCoopAchievementReward(17));
}

TEST_F(RewardsTest, ProgressionFollowsTheTour) {
    struct Case {
        int32_t reward;
        std::function<void(TestContext&)> set;
        bool obtained;
    };
    // Reward 0 needs city 0 completed and reward 1 needs city 1 unlocked; rewards 4 and 5 need all
    // five cities, since four are not enough. Reward 6 is not obtained by completing every city.
    const Case cases[] = {
        {0, [](TestContext& c) { c.completedCities[0] = true; }, true},
        {0, [](TestContext& c) { c.completedCities[1] = true; }, false},
        {1, [](TestContext& c) { c.unlockedCities[1] = true; }, true},
        {3, [](TestContext& c) { c.unlockedCities[2] = true; }, false},
        {4, [](TestContext& c) { std::fill(c.unlockedCities, c.unlockedCities + 4, true); }, false},
        {4, [](TestContext& c) { std::fill(c.unlockedCities, c.unlockedCities + 5, true); }, true},
        {5, [](TestContext& c) { std::fill(c.completedCities, c.completedCities + 4, true); },
         false},
        {5, [](TestContext& c) { std::fill(c.completedCities, c.completedCities + 5, true); },
         true},
        {6, [](TestContext& c) { std::fill(c.completedCities, c.completedCities + 5, true); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        TestContext fresh;
        c.set(fresh);
        Rewards record;
        EXPECT_EQ(record.UpdateProgressionReward(c.reward), c.obtained);
        EXPECT_EQ(record.IsProgressionRewardObtained(c.reward), c.obtained);
        EXPECT_FALSE(record.UpdateProgressionReward(c.reward));
    }
}

TEST_F(RewardsTest, BodyIsTheStatesThenTheFlags) {
    rewards.SetAchievementRewardState(0, Rewards::kJustObtained);
    rewards.SetAchievementRewardState(21, Rewards::kShown);
    context.unlockedCities[2] = true;
    rewards.UpdateProgressionReward(2);
    // The body is 28 bytes: bytes 0 to 21 hold one state per achievement, and the progression
    // flags start at byte 22.
    FileSegmentStream segment(28);
    rewards.Write(&segment);
    EXPECT_TRUE(segment.HasValidData());
    Bytes expected(28, 0);
    // kJustObtained is written as 1 and kShown as 2, and an obtained progression reward as 1, so
    // reward 2 lands at byte 22 + 2 = 24.
    expected[0] = 1;
    expected[21] = 2;
    expected[22 + 2] = 1;
    EXPECT_EQ(Bytes(segment.GetBody(), segment.GetBody() + 28), expected);

    Rewards copy;
    // The same segment switches to reading, so copy takes exactly the bytes just checked.
    segment.SetMode(FileSegmentStream::kRead);
    copy.Read(&segment);
    EXPECT_EQ(copy.GetAchievementRewardState(0), Rewards::kJustObtained);
    EXPECT_EQ(copy.GetAchievementRewardState(21), Rewards::kShown);
    EXPECT_TRUE(copy.IsProgressionRewardObtained(2));
    // The completed count includes both kJustObtained and kShown achievements.
    EXPECT_EQ(copy.GetCompletedAchievementCount(), 2);
    copy.Reset();
    EXPECT_EQ(copy.GetCompletedAchievementCount(), 0);
    EXPECT_FALSE(copy.IsProgressionRewardObtained(2));
}

// No TestContext is installed here; the outcomes change only when the facade's session changes.
TEST(RewardsWithTheGame, RulesReadTheFacadesCurrentSession) {
    TWFacade facade;
    Statistics statistics;
    Rewards rewards;
    TutorialManager tutorials;
    // Before SetCurrentSession there is no session, so the five-stars rule fails.
    EXPECT_FALSE(rewards.UpdateAchievementReward(8)) << "no session";
    facade.SetCurrentSession(TWTypes::kQuickPlay);
    TWSession& session = *facade.GetCurrentSession();
    session.SetInstrument(TWTypes::kBass);
    session.SetDifficulty(TWTypes::kHard);
    session.GetScore()->SetStars(5);
    session.GetScore()->SetGemSuccessPercent(100);
    session.GetScore()->SetComeBackFromRed(true);
    // Bass on hard with five stars, 100 percent gems and a comeback: rules 8 and 5 pass, rule 4 is
    // for guitar only, and rule 9 waits for the song to succeed.
    EXPECT_TRUE(rewards.UpdateAchievementReward(8));
    EXPECT_TRUE(rewards.UpdateAchievementReward(5));
    EXPECT_FALSE(rewards.UpdateAchievementReward(4)) << "flawless on bass, not guitar";
    EXPECT_FALSE(rewards.UpdateAchievementReward(9)) << "the song was not passed";
    session.GetScore()->SetSongSucceeded(true);
    EXPECT_TRUE(rewards.UpdateAchievementReward(9));

    // The intro tutorial with index 7 stays unshown in a quick play session and is shown once the
    // current session is multiplayer live.
    tutorials.HandleIntroTutorial(30);
    EXPECT_FALSE(tutorials.IsIntroTutorialShown(7));
    facade.SetCurrentSession(TWTypes::kMultiplayerLive);
    tutorials.HandleIntroTutorial(30);
    EXPECT_TRUE(tutorials.IsIntroTutorialShown(7));
}
