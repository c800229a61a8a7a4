/*
 * Checks that the score caption groups the digits with the separator of the language in force, and
 * that the shown points follow each update. One language manager and one box serve every case, so
 * each case switches the language and then updates the same box.
 */
#include "gameplay/hud/ScoreBox.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/LanguageManager.h"

namespace {

TEST(ScoreBox, PointsGroupedWithTheSeparatorOfEachLanguage) {
    struct Case {
        VnLang::Type language;
        int32_t points;
        std::u16string expected;
    } cases[] = {
        {VnLang::kEnglish, 1234567, u"1,234,567"},
        {VnLang::kGerman, 1234567, u"1.234.567"},
        {VnLang::kItalian, 1234567, u"1.234.567"},
        {VnLang::kFrench, 1234567, u"1 234 567"},
        {VnLang::kSpanish, 1234567, u"1234567"},
        // Ten million and more fit the caption whole.
        {VnLang::kEnglish, 10000000, u"10,000,000"},
        {VnLang::kEnglish, 2147483647, u"2,147,483,647"},
        {VnLang::kEnglish, 0, u"0"},
    };
    LanguageManager languages;
    ScoreBox box;
    // Called once, before the first update.
    box.GetEntryPoints();
    for (const Case& c : cases) {
        languages.SetLanguage(c.language);
        // The language is set first, so this update formats with the new separator.
        box.Update(c.points);
        EXPECT_EQ(std::u16string(box.GetCaption()), c.expected) << c.points;
        EXPECT_EQ(box.GetShownPoints(), c.points);
    }
    // A shorter score after a longer one leaves no digits behind.
    box.Update(12);
    // The language is still English from the last case. The caption held 13 characters
    // ("2,147,483,647") before this update, and now holds only "12".
    EXPECT_EQ(std::u16string(box.GetCaption()), u"12");
}

} // namespace
