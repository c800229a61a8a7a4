/*
 * Runs four HUD banners without their graphics package, stepping OnTime by hand with a fixed step
 * from a local clock and reading state through getters. The overdrive tutorial is started on every
 * tick, as the scene would while the meter is full, and its prompt windows are measured. The
 * unison banner's slot layout and its stop timing are checked, and the bandmates banner is walked
 * through its failed, saved and deploy states at set times. The band score multiplier's flash and
 * filtering timeline is sampled, together with what hides it.
 */
#include <gtest/gtest.h>

#include "gameplay/hud/BandScoreMultiplier.h"
#include "gameplay/hud/OverdriveTutorial.h"
#include "gameplay/hud/SavedFailedBandmates.h"
#include "gameplay/hud/UnisonBonus.h"
#include "tests/gameplay/GameplayTestSupport.h"

// The timing and layout of the HUD's banners without their package, ticked by hand.
namespace {

using gameplaytest::CurrentSession;
using gameplaytest::FixedBand;

TEST(OverdriveTutorial, PromptWindowsOfAMeterFullForTwentySeconds) {
    OverdriveTutorial tutorial;
    // Called before the first tick; its result isn't used.
    tutorial.GetEntryPoints();
    std::vector<std::pair<int32_t, int32_t>> windows;
    int32_t shownSince = -1;
    // 15 ms steps up to 20 s. A window opens on the first tick the prompt shows and closes on the
    // first tick it doesn't.
    for (int32_t t = 0; t <= 20000; t += 15) {
        // The scene starts it on every tick while the meter is full.
        tutorial.StartOverdriveTutorial();
        tutorial.OnTime(t, 15);
        if (tutorial.IsPromptShown() && shownSince < 0) {
            shownSince = t;
        } else if (!tutorial.IsPromptShown() && shownSince >= 0) {
            windows.emplace_back(shownSince, t);
            shownSince = -1;
        }
    }
    ASSERT_EQ(windows.size(), 2u);
    // Shown from 6.4 s to 8.5 s of the cycle, then again one cycle (8.5 s) later.
    EXPECT_NEAR(windows[0].first, 6397, 15);
    EXPECT_NEAR(windows[0].second, 8528, 15);
    EXPECT_NEAR(windows[1].first, 6397 + 8528, 30);
    EXPECT_NEAR(windows[1].second, 2 * 8528, 30);
    // Activating overdrive removes it at once.
    for (int32_t t = 0; t < 7000; t += 15) {
        tutorial.OnTime(t, 15);
    }
    tutorial.StopOverdriveTutorial();
    EXPECT_FALSE(tutorial.IsPromptShown());
    EXPECT_FALSE(tutorial.TutorialInProgress());
}

TEST(UnisonBonus, LayoutBySizeOfTheBand) {
    struct Case {
        bool assigned[4];
        bool odd;
        // Per instrument index, the slot it takes, or -1 when unassigned.
        int32_t slots[4];
    } cases[] = {
        {{true, true, true, false}, true, {0, 1, 2, -1}},
        {{true, false, false, true}, false, {1, -1, -1, 2}},
        {{true, true, true, true}, false, {0, 1, 2, 3}},
        {{false, false, true, false}, true, {-1, -1, 1, -1}},
    };
    // Three players or one give the odd layout; two or four give the even one. Slots are handed
    // out in instrument order: one player takes slot 1, two take 1 and 2.
    for (const Case& c : cases) {
        UnisonBonus banner;
        banner.StartAnim(c.assigned);
        EXPECT_EQ(banner.IsOddLayout(), c.odd);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(banner.GetSlot(i), c.slots[i]) << i;
        }
    }
}

TEST(UnisonBonus, AStopDuringTheEntryHoldsUntilOneSecondThenLeaves) {
    const bool two[4] = {true, true, false, false};
    UnisonBonus banner;
    banner.StartAnim(two);
    // 9 is outside the four instruments and lights nothing; only bass is lit.
    banner.Update(TWTypes::kBass);
    banner.Update(9);
    EXPECT_TRUE(banner.IsLit(TWTypes::kBass));
    EXPECT_FALSE(banner.IsLit(TWTypes::kGuitar));
    int32_t t = 0;
    // Advances the shared t in 10 ms steps, so each call continues from where the last one
    // stopped.
    auto tick = [&](int32_t until) {
        for (; t < until; t += 10) {
            banner.OnTime(t, 10);
        }
    };
    tick(200);
    // A stop at 0.2 s, still in the entry, doesn't end the banner early: it holds until 1 s, then
    // leaves, and finishes between 1.41 s and 1.43 s.
    banner.StopAnim();
    EXPECT_EQ(banner.GetState(), UnisonBonus::kStopDuringEntry);
    tick(1000);
    EXPECT_EQ(banner.GetState(), UnisonBonus::kHolding);
    tick(1020);
    EXPECT_EQ(banner.GetState(), UnisonBonus::kLeaving);
    tick(1410);
    EXPECT_TRUE(banner.IsRunning());
    tick(1430);
    EXPECT_FALSE(banner.IsRunning());
    // Once finished, the guitar's slot is cleared to -1.
    EXPECT_EQ(banner.GetSlot(TWTypes::kGuitar), -1);
}

