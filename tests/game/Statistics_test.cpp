/*
 * Checks the player statistics record. It covers the segment layout down to the byte and the rules
 * for new bests and streaks. It also covers the refusal of song, instrument and difficulty indexes
 * out of range, and the values derived from the counts. Finally it covers how a read treats stars
 * and a title length out of range, and a segment without valid data. Titles and event counts come
 * from the TestContext, and scores and counts are written as big-endian words that Be32 reads
 * back.
 */
#include "game/Statistics.h"

#include <gtest/gtest.h>

#include "game/Rewards.h"
#include "songs/FileSegmentStream.h"
#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

// Reads four body bytes at the offset as an unsigned big-endian word, the form the layout checks
// expect for scores and counts.
uint32_t Be32(const FileSegmentStream& s, int32_t at) {
    const auto* b = reinterpret_cast<const uint8_t*>(s.GetBody() + at);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
           static_cast<uint32_t>(b[2]) << 8 | b[3];
}

struct StatisticsTest : ::testing::Test {
    TestContext context;
    Statistics statistics;
    // 6028 is where the stored title ends: its units start at 5428, and 300 units of two bytes
    // each take 600 bytes.
    FileSegmentStream segment{6028, 5420};
};

} // namespace

// Each song has 21 bytes from song × 21: four 4-byte instrument scores, the song's best at +16 and
// its stars at +20. The 256 songs end at 5376. Four 8-byte instrument entries follow (streak, then
// play count), then three 4-byte difficulty counts from 5408. The title starts at 5420 as a
// length, a unit count and 300 two-byte units.
TEST_F(StatisticsTest, BodyIsLaidOutByteForByte) {
    context.titles[255] = {"Last", "Band"};
    statistics.UpdateBestScore(1000, 0, TWTypes::kBass, 3);
    statistics.UpdateBestScore(5000, 255, TWTypes::kVocals, 5);
    statistics.UpdateLongestNoteStreak(42, TWTypes::kDrums);
    statistics.IncreaseFavoriteInstrumentCount(TWTypes::kDrums);
    statistics.IncreaseDifficultyChoiceCount(TWTypes::kMedium);
    statistics.Write(&segment);
    EXPECT_TRUE(segment.HasValidData());
    EXPECT_EQ(Be32(segment, 4), 1000u) << "song 0 on bass";
    EXPECT_EQ(Be32(segment, 16), 1000u) << "song 0's best";
    EXPECT_EQ(segment.GetBody()[20], 3) << "song 0's stars";
    // Song 255 on vocals: 21 × 255 + 12 = 5367, the fourth instrument word of the last song.
    EXPECT_EQ(Be32(segment, 21 * 255 + 12), 5000u) << "song 255 on vocals";
    EXPECT_EQ(segment.GetBody()[21 * 255 + 20], 5);
    EXPECT_EQ(Be32(segment, 5376 + 16), 42u) << "drums streak";
    EXPECT_EQ(Be32(segment, 5376 + 20), 1u) << "drums play count";
    EXPECT_EQ(Be32(segment, 5408 + 4), 1u) << "medium chosen";
    EXPECT_EQ(Be32(segment, 5420), 11u) << "title length";
    EXPECT_EQ(Be32(segment, 5424), 300u) << "title count";
    // Each title unit takes two bytes with the character in the second. "Last - Band" is 11 units,
    // so unit 10 is 'd' and the units after it hold padding.
    EXPECT_EQ(segment.GetBody()[5428 + 1], 'L');
    EXPECT_EQ(segment.GetBody()[5428 + 2 * 10 + 1], 'd');
    EXPECT_EQ(segment.GetBody()[5428 + 2 * 299 + 1], '0') << "padding";

    Statistics copy;
    segment.SetMode(FileSegmentStream::kRead);
    copy.Read(&segment);
    EXPECT_EQ(copy.GetBestScore(0, TWTypes::kBass), 1000);
    EXPECT_EQ(copy.GetBestScoreOnSong(255), 5000);
    EXPECT_EQ(copy.GetBestScoreStarsOnSong(255), 5);
    EXPECT_EQ(copy.GetLongestNoteStreak(TWTypes::kDrums), 42);
    EXPECT_EQ(copy.GetFavoriteInstrument(), TWTypes::kDrums);
    EXPECT_EQ(copy.GetAverageDifficulty(), TWTypes::kMedium);
    // The stored title joins the song name and the band name with " - ".
    EXPECT_EQ(ToStd(copy.GetBestScoreSongNameAndBandName()), "Last - Band");
    EXPECT_FALSE(segment.HasOverrun());
}

