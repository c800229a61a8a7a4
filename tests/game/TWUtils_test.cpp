/*
 * Checks the TWUtils helpers and MachineVersion. It covers how commands map to session types,
 * instruments and difficulties, and how keys map to lanes. It also covers the star ratio tuning
 * and the ratio test, score captions by language and within a capacity, and menu texts and names.
 * The base score of charts, the song sort, the reset of store order and the low-end device check
 * are covered too. TestChart and Titles implement the chart and sort-key interfaces from fixed
 * lists, so each case spells out its gems or titles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LanguageManager.h"
#include "framework/String.h"
#include "game/CommandIds.h"
#include "game/Constants.h"
#include "game/MachineVersion.h"
#include "game/TWUtils.h"
#include "songs/SongManager.h"
#include "songs/TWTypes.h"
#include "songs/store/StoreProduct.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Builds from the String's data up to its terminating zero, so a comparison sees the whole
// caption.
std::u16string U16(const String& s) {
    return std::u16string(s.GetData());
}

TEST(TWUtils, CommandsGiveSessionTypesInstrumentsAndDifficulties) {
    using C = CommandIds;
    // Each session command maps to one type, and several commands share a type. Commands outside
    // the table give -1, as do the live menu itself and cmdBack.
    const std::pair<int32_t, int32_t> sessions[] = {
        {C::cmdGotoQuickPlaySession, 0},
        {C::cmdGotoCircuitSession, 1},
        {C::cmdGotoEventListMenu, 1},
        {C::cmdGotoEventListMenuFromStudioMenu, 1},
        {C::cmdGotoOpenJamSession, 2},
        {C::cmdGotoInviteSession, 3},
        {C::cmdGotoPrivatePartySession, 4},
        {C::cmdPopAllAndLaunchReplaySongListMenu, 4},
        {C::cmdGotoLeaderboardSelectSongMenu, 5},
        {C::cmdPopAllAndGotoLeaderboardForQuickPlay, 5},
        {C::cmdPopAllAndGotoLeaderboardForSongMenu, 5},
        {C::cmdGotoMenuMultiplayerLiveGameList, 6},
        {C::cmdGotoMenuMultiplayerLiveLobbyServer, 6},
        {C::cmdGotoMenuMultiplayerLiveLobbyClient, 6},
        {C::cmdGotoMenuMultiplayerLive, -1},
        {C::cmdBack, -1},
        {0, -1},
    };
    for (const auto& [command, type] : sessions) {
        EXPECT_EQ(TWUtils::GetSessionTypeFromCommand(command), type) << command;
    }
    // Commands 67, 66, 68 and 69 pick instruments 0 to 3, and 70 to 72 pick difficulties 0 to 2.
    // Each command answers only one of the two questions, and 65 and 73 answer neither.
    const int32_t choices[][3] = {
        // command, instrument, difficulty
        {67, 0, -1}, {66, 1, -1}, {68, 2, -1},  {69, 3, -1},  {70, -1, 0},
        {71, -1, 1}, {72, -1, 2}, {65, -1, -1}, {73, -1, -1},
    };
    for (const auto& c : choices) {
        EXPECT_EQ(TWUtils::GetInstrumentFromCommand(c[0]), c[1]) << c[0];
        EXPECT_EQ(TWUtils::GetDifficultyFromCommand(c[0]), c[2]) << c[0];
    }
}

TEST(TWUtils, KeysGiveLanesByColumn) {
    // key codes 0 to 17
    const int lanes[18] = {0, -1, -1, -1, 0, -1, -1, -1, 1, 2, 3, 1, 2, 3, 1, 2, 3, -1};
    for (int key = 0; key < 18; ++key) {
        EXPECT_EQ(TWUtils::GetLaneIndexFromKey(key), lanes[key]) << key;
    }
    EXPECT_EQ(TWUtils::GetLaneIndexFromKey(7), -1); // the digit 0
}

// The ratio tables are the tuning rows of the constants table.
TEST(TWUtils, RequiredRatiosFollowTheTuningRows) {
    const int32_t solo[5] = {
        Constants::songScoreRatio1PlayerStar1, Constants::songScoreRatio1PlayerStar2,
        Constants::songScoreRatio1PlayerStar3, Constants::songScoreRatio1PlayerStar4,
        Constants::songScoreRatio1PlayerStar5};
    const int32_t bass[5] = {
        Constants::songScoreRatio1PlayerBassStar1, Constants::songScoreRatio1PlayerBassStar2,
        Constants::songScoreRatio1PlayerBassStar3, Constants::songScoreRatio1PlayerBassStar4,
        Constants::songScoreRatio1PlayerBassStar5};
    // The four-player rows use the same constants with and without bass, so bass only changes the
    // ratio for two and three players.
    const int32_t band[3][2][5] = {
        {{Constants::songScoreRatio2PlayersStar1, Constants::songScoreRatio2PlayersStar2,
          Constants::songScoreRatio2PlayersStar3, Constants::songScoreRatio2PlayersStar4,
          Constants::songScoreRatio2PlayersStar5},
         {Constants::songScoreRatio2PlayersWithBassStar1,
          Constants::songScoreRatio2PlayersWithBassStar2,
          Constants::songScoreRatio2PlayersWithBassStar3,
          Constants::songScoreRatio2PlayersWithBassStar4,
          Constants::songScoreRatio2PlayersWithBassStar5}},
        {{Constants::songScoreRatio3PlayersStar1, Constants::songScoreRatio3PlayersStar2,
          Constants::songScoreRatio3PlayersStar3, Constants::songScoreRatio3PlayersStar4,
          Constants::songScoreRatio3PlayersStar5},
         {Constants::songScoreRatio3PlayersWithBassStar1,
          Constants::songScoreRatio3PlayersWithBassStar2,
          Constants::songScoreRatio3PlayersWithBassStar3,
          Constants::songScoreRatio3PlayersWithBassStar4,
          Constants::songScoreRatio3PlayersWithBassStar5}},
        {{Constants::songScoreRatio4PlayersStar1, Constants::songScoreRatio4PlayersStar2,
          Constants::songScoreRatio4PlayersStar3, Constants::songScoreRatio4PlayersStar4,
          Constants::songScoreRatio4PlayersStar5},
         {Constants::songScoreRatio4PlayersStar1, Constants::songScoreRatio4PlayersStar2,
          Constants::songScoreRatio4PlayersStar3, Constants::songScoreRatio4PlayersStar4,
          Constants::songScoreRatio4PlayersStar5}},
    };
    for (int star = 1; star <= 5; ++star) {
        EXPECT_EQ(TWUtils::GetRequiredRatio(star, TWTypes::kBass), bass[star - 1]);
        // Any instrument other than bass, including none (-1), uses the solo row.
        for (int32_t other : {0, 2, 3, -1}) { // guitar, drums, vocals, none
            EXPECT_EQ(TWUtils::GetRequiredRatio(star, other), solo[star - 1]);
        }
        for (int players = 2; players <= 4; ++players) {
            for (int withBass = 0; withBass < 2; ++withBass) {
                const TWUtils::LiveBand live{players, withBass == 1};
                // The instrument is not used in a band.
                EXPECT_EQ(TWUtils::GetRequiredRatio(star, TWTypes::kBass, &live),
                          band[players - 2][withBass][star - 1]);
            }
        }
    }
    // Pins three tuning values: 90 for star 3 on bass, 77 on drums, and 294 for star 4 with three
    // players and bass.
    EXPECT_EQ(TWUtils::GetRequiredRatio(3, TWTypes::kBass), 90);
    EXPECT_EQ(TWUtils::GetRequiredRatio(3, TWTypes::kDrums), 77);
    const TWUtils::LiveBand threeWithBass{3, true};
    EXPECT_EQ(TWUtils::GetRequiredRatio(4, TWTypes::kGuitar, &threeWithBass), 294);
    // Stars run 1 to 5; 0, 6 and -1 give -1 with or without a band.
    for (int star : {0, 6, -1}) {
        EXPECT_EQ(TWUtils::GetRequiredRatio(star, TWTypes::kGuitar), -1);
        EXPECT_EQ(TWUtils::GetRequiredRatio(star, TWTypes::kGuitar, &threeWithBass), -1);
    }
    // The band rows cover two to four players, so one and five players give -1.
    for (int players : {1, 5}) {
        const TWUtils::LiveBand odd{players, false};
        EXPECT_EQ(TWUtils::GetRequiredRatio(1, TWTypes::kGuitar, &odd), -1);
    }
}

TEST(TWUtils, ReachingARatioNeverDividesOrOverflows) {
    struct Case {
        int32_t points, ratio, base;
        bool reached;
    };
    // Every case agrees with reaching points ≥ base × ratio / 100: 1000 × 21 / 100 = 210, so 210
    // reaches and 105 does not. With INT32_MAX for points and base, ratio 100 just reaches and 535
    // does not, which holds only if the product never overflows 32 bits. A base of 0 or a negative
    // ratio never reaches.
    const Case cases[] = {
        {105, 21, 1000, false},
        {210, 21, 1000, true},
        {0, 21, 0, false},
        {5000, 21, 0, false}, // a chart without gems
        {INT32_MAX, 535, INT32_MAX, false},
        {INT32_MAX, 100, INT32_MAX, true},
        {10, -1, 1000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TWUtils::HasReachedRatio(c.points, c.ratio, c.base), c.reached)
            << c.points << " " << c.ratio << " " << c.base;
    }
    // Bound takes value, low and high: 10 within 0 to 15 is kept, and with high -5 below low 0 the
    // result is low.
    EXPECT_EQ(TWUtils::Bound(10, 0, 15), 10);
    EXPECT_EQ(TWUtils::Bound(10, 0, -5), 0);
    EXPECT_EQ(TWUtils::Bound(0, 10, 5), 10); // crossed bounds give low
}

TEST(TWUtils, ScoreCaptionsGroupDigitsByLanguage) {
    struct Case {
        int32_t value;
        VnLang::Type language;
        std::u16string caption;
    };
    // English and English UK group digits by commas, German and Italian by dots, French by spaces,
    // and Spanish not at all. Any negative value, INT32_MIN too, gives an empty caption, and
    // INT32_MAX shows all ten digits.
    const Case cases[] = {
        {1234567, VnLang::kEnglish, u"1,234,567"},
        {1234567, VnLang::kGerman, u"1.234.567"},
        {1234567, VnLang::kItalian, u"1.234.567"},
        {1234567, VnLang::kFrench, u"1 234 567"},
        {1234567, VnLang::kSpanish, u"1234567"},
        {1234567, VnLang::kEnglishUK, u"1,234,567"},
        {0, VnLang::kEnglish, u"0"},
        {999, VnLang::kEnglish, u"999"},
        {1000, VnLang::kEnglish, u"1,000"},
        {100000, VnLang::kGerman, u"100.000"},
        {-1, VnLang::kEnglish, u""},
        {INT32_MIN, VnLang::kFrench, u""},
        {INT32_MAX, VnLang::kEnglish, u"2,147,483,647"},
        {INT32_MAX, VnLang::kGerman, u"2.147.483.647"},
        {INT32_MAX, VnLang::kItalian, u"2.147.483.647"},
        {INT32_MAX, VnLang::kFrench, u"2 147 483 647"},
        {INT32_MAX, VnLang::kSpanish, u"2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U16(TWUtils::GetScoreString(c.value, c.language)), c.caption)
            << c.value << " in " << c.language;
    }
}

TEST(TWUtils, ACaptionNeverPassesItsCapacity) {
    constexpr int kGuard = 4;
    struct Case {
        int32_t value;
        int32_t capacity;
        int32_t written;
    };
    // Capacity counts the terminating zero. "1,234,567" is 9 units and needs 10, so with 9 nothing
    // is written and 0 is returned, and "0" needs 2. INT32_MAX with its separators is 13 units and
    // fits kScoreCaptionCapacity.
    const Case cases[] = {{1234567, 10, 9},
                          {1234567, 9, 0},
                          {0, 2, 1},
                          {0, 1, 0},
                          {INT32_MAX, TWUtils::kScoreCaptionCapacity, 13},
                          {5, 0, 0}};
    for (const Case& c : cases) {
        // Four guard units filled with '#' follow the capacity, and the loop below requires that
        // none of them is written.
        std::vector<char16_t> buffer(c.capacity + kGuard, u'#');
        TWUtils::ClearScoreCaption(buffer.data(), c.capacity);
        EXPECT_EQ(TWUtils::BuildScoreCaption(buffer.data(), c.value, c.capacity, VnLang::kEnglish),
                  c.written)
            << c.value << " in " << c.capacity;
        for (int i = c.capacity; i < c.capacity + kGuard; ++i) {
            EXPECT_EQ(buffer[i], u'#');
        }
        if (c.capacity > 0) {
            EXPECT_EQ(buffer[c.capacity - 1], 0); // room for the end is kept
        }
    }
}

TEST(TWUtils, LanguageDependentTextsFollowTheApplicationLanguage) {
    LanguageManager languages;
    // Without a language argument, captions and the percent symbol follow the LanguageManager's
    // current language: French puts a space before % and groups 4000 as "4 000", German does
    // neither.
    languages.SetLanguage(VnLang::kFrench);
    EXPECT_EQ(U16(TWUtils::GetPercentSymbol()), u" %");
    EXPECT_EQ(U16(TWUtils::GetScoreString(4000)), u"4 000");
    languages.SetLanguage(VnLang::kGerman);
    EXPECT_EQ(U16(TWUtils::GetPercentSymbol()), u"%");
    EXPECT_EQ(U16(TWUtils::GetScoreString(4000)), u"4.000");
}

TEST(TWUtils, MenuTextsAndNames) {
    // Only three ids carry named texts. The other results come out as "text" with an id, which
    // pins the text id each getter uses. Icons exist only for instruments 0 to 3.
    const gametest::TextPackages texts({{66, u"Velm"}, {197, u"Hero"}, {24, u"Ace"}});
    auto text = [](const String* s) { return s != nullptr ? U16(*s) : u"(null)"; };
    EXPECT_EQ(text(TWUtils::GetInstrumentString(1)), u"text 246");
    EXPECT_EQ(text(TWUtils::GetDifficultyString(2)), u"text 212");
    EXPECT_EQ(text(TWUtils::GetObsessionLevelString(4)), u"text 253");
    EXPECT_EQ(text(TWUtils::GetInstrumentIcon(0)), u"text 118");
    EXPECT_EQ(text(TWUtils::GetInstrumentIcon(3)), u"text 121");
    EXPECT_EQ(TWUtils::GetInstrumentIcon(4), nullptr);
    EXPECT_EQ(TWUtils::GetInstrumentIcon(-1), nullptr);
    EXPECT_EQ(text(TWUtils::GetTAFInstrumentString(2)), u"text 173");
    EXPECT_EQ(text(TWUtils::GetTAFInstrumentIconString(3)), u"text 312");

    // Updates append to the string given. The city name follows "In ", and with true the
    // progression name comes upper-cased inside <1> markup on a line of its own. The achievement
    // name on an empty string takes the same form.
    String caption(u"In ");
    TWUtils::UpdateCityName(2, caption, false);
    EXPECT_EQ(U16(caption), u"In Velm");
    TWUtils::UpdateProgressionName(2, caption, true);
    EXPECT_EQ(U16(caption), u"In Velm\n<1>HERO</>\n");
    String achievement;
    TWUtils::UpdateAchievementName(2, achievement, true);
    EXPECT_EQ(U16(achievement), u"\n<1>ACE</>\n");
}

// A chart at a constant tempo: a sixteenth of `sixteenth` ms, an eighth twice that.
class TestChart : public BaseScoreChart {
public:
    // A gem's start and length are in ms, and clap marks a vocal clap.
    struct Gem {
        int32_t start;
        int32_t length;
        bool clap;
    };
    TestChart(int32_t instrument, int32_t sixteenth, std::vector<Gem> gems)
        : mInstrument(instrument), mSixteenth(sixteenth), mGems(std::move(gems)) {}
    int32_t GetInstrument() const override { return mInstrument; }
    int32_t GetGemCount() const override { return static_cast<int32_t>(mGems.size()); }
    int32_t GetGemStartTime(int32_t i) const override { return mGems[i].start; }
    int32_t GetGemLength(int32_t i) const override { return mGems[i].length; }
    bool IsVocalClap(int32_t i) const override { return mGems[i].clap; }
    // The duration getters ignore their time argument, so the tempo is the same along the whole
    // chart.
    int32_t Get16thNoteDuration(int32_t) const override { return mSixteenth; }
    int32_t Get8thNoteDuration(int32_t) const override { return 2 * mSixteenth; }

private:
    int32_t mInstrument;
    int32_t mSixteenth;
    std::vector<Gem> mGems;
};

TEST(TWUtils, BaseScoreOfNotesAndVocals) {
    struct Case {
        const char* name;
        TestChart chart;
        int32_t score;
    };
    // At 120 BPM: a sixteenth of 125 ms, an eighth of 250 ms.
    const Case cases[] = {
        {"short notes", TestChart(TWTypes::kGuitar, 125, {{0, 0, false}, {500, 255, false}}), 50},
        {"a note just long", TestChart(TWTypes::kBass, 125, {{0, 256, false}}), 25},
        {"sustains", TestChart(TWTypes::kDrums, 125, {{0, 400, false}, {0, 1000, false}}),
         25 + 3 * 1 + 25 + 3 * 6},
        {"vocal cues",
         TestChart(TWTypes::kVocals, 125, {{0, 130, false}, {0, 131, false}, {0, 1000, false}}),
         25 + 25 + 3 * 1 + 25 + 3 * 8},
        {"a clap scores 25", TestChart(TWTypes::kVocals, 125, {{0, 1000, true}}), 25},
        {"no gems", TestChart(TWTypes::kGuitar, 125, {}), 0},
        {"a sixteenth of 0 adds nothing", TestChart(TWTypes::kGuitar, 0, {{0, 5000, false}}), 25},
        {"saturates", TestChart(TWTypes::kGuitar, 1, {{0, INT32_MAX, false}}), INT32_MAX},
    };
    // A 0 ms sixteenth leaves only the gem's 25, with no division, and a 1 ms sixteenth on the
    // longest gem stops at INT32_MAX rather than wrapping.
    for (const Case& c : cases) {
        EXPECT_EQ(TWUtils::GetBaseScore(c.chart), c.score) << c.name;
    }
}

// Answers title lookups from its list and gives null for ids past its end; difficulty levels are
// read by plain index, so only ids within the given levels may be asked for.
class Titles : public SongSortKeys {
public:
    Titles(std::vector<std::u16string> titles, std::vector<int32_t> levels = {})
        : mLevels(std::move(levels)) {
        for (const auto& t : titles) {
            mTitles.emplace_back(t.c_str());
        }
    }
    const String* GetTitle(int32_t id) const override {
        return id < static_cast<int32_t>(mTitles.size()) ? &mTitles[id] : nullptr;
    }
    int32_t GetDifficultyLevel(int32_t id) const override { return mLevels[id]; }

private:
    std::vector<String> mTitles;
    std::vector<int32_t> mLevels;
};

TEST(TWUtils, SongSortIsTheExchangeSortWithItsPrefixRule) {
    struct Case {
        const char* name;
        std::vector<std::u16string> titles;
        std::vector<int32_t> ids;
        std::vector<int32_t> sorted;
    };
    // Neighbours are swapped only when the first title is greater, so a title that is a prefix of
    // another keeps its place, and so does a missing title. Units compare as unsigned 16-bit
    // values: "zoo" (0x7A) comes before "été" (0xE9), which comes before the guitar symbol's first
    // surrogate 0xD83C.
    const Case cases[] = {
        {"plain", {u"Delta", u"Alpha", u"Charlie", u"Bravo"}, {0, 1, 2, 3}, {1, 3, 2, 0}},
        {"a prefix keeps its place", {u"Song", u"So"}, {0, 1}, {0, 1}},
        // "A" equals both "AB" and "AC", which differ: the result is the exchange order's.
        {"prefixes are not an ordering", {u"AC", u"A", u"AB"}, {0, 1, 2}, {2, 1, 0}},
        {"units compare unsigned", {u"\u00e9t\u00e9", u"zoo", u"\U0001F3B8"}, {0, 1, 2}, {1, 0, 2}},
        // Song 5 has no title: it equals every title and stays first.
        {"a missing title", {u"B", u"A"}, {5, 0, 1}, {5, 1, 0}},
    };
    for (const Case& c : cases) {
        const Titles keys(c.titles);
        std::vector<int32_t> ids = c.ids;
        TWUtils::BubbleSortSong(ids.data(), static_cast<int32_t>(ids.size()), TWUtils::kSortByTitle,
                                keys);
        EXPECT_EQ(ids, c.sorted) << c.name;
    }
}

TEST(TWUtils, SongSortByDifficultyAndUnknownCategories) {
    Titles keys({u"a", u"b", u"c", u"d"}, {3, 1, 2, 1});
    std::vector<int32_t> ids = {0, 1, 2, 3};
    // The difficulty sort is ascending by level; ids 1 and 3 tie at level 1, so only the levels
    // are checked.
    TWUtils::BubbleSortSong(ids.data(), 4, TWUtils::kSortByDifficulty, keys);
    EXPECT_EQ(keys.GetDifficultyLevel(ids[0]), 1);
    EXPECT_EQ(keys.GetDifficultyLevel(ids[1]), 1);
    EXPECT_EQ(keys.GetDifficultyLevel(ids[2]), 2);
    EXPECT_EQ(keys.GetDifficultyLevel(ids[3]), 3);
    std::vector<int32_t> untouched = {3, 1, 2, 0};
    // An unknown category, 7, leaves the order unchanged, and a null array with count 0 must
    // return without touching anything.
    TWUtils::BubbleSortSong(untouched.data(), 4, 7, keys);
    EXPECT_EQ(untouched, (std::vector<int32_t>{3, 1, 2, 0}));
    TWUtils::BubbleSortSong(nullptr, 0, TWUtils::kSortByTitle, keys);
}

TEST(TWUtils, ResetSongPackOrderedIdxInStore) {
    TWUtils::ResetSongPackOrderedIdxInStore(); // no catalogue: nothing
    SongManager manager;
    StoreProduct products[2];
    products[0].sellId = 4;
    products[1].sellId = 5;
    // Filling the store list gives each pack an ordered index, pack 1 getting 1; the reset then
    // sets every pack back to -1.
    manager.UpdateStoreList(products, 2);
    ASSERT_EQ(manager.GetSongPack(1)->GetOrderedIdx(), 1);
    TWUtils::ResetSongPackOrderedIdxInStore();
    EXPECT_EQ(manager.GetSongPack(0)->GetOrderedIdx(), -1);
    EXPECT_EQ(manager.GetSongPack(1)->GetOrderedIdx(), -1);
}

TEST(MachineVersion, LowEndIdentifiersAreComparedAsSpecified) {
    // "iPhone1,1", "iPhone1,2", "iPod1,1" and "iPod2,1" are low end, and so is "xiPhone1". A
    // character after a listed identifier, as in "iPod1,10" or "iPod2,1x", makes it high end, as
    // are other models, the empty string and null.
    const std::pair<const char*, bool> cases[] = {
        {"iPhone1,1", false}, {"iPhone1,2", false}, {"xiPhone1", false}, {"iPod1,1", false},
        {"iPod2,1", false},   {"iPod1,10", true},   {"iPod2,1x", true},  {"iPhone2,1", true},
        {"iPod3,1", true},    {"", true},           {nullptr, true},
    };
    for (const auto& [machine, high] : cases) {
        EXPECT_EQ(MachineVersion::IsHighEndDevice(machine), high)
            << (machine != nullptr ? machine : "null");
    }
}

} // namespace
