/*
 * Checks the static helpers of TWTypes and AvailableInstrument against tables of inputs and
 * expected answers, and each failure prints its input. The validity checks are probed just inside
 * and just outside their ranges, including negative values. Hit kinds are sorted into success,
 * fail or neither. GetNextStar is followed up to its cap. The last test reseeds VnMath's shared
 * generator around each GetRandomVenue call so it can replay that exact draw and compare the venue
 * with Rand(false) modulo three.
 */
#include <gtest/gtest.h>

#include "framework/VnMath.h"
#include "songs/TWTypes.h"

namespace {

TEST(TWTypes, ValidityTestsCompareAsUnsigned) {
    // Each case pairs a captureless lambda with an input and the expected verdict; the lambda
    // converts to the plain function pointer `test`.
    struct Case {
        bool (*test)(int32_t);
        int32_t value;
        bool valid;
    };
    auto song = [](int32_t v) { return TWTypes::IsValidSong(v); };
    auto player = [](int32_t v) { return TWTypes::IsValidPlayer(v); };
    auto instrument = [](int32_t v) { return TWTypes::IsValidInstrument(v); };
    auto difficulty = [](int32_t v) { return TWTypes::IsValidDifficulty(v); };
    // The cases sit at the range edges. Player and instrument accept 3 but not 4, difficulty
    // accepts 2 but not 3, and song accepts 0 to 255 but not 256. The values -1 and INT32_MIN must
    // be rejected rather than pass as in range.
    const Case cases[] = {
        {player, -1, false},      {player, 0, true},      {player, 3, true},
        {player, 4, false},       {instrument, 4, false}, {instrument, 3, true},
        {instrument, -1, false},  {difficulty, 3, false}, {difficulty, 2, true},
        {song, 256, false},       {song, 0, true},        {song, 255, true},
        {song, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.test(c.value), c.valid) << c.value;
    }
}

TEST(TWTypes, HitsAndStars) {
    struct Case {
        int32_t hit;
        bool success;
        bool fail;
    };
    // Hit kind 0 is the only success here. Kinds 2 and 3 are fails, while 1 and -1 are neither, so
    // the two predicates are not complements of each other.
    const Case hits[] = {{0, true, false},
                         {1, false, false},
                         {2, false, true},
                         {3, false, true},
                         {-1, false, false}};
    for (const Case& c : hits) {
        EXPECT_EQ(TWTypes::IsSuccessHitGem(c.hit), c.success) << c.hit;
        EXPECT_EQ(TWTypes::IsFailHitGem(c.hit), c.fail) << c.hit;
    }
    // Each pair is a current star count and the expected next one. A count of -1 gives 0, counts
    // step up by one, and 5 or more, even INT32_MAX where adding one would overflow, stays at 5.
    const int32_t stars[][2] = {{-1, 0}, {0, 1}, {3, 4}, {4, 5}, {5, 5}, {INT32_MAX, 5}};
    for (const auto& s : stars) {
        EXPECT_EQ(TWTypes::GetNextStar(s[0]), s[1]) << s[0];
    }
}

TEST(TWTypes, AvailableInstrumentMaskUsesItsOwnBitOrder) {
    struct Case {
        int32_t instrument;
        int32_t mask;
        bool available;
    };
    // The mask bits do not follow the order of the instrument constants. Guitar answers to 4, bass
    // to 1, drums to 2 and vocals to 8, so mask 11 lacks guitar's bit and mask 7 lacks vocals'.
    // Unknown instruments (-1 and 4) report available even with an empty mask.
    const Case cases[] = {
        {TWTypes::kGuitar, 4, true},
        {TWTypes::kGuitar, 11, false},
        {TWTypes::kBass, 1, true},
        {TWTypes::kDrums, 2, true},
        {TWTypes::kVocals, 7, false},
        {TWTypes::kVocals, 8, true},
        {-1, 0, true},
        {4, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AvailableInstrument::IsAvailable(c.instrument, c.mask), c.available)
            << c.instrument << " in " << c.mask;
    }
    // Mask 0 and mask 15 (all four bits) are accepted. Mask 16 sets a bit beyond the four, and -1
    // sets every bit, so both are rejected.
    for (int32_t mask : {0, 15}) {
        EXPECT_TRUE(AvailableInstrument::IsAvailableInstrumentValid(mask));
    }
    for (int32_t mask : {16, -1}) {
        EXPECT_FALSE(AvailableInstrument::IsAvailableInstrumentValid(mask));
    }
}

TEST(TWTypes, RandomVenueIsTheSharedGeneratorModuloThree) {
    VnMath::Seed(12345);
    int seen[3] = {};
    for (int i = 0; i < 300; ++i) {
        const int32_t seed = VnMath::GetSeed();
        const int32_t venue = TWTypes::GetRandomVenue();
        ASSERT_GE(venue, 0);
        ASSERT_LE(venue, 2);
        // Restoring the seed taken before the call replays the draw GetRandomVenue consumed, so
        // the next Rand(false) modulo 3 must equal the venue.
        VnMath::Seed(seed);
        EXPECT_EQ(venue, VnMath::Rand(false) % 3);
        ++seen[venue];
    }
    // A product above zero means each of the three venues came up at least once in the 300 draws.
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0);
}

} // namespace