TEST_F(StatisticsTest, BestScoresFollowTheirRules) {
    context.titles[7] = {"Seven", "Sevens"};
    context.titles[9] = {"Nine", "Nines"};
    // A score equal to the held best is not new and leaves the stars. A new instrument best below
    // the song's best changes only that instrument's entry. The title and GetBestSong follow the
    // highest song best across songs, so 800 on song 9 keeps song 7 and 901 moves it to song 9.
    EXPECT_TRUE(statistics.UpdateBestScore(900, 7, TWTypes::kGuitar, 4));
    EXPECT_EQ(ToStd(statistics.GetBestScoreSongNameAndBandName()), "Seven - Sevens");
    EXPECT_FALSE(statistics.UpdateBestScore(900, 7, TWTypes::kGuitar, 5)) << "equal is no best";
    EXPECT_EQ(statistics.GetBestScoreStarsOnSong(7), 4);
    // A new best on bass below the song's guitar best changes the bass entry only.
    EXPECT_TRUE(statistics.UpdateBestScore(500, 7, TWTypes::kBass, 5));
    EXPECT_EQ(statistics.GetBestScore(7, TWTypes::kBass), 500);
    EXPECT_EQ(statistics.GetBestScoreOnSong(7), 900);
    EXPECT_EQ(statistics.GetBestScoreStarsOnSong(7), 4);
    // A lower best of another song leaves the title; a higher one takes it.
    EXPECT_TRUE(statistics.UpdateBestScore(800, 9, TWTypes::kDrums, 2));
    EXPECT_EQ(ToStd(statistics.GetBestScoreSongNameAndBandName()), "Seven - Sevens");
    EXPECT_TRUE(statistics.UpdateBestScore(901, 9, TWTypes::kDrums, 3));
    EXPECT_EQ(ToStd(statistics.GetBestScoreSongNameAndBandName()), "Nine - Nines");
    EXPECT_EQ(statistics.GetBestSong(), 9);
    EXPECT_EQ(statistics.GetBestInstrumentForSong(7), TWTypes::kGuitar);

    EXPECT_TRUE(statistics.UpdateLongestNoteStreak(10, TWTypes::kVocals));
    // Streaks follow the same rule: only a longer one counts.
    EXPECT_FALSE(statistics.UpdateLongestNoteStreak(10, TWTypes::kVocals));
    EXPECT_EQ(statistics.GetLongestNoteStreak(TWTypes::kVocals), 10);
}

TEST_F(StatisticsTest, ValuesOutsideTheirRangeAreNeverIndexes) {
    // Songs run 0 to 255, instruments 0 to 3 and difficulties 0 to 2. Anything else is refused or
    // ignored, reads give 0 or -1, and the counts stay empty, so favourite and average are -1.
    EXPECT_FALSE(statistics.UpdateBestScore(10, 256, TWTypes::kGuitar, 1));
    EXPECT_FALSE(statistics.UpdateBestScore(10, -1, TWTypes::kGuitar, 1));
    EXPECT_FALSE(statistics.UpdateBestScore(10, 3, 4, 1));
    EXPECT_FALSE(statistics.UpdateLongestNoteStreak(10, -1));
    statistics.IncreaseFavoriteInstrumentCount(4);
    statistics.IncreaseDifficultyChoiceCount(3);
    EXPECT_EQ(statistics.GetBestScore(256, 0), 0);
    EXPECT_EQ(statistics.GetBestScoreOnSong(-5), 0);
    EXPECT_EQ(statistics.GetBestInstrumentForSong(1000), -1);
    EXPECT_EQ(statistics.GetFavoriteInstrument(), -1);
    EXPECT_EQ(statistics.GetAverageDifficulty(), -1);
}

