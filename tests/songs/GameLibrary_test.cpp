// The game's package library over a real resource library file written by the package writer:
// reference counts through dependencies, language variants, the instrument context, the id of
// no package, the third copy, failures and long load/release cycles.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/EntryPoint.h"
#include "framework/LanguageManager.h"
#include "framework/Package.h"
#include "framework/PackageLoader.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a library file written into a temporary folder named by process id and test name.
// The application folders point there, and a LanguageManager is made before the GameLibrary.
// TearDown destroys the library before the languages, then deletes the folder.
class GameLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { Open({}); }
    void TearDown() override {
        library.reset();
        languages.reset();
        fs::remove_all(folder);
    }

    // packages maps entry numbers to replacement bytes, and entries sets how many entries the file
    // holds.
    void Open(const std::map<int, std::vector<uint8_t>>& packages,
              int entries = testlib::kGameLibraryEntries) {
        // The old library is dropped first, before the file it was opened from is written again.
        library.reset();
        folder = fs::temp_directory_path() /
                 ("tarnwick_gamelib_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        ASSERT_TRUE(testlib::WriteGameLibrary(folder.string(), packages, entries));
        Application::SetFolders(folder.string().c_str(), folder.string().c_str());
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        ASSERT_TRUE(library->IsLibraryAvailable());
    }

    // Every handle's reference count, place by place.
    std::vector<int32_t> Counts() const {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < GameLibrary::kHandleCount; ++i) {
            const MetaPackage* h = library->GetHandle(i);
            counts.push_back(h != nullptr ? h->GetRefCount() : 0);
        }
        return counts;
    }
    int32_t Count(PackageId id, VnLang::Type language = VnLang::kEnglish) const {
        const MetaPackage* h = library->GetPackageFromArray(id, language);
        return h != nullptr ? h->GetRefCount() : 0;
    }
    // Yields the first integer of a loaded package, or -1 for a null or unloaded handle. The tests
    // compare it with entry numbers, such as 190 for the English menu fonts.
    static int32_t Value(const MetaPackage* h) {
        return h != nullptr && h->GetPackage()->IsLoaded() ? EntryPoint::GetInt(h->GetPackage(), 0)
                                                           : -1;
    }

    fs::path folder;
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
};

// Every dependency must be in a slot below kSlotCount. Its last entry, the base entry plus 4 for
// the five language variants of a multilingual package, must exist in the library file. A package
// with one language must use the same number for its slot and its entry.
TEST_F(GameLibraryTest, TheDependencyTableNamesOnlyPackagesOfTheCatalogue) {
    PackageId list[GameLibrary::kMaxDependencies];
    int rows = 0;
    // Rows of every shape of the table.
    const PackageId heads[] = {
        PackageIds::kListRows,     PackageIds::kPackage9,       PackageIds::kPackage49,
        PackageIds::kMakerSplash,  PackageIds::kLanguageMenu,   PackageIds::kMainMenu,
        PackageIds::kOptions,      PackageIds::kStatisticsPage, PackageIds::kProgressionMenu,
        PackageIds::kMessagePopup, PackageIds::kLoadingScreens, PackageIds::kMessageResults,
        PackageIds::kBandGameList, PackageIds::kVocalScene,     PackageIds::kInstrumentScene,
        PackageIds::kGameplayHud,  PackageIds::kScoreBox,       PackageIds::kMessageInvite,
        PackageIds::kMenuFonts};
    for (PackageId head : heads) {
        const int32_t n =
            library->GetPackageDependencies(head, list, GameLibrary::kMaxDependencies);
        ASSERT_GT(n, 0) << std::hex << head;
        ASSERT_LE(n, 18);
        ++rows;
        for (int32_t i = 0; i < n; ++i) {
            const PackageId d = list[i];
            EXPECT_LT(GameLibrary::GetSlot(d), GameLibrary::kSlotCount) << std::hex << d;
            const int32_t last =
                GameLibrary::GetEntry(d) + (GameLibrary::IsMultilingualPackage(d) ? 4 : 0);
            EXPECT_LT(last, testlib::kGameLibraryEntries) << std::hex << d;
            if (!GameLibrary::IsMultilingualPackage(d)) {
                EXPECT_EQ(GameLibrary::GetSlot(d), GameLibrary::GetEntry(d)) << std::hex << d;
            }
        }
    }
    // The language menu has 17 dependencies and the options page 18. The options list starts with
    // the check box and soft keys and ends with the sub-menu decoration. Soft keys depends on
    // nothing.
    EXPECT_EQ(17, library->GetPackageDependencies(PackageIds::kLanguageMenu, list, 20));
    EXPECT_EQ(18, library->GetPackageDependencies(PackageIds::kOptions, list, 20));
    EXPECT_EQ(PackageIds::kCheckBox, list[0]);
    EXPECT_EQ(PackageIds::kSoftKeys, list[1]);
    EXPECT_EQ(PackageIds::kSubMenuDecoration, list[17]);
    EXPECT_EQ(0, library->GetPackageDependencies(PackageIds::kSoftKeys, list, 20));
    EXPECT_EQ(static_cast<int>(sizeof(heads) / sizeof(heads[0])), rows);
}

