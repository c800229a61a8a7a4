/*
 * Checks the generated Constants class. This covers its compile-time constants, the per-language
 * subclasses FConstantsManager::InstantiateConstants creates, and the generated kConstantsRows
 * table with its ASCII name order, per-language values and command and fixed flags. It also checks
 * the real numbers of fixed-point rows and how FConstantsManager replaces its object when the
 * language changes. kLanguageRows lists the expected values of every row that differs by language.
 * The second test uses that list to prove that no other row differs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "framework/LanguageManager.h"
#include "game/Constants.h"
#include "game/FConstantsManager.h"

namespace {

// The order must match the index of ConstantsRow::values, since test two compares tables[i] built
// from this array with row.values[i]; index 1 is English, which holds the base value.
constexpr VnLang::Type kLanguages[5] = {VnLang::kGerman, VnLang::kEnglish, VnLang::kSpanish,
                                        VnLang::kFrench, VnLang::kItalian};

// Compile-time constants are usable where only constants go.
static_assert(Constants::gemValue == 25);
static_assert(Constants::songListSizeMax == 256);
static_assert(Constants::subtypeTickerSelectionItem == -10);
// Exact float equality holds because 8.18670654296875 × 65536 = 536524, a whole number small
// enough for a float to hold exactly.
static_assert(Constants::playLinePositionFPReal == 8.18670654296875f);

// The rows that differ by language: base (also English), German, Spanish, French, Italian.
struct LanguageRow {
    // A pointer to the const getter; it is called through a Constants pointer to a subclass, so
    // the language's override answers.
    int32_t (Constants::*getter)() const;
    int32_t base, german, spanish, french, italian;
};
// ROW appends Fct to the row name to form its getter.
#define ROW(name, b, de, es, fr, it)                                                               \
    { &Constants::name##Fct, b, de, es, fr, it }
const LanguageRow kLanguageRows[] = {
    ROW(difficultySelectMenuSelectorTextW, 91, 104, 100, 100, 99),
    ROW(eventListMenuCityEventVSelectorW, 239, 239, 257, 239, 243),
    ROW(eventListMenuCitySelectionW, 239, 239, 257, 239, 243),
    ROW(eventListMenuEventTemplateSelectionBandTextW, 194, 194, 210, 194, 194),
    ROW(eventListMenuEventTemplateSelectionBandTextX, 40, 40, 42, 40, 44),
    ROW(eventListMenuEventTemplateSelectionCityLockedIconSpriteX, 5, 5, 6, 5, 7),
    ROW(eventListMenuEventTemplateSelectionCityNewIconTextW, 24, 21, 32, 18, 34),
    ROW(eventListMenuEventTemplateSelectionCityNewIconTextX, 8, 10, 5, 11, 5),
    ROW(eventListMenuEventTemplateSelectionCityTextW, 93, 93, 109, 93, 93),
    ROW(eventListMenuEventTemplateSelectionCityTextX, 40, 40, 42, 40, 44),
    ROW(eventListMenuEventTemplateSelectionDifficultyTextW, 49, 42, 52, 52, 40),
    ROW(eventListMenuEventTemplateSelectionDifficultyTextX, 40, 40, 42, 40, 44),
    ROW(eventListMenuEventTemplateSelectionLockedIconSpriteW, 30, 30, 32, 30, 34),
    ROW(eventListMenuEventTemplateSelectionLockedIconSpriteX, 5, 5, 6, 5, 7),
    ROW(eventListMenuEventTemplateSelectionNewIconSpriteX, 8, 10, 5, 11, 5),
    ROW(eventListMenuEventTemplateSelectionNumberTextX, 133, 133, 151, 133, 137),
    ROW(eventListMenuEventTemplateSelectionSeparatorSpriteX, 40, 40, 42, 40, 44),
    ROW(eventListMenuEventTemplateSelectionSongTextW, 194, 194, 210, 194, 194),
    ROW(eventListMenuEventTemplateSelectionSongTextX, 40, 40, 42, 40, 44),
    ROW(eventListMenuEventTemplateSelectionStarsViewportX, 124, 124, 142, 124, 128),
    ROW(eventListMenuSelectorFrameBackgroundSpriteW, 254, 254, 272, 254, 258),
    ROW(eventListMenuSelectorFrameViewportW, 284, 284, 302, 284, 288),
    ROW(listMenuCategorySelectorArrowW, 17, 17, 0, 0, 0),
    ROW(listMenuCategorySelectorArrowY, 88, 88, 97, 97, 97),
    ROW(listMenuCategorySelectorLeftTextX, -2, -2, 14, 14, 14),
    ROW(listMenuCategorySelectorRightTextX, 226, 226, 208, 208, 208),
    ROW(songListMenuDifficultyLeftTextX, -76, -42, -90, -76, -96),
    ROW(songListMenuDifficultyRightTextX, 250, 238, 244, 238, 246),
    ROW(songListMenuDifficultyTextViewportW, 146, 123, 167, 157, 171),
};
#undef ROW

// Takes ownership of the raw pointer the manager returns; it is null for languages with no object.
std::unique_ptr<Constants> Make(VnLang::Type language) {
    return std::unique_ptr<Constants>(FConstantsManager::InstantiateConstants(language));
}

TEST(Constants, LanguageRowsAnswerTheirLanguagesValue) {
    // Ties this list to the generator's count, so adding or removing a language row stops the
    // build until the list is updated.
    static_assert(std::size(kLanguageRows) == Constants::kLanguageRowCount);
    // A plain Constants answers the base values.
    const Constants base;
    const auto german = Make(VnLang::kGerman);
    const auto english = Make(VnLang::kEnglish);
    const auto spanish = Make(VnLang::kSpanish);
    const auto french = Make(VnLang::kFrench);
    const auto italian = Make(VnLang::kItalian);
    for (const LanguageRow& row : kLanguageRows) {
        EXPECT_EQ((base.*row.getter)(), row.base);
        EXPECT_EQ((english.get()->*row.getter)(), row.base);
        EXPECT_EQ((german.get()->*row.getter)(), row.german);
        EXPECT_EQ((spanish.get()->*row.getter)(), row.spanish);
        EXPECT_EQ((french.get()->*row.getter)(), row.french);
        EXPECT_EQ((italian.get()->*row.getter)(), row.italian);
    }
}

// Every other row answers its base value in every language, English answers the base in
// every row, and exactly the rows above differ.
TEST(Constants, EveryOtherRowIsTheSameInEveryLanguage) {
    const Constants base;
    // tables[i] holds the object for kLanguages[i].
    std::unique_ptr<Constants> tables[5];
    for (int i = 0; i < 5; ++i) {
        tables[i] = Make(kLanguages[i]);
        // Stops the test before a null object is dereferenced below.
        ASSERT_NE(tables[i], nullptr);
    }
    auto isLanguageRow = [](int32_t (Constants::*getter)() const) {
        for (const LanguageRow& row : kLanguageRows) {
            if (row.getter == getter) {
                return true;
            }
        }
        return false;
    };
    int differing = 0;
    for (const ConstantsRow& row : kConstantsRows) {
        SCOPED_TRACE(row.name);
        const int32_t baseValue = (base.*row.getter)();
        // values[1] is English, which must equal the base.
        EXPECT_EQ(baseValue, row.values[1]);
        EXPECT_EQ((tables[1].get()->*row.getter)(), baseValue);
        bool differs = false;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ((tables[i].get()->*row.getter)(), row.values[i]);
            differs = differs || row.values[i] != baseValue;
        }
        EXPECT_EQ(differs, isLanguageRow(row.getter));
        differing += differs ? 1 : 0;
    }
    EXPECT_EQ(differing, Constants::kLanguageRowCount);
    for (const VnLang::Type language : kLanguages) {
        // A row that does not vary by language gives the same value from every subclass.
        EXPECT_EQ(Make(language)->gemValueFct(), 25);
    }
}

TEST(Constants, TheTableHasItsRowsInAsciiOrder) {
    // These are fixed counts, so they must be updated whenever the tables gain or lose rows.
    EXPECT_EQ(Constants::kRowCount, 1224);
    EXPECT_EQ(Constants::kCommandCount, 374);
    ASSERT_EQ(std::size(kConstantsRows), 1224u);
    // The first name starts with an uppercase letter, which sorts before every lowercase letter in
    // ASCII.
    EXPECT_STREQ(kConstantsRows[0].name, "CircuitDataTotalEvents");
    int commands = 0;
    for (size_t i = 0; i < std::size(kConstantsRows); ++i) {
        if (i > 0) {
            // A strictly negative strcmp for each adjacent pair also rules out duplicate names.
            EXPECT_LT(std::strcmp(kConstantsRows[i - 1].name, kConstantsRows[i].name), 0);
        }
        commands += kConstantsRows[i].command ? 1 : 0;
    }
    EXPECT_EQ(commands, Constants::kCommandCount);
}

// Fixed-point rows stand for their value divided by 65536, never for the raw integer.
TEST(Constants, FixedPointRowsAreUsedAsTheirRealNumbers) {
    struct Case {
        const char* name;
        int32_t raw;
        float real;
        double expected;
    };
// FP stringizes the name and takes both the raw constant and its Real companion.
#define FP(name, expected)                                                                         \
    { #name, Constants::name, Constants::name##Real, expected }
    const Case cases[] = {
        FP(playLinePositionFP, 8.18670654296875),
        FP(instrumentsGameSceneHighwayLengthFP, 10),
        FP(instrumentsGameSceneHighwayBeat8thLengthFP, 1.25),
        FP(instrumentsGameSceneEyePositionXToFP, 0),
        FP(instrumentsGameSceneEyePositionYToFP, 7.990631103515625),
        FP(instrumentsGameSceneEyePositionZToFP, 7.537109375),
        FP(instrumentsGameSceneAudioLagSlopeFP, -18.1820068359375),
        FP(instrumentsGameSceneAudioLagYInterceptFP, 66.8179931640625),
        FP(instrumentsGameSceneNotesOnFretsSlopeFP, 18.3179931640625),
        FP(instrumentsGameSceneNotesOnFretsYInterceptFP, -63.444000244140625),
        FP(instrumentsGameSceneNoteTrailFractionMultiplier, 0.8000030517578125),
        FP(instrumentsGameSceneLaneCountToHighwayRatio, 0.0124969482421875),
        FP(explosionParticlesGravityAccelFP, 0.00079345703125),
        FP(explosionParticlesMassFP, 500),
        FP(explosionParticlesSpeedFactor, 0.001007080078125),
        FP(fireBirdParticlesInitialPositionXFP, 108),
        FP(fireBirdParticlesInitialPositionYFP, 125),
    };
#undef FP
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every expected value is exactly representable as a float, so exact equality is
        // meaningful.
        EXPECT_EQ(static_cast<double>(c.real), c.expected);
        // The runtime conversion must agree bit for bit with the generated compile-time real.
        EXPECT_EQ(Fixed16ToReal(c.raw), c.real);
    }
    // This row has no FP suffix yet is fixed-point: 819 / 65536 = 0.0124969482421875.
    EXPECT_EQ(Constants::instrumentsGameSceneLaneCountToHighwayRatio, 819);
    // Every fixed row has its real number; the precision rows count bits and are not fixed.
    int fixed = 0;
    for (const ConstantsRow& row : kConstantsRows) {
        fixed += row.fixed ? 1 : 0;
        // These names end in FP but hold bit counts, so they must never be flagged as fixed.
        const bool precision = std::strcmp(row.name, "voiceFP") == 0 ||
                               std::strcmp(row.name, "songFP") == 0 ||
                               std::strcmp(row.name, "instrumentFP") == 0;
        EXPECT_FALSE(precision && row.fixed) << row.name;
    }
    // Exactly one fixed row is not in the list above.
    EXPECT_EQ(fixed, static_cast<int>(std::size(cases)) + 1); // and the studio drag coefficient
    EXPECT_EQ(Constants::voiceFP, 10);
}

TEST(Constants, TuningEdgeValues) {
    EXPECT_EQ(Constants::songScoreRatio1PlayerBassStar5, 462);
    EXPECT_EQ(Constants::songScoreRatio1PlayerStar5, 308);
    EXPECT_EQ(Constants::songScoreRatio2PlayersWithBassStar5, 455);
    EXPECT_EQ(Constants::songScoreRatio2PlayersStar5, 364);
    EXPECT_EQ(Constants::songScoreRatio4PlayersStar5, 535);
    // Thresholds are lower bounds: reaching the value earns the reward.
    EXPECT_GE(150, Constants::strumaestroRequireStreakCount);
    EXPECT_LT(149, Constants::strumaestroRequireStreakCount);
    EXPECT_GE(1000000, Constants::millionFansMinFansCount);
    EXPECT_EQ(Constants::overdriveTiltDetectionAngleInitialValue, 50);
    // Both soft keys use the same index.
    EXPECT_EQ(Constants::softKeyAddIndex, Constants::softKeyCancelIndex);
}

// The manager holds nothing until it is first refreshed. RefreshConstants without an argument
// follows the language set on the LanguageManager, and each case checks a language row's value
// after the change.
TEST(FConstantsManager, RefreshMakesTheObjectOfTheApplicationLanguage) {
    LanguageManager languages;
    FConstantsManager manager;
    EXPECT_EQ(manager.GetConstants(), nullptr);

    struct Case {
        VnLang::Type language;
        int32_t citySelectionW;
    };
    // Spanish and Italian have distinct widths, so switching to them shows the object really
    // changed; the last three share 239.
    const Case cases[] = {{VnLang::kSpanish, 257},
                          {VnLang::kItalian, 243},
                          {VnLang::kEnglish, 239},
                          {VnLang::kGerman, 239},
                          {VnLang::kFrench, 239}};
    for (const Case& c : cases) {
        languages.SetLanguage(c.language);
        manager.RefreshConstants();
        ASSERT_NE(manager.GetConstants(), nullptr);
        EXPECT_EQ(manager.GetConstants()->eventListMenuCitySelectionWFct(), c.citySelectionW);
        EXPECT_EQ(manager.GetConstants()->gemValueFct(), 25);
    }

    // An unchanged language still gives a new object of the same class.
    languages.SetLanguage(VnLang::kFrench);
    manager.RefreshConstants();
    // Even when the language is unchanged, each refresh builds a new object.
    const Constants* before = manager.GetConstants();
    manager.RefreshConstants();
    EXPECT_NE(manager.GetConstants(), before);
    // dynamic_cast confirms the concrete subclass, which the shared value alone cannot show.
    EXPECT_NE(dynamic_cast<const ConstantsFrench*>(manager.GetConstants()), nullptr);
}

TEST(FConstantsManager, OnlyTheFiveLanguagesHaveAnObject) {
    for (const VnLang::Type language : kLanguages) {
        EXPECT_NE(Make(language), nullptr) << language;
    }
    // These language values have no constants subclass, so InstantiateConstants returns null for
    // them.
    for (const VnLang::Type language : {VnLang::kMenu, VnLang::kUnknown, VnLang::kEnglishUK}) {
        EXPECT_EQ(Make(language), nullptr) << language;
    }
    FConstantsManager manager;
    manager.RefreshConstants(VnLang::kGerman);
    EXPECT_NE(dynamic_cast<const ConstantsGerman*>(manager.GetConstants()), nullptr);
    // Refreshing with such a language leaves the manager empty rather than keeping the German
    // object.
    manager.RefreshConstants(VnLang::kMenu);
    EXPECT_EQ(manager.GetConstants(), nullptr);
}

} // namespace