TEST_F(StatisticsTest, DerivedValues) {
    EXPECT_EQ(statistics.GetBestSong(), -1);
    EXPECT_EQ(statistics.GetBestInstrumentForSong(0), -1);
    EXPECT_EQ(statistics.GetObsessionLevel(), -1);
    statistics.IncreaseFavoriteInstrumentCount(TWTypes::kVocals);
    statistics.IncreaseFavoriteInstrumentCount(TWTypes::kBass);
    EXPECT_EQ(statistics.GetFavoriteInstrument(), TWTypes::kBass) << "ties go to the lower";
    // Two equal scores on song 4: the lower instrument index, drums, is reported.
    statistics.UpdateBestScore(100, 4, TWTypes::kDrums, 1);
    statistics.UpdateBestScore(100, 4, TWTypes::kVocals, 1);
    EXPECT_EQ(statistics.GetBestInstrumentForSong(4), TWTypes::kDrums);

    struct Level {
        int32_t pairs;
        int32_t level;
    };
    // Each pair is a song and instrument with a score, song pair / 4 and instrument pair % 4.
    // Under 30 pairs give level 4, 30 to 74 give 3, 75 to 149 give 2, 150 to 299 give 1, and 300
    // or more give 0. 1024 is every pair of the 256 songs.
    const Level levels[] = {{1, 4},   {29, 4},  {30, 3},  {74, 3},  {75, 2},
                            {149, 2}, {150, 1}, {299, 1}, {300, 0}, {1024, 0}};
    for (const Level& l : levels) {
        // Reset before each row so the row counts only its own pairs.
        statistics.Reset();
        for (int32_t pair = 0; pair < l.pairs; ++pair) {
            statistics.UpdateBestScore(1, pair / 4, pair % 4, 0);
        }
        EXPECT_EQ(statistics.GetObsessionLevel(), l.level) << l.pairs;
    }

    context.completedEvents = 7;
    // Seven completed events give 35 with the context's event count; with 0 events the ratio is 0
    // rather than a division by zero.
    EXPECT_EQ(statistics.GetCircuitCompletionRatio(), 35);
    context.events = 0;
    EXPECT_EQ(statistics.GetCircuitCompletionRatio(), 0);

    Rewards rewards;
    rewards.SetAchievementRewardState(1, Rewards::kJustObtained);
    rewards.SetAchievementRewardState(20, Rewards::kShown);
    // Achievements just obtained and those already shown both count as completed.
    EXPECT_EQ(statistics.GetCompletedAchievementCount(), 2);
}

TEST_F(StatisticsTest, ReadingTakesStarsAndTitleOnlyWithinTheirRange) {
    statistics.UpdateBestScore(10, 1, TWTypes::kGuitar, 2);
    statistics.Write(&segment);
    // The stars of song 1 (body offset 41) set to 9.
    segment.SetMode(FileSegmentStream::kWrite);
    // Write mode starts again at the body start, so rewriting the first 41 bytes unchanged and
    // then one byte puts 9 at offset 41, song 1's stars (21 + 20).
    for (int32_t i = 0; i < 21 + 20; ++i) {
        segment.WriteByte(segment.GetBody()[i]);
    }
    segment.WriteByte(9);
    Statistics read;
    segment.SetMode(FileSegmentStream::kRead);
    read.Read(&segment);
    // Stars out of range read as 0, while the song's scores are still taken.
    EXPECT_EQ(read.GetBestScoreStarsOnSong(1), 0);
    EXPECT_EQ(read.GetBestScore(1, TWTypes::kGuitar), 10);

    // A title whose length claims 400 of its 300 units.
    FileSegmentStream other(6028, 5420);
    other.SetMode(FileSegmentStream::kWrite);
    for (int32_t i = 0; i < 5420; ++i) {
        other.WriteByte(0);
    }
    // A length of 400 over only 300 units: the title read is held to the 300 units present.
    other.WriteLong(400);
    other.WriteLong(300);
    for (int32_t i = 0; i < 300; ++i) {
        other.WriteShort('x');
    }
    other.SetValidDataFlag(true);
    other.SetMode(FileSegmentStream::kRead);
    read.Read(&other);
    EXPECT_EQ(read.GetBestScoreSongNameAndBandName().GetLength(), 300);
}

TEST_F(StatisticsTest, ANotValidSegmentLeavesEverything) {
    statistics.UpdateBestScore(10, 1, TWTypes::kGuitar, 2);
    // The segment was never written or flagged valid, so Read leaves the best score already held.
    statistics.Read(&segment);
    EXPECT_EQ(statistics.GetBestScore(1, TWTypes::kGuitar), 10);
}
