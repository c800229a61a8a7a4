/*
 * Tests TWScore: the empty state that construction and Reset give, keeping the longest overdrive
 * time, Assign, and its fixed-size byte record. Write and Read take and return offsets, and Read
 * also takes an end offset; the record is a 4-byte points value, one byte of gem percent, two
 * bytes of max streak, one byte each for stars and difficulty, five flag bytes, a 4-byte overdrive
 * time, then succeeded and duration-percent bytes, all little-endian. Read returns
 * WireBytes::kFailed and leaves the score alone when fewer bytes remain than a record needs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "songs/TWScore.h"
#include "songs/wire/WireBytes.h"

namespace {

using Bytes = std::vector<int8_t>;

// Sets every field to a value other than the empty one, so copies and round trips show a field
// that gets lost.
TWScore FullScore() {
    TWScore s;
    s.SetPoints(123456);
    s.SetGemSuccessPercent(97);
    s.SetMaxStreak(300);
    s.SetStars(5);
    s.SetDifficulty(2);
    s.SetComeBackFromRed(true);
    s.SetInUnison(true);
    s.UpdateOverdriveTime(25000);
    s.SetSongSucceeded(true);
    s.SetSongDurationCompletePercent(100);
    return s;
}

// Compares every field through its getter, so equality here means no field was dropped.
void ExpectSame(const TWScore& a, const TWScore& b) {
    EXPECT_EQ(a.GetPoints(), b.GetPoints());
    EXPECT_EQ(a.GetGemSuccessPercent(), b.GetGemSuccessPercent());
    EXPECT_EQ(a.GetMaxStreak(), b.GetMaxStreak());
    EXPECT_EQ(a.GetStars(), b.GetStars());
    EXPECT_EQ(a.GetDifficulty(), b.GetDifficulty());
    EXPECT_EQ(a.IsComeBackFromRedAttained(), b.IsComeBackFromRedAttained());
    EXPECT_EQ(a.IsOverdriveOverloadAttained(), b.IsOverdriveOverloadAttained());
    EXPECT_EQ(a.IsBandSaviorAttained(), b.IsBandSaviorAttained());
    EXPECT_EQ(a.IsInUnisonAttained(), b.IsInUnisonAttained());
    EXPECT_EQ(a.IsFlawlessTeamworkAttained(), b.IsFlawlessTeamworkAttained());
    EXPECT_EQ(a.GetOverdriveTime(), b.GetOverdriveTime());
    EXPECT_EQ(a.IsSongSucceeded(), b.IsSongSucceeded());
    EXPECT_EQ(a.GetSongDurationCompletePercent(), b.GetSongDurationCompletePercent());
}

// Empty numeric fields are -1, while flags, overdrive time and duration percent are false or 0.
TEST(TWScore, AFreshScoreIsEmptyAndResetEmptiesIt) {
    const TWScore fresh;
    TWScore reset = FullScore();
    reset.Reset();
    for (const TWScore* each : {&fresh, static_cast<const TWScore*>(&reset)}) {
        const TWScore& score = *each;
        EXPECT_EQ(score.GetPoints(), -1);
        EXPECT_EQ(score.GetGemSuccessPercent(), -1);
        EXPECT_EQ(score.GetMaxStreak(), -1);
        EXPECT_EQ(score.GetStars(), -1);
        EXPECT_EQ(score.GetDifficulty(), -1);
        EXPECT_FALSE(score.IsComeBackFromRedAttained() || score.IsOverdriveOverloadAttained() ||
                     score.IsBandSaviorAttained() || score.IsInUnisonAttained() ||
                     score.IsFlawlessTeamworkAttained() || score.IsSongSucceeded());
        EXPECT_EQ(score.GetOverdriveTime(), 0);
        EXPECT_EQ(score.GetSongDurationCompletePercent(), 0);
    }
}

// UpdateOverdriveTime keeps the larger value, so a shorter time does not replace a longer one.
TEST(TWScore, OverdriveTimeKeepsTheLongest) {
    TWScore s;
    s.UpdateOverdriveTime(3000);
    s.UpdateOverdriveTime(1200);
    EXPECT_EQ(s.GetOverdriveTime(), 3000);
}

TEST(TWScore, AssignCopiesEveryField) {
    TWScore copy;
    copy.Assign(FullScore());
    ExpectSame(copy, FullScore());
}

TEST(TWScore, WritesTheTwentyByteFormByteForByte) {
    TWScore s = FullScore();
    s.SetOverdriveOverload(true);
    Bytes buffer(24, 0x55);
    // Write returns the offset after the record, here 2 + 20 = 22; the 0x55 bytes on both sides
    // must stay, so it writes nothing outside the record.
    EXPECT_EQ(s.Write(buffer.data(), 2), 22);
    // 123456 = 0x0001E240 and 25000 = 0x000061A8 appear low byte first; the flags run come-back,
    // overload, band savior, unison, flawless.
    const Bytes expected = {0x55, 0x55, 0x40, static_cast<int8_t>(0xE2),
                            0x01, 0x00,       // 123456
                            97,   0x2C, 0x01, // 300
                            5,    2,    1,    1,
                            0,    1,    0,    static_cast<int8_t>(0xA8),
                            0x61, 0x00, 0x00, // 25000
                            1,    100,  0x55, 0x55};
    EXPECT_EQ(buffer, expected);
    // With a null buffer Write still returns the end offset without writing.
    EXPECT_EQ(s.Write(nullptr, 2), 22);
}

TEST(TWScore, ReadBackGivesNarrowFieldsUnsigned) {
    struct Case {
        const char* name;
        void (*set)(TWScore&);
        bool (*check)(const TWScore&);
    };
    // Max streak keeps only two bytes, so 70000 reads as 70000 - 65536 = 4464, and single-byte
    // fields read -1 back as 255; points keep their sign across all four bytes.
    const Case cases[] = {
        {"full score unchanged", [](TWScore&) {},
         [](const TWScore& r) { return r.GetPoints() == 123456 && r.GetMaxStreak() == 300; }},
        {"max streak 70000 reads 4464", [](TWScore& s) { s.SetMaxStreak(70000); },
         [](const TWScore& r) { return r.GetMaxStreak() == 4464; }},
        {"gem percent -1 reads 255", [](TWScore& s) { s.SetGemSuccessPercent(-1); },
         [](const TWScore& r) { return r.GetGemSuccessPercent() == 255; }},
        {"empty stars and difficulty read 255",
         [](TWScore& s) {
             s.SetStars(-1);
             s.SetDifficulty(-1);
         },
         [](const TWScore& r) { return r.GetStars() == 255 && r.GetDifficulty() == 255; }},
        {"negative points keep their sign", [](TWScore& s) { s.SetPoints(-1); },
         [](const TWScore& r) { return r.GetPoints() == -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWScore s = FullScore();
        c.set(s);
        Bytes buffer(TWScore::kWireSize);
        s.Write(buffer.data(), 0);
        TWScore r;
        EXPECT_EQ(r.Read(buffer.data(), 0, TWScore::kWireSize), TWScore::kWireSize);
        EXPECT_TRUE(c.check(r));
    }
}

// Offset 9 is the come-back flag and offset 10 the overdrive overload flag; a flag byte of 2 still
// reads as true.
TEST(TWScore, FlagBytesOtherThanZeroReadAsTrue) {
    Bytes record(TWScore::kWireSize, 0);
    record[9] = 0;
    record[10] = 2;
    TWScore r = FullScore();
    ASSERT_EQ(r.Read(record.data(), 0, TWScore::kWireSize), TWScore::kWireSize);
    EXPECT_TRUE(r.IsOverdriveOverloadAttained());
    EXPECT_FALSE(r.IsComeBackFromRedAttained() || r.IsBandSaviorAttained() ||
                 r.IsInUnisonAttained() || r.IsFlawlessTeamworkAttained() || r.IsSongSucceeded());
    // Every field comes from the record, so the full score's points are replaced by the zero in
    // the buffer.
    EXPECT_EQ(r.GetPoints(), 0); // zeroed, then read
}

TEST(TWScore, ARecordCutShortIsRejectedAndTheScoreKept) {
    Bytes buffer(3 + TWScore::kWireSize);
    TWScore other;
    other.SetPoints(5);
    other.Write(buffer.data(), 3);
    // Every end before a whole record after offset 3, even one below the start, must fail without
    // touching the score.
    for (int end = 0; end < 3 + TWScore::kWireSize; ++end) {
        TWScore r = FullScore();
        EXPECT_EQ(r.Read(buffer.data(), 3, end), WireBytes::kFailed) << "end " << end;
        ExpectSame(r, FullScore());
    }
    TWScore r;
    // A start already equal to kFailed passes the failure on, so reads can be chained without
    // checking each step.
    EXPECT_EQ(r.Read(buffer.data(), WireBytes::kFailed, 100), WireBytes::kFailed);
    EXPECT_EQ(r.Read(buffer.data(), 3, 3 + TWScore::kWireSize), 3 + TWScore::kWireSize);
    EXPECT_EQ(r.GetPoints(), 5);
}

} // namespace