TEST(SavedFailedBandmates, MarkersAndTheSavedBannerFlow) {
    CurrentSession live(TWTypes::kMultiplayerLive, TWTypes::kDrums, TWTypes::kEasy);
    struct FailingBand : FixedBand {
        // Ignores which player is asked and returns the set count.
        int32_t GetFailCount(int32_t) const override { return fails; }
        int32_t fails = 0;
    } band;
    SavedFailedBandmates banners;
    // Each row is a fail count and the markers spent; counts are clamped to 0..3, so 7 shows 3 and
    // -2 shows 0.
    const int32_t fails[][2] = {{0, 0}, {1, 1}, {3, 3}, {7, 3}, {-2, 0}};
    for (const auto& row : fails) {
        band.fails = row[0];
        banners.FailedAnim();
        EXPECT_EQ(banners.GetSpentMarkers(), row[1]) << row[0];
    }
    struct Step {
        int32_t at;
        SavedFailedBandmates::State state;
    } steps[] = {{390, SavedFailedBandmates::kFailed}, {410, SavedFailedBandmates::kIdle}};
    int32_t t = 0;
    for (const Step& s : steps) {
        for (; t < s.at; t += 10) {
            banners.OnTime(t, 10);
        }
        EXPECT_EQ(banners.GetState(), s.state) << s.at;
    }
    // The clock restarts at 0: the failed banner leaves, a 70 ms pause follows, the saved banner
    // stays for 2.07 s, then takes about 0.41 s to leave.
    banners.SavedAnim();
    const Step saved[] = {{400, SavedFailedBandmates::kFailedLeaving},
                          {410, SavedFailedBandmates::kPauseBeforeSaved},
                          {480, SavedFailedBandmates::kSaved},
                          {480 + 2070, SavedFailedBandmates::kSavedLeaving},
                          {480 + 2070 + 410, SavedFailedBandmates::kIdle}};
    t = 0;
    for (const Step& s : saved) {
        for (; t < s.at; t += 10) {
            banners.OnTime(t, 10);
        }
        EXPECT_EQ(banners.GetState(), s.state) << s.at;
    }
}

TEST(SavedFailedBandmates, DeployPromptStartsOnceAndRetracts) {
    SavedFailedBandmates banners;
    // Retracting before any start leaves no animation running.
    banners.RetractDeployToSaveAnim();
    EXPECT_FALSE(banners.IsAnimInProgress());
    banners.StartDeployToSaveAnim();
    for (int32_t t = 0; t < 500; t += 10) {
        banners.OnTime(t, 10);
    }
    // A second start while the prompt is shown leaves it in kDeployToSave.
    banners.StartDeployToSaveAnim();
    EXPECT_EQ(banners.GetState(), SavedFailedBandmates::kDeployToSave);
    banners.RetractDeployToSaveAnim();
    EXPECT_EQ(banners.GetState(), SavedFailedBandmates::kRetracting);
    // About 0.41 s of retracting ends the animation.
    for (int32_t t = 0; t <= 410; t += 10) {
        banners.OnTime(t, 10);
    }
    EXPECT_FALSE(banners.IsAnimInProgress());
}

} // namespace

namespace {

TEST(BandScoreMultiplier, BannerFlashesThenStaysAndOtherValuesHideIt) {
    BandScoreMultiplier banner;
    // The multiplier 6 is shown at once; the rows then sample filtering and flashing.
    banner.Update(6);
    EXPECT_EQ(banner.GetShownMultiplier(), 6);
    struct Row {
        int32_t at;
        int32_t filtering;
        bool flashing;
    } rows[] = {{230, 0, true}, {240, 1, true}, {530, 1, true}, {540, 0, true},
                {550, 1, true}, {560, 0, true}, {800, 0, true}, {810, 1, false}};
    // The rows pin filtering off until 0.24 s, on through 0.53 s, and alternating every 10 ms from
    // 0.54 s; by 0.81 s flashing is over, with filtering at 1.
    int32_t t = 0;
    for (const Row& row : rows) {
        for (; t < row.at; t += 10) {
            banner.OnTime(t, 10);
        }
        EXPECT_EQ(banner.GetFiltering(), row.filtering) << row.at;
        EXPECT_EQ(banner.IsFlashing(), row.flashing) << row.at;
    }
    EXPECT_EQ(banner.GetShownMultiplier(), 6);
    // Any of these values other than 6, even 1 or a negative, drops the shown multiplier to 1 and
    // stops the flash.
    for (int32_t other : {1, 3, 10, -2}) {
        banner.Update(6);
        banner.Update(other);
        EXPECT_EQ(banner.GetShownMultiplier(), 1) << other;
        EXPECT_FALSE(banner.IsFlashing());
    }
}

} // namespace