// One request takes a reference on the package and on each of its 9 dependencies. A second request
// returns the same handle at count 2, and its release restores exactly the counts of one holder.
TEST_F(GameLibraryTest, CountsRiseThroughDependenciesAndFallBackOnRelease) {
    const std::vector<int32_t> baseline = Counts();
    MetaPackage* first = library->GetPackage(PackageIds::kStatisticsPage);
    ASSERT_NE(first, nullptr);
    const std::vector<int32_t> held = Counts();
    PackageId list[GameLibrary::kMaxDependencies];
    ASSERT_EQ(9, library->GetPackageDependencies(PackageIds::kStatisticsPage, list, 20));
    for (int i = 0; i < 9; ++i) {
        EXPECT_GE(Count(list[i]), 1) << std::hex << list[i];
    }

    MetaPackage* second = library->GetPackage(PackageIds::kStatisticsPage);
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, first->GetRefCount());
    library->ReleasePackage(second);
    EXPECT_EQ(1, first->GetRefCount());
    EXPECT_EQ(held, Counts()); // every dependency holds exactly what one request took

    // With immediate loading off, the package only queues until the loader runs; afterwards it
    // holds 0x3a, its entry 58.
    PackageLoader::GetInstance()->LoadQueuedPackages();
    EXPECT_TRUE(library->IsPackageLoaded(first));
    EXPECT_EQ(0x3a, Value(first));

    // A package read through the entry points while a holder keeps it: no count moves.
    EXPECT_EQ(first->GetPackage(), library->GetPreLoadedPackage(PackageIds::kStatisticsPage));
    EXPECT_EQ(0x3a, EntryPoint::GetInt(PackageIds::kStatisticsPage, 0));
    EXPECT_EQ(held, Counts());
    // Nobody holds the studio menu: nothing is loaded for the entry points.
    EXPECT_EQ(nullptr, library->GetPreLoadedPackage(PackageIds::kStudio));
    EXPECT_EQ(held, Counts());

    // The last release returns every count to the baseline and unloads the package. Releasing the
    // handle again when it is empty changes nothing.
    library->ReleasePackage(first);
    EXPECT_EQ(baseline, Counts());
    EXPECT_FALSE(library->IsPackageLoaded(first));
    library->ReleasePackage(first); // an empty handle: nothing
    EXPECT_EQ(baseline, Counts());
}

// With immediate loading on, the English fonts hold entry 190. The French variant goes to the
// second handle of slot 136, place 2 × 136 + 1, and holds entry 192.
TEST_F(GameLibraryTest, AnotherLanguageOpensItsVariantInTheSecondHandle) {
    library->SetImmediateLoadModeEnabled(true);
    MetaPackage* english = library->GetPackage(PackageIds::kMenuFonts);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(189 + 1, Value(english));
    EXPECT_TRUE(english->IsLanguageDependant());

    library->SetOperatingLanguage(VnLang::kFrench);
    MetaPackage* french = library->GetPackage(PackageIds::kMenuFonts);
    ASSERT_NE(french, nullptr);
    EXPECT_NE(english, french);
    EXPECT_EQ(189 + 3, Value(french));
    EXPECT_EQ(library->GetHandle(2 * 136 + 1), french);
    EXPECT_EQ(VnLang::kFrench, french->GetLanguage());
    // The dependency 0x48009 is shared: it does not depend on the language.
    EXPECT_EQ(2, Count(PackageIds::kPackage9));

    library->ReleasePackage(french);
    EXPECT_EQ(1, english->GetRefCount());
    EXPECT_EQ(190, Value(english));
    library->ReleasePackage(english);
    EXPECT_EQ(0, Count(PackageIds::kPackage9));
}

