// Each achievement's name and description, as the built bundle holds them in the five
// languages, say what the rewards record's rule of the same index asks. Every case puts the
// game into a state in which the real rule obtains its achievement, and the facts of that
// state (the instrument, the numbers, the difficulty, the online fans, the co-op result) are
// looked for in the texts of that index, in the words the game itself uses for them (its
// instrument, difficulty and fans texts, its number separators and percent sign). Texts
// written against the wrong index fail here.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkTypes.h"
#include "framework/Lang.h"
#include "framework/Library.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "game/Constants.h"
#include "game/Rewards.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWTypes.h"
#include "tests/game/ProfileTestSupport.h"

namespace {

using profiletest::TestContext;

constexpr uint32_t kMenuTexts = packages::kMenuTexts;
constexpr uint32_t kAppTexts = packages::kAppTexts;
constexpr int32_t kFirstName = 20;
constexpr int32_t kFirstInstrumentName = 245;
constexpr int32_t kFirstDifficultyName = 210;
constexpr int32_t kOnlineFansText = 129;
constexpr int32_t kCoopText = 131;
constexpr int kLanguages = 5; // German, English, Spanish, French, Italian
constexpr VnLang::Type kLanguageTypes[kLanguages] = {
    VnLang::kGerman, VnLang::kEnglish, VnLang::kSpanish, VnLang::kFrench, VnLang::kItalian};

// Lower case over the Latin-1 letters the texts use.
std::u16string Lower(std::u16string text) {
    // Adds 32 to A–Z and to the Latin-1 capitals 0xC0–0xDE, which maps each to its small letter
    // (0xC9 'É' becomes 0xE9 'é'). The multiplication sign 0xD7 is skipped because it has no small
    // form.
    for (char16_t& c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return text;
}

// The text with the separators inside numbers dropped ("1.000", "1,000" and "1 000" all read
// "1000").
std::u16string JoinNumbers(const std::u16string& text) {
    // A separator is dropped only when a digit stands on both sides of it. "1.000" becomes "1000",
    // but "end. 5" and "3, 4" keep their punctuation, because a space or the text's end stands
    // next to it.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool separator = text[i] == u'.' || text[i] == u',' || text[i] == u' ';
        const bool between = i > 0 && i + 1 < text.size() && std::isdigit(text[i - 1]) != 0 &&
                             std::isdigit(text[i + 1]) != 0;
        if (!(separator && between)) {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The number stands in the text as a whole number (no digit right before or after it).
bool HasNumber(const std::u16string& text, const std::u16string& number) {
    // Each occurrence is tried in turn, starting one past the last one found. Looking for "100" in
    // "1000" finds it at 0, but a digit follows it, so no match is reported.
    const std::u16string joined = JoinNumbers(text);
    for (size_t at = joined.find(number); at != std::u16string::npos;
         at = joined.find(number, at + 1)) {
        const bool before = at > 0 && std::isdigit(joined[at - 1]) != 0;
        const size_t end = at + number.size();
        const bool after = end < joined.size() && std::isdigit(joined[end]) != 0;
        if (!before && !after) {
            return true;
        }
    }
    return false;
}

// Matches a part anywhere in the text, ignoring case as Lower folds it.
bool Has(const std::u16string& text, const std::u16string& part) {
    return Lower(text).find(Lower(part)) != std::u16string::npos;
}

// std::to_string yields only ASCII digits and '-', so widening each char to char16_t keeps the
// value.
std::u16string Digits(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// A null String gives an empty result, which the emptiness assertions in the test then report.
std::u16string Std(const String* text) {
    std::u16string out;
    for (int32_t i = 0; text != nullptr && i < text->GetLength(); ++i) {
        out.push_back(static_cast<char16_t>(text->GetCharAt(i)));
    }
    return out;
}

// Keeps the low 30 bits of the package id and shifts out the low 15. For example, 0x00018000 gives
// 3. The result is the index NewPackage takes, and the five languages follow it at offsets 0 to 4.
int FirstEntry(uint32_t id) {
    return static_cast<int>((id & 0x3fffffffu) >> 15);
}

// The menu texts package of the built bundle in each language, over the application texts it
// depends on.
class MenuTexts {
public:
    // The application texts package of each language is loaded first. It is then set as the single
    // dependency of that language's menu texts package before that package's Load. Both vectors
    // therefore hold one package per language, in the order of kLanguageTypes.
    MenuTexts() : mLibrary(String::DecodeUTF8(TARNWICK_BUNDLE_DIR "/gamelib")) {
        for (int l = 0; l < kLanguages; ++l) {
            mAppTexts.emplace_back(mLibrary.NewPackage(FirstEntry(kAppTexts) + l));
            mAppTexts.back()->Load(false);
            mPackages.emplace_back(mLibrary.NewPackage(FirstEntry(kMenuTexts) + l));
            mPackages.back()->SetNumDependencies(1);
            mPackages.back()->SetDependency(0, mAppTexts.back().get());
            mPackages.back()->Load(false);
        }
    }
    // Each menu texts package is unloaded before the application texts it depends on. The Library
    // member is destroyed after both vectors, since it is declared first.
    ~MenuTexts() {
        for (auto& package : mPackages) {
            package->Unload();
        }
        for (auto& package : mAppTexts) {
            package->Unload();
        }
    }
    bool IsLoaded(int language) const { return mPackages[language]->IsLoaded(); }
    // The entry is taken to be a String. A null entry point yields an empty text through Std.
    std::u16string Get(int language, int32_t entry) const {
        return Std(static_cast<const String*>(mPackages[language]->GetEntryPoint(entry)));
    }

private:
    // Declared before the package vectors so that it is built first, as the constructor's
    // initializer uses it before any package is created.
    Library mLibrary;
    std::vector<std::unique_ptr<Package>> mAppTexts;
    std::vector<std::unique_ptr<Package>> mPackages;
};

// What a rule asks, and how a test sets the game so that the rule holds.
struct Rule {
    // Rules are written as positional aggregates, so the order of these fields is the order of the
    // values in each table entry. Fields left out keep the defaults below, which switch their
    // check off.
    const char* what;
    // Puts the context or statistics into a state in which the real rule of this index obtains its
    // achievement.
    std::function<void(TestContext&, Statistics&)> set;
    int32_t instrument = -1;           // named in the name and the description
    std::vector<int64_t> numbers = {}; // in the description
    bool percent = false;              // the first number is a percentage
    int32_t difficulty = -1;           // named in the description
    bool onlineFans = false;           // the online fans, or all fans
    bool coop = false;                 // the game's co-op word
    // Words of the rule in the description, one set per language (any of them, lower case).
    std::vector<std::vector<std::u16string>> words = {};
};

TEST(AchievementTexts, EachNameAndDescriptionSayWhatTheRuleOfItsIndexAsks) {
    // Called before MenuTexts is built, so the packages load with the framework types registered.
    RegisterFrameworkTypes();
    const MenuTexts texts;
    for (int l = 0; l < kLanguages; ++l) {
        // Stops here if a language failed to load, before any text is read from it.
        ASSERT_TRUE(texts.IsLoaded(l)) << l;
    }
    // Records a longest streak of exactly the required length on the instrument, the least that
    // should obtain the achievement.
    const auto streak = [](int32_t instrument, int32_t length) {
        return [=](TestContext&, Statistics& s) { s.UpdateLongestNoteStreak(length, instrument); };
    };
    // Sets the played instrument and a gem success percentage equal to the perfect percentage.
    const auto perfect = [](int32_t instrument) {
        return [=](TestContext& c, Statistics&) {
            c.instrument = instrument;
            c.score.SetGemSuccessPercent(Constants::perfectSuccessPercentage);
        };
    };
    // The comma operator assigns both counts. The plain "fans" rule splits its threshold half
    // online and half offline, so only the total reaches it, and its texts must then not name
    // online fans.
    const auto fans = [](int32_t online, int32_t offline) {
        return [=](TestContext& c, Statistics&) { c.onlineFans = online, c.offlineFans = offline; };
    };
    // One word list per language, in the order of kLanguageTypes.
    const auto band = std::vector<std::vector<std::u16string>>{
        {u"band"}, {u"band"}, {u"banda"}, {u"groupe"}, {u"band"}};
    using C = Constants;
    // Entries follow achievement index order. The array holds exactly kAchievementCount entries,
    // and an entry left out would keep an empty set function, which throws std::bad_function_call
    // at rule.set.
    const Rule rules[TWTypes::kAchievementCount] = {
        {"guitar streak",
         streak(TWTypes::kGuitar, C::strumaestroRequireStreakCount),
         TWTypes::kGuitar,
         {C::strumaestroRequireStreakCount}},
        {"bass streak",
         streak(TWTypes::kBass, C::speedyFingersRequireStreakCount),
         TWTypes::kBass,
         {C::speedyFingersRequireStreakCount}},
        {"drums streak",
         streak(TWTypes::kDrums, C::hardBeaterRequireStreakCount),
         TWTypes::kDrums,
         {C::hardBeaterRequireStreakCount}},
        {"vocals streak",
         streak(TWTypes::kVocals, C::vocaliciousRequireStreakCount),
         TWTypes::kVocals,
         {C::vocaliciousRequireStreakCount}},
        {"every guitar note",
         perfect(TWTypes::kGuitar),
         TWTypes::kGuitar,
         {C::perfectSuccessPercentage},
         true},
        {"every bass note",
         perfect(TWTypes::kBass),
         TWTypes::kBass,
         {C::perfectSuccessPercentage},
         true},
        {"every drums note",
         perfect(TWTypes::kDrums),
         TWTypes::kDrums,
         {C::perfectSuccessPercentage},
         true},
        {"every vocals note",
         perfect(TWTypes::kVocals),
         TWTypes::kVocals,
         {C::perfectSuccessPercentage},
         true},
        {"five stars on hard",
         [](TestContext& c, Statistics&) {
             c.difficulty = TWTypes::kHard;
             c.score.SetStars(TWTypes::kMaxStars);
         },
         -1,
         {TWTypes::kMaxStars},
         false,
         TWTypes::kHard},
        {"back from the red",
         [](TestContext& c, Statistics&) {
             c.success = true;
             c.score.SetComeBackFromRed(true);
         },
         -1,
         {},
         false,
         -1,
         false,
         false,
         {{u"rot"}, {u"red"}, {u"rojo"}, {u"rouge"}, {u"rosso"}}},
        {"tour gigs",
         [](TestContext& c, Statistics&) { c.completedEvents = C::stillKickingMinEventsCount; },
         -1,
         {C::stillKickingMinEventsCount}},
        {"one long overdrive",
         [](TestContext& c, Statistics&) {
             // The description is checked for this duration in whole seconds, so a value of 30000
             // ms would be looked for as 30.
             c.score.UpdateOverdriveTime(C::highOverdriveDurationInMs);
         },
         -1,
         {C::highOverdriveDurationInMs / 1000},
         false,
         -1,
         false,
         false,
         {{u"overdrive"}, {u"overdrive"}, {u"overdrive"}, {u"overdrive"}, {u"overdrive"}}},
        {"fans",
         fans(C::thousandFansMinFansCount / 2, C::thousandFansMinFansCount / 2),
         -1,
         {C::thousandFansMinFansCount}},
        {"online fans",
         fans(C::fiveThousandFansMinFansCount, 0),
         -1,
         {C::fiveThousandFansMinFansCount},
         false,
         -1,
         true},
        {"more online fans",
         fans(C::tenThousandFansMinFansCount, 0),
         -1,
         {C::tenThousandFansMinFansCount},
         false,
         -1,
         true},
        {"many online fans",
         fans(C::hundredThousandFansMinFansCount, 0),
         -1,
         {C::hundredThousandFansMinFansCount},
         false,
         -1,
         true},
        {"a million online fans",
         fans(C::millionFansMinFansCount, 0),
         -1,
         {C::millionFansMinFansCount},
         false,
         -1,
         true},
        {"a co-op result",
         [](TestContext& c, Statistics&) { c.coopResult = true; },
         -1,
         {},
         false,
         -1,
         false,
         true},
        {"the whole band in overdrive",
         [](TestContext& c, Statistics&) { c.score.SetOverdriveOverload(true); },
         -1,
         {},
         false,
         -1,
         false,
         false,
         {{u"overdrive"}, {u"overdrive"}, {u"overdrive"}, {u"overdrive"}, {u"overdrive"}}},
        {"saving bandmates",
         [](TestContext& c, Statistics&) { c.score.SetBandSavior(true); },
         -1,
         {},
         false,
         -1,
         false,
         false,
         {{u"rette"}, {u"save"}, {u"salva"}, {u"sauve"}, {u"salva"}}},
        {"a unison bonus",
         [](TestContext& c, Statistics&) { c.score.SetInUnison(true); },
         -1,
         {},
         false,
         -1,
         false,
         false,
         {{u"unisono"}, {u"unison"}, {u"unísono"}, {u"unisson"}, {u"unisono"}}},
        {"every note of the whole band",
         [](TestContext& c, Statistics&) { c.score.SetFlawlessTeamwork(true); },
         -1,
         {C::perfectSuccessPercentage},
         true,
         -1,
         false,
         false,
         band},
    };

    // Collected per language as each index is checked, for the uniqueness check at the end.
    std::vector<std::u16string> names[kLanguages];
    for (int32_t a = 0; a < TWTypes::kAchievementCount; ++a) {
        const Rule& rule = rules[a];
        SCOPED_TRACE(std::to_string(a) + " " + rule.what);
        // The rule of this index holds in this state.
        TestContext context;
        // Every state starts with a score present; rule.set adds the rest.
        context.hasScore = true;
        Statistics statistics;
        Rewards rewards;
        rule.set(context, statistics);
        // All three update paths run for every index, so each kind of rule gets its own path. The
        // assertion then ensures the texts are checked against a state the real rule accepts.
        rewards.UpdateAchievementReward(a);
        rewards.UpdateFansAchievementRewards();
        rewards.UpdateCoopAchievementReward(a);
        ASSERT_TRUE(rewards.IsAchievementRewardObtained(a));

        for (int l = 0; l < kLanguages; ++l) {
            // Names and descriptions alternate from kFirstName. Index 3 reads name 26 and
            // description 27.
            const std::u16string name = texts.Get(l, kFirstName + 2 * a);
            const std::u16string description = texts.Get(l, kFirstName + 2 * a + 1);
            SCOPED_TRACE(std::string("language ") + std::to_string(l) + ": " +
                         std::string(name.begin(), name.end()));
            ASSERT_FALSE(name.empty());
            ASSERT_FALSE(description.empty());
            names[l].push_back(name);
            // Rules tied to one instrument also check the percent sign. Streak descriptions must
            // carry no '%', while every-note descriptions must carry one.
            if (rule.instrument >= 0) {
                const std::u16string instrument =
                    texts.Get(l, kFirstInstrumentName + rule.instrument);
                EXPECT_TRUE(Has(name, instrument)) << "the name names the instrument";
                EXPECT_TRUE(Has(description, instrument)) << "the description names the instrument";
                // Of the rules on one instrument, only those of every note give a percentage.
                EXPECT_EQ(description.find(u'%') != std::u16string::npos, rule.percent);
            }
            // Each number must appear whole once separators are dropped. 1000 matches "1.000" or
            // "1 000" but not "10000".
            for (const int64_t number : rule.numbers) {
                EXPECT_TRUE(HasNumber(description, Digits(number))) << number;
            }
            if (rule.percent) {
                // The number must be immediately followed by this symbol text. Any space before
                // the sign in a description must therefore come from the symbol itself, as
                // JoinNumbers keeps a space that has no digit after it.
                const String symbol = TWUtils::GetPercentSymbol(kLanguageTypes[l]);
                EXPECT_TRUE(
                    Has(JoinNumbers(description), Digits(rule.numbers.front()) + Std(&symbol)))
                    << "the game's own percent sign after the number";
            }
            if (rule.difficulty >= 0) {
                EXPECT_TRUE(Has(description, texts.Get(l, kFirstDifficultyName + rule.difficulty)));
            }
            // The online fans text is checked only for indices in the fans range. There it must
            // appear exactly when the rule counts online fans, in both the name and the
            // description.
            const std::u16string online = texts.Get(l, kOnlineFansText);
            if (a >= Rewards::kFirstFansAchievement && a <= Rewards::kLastFansAchievement) {
                EXPECT_EQ(Has(name, online), rule.onlineFans) << "online fans in the name";
                EXPECT_EQ(Has(description, online), rule.onlineFans)
                    << "online fans in the description";
            }
            // The game's co-op text must appear in both the name and the description.
            if (rule.coop) {
                EXPECT_TRUE(Has(name, texts.Get(l, kCoopText)));
                EXPECT_TRUE(Has(description, texts.Get(l, kCoopText)));
            }
            // Any one of the language's words suffices, compared without case.
            if (!rule.words.empty()) {
                bool found = false;
                for (const std::u16string& word : rule.words[l]) {
                    found = found || Has(description, word);
                }
                EXPECT_TRUE(found) << "the rule's words";
            }
        }
    }
    // No two achievements share a name.
    for (int l = 0; l < kLanguages; ++l) {
        // Every pair in a language is compared once, ignoring case, so names differing only in
        // capitals also fail.
        for (size_t i = 0; i < names[l].size(); ++i) {
            for (size_t j = i + 1; j < names[l].size(); ++j) {
                EXPECT_NE(Lower(names[l][i]), Lower(names[l][j])) << l << ": " << i << ", " << j;
            }
        }
    }
}

} // namespace
