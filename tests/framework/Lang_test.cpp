/*
 * Checks how VnLang turns locale texts into language values and back into two-letter codes, how it
 * picks the start-up language, and how LanguageManager maps its table of languages to indexes. The
 * start-up language comes from a Force-Locale key in a real config.txt and from the device locale
 * in LANG. The BestLang fixture points Application at a fresh temporary folder and plugs
 * Application::GetPropertyValue into VnLang as the property reader, removing it again afterwards.
 * The best language is cached between calls, so each decision resets the cache first and every
 * test that touches it leaves it reset.
 */
#include "framework/Lang.h"
#include "framework/LanguageManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "application/Application.h"

namespace {

// Narrows each UTF-16 unit to one byte, which is enough for the ASCII texts here, so a failing
// case prints its input.
std::string Utf8(const String& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) {
        out += static_cast<char>(s.GetCharAt(i));
    }
    return out;
}

TEST(VnLang, ParsesLocaleTexts) {
    struct Case {
        const char16_t* text;
        int32_t want;
    };
    // Case and the separator do not matter: en-US, en_us and EN_GB are all read. Texts the table
    // does not know, such as 'ja', 'e' and the empty string, give 1, the same value as 'pt-BR'.
    const Case cases[] = {
        {u"en-US", 0x400B}, {u"en_us", 0x400B}, {u"EN_GB", 0x300B}, {u"fr-CA", 14},
        {u"pt-BR", 1},      {u"menu", 2},       {u"MENU", 2},       {u"de", 9},
        {u"dede", 0x2009},  {u"es co", 0x100C}, {u"it", 19},        {u"e", 1},
        {u"", 1},           {u"ja", 1},         {u"en-AU", 0x100B}, {u"frx", 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, VnLang::StrToVnLang(String(c.text))) << Utf8(String(c.text));
    }
}

TEST(VnLang, TwoLetterCodeOfTheBaseLanguage) {
    EXPECT_EQ("en", Utf8(VnLang::VnLangToStr(VnLang::kEnglishUS)));
    // kUnknown falls back to the English code.
    EXPECT_EQ("en", Utf8(VnLang::VnLangToStr(VnLang::kUnknown)));
    EXPECT_EQ("de", Utf8(VnLang::VnLangToStr(VnLang::kGermanAustria)));
    EXPECT_EQ("es", Utf8(VnLang::VnLangToStr(VnLang::kSpanishColombia)));
    EXPECT_EQ("fr", Utf8(VnLang::VnLangToStr(VnLang::kFrench)));
    EXPECT_EQ("it", Utf8(VnLang::VnLangToStr(VnLang::kItalian)));
}

// The start-up language from a real config.txt in a bundle folder and the device's
// language from the locale variables.
class BestLang : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so separate test runs do not share a config.txt.
        mFolder =
            std::filesystem::temp_directory_path() / ("lang_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        Application::SetFolders(mFolder.c_str(), mFolder.c_str());
        VnLang::SetPropertyReader(&Application::GetPropertyValue);
        // Locale variables are cleared so each case depends only on the LANG that Decide sets.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            unsetenv(name);
        }
    }
    void TearDown() override {
        // The reader and the cache are process-wide, so they are reset for the tests that follow.
        VnLang::SetPropertyReader(nullptr);
        VnLang::ResetBestLangCache();
        std::filesystem::remove_all(mFolder);
    }

    // Returns the best language for a configured value (null: no key) and device locale.
    int32_t Decide(const char* forceLocale, const char* device) {
        // Truncating drops the previous case's Force-Locale line, and a null forceLocale leaves
        // the file with no such key.
        std::ofstream config(mFolder / "config.txt", std::ios::trunc);
        config << "MTServerURL http://127.0.0.1/\n";
        if (forceLocale != nullptr) {
            config << "Force-Locale " << forceLocale << "\n";
        }
        config.close();
        setenv("LANG", device, 1);
        // Without this reset, GetBestLang would return the value cached by the previous case.
        VnLang::ResetBestLangCache();
        return VnLang::GetBestLang();
    }

    std::filesystem::path mFolder;
};