// List rows depends on a multilingual package, so it counts as language dependant; package 49 does
// not.
TEST_F(GameLibraryTest, LanguageDependenceReachesDependants) {
    library->SetImmediateLoadModeEnabled(true);
    MetaPackage* rows = library->GetPackage(PackageIds::kListRows);
    MetaPackage* single = library->GetPackage(PackageIds::kPackage49);
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(rows->IsLanguageDependant()); // through 0x805e8088
    EXPECT_FALSE(single->IsLanguageDependant());

    library->SetOperatingLanguage(VnLang::kGerman);
    EXPECT_EQ(single,
              library->GetPackage(PackageIds::kPackage49)); // the same handle in any language
    // In German, list rows needs a second copy whose first dependency is the German fonts, entry
    // 189.
    MetaPackage* germanRows = library->GetPackage(PackageIds::kListRows);
    ASSERT_NE(germanRows, nullptr);
    EXPECT_NE(rows, germanRows); // a second copy bound to the German dependencies
    EXPECT_EQ(8, Value(germanRows));
    EXPECT_EQ(germanRows->GetPackage()->GetDependency(0),
              library->GetPackageFromArray(PackageIds::kMenuFonts, VnLang::kGerman)->GetPackage());
    EXPECT_EQ(189 + 0,
              Value(library->GetPackageFromArray(PackageIds::kMenuFonts, VnLang::kGerman)));

    // single appears twice because it was requested twice, once in each language.
    for (MetaPackage* h : {rows, single, single, germanRows}) {
        library->ReleasePackage(h);
    }
    EXPECT_EQ(std::vector<int32_t>(GameLibrary::kHandleCount, 0), Counts());
}

// Instruments 0 and 1 select the strings packages, and 2 selects the drums. Any other value,
// including 3, 7 and -1, selects 138, the id of no package, for both places.
TEST_F(GameLibraryTest, TheInstrumentContextChoosesTheGameplayPackages) {
    struct Case {
        int32_t instrument;
        PackageId first;
        PackageId second;
    } const cases[] = {
        {0, PackageIds::kStringsContextFirst, PackageIds::kPlayLineStrings},
        {1, PackageIds::kStringsContextFirst, PackageIds::kPlayLineStrings},
        {2, PackageIds::kDrumsContextFirst, PackageIds::kPlayLineDrums},
        {3, 138, 138},
        {7, 138, 138},
        {-1, 138, 138},
    };
    library->SetImmediateLoadModeEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        library->SetInstrumentGameSceneContext(c.instrument);
        EXPECT_EQ(c.first, library->GetInstrumentContext(0));
        EXPECT_EQ(c.second, library->GetInstrumentContext(1));
        MetaPackage* scene = library->GetPackage(PackageIds::kInstrumentScene);
        ASSERT_NE(scene, nullptr);
        const MetaPackage* firstPackage =
            library->GetPackageFromArray(GameLibrary::kInstrumentFirstPackage, VnLang::kEnglish);
        ASSERT_NE(firstPackage, nullptr);
        // For 138, the place in the first instrument package has no dependency, and nothing is
        // loaded into it.
        if (c.first == 138) {
            // No package: the place stays empty and nothing loads for it.
            EXPECT_EQ(nullptr, firstPackage->GetDependency(0));
            EXPECT_EQ(nullptr, firstPackage->GetPackage()->GetDependency(0));
        } else {
            // The loaded context package holds its own entry number, and one scene request gives
            // each context package a count of 1.
            EXPECT_EQ(GameLibrary::GetEntry(c.first), Value(firstPackage->GetDependency(0)));
            EXPECT_EQ(1, Count(c.first));
            EXPECT_EQ(1, Count(c.second));
        }
        library->ReleasePackage(scene);
        EXPECT_EQ(std::vector<int32_t>(GameLibrary::kHandleCount, 0), Counts());
    }
}

