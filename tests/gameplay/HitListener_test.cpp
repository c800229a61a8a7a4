/*
 * Drives each instrument's score keeper, built by HitListenerFactory, through a
 * GameplayEventSender whose scene is a MessageLog, so a test can check the listener's getters and
 * the exact messages it posts. The fixture sets up Quick Play on guitar at medium. Make builds a
 * listener at medium difficulty with a chosen base score, and Hits feeds it one hit kind of one
 * instrument through Update. Tests clear the log just before the step under test, so only that
 * step's messages are compared. The last test adds a live session and a FixedBand to check the
 * band's totals and mirroring.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/Utilities.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/HitListener.h"
#include "gameplay/HitListenerFactory.h"

// The score keeper of each instrument, told of hits as the game scene tells it, with every
// message it posts recorded in order.
namespace {

using gameplaytest::CurrentSession;
using gameplaytest::FixedBand;
using gameplaytest::MessageLog;

// Short name for the score message, whose parameter is the points merged with the instrument.
constexpr int32_t kScore = TWTypes::kMsgScoreChanged;

class HitListenerTest : public ::testing::Test {
protected:
    // The log becomes the sender's scene before any listener exists, so every message a listener
    // posts is recorded in order.
    void SetUp() override { sender.SetBaseScene(&log); }

    // Returns null for an instrument outside the four. The unique_ptr takes ownership of the raw
    // pointer from the factory.
    std::unique_ptr<HitListener> Make(int32_t instrument, int32_t baseScore = 1000) {
        return std::unique_ptr<HitListener>(
            HitListenerFactory::Create(instrument, sender, TWTypes::kMedium, baseScore));
    }
    // Each pass is one Update with the same instrument and hit kind, so a count of 10 with kHitGem
    // is a streak of ten in a row.
    static void Hits(HitListener& listener, int32_t instrument, int32_t count,
                     TWTypes::Hit hit = TWTypes::kHitGem) {
        for (int32_t i = 0; i < count; ++i) {
            listener.Update(static_cast<TWTypes::Instruments>(instrument), hit);
        }
    }

    // Quick Play is not the live session kind, so the sender mirrors nothing to a band in these
    // tests.
    CurrentSession session{TWTypes::kQuickPlay, TWTypes::kGuitar, TWTypes::kMedium};
    MessageLog log;
    GameplayEventSender sender;
};

// Each instrument's multiplier table: the base multiplier after every ten hits in a row, and
// the message that announced it (21 below the maximum, 24 at it, none after).
TEST_F(HitListenerTest, MultiplierGrowsEveryTenHitsUpToTheInstrumentsMaximum) {
    struct Case {
        int32_t instrument;
        std::vector<int32_t> multipliers; // after 10, 20, ... hits
        std::vector<int32_t> announced;   // the message id at each ten, 0 none
    };
    const Case cases[] = {
        {TWTypes::kGuitar, {2, 3, 4, 4, 4, 4}, {21, 21, 24, 0, 0, 0}},
        {TWTypes::kBass, {2, 3, 4, 5, 6, 6}, {21, 21, 21, 21, 24, 0}},
        {TWTypes::kDrums, {2, 3, 4, 4, 4, 4}, {21, 21, 24, 0, 0, 0}},
        {TWTypes::kVocals, {2, 3, 4, 4, 4, 4}, {21, 21, 24, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HitListener> listener = Make(c.instrument);
        ASSERT_NE(listener, nullptr);
        // The log is cleared every round, so a round's messages are only those caused by reaching
        // that ten.
        for (size_t ten = 0; ten < c.multipliers.size(); ++ten) {
            log.Clear();
            Hits(*listener, c.instrument, 10);
            EXPECT_EQ(listener->GetBaseMultiplier(), c.multipliers[ten])
                << c.instrument << " ten " << ten;
            const std::vector<int32_t> up = log.Params(TWTypes::kMsgMultiplierIncreased);
            const std::vector<int32_t> max = log.Params(TWTypes::kMsgMaxMultiplierReached);
            const std::vector<int32_t> expected = {c.multipliers[ten]};
            // An entry of 21 means kMsgMultiplierIncreased carried the new multiplier and no max
            // message was sent; 24 means the reverse; 0 means neither, e.g. guitar's fourth ten
            // (40 hits) stays at 4 silently.
            EXPECT_EQ(up, c.announced[ten] == 21 ? expected : std::vector<int32_t>{});
            EXPECT_EQ(max, c.announced[ten] == 24 ? expected : std::vector<int32_t>{});
        }
        // The maximum is the table's last value: 4 for guitar, drums and vocals, 6 for bass.
        EXPECT_EQ(listener->GetMaxMultiplier(), c.multipliers.back());
    }
}

TEST_F(HitListenerTest, TenGuitarHitsLightTheStreakAndScore250) {
    std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar);
    Hits(*listener, TWTypes::kGuitar, 10);
    // Ten hits at 25 points each, all at base multiplier 1: 10 × 25 = 250.
    EXPECT_EQ(listener->GetOwnPoints(), 250);
    // Over the same ten hits the digit message runs 0 to 9, while the longest-streak message runs
    // 1 to 10.
    EXPECT_EQ(log.Params(TWTypes::kMsgStreakDigit),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(log.Params(TWTypes::kMsgMaxStreakChanged),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Each score message carries the points merged with the instrument.
    const std::vector<int32_t> scores = log.Params(kScore);
    ASSERT_EQ(scores.size(), 10u);
    // InstrumentUnmerge returns the points and writes the instrument through its out parameter;
    // starting at -1 shows that it was written.
    int32_t instrument = -1;
    EXPECT_EQ(Utilities::InstrumentUnmerge(scores.back(), instrument), 250);
    EXPECT_EQ(instrument, TWTypes::kGuitar);
    // The tenth hit scores at base 1 and only then raises the multiplier.
    EXPECT_EQ(log.Ids().back(), TWTypes::kMsgMultiplierIncreased);
}

TEST_F(HitListenerTest, PointsOfAGemAndASustainTickTimesBothMultipliers) {
    struct Case {
        bool overdrive;
        int32_t streak;
        int32_t gemPoints;
        int32_t tickPoints;
    };
    // Gem 25 and tick 3 at multiplier 1; ten hits double both (50, 6); overdrive alone doubles
    // them too; thirty hits give base 4 with overdrive 2, so 25 × 8 = 200 and 3 × 8 = 24.
    const Case cases[] = {
        {false, 0, 25, 3}, {false, 10, 50, 6}, {true, 0, 50, 6}, {true, 30, 200, 24}};
    for (const Case& c : cases) {
        std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar);
        Hits(*listener, TWTypes::kGuitar, c.streak);
        if (c.overdrive) {
            listener->OnOverdrive(TWTypes::kGuitar, true);
        }
        // Taken after the streak and overdrive setup, so the two differences isolate the tick and
        // then the gem.
        const int32_t before = listener->GetOwnPoints();
        listener->Update(TWTypes::kGuitar, TWTypes::kSustainTick);
        EXPECT_EQ(listener->GetOwnPoints() - before, c.tickPoints);
        listener->Update(TWTypes::kGuitar, TWTypes::kHitGem);
        EXPECT_EQ(listener->GetOwnPoints() - before - c.tickPoints, c.gemPoints);
    }
}

TEST_F(HitListenerTest, AMissResetsStreakAndMultiplierButKeepsTheLongestStreak) {
    struct Case {
        TWTypes::Hit miss;
        bool overdrive;
        int32_t shown; // message 23's multiplier
    };
    // With overdrive on, message 23 shows base 1 times overdrive 2, which is 2.
    const Case cases[] = {{TWTypes::kEmptyTouch, false, 1},
                          {TWTypes::kMissedGem, false, 1},
                          {TWTypes::kEmptyTouch, true, 2}};
    for (const Case& c : cases) {
        std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar);
        // 37 hits give a streak of 37 and base multiplier 4, so the miss visibly resets both while
        // the longest streak stays 37.
        Hits(*listener, TWTypes::kGuitar, 37);
        if (c.overdrive) {
            listener->OnOverdrive(TWTypes::kGuitar, true);
        }
        log.Clear();
        listener->Update(TWTypes::kGuitar, c.miss);
        EXPECT_EQ(listener->GetCurrentConsecutiveHits(), 0);
        EXPECT_EQ(listener->GetBaseMultiplier(), 1);
        EXPECT_EQ(listener->GetMaxConsecutiveHits(), 37);
        EXPECT_EQ(log.messages,
                  (std::vector<gameplaytest::Message>{{TWTypes::kMsgMultiplierReset, c.shown}}));
        // The miss is counted under its own hit kind.
        EXPECT_EQ(listener->GetHitCount(c.miss), 1);
        // Message 23 is sent on every miss, also at multiplier 1.
        log.Clear();
        listener->Update(TWTypes::kGuitar, c.miss);
        EXPECT_EQ(log.Params(TWTypes::kMsgMultiplierReset).size(), 1u);
    }
}

// The star table: the points that earn each star on a base score of 1000, by instrument.
TEST_F(HitListenerTest, StarsAreEarnedAtTheInstrumentsShareOfTheBaseScore) {
    struct Case {
        int32_t instrument;
        std::vector<int32_t> starPoints; // stars 1 to 5
    };
    // On a base of 1000 these are 21 %, 46 %, 77 %, 185 % and 308 % of the base score; only bass
    // has a different, higher table.
    const Case cases[] = {
        {TWTypes::kGuitar, {210, 460, 770, 1850, 3080}},
        {TWTypes::kBass, {210, 500, 900, 2770, 4620}},
        {TWTypes::kDrums, {210, 460, 770, 1850, 3080}},
        {TWTypes::kVocals, {210, 460, 770, 1850, 3080}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HitListener> listener = Make(c.instrument, 1000);
        for (int32_t star = 1; star <= 5; ++star) {
            const int32_t points = c.starPoints[star - 1];
            // GetRequiredRatio times 10 equals the points on a base of 1000, so it reads as a
            // percentage of the base score: 21 for 210.
            EXPECT_EQ(listener->GetRequiredRatio(star) * 10, points);
            log.Clear();
            // One point short must neither award the star nor send a message; the exact threshold
            // then awards it and sends its number.
            listener->UpdateStars(points - 1);
            EXPECT_EQ(listener->GetStars(), star - 1) << c.instrument << " star " << star;
            EXPECT_TRUE(log.Params(TWTypes::kMsgStarGained).empty());
            listener->UpdateStars(points);
            EXPECT_EQ(listener->GetStars(), star);
            EXPECT_EQ(log.Params(TWTypes::kMsgStarGained), std::vector<int32_t>{star});
        }
        // At five stars nothing more is sent.
        log.Clear();
        // Past the fifth star nothing is posted, not even progress, and a sixth star has no ratio
        // (-1).
        listener->UpdateStars(1000000);
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(listener->GetRequiredRatio(6), -1);
    }
}

TEST_F(HitListenerTest, ProgressTowardsTheNextStarInTenths) {
    struct Case {
        int32_t starsFirst; // points given first to earn stars
        int32_t points;
        int32_t tenths; // 0: no message
    };
    // Base 1000 on guitar: star 1 needs 21000, star 2 46000 (points x 100).
    const Case cases[] = {
        {0, 105, 5}, {0, 20, 0}, {0, 21, 1}, {0, 209, 9}, {210, 210, 0}, {210, 335, 5},
    };
    // Progress counts from the last earned star's threshold. For example, 335 after star 1 is (335
    // − 210) / (460 − 210) = 0.5, so 5 tenths. 20 of 210 is under one tenth, and 210 right at star
    // 1 is zero progress, so neither sends a message.
    for (const Case& c : cases) {
        std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar, 1000);
        if (c.starsFirst > 0) {
            listener->UpdateStars(c.starsFirst);
        }
        // Messages from earning the first star are dropped, so only the second call's messages are
        // compared.
        log.Clear();
        listener->UpdateStars(c.points);
        const std::vector<int32_t> expected =
            c.tenths > 0 ? std::vector<int32_t>{c.tenths} : std::vector<int32_t>{};
        EXPECT_EQ(log.Params(TWTypes::kMsgStarProgress), expected) << c.points;
    }
}

// A chart without gems (base score 0) would divide by zero and award every star at once.
TEST_F(HitListenerTest, ABaseScoreOfZeroEarnsNothingAndDividesByNothing) {
    // Base score 0 must give no star, no progress and no percentage.
    std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar, 0);
    listener->UpdateStars(0);
    listener->UpdateStars(500);
    EXPECT_EQ(listener->GetStars(), 0);
    EXPECT_TRUE(log.Params(TWTypes::kMsgStarGained).empty());
    EXPECT_TRUE(log.Params(TWTypes::kMsgStarProgress).empty());
    EXPECT_EQ(listener->GetSongSuccessPercent(), 0);
    // A gem total of zero or below also yields 0 percent.
    EXPECT_EQ(listener->GetGemSuccessPercent(0), 0);
    EXPECT_EQ(listener->GetGemSuccessPercent(-3), 0);
}

TEST_F(HitListenerTest, SuccessPercentages) {
    // Base 5300 is exactly 200 gems at 25 plus 100 ticks at 3.
    std::unique_ptr<HitListener> listener = Make(TWTypes::kDrums, 25 * 200 + 3 * 100);
    Hits(*listener, TWTypes::kDrums, 150);
    Hits(*listener, TWTypes::kDrums, 50, TWTypes::kSustainTick);
    Hits(*listener, TWTypes::kDrums, 7, TWTypes::kMissedGem);
    EXPECT_EQ(listener->GetSuccessHitCount(), 150);
    // Gem success counts only kHitGem hits: 150 of 200 is 75 %; ticks and misses stay out of the
    // success count.
    EXPECT_EQ(listener->GetGemSuccessPercent(200), 75);
    // Song success takes each hit's unmultiplied value, 25 × 150 + 3 × 50 = 3900, over the base of
    // 5300, which integer division makes 73.
    EXPECT_EQ(listener->GetSongSuccessPercent(), 100 * (25 * 150 + 3 * 50) / 5300);
}

TEST_F(HitListenerTest, OverdriveOnAndOffAnnounceTheShownMultiplierForTheLocalInstrument) {
    std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar);
    Hits(*listener, TWTypes::kGuitar, 20); // base 3
    log.Clear();
    // On shows base 3 × overdrive 2 = 6; off shows base 3 again.
    listener->OnOverdrive(TWTypes::kGuitar, true);
    listener->OnOverdrive(TWTypes::kGuitar, false);
    listener->OnOverdrive(TWTypes::kBass, true); // another player's: nothing shown
    EXPECT_EQ(log.messages,
              (std::vector<gameplaytest::Message>{{TWTypes::kMsgOverdriveMultiplierOn, 6},
                                                  {TWTypes::kMsgOverdriveMultiplierOff, 3}}));
    EXPECT_TRUE(listener->IsInOverdrive());
    EXPECT_EQ(listener->GetMaxOverdriveMultiplier(), 2);
}

TEST_F(HitListenerTest, ResumeSendsTheWholeDisplayStateAgain) {
    std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar, 1000);
    Hits(*listener, TWTypes::kGuitar, 34); // base 4 (the maximum), streak 34
    listener->OnOverdrive(TWTypes::kGuitar, true);
    listener->OnUnisonBonusSucceed();
    log.Clear();
    listener->OnResume(TWTypes::kGuitar);
    const int32_t points = listener->GetOwnPoints();
    // Resume resends, in this order: score, each star earned, streak digits, the maximum
    // multiplier times overdrive (4 × 2 = 8), overdrive, and the restored multiplier.
    EXPECT_EQ(log.messages, (std::vector<gameplaytest::Message>{
                                {kScore, Utilities::InstrumentMerge(points, TWTypes::kGuitar)},
                                {TWTypes::kMsgStarGained, 1}, // 1450 points reach 210 of 1000
                                {TWTypes::kMsgStreakDigit, 9},
                                {TWTypes::kMsgMaxMultiplierReached, 8},
                                {TWTypes::kMsgStreakDigit, 3},
                                {TWTypes::kMsgOverdriveResumed, TWTypes::kGuitar},
                                {TWTypes::kMsgMultiplierRestored, 8}}));
    // Resuming leaves the unison flag set.
    EXPECT_TRUE(listener->IsUnisonBonusSucceeded());
}

TEST_F(HitListenerTest, ResetKeepsOnlyTheUnisonFlag) {
    std::unique_ptr<HitListener> listener = Make(TWTypes::kBass);
    Hits(*listener, TWTypes::kBass, 25);
    listener->OnOverdrive(TWTypes::kBass, true);
    listener->OnUnisonBonusSucceed();
    listener->UpdateStars(listener->GetOwnPoints());
    // Overdrive, unison and stars are all set before Reset, so the checks cover each of them; only
    // the unison flag survives.
    listener->Reset();
    EXPECT_EQ(listener->GetOwnPoints(), 0);
    EXPECT_EQ(listener->GetBaseMultiplier(), 1);
    EXPECT_EQ(listener->GetOverdriveMultiplier(), 1);
    EXPECT_EQ(listener->GetMaxOverdriveMultiplier(), 1);
    EXPECT_EQ(listener->GetMaxConsecutiveHits(), 0);
    EXPECT_EQ(listener->GetStars(), 0);
    EXPECT_EQ(listener->GetHitCount(TWTypes::kHitGem), 0);
    EXPECT_TRUE(listener->IsUnisonBonusSucceeded());
}

TEST_F(HitListenerTest, SoloBonusAddsToThePoints) {
    std::unique_ptr<HitListener> listener = Make(TWTypes::kGuitar);
    Hits(*listener, TWTypes::kGuitar, 2);
    log.Clear();
    // Two hits score 50; a solo bonus of 1000 produces one score message of 1050, merged with the
    // instrument.
    listener->OnSoloOver(TWTypes::kGuitar, 1000);
    EXPECT_EQ(log.Params(kScore),
              std::vector<int32_t>{Utilities::InstrumentMerge(1050, TWTypes::kGuitar)});
}

// Instruments run 0 to 3; -1, 4 and 99 all yield null.
TEST_F(HitListenerTest, OnlyTheFourInstrumentsHaveAListener) {
    for (int32_t instrument : {-1, 4, 99}) {
        EXPECT_EQ(Make(instrument), nullptr) << instrument;
    }
}

// In a live band: the band's points, base score, overdrive multiplier and star table; the
// multiplier shown is the base alone; every message is mirrored to the band first.
TEST_F(HitListenerTest, ALiveBandScoresWithTheBandsTotals) {
    CurrentSession live(TWTypes::kMultiplayerLive, TWTypes::kBass, TWTypes::kHard);
    FixedBand band;
    band.playerCount = 2;
    band.localInstrument = TWTypes::kBass; // a live session plays the band's choice
    band.assigned[TWTypes::kBass] = true;
    // Band totals replace the listener's own: GetPoints reads band.points, and stars use the
    // band's 2000 rather than the 1000 given to Make.
    band.baseScore = 2000;
    band.points = 1234;
    band.overdriveMultiplier = 4;
    std::unique_ptr<HitListener> listener = Make(TWTypes::kBass, 1000);
    EXPECT_EQ(listener->GetPoints(), 1234);
    // Two players with a bass: star 2 needs 60 % of the band's 2000.
    listener->UpdateStars(500);
    EXPECT_EQ(listener->GetStars(), 1);
    listener->UpdateStars(1199);
    EXPECT_EQ(listener->GetStars(), 1);
    listener->UpdateStars(1200);
    EXPECT_EQ(listener->GetStars(), 2);
    Hits(*listener, TWTypes::kBass, 10);
    listener->OnOverdrive(TWTypes::kBass, true);
    // The overdrive multiplier comes from the band (4), but the shown value is the base alone: ten
    // hits give base 2.
    EXPECT_EQ(listener->GetOverdriveMultiplier(), 4);
    EXPECT_EQ(listener->GetMaxOverdriveMultiplier(), 4);
    EXPECT_EQ(log.Params(TWTypes::kMsgOverdriveMultiplierOn), std::vector<int32_t>{2});
    // Each message the log received was mirrored to the band, in the same order.
    EXPECT_EQ(band.mirrored, log.messages);
}

} // namespace