TEST_F(BestLang, ChoiceTable) {
    struct Case {
        const char* forceLocale;
        const char* device;
        int32_t want;
    };
    const Case cases[] = {
        {"fr", "en_US.UTF-8", VnLang::kFrench}, // forced, whatever the device says
        {"fr", "ja_JP.UTF-8", VnLang::kFrench},
        {"menu", "de_DE.UTF-8", VnLang::kMenu},       // always the menu
        {"auto-it", "en_US.UTF-8", VnLang::kEnglish}, // the device's, when supported
        {"auto-it", "ja_JP.UTF-8", VnLang::kItalian}, // else the given one
        {"auto-pt", "ja_JP.UTF-8", VnLang::kMenu},    // else the menu
        {nullptr, "pt_BR.UTF-8", VnLang::kMenu},      // no key, unsupported device
        {nullptr, "es_CO.UTF-8", VnLang::kSpanish},   // regional becomes its base
        {"EN_GB", "de_DE.UTF-8", VnLang::kEnglish},
        {"xx", "it_IT.UTF-8", VnLang::kItalian}, // unreadable value: the device's
        {"deat", "fr_FR", VnLang::kGerman},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, Decide(c.forceLocale, c.device))
            << (c.forceLocale ? c.forceLocale : "(none)") << " on " << c.device;
    }
}

TEST_F(BestLang, DecidedOncePerRun) {
    EXPECT_EQ(VnLang::kFrench, Decide("fr", "en_US"));
    // The file now asks for Italian, but the cache is not reset, so the earlier French decision
    // stands.
    std::ofstream(mFolder / "config.txt", std::ios::trunc) << "Force-Locale it\n";
    EXPECT_EQ(VnLang::kFrench, VnLang::GetBestLang());
}

TEST_F(BestLang, LongDeviceLanguageIsCutToFifteenCharacters) {
    // A LANG value far longer than fifteen characters still yields English once the cache is
    // reset.
    setenv("LANG", "english-of-a-very-long-kind", 1);
    VnLang::ResetBestLangCache();
    EXPECT_EQ(VnLang::kEnglish, VnLang::GetOSLang());
}

TEST(LanguageManager, TableAndCurrentLanguage) {
    // Constructing a manager makes it the one that LanguageManager::Get returns.
    LanguageManager manager;
    EXPECT_EQ(&manager, LanguageManager::Get());
    EXPECT_EQ(5, LanguageManager::GetLanguageCount());
    EXPECT_EQ(VnLang::kEnglish, manager.GetLanguage());
    // The table holds five languages, with German at index 0, French at 3 and Italian at 4. A
    // regional code has no index (-1), and index 5, past the end, maps to English.
    EXPECT_EQ(-1, manager.GetLanguageIndex(VnLang::kGermanGermany));
    EXPECT_EQ(3, manager.GetLanguageIndex(VnLang::kFrench));
    EXPECT_EQ(VnLang::kGerman, manager.GetLanguageFromIndex(0));
    EXPECT_EQ(VnLang::kItalian, manager.GetLanguageFromIndex(4));
    EXPECT_EQ(VnLang::kEnglish, manager.GetLanguageFromIndex(5));
    manager.SetLanguage(VnLang::kSpanish);
    EXPECT_EQ(VnLang::kSpanish, manager.GetLanguage());
    manager.SetLanguage(VnLang::kSpanishSpain); // regional codes are not in the table
    // An unlisted language falls back to English, and the preset stays kMenu.
    EXPECT_EQ(VnLang::kEnglish, manager.GetLanguage());
    EXPECT_EQ(VnLang::kMenu, manager.GetPreset());
}

TEST(LanguageManager, QueryWithThePresetAtMenuAsksForTheBestLanguage) {
    // The cache is reset before and after, so LANG=it_IT decides here and its value does not leak
    // into later tests.
    VnLang::ResetBestLangCache();
    setenv("LANG", "it_IT.UTF-8", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    LanguageManager manager;
    EXPECT_EQ(VnLang::kItalian, manager.QueryLanguage());
    VnLang::ResetBestLangCache();
}

} // namespace