// Here the context changes while the scene is held. A second request takes the strings packages
// again rather than the drums, so each release gives back exactly what its request took.
TEST_F(GameLibraryTest, ReleasingAfterAContextChangeGivesBackWhatWasTaken) {
    library->SetInstrumentGameSceneContext(0);
    MetaPackage* scene = library->GetPackage(PackageIds::kInstrumentScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(1, Count(PackageIds::kStringsContextFirst));
    library->SetInstrumentGameSceneContext(2);
    // A second request of the held scene takes the same instrument packages again.
    MetaPackage* again = library->GetPackage(PackageIds::kInstrumentScene);
    EXPECT_EQ(scene, again);
    EXPECT_EQ(2, Count(PackageIds::kStringsContextFirst));
    EXPECT_EQ(0, Count(PackageIds::kDrumsContextFirst));
    library->ReleasePackage(again);
    library->ReleasePackage(scene);
    EXPECT_EQ(std::vector<int32_t>(GameLibrary::kHandleCount, 0), Counts());
    EXPECT_EQ(0, PackageLoader::GetInstance()->GetCount()); // queued loads left the queue
}

// Neither 138 nor a slot past the table gives a handle, and neither request moves a count.
TEST_F(GameLibraryTest, NoPackageAndAThirdCopyAnswerNull) {
    const std::vector<int32_t> baseline = Counts();
    EXPECT_EQ(nullptr, library->GetPackage(138));
    EXPECT_EQ(nullptr, library->GetPackage(0x7fff)); // a slot past the table
    EXPECT_EQ(baseline, Counts());

    MetaPackage* english = library->GetPackage(PackageIds::kMenuFonts);
    library->SetOperatingLanguage(VnLang::kSpanish);
    MetaPackage* spanish = library->GetPackage(PackageIds::kMenuFonts);
    ASSERT_NE(english, nullptr);
    ASSERT_NE(spanish, nullptr);
    const std::vector<int32_t> two = Counts();
    // English and Spanish fill both handles of the fonts slot, so an Italian copy cannot be made.
    // List rows fails too because it needs that copy, and the unchanged counts show that a failed
    // request gives back whatever it took.
    library->SetOperatingLanguage(VnLang::kItalian);
    EXPECT_EQ(nullptr,
              library->GetPackage(PackageIds::kMenuFonts));         // both handles of the slot hold
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kListRows)); // needs that third copy too
    EXPECT_EQ(two, Counts());
    // A language outside the five is ignored, so the operating language stays Italian, and asking
    // for it directly yields null.
    library->SetOperatingLanguage(static_cast<VnLang::Type>(33)); // not one of the five
    EXPECT_EQ(VnLang::kItalian, library->GetOperatingLanguage());
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kMenuFonts, static_cast<VnLang::Type>(33)));

    library->ReleasePackage(english);
    MetaPackage* italian = library->GetPackage(PackageIds::kMenuFonts); // a handle is free again
    ASSERT_NE(italian, nullptr);
    library->ReleasePackage(italian);
    library->ReleasePackage(spanish);
    EXPECT_EQ(baseline, Counts());
}

// Instruments 0 to 3 map to entries 5, 4, 6 and 7; 4 and -1 are out of range and yield null.
TEST_F(GameLibraryTest, InstrumentSoundPackages) {
    library->SetImmediateLoadModeEnabled(true);
    const int32_t entries[4] = {5, 4, 6, 7};
    for (int32_t instrument = 0; instrument < 4; ++instrument) {
        MetaPackage* sounds = library->GetInstrumentSoundsPackage(instrument);
        EXPECT_EQ(entries[instrument], Value(sounds));
        library->ReleasePackage(sounds);
    }
    EXPECT_EQ(nullptr, library->GetInstrumentSoundsPackage(4));
    EXPECT_EQ(nullptr, library->GetInstrumentSoundsPackage(-1));
    EXPECT_EQ(std::vector<int32_t>(GameLibrary::kHandleCount, 0), Counts());
}

// Soft keys stays held for the whole run, so the baseline includes one reference on it. Each cycle
// changes the load mode, the instrument context and two languages, takes seven packages, and
// sometimes runs the loader before releasing them.
TEST_F(GameLibraryTest, CountsReturnToTheirBaselineAfterAHundredCycles) {
    MetaPackage* kept =
        library->GetPackage(PackageIds::kSoftKeys); // held throughout by someone else
    const std::vector<int32_t> baseline = Counts();
    const PackageId ids[] = {PackageIds::kStatisticsPage,  PackageIds::kListRows,
                             PackageIds::kOptions,         PackageIds::kVocalScene,
                             PackageIds::kInstrumentScene, PackageIds::kMessagePopup,
                             PackageIds::kMessageResults};
    const VnLang::Type langs[] = {VnLang::kEnglish, VnLang::kFrench, VnLang::kGerman};
    for (int cycle = 0; cycle < 100; ++cycle) {
        library->SetImmediateLoadModeEnabled(cycle % 2 == 0);
        library->SetInstrumentGameSceneContext(cycle % 4);
        std::vector<MetaPackage*> taken;
        for (size_t i = 0; i < std::size(ids); ++i) {
            // Two languages per cycle: a slot holds at most two copies.
            library->SetOperatingLanguage(langs[(cycle + i % 2) % 3]);
            taken.push_back(library->GetPackage(ids[i]));
            ASSERT_NE(taken.back(), nullptr) << cycle << " " << i;
        }
        if (cycle % 3 == 0) {
            PackageLoader::GetInstance()->LoadQueuedPackages();
        }
        // The context changes between taking and releasing, so each release must give back what
        // its own request took, not what the current context would select.
        library->SetInstrumentGameSceneContext((cycle + 1) % 4);
        // Released in another order than taken (3 and 7 share no factor).
        for (size_t i = 0; i < taken.size(); ++i) {
            // With 7 packages, i × 3 mod 7 gives the order 0, 3, 6, 2, 5, 1, 4, so each package is
            // released exactly once.
            library->ReleasePackage(taken[(i * 3) % taken.size()]);
        }
        ASSERT_EQ(baseline, Counts()) << cycle;
    }
    EXPECT_EQ(0, PackageLoader::GetInstance()->GetCount());
    library->ReleasePackage(kept);
}

// Entry 0x20 is corrupt, and the library stops at 150 entries, so entry 190 for the English fonts
// is missing.
TEST_F(GameLibraryTest, APackageThatFailsToLoadIsReportedAndNotHandedOutAgain) {
    // Entry 0x20 (the menu graphics 0x100020) is corrupt; the library lacks the entries of
    // the language variants above 150.
    Open({{0x20, testlib::CorruptPackage()}}, 150);
    const std::vector<int32_t> baseline = Counts();

    // With immediate loading, a load failure yields null at once for the package, for a dependant,
    // and for a missing variant, with no count left raised.
    library->SetImmediateLoadModeEnabled(true);
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kPackage32));
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kMusicianSelect)); // depends on it
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kMenuFonts));      // entry 190 is missing
    EXPECT_EQ(baseline, Counts());

    // Queued, the request still returns a handle; the failure is only known after the loader runs.
    // From then on, new requests for that package or anything depending on it yield null.
    library->SetImmediateLoadModeEnabled(false);
    MetaPackage* queued = library->GetPackage(PackageIds::kMusicianSelect);
    ASSERT_NE(queued, nullptr);
    EXPECT_FALSE(library->HasLoadFailed(queued));
    PackageLoader::GetInstance()->LoadQueuedPackages();
    EXPECT_TRUE(library->HasLoadFailed(queued));
    EXPECT_FALSE(library->IsPackageLoaded(
        library->GetPackageFromArray(PackageIds::kPackage32, VnLang::kEnglish)));
    EXPECT_EQ(nullptr,
              library->GetPackage(PackageIds::kMusicianSelect)); // a later caller gets null
    EXPECT_EQ(nullptr, library->GetPackage(PackageIds::kPackage32));
    library->ReleasePackage(queued);
    EXPECT_EQ(baseline, Counts());
}

// The library is destroyed before its file is removed. A new library reports the file as missing:
// immediate requests yield null, while a queued request gets a handle that fails when the loader
// runs.
TEST_F(GameLibraryTest, AMissingLibraryIsReported) {
    library.reset();
    fs::remove(folder / "gamelib.rlb");
    library = std::make_unique<GameLibrary>();
    EXPECT_FALSE(library->IsLibraryAvailable());
    library->SetImmediateLoadModeEnabled(true);
    EXPECT_EQ(nullptr, library->GetPackage(0));
    library->SetImmediateLoadModeEnabled(false);
    MetaPackage* queued = library->GetPackage(0);
    ASSERT_NE(queued, nullptr);
    PackageLoader::GetInstance()->LoadQueuedPackages();
    EXPECT_TRUE(library->HasLoadFailed(queued));
    library->ReleasePackage(queued);
}

} // namespace
