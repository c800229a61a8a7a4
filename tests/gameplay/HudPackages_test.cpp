// The head-up display's packages and the stage's frame sequences as the bundle holds them,
// loaded through the game library in every language: each entry the game reads holds an
// object of the class it reads it as.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/hud/BandScoreMultiplier.h"
#include "gameplay/hud/CrowdMeter.h"
#include "gameplay/hud/InstrumentsStreakMeter.h"
#include "gameplay/hud/OverdriveTutorial.h"
#include "gameplay/hud/SavedFailedBandmates.h"
#include "gameplay/hud/ScoreBox.h"
#include "gameplay/hud/SoloMeter.h"
#include "gameplay/hud/StarRating.h"
#include "gameplay/hud/StreakMeter.h"
#include "gameplay/hud/UnisonBonus.h"
#include "graphics/BitmapMap.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Node.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/bundle/BundleWriter.h"
#include "tools/bundle/Objects.h"

namespace {

// Type ids of the classes the game reads.
enum : int {
    kGroup = 23,
    kMesh = 25,
    kTranslation = 26,
    kString = 35,
    kAtlas = 37,
    kAppearance = 44,
    kTexture = 48,
    kViewport = 68,
    kText = 71,
    kTimeSystem = 85,
    kSequence = 86,
    kController = 88,
    kIndexedSprite = 90,
    kNodeAnimation = 107,
};

struct Span {
    int first, last, type;
};

struct PackageCase {
    uint32_t id;
    std::vector<Span> entries;
};

const std::vector<PackageCase> kPackages = {
    {packages::kGameplayTexts, {{1, 7, kString}}},
    {packages::kAnimatedBackground, {{0, 0, kViewport}, {1, 1, kIndexedSprite}}},
    {packages::kBandMultiplier,
     {{0, 3, kTranslation}, {4, 7, kNodeAnimation}, {8, 8, kGroup}, {9, 9, kTexture}}},
    {packages::kCrowdMeter,
     {{0, 0, kViewport},
      {1, 1, kIndexedSprite},
      {2, 2, kViewport},
      {3, 3, kIndexedSprite},
      {4, 4, kSequence},
      {5, 5, kViewport},
      {6, 13, kIndexedSprite},
      {14, 17, kSequence}}},
    {packages::kOverdriveTutorialRoot, {{0, 0, kGroup}}},
    {packages::kScoreBox, {{0, 0, kViewport}, {1, 1, kText}}},
    {packages::kStarRating,
     {{0, 0, kGroup},
      {1, 5, kNodeAnimation},
      {6, 10, kTimeSystem},
      {11, 15, kController},
      {16, 20, kAppearance},
      {21, 25, kMesh},
      {26, 37, kTexture}}},
    {packages::kHudBanners,
     {{0, 5, kGroup},
      {6, 22, kTranslation},
      {23, 25, kNodeAnimation},
      {26, 27, kTexture},
      {28, 36, kGroup},
      {37, 49, kTranslation},
      {50, 53, kAppearance},
      {54, 55, kTexture},
      {56, 56, kNodeAnimation},
      {57, 57, kGroup}}},
    {packages::kVocalScene, {{45, 48, kGroup}}},
};

// The venues (variants 0 and 1 of venues 0, 1, 2) and the shared shows.
constexpr uint32_t kStagePackages[] = {
    packages::kVenue00,   packages::kVenue01,   packages::kVenue10,     packages::kVenue11,
    packages::kVenue20,   packages::kVenue21,   packages::kShowStrobes, packages::kShowFire,
    packages::kShowSmoke, packages::kShowLasers};

class HudPackagesTest : public ::testing::Test {
protected:
    // Registers the framework, graphics and audio types once for the whole suite, before any
    // package is read, so that loading can build the objects the entries hold.
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    // The folders are set before the library is built, and immediate load mode is switched on so
    // that a package requested through GetPackage can already report itself loaded when Load
    // checks it.
    void SetUp() override {
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
    }
    // Releases every handle taken through Load, then destroys the library and finally the language
    // manager, in reverse order of creation. The first test also calls this directly between
    // languages; clearing held keeps the later automatic call from releasing the same handles
    // twice.
    void TearDown() override {
        // The list can hold one handle per request, including requests whose package did not load
        // and repeated requests for the same id, so each request is released once.
        for (MetaPackage* handle : held) {
            library->ReleasePackage(handle);
        }
        held.clear();
        library.reset();
        languages.reset();
    }
    // Records the handle before checking it, so a package that failed to load is still released in
    // TearDown. Returns nullptr when the library reports the package not loaded, and otherwise the
    // loaded package for that id.
    Package* Load(uint32_t id) {
        MetaPackage* handle = library->GetPackage(static_cast<PackageId>(id));
        held.push_back(handle);
        if (!library->IsPackageLoaded(handle)) {
            return nullptr;
        }
        return library->GetPreLoadedPackage(static_cast<PackageId>(id));
    }

    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::vector<MetaPackage*> held;
};

// Each language gets a library built afresh through TearDown and SetUp, so every package is
// requested anew under that language rather than taken from handles held for the previous one.
TEST_F(HudPackagesTest, EveryEntryHoldsTheClassTheGameReadsInEveryLanguage) {
    for (int language = 0; language < LanguageManager::GetLanguageCount(); ++language) {
        languages->SetLanguage(languages->GetLanguageFromIndex(language));
        for (const PackageCase& c : kPackages) {
            // Prints the package id in hexadecimal together with the language index, so a failure
            // names both the package and the language.
            SCOPED_TRACE(::testing::Message() << std::hex << c.id << " language " << language);
            Package* package = Load(c.id);
            // EXPECT rather than ASSERT keeps the loop going, so a missing package is reported and
            // the remaining packages are still checked in this language.
            EXPECT_NE(nullptr, package);
            if (package == nullptr) {
                continue;
            }
            for (const Span& span : c.entries) {
                // Both bounds are inclusive: {1, 7, kString} checks the seven entries 1 through 7,
                // and {9, 9, kTexture} checks entry 9 alone. Entries outside every span are not
                // checked.
                for (int e = span.first; e <= span.last; ++e) {
                    EXPECT_NE(nullptr, PackageEntries::OfType(package, e, span.type))
                        << "entry " << e;
                }
            }
        }
        // Destroys this language's library and builds a new one for the next. After the last
        // language, the test framework's own TearDown releases the final library.
        TearDown();
        SetUp();
    }
}

// Every venue and show package must hold in entry 0 a BitmapMap of exactly four bitmaps.
TEST_F(HudPackagesTest, EachStageSequenceLoopsOverFramesThatCoverTheStage) {
    for (uint32_t id : kStagePackages) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        Package* package = Load(id);
        // ASSERT ends the test at the first failing package, because the lines after it
        // dereference the package and its entry.
        ASSERT_NE(nullptr, package);
        const auto* frames = PackageEntries::As<BitmapMap>(package, 0);
        ASSERT_NE(nullptr, frames);
        EXPECT_EQ(4, frames->GetBitmapCount());
    }
}

// The library's packages, with one package of the test in place of the library's own.
class ReplacingSource : public PreLoadedPackageSource {
public:
    // Holds no ownership of either source or package. It answers mId with the test's package and
    // passes every other id on to the real source, so a piece reading several packages gets the
    // damaged one only where it is asked for.
    ReplacingSource(PreLoadedPackageSource* real, PackageId id, Package* package)
        : mReal(real), mId(id), mPackage(package) {}
    Package* GetPreLoadedPackage(PackageId id) override {
        return id == mId ? mPackage : mReal->GetPreLoadedPackage(id);
    }

private:
    PreLoadedPackageSource* mReal;
    PackageId mId;
    Package* mPackage;
};

// What the head-up display's pieces are given to hang themselves under.
struct Parents {
    // Empty() checks only group and viewport; soloRoot is used by the solo meter alone, and that
    // piece checks it itself.
    GroupNode group{8};
    Viewport viewport;
    Viewport soloRoot;
    // Detaches whatever a piece left in the group before the group is destroyed at the end of each
    // case.
    ~Parents() { Utilities::EmptyGroupNode(&group); }
    // True only when neither parent has any child: a piece that stayed out of the scene, or took
    // out everything it added.
    bool Empty() const { return group.GetNumChildren() == 0 && viewport.GetChildCount() == 0; }
};

// A piece's life in a song, as the game scene drives it.
struct Piece {
    // Also the prefix of the error line expected in the fault test, written as name followed by ":
    // entry N of package 0x…".
    const char* name;
    std::function<void(Parents&)> live;
};

// Each piece runs the same order: entry points first, then the parent, Initialize, updates and
// time steps, then Reset and Unload. The object is local to the lambda, so its destructor runs
// inside the same call, while the ReplacingSource is still installed.
const Piece kBandMultiplier{"band multiplier", [](Parents& p) {
                                BandScoreMultiplier m;
                                m.GetEntryPoints();
                                m.SetParentSceneGraph(&p.group);
                                m.Initialize();
                                m.Update(4);
                                m.OnTime(0, 600);
                                m.OnTime(0, 600);
                                m.Reset();
                                m.Unload();
                            }};
const Piece kScoreBox{"score box", [](Parents& p) {
                          ScoreBox m;
                          m.GetEntryPoints();
                          // The score box and crowd meter take the viewport by reference, while
                          // the scene-graph pieces are handed the group's address.
                          m.SetParentViewport(p.viewport);
                          m.Update(1234567);
                          m.Unload();
                      }};
const Piece kCrowdMeter{"crowd meter", [](Parents& p) {
                            CrowdMeter m;
                            m.GetEntryPoints();
                            m.SetParentViewport(p.viewport);
                            m.Reset();
                            m.Initialize(nullptr);
                            m.OnNote(TWTypes::kGuitar, true, false, false);
                            m.Update(TWTypes::kGuitar, 3000);
                            m.OnTime(0, 500);
                            m.OnFailed(TWTypes::kGuitar);
                            m.OnSaved();
                            m.Unload();
                        }};
const Piece kStarRating{"star rating", [](Parents& p) {
                            StarRating m;
                            m.GetEntryPoints();
                            m.SetParentSceneGraph(&p.group);
                            m.Initialize();
                            m.UpdateProgressionStar(7);
                            m.AddStar();
                            m.OnTime(0, 400);
                            m.ResetStars();
                            m.Unload();
                        }};
const Piece kUnisonBonus{"unison bonus", [](Parents& p) {
                             UnisonBonus m;
                             m.GetEntryPoints();
                             m.SetParentSceneGraph(&p.group);
                             m.Initialize();
                             // One flag per element of a four-element array, handed to StartAnim
                             // as is.
                             const bool assigned[4] = {true, true, false, true};
                             m.StartAnim(assigned);
                             m.Update(TWTypes::kBass);
                             m.OnTime(0, 500);
                             m.StopAnim();
                             m.OnTime(0, 1100);
                             m.OnTime(0, 500);
                             m.Reset();
                             m.Unload();
                         }};
const Piece kFailedBandmates{"failed bandmates", [](Parents& p) {
                                 SavedFailedBandmates m;
                                 m.GetEntryPoints();
                                 m.SetParentSceneGraph(&p.group);
                                 m.Initialize();
                                 m.StartDeployToSaveAnim();
                                 m.OnTime(0, 400);
                                 m.RetractDeployToSaveAnim();
                                 m.OnTime(0, 500);
                                 m.SavedAnim();
                                 m.OnTime(0, 500);
                                 m.Reset();
                                 m.Unload();
                             }};
const Piece kOverdriveTutorial{"overdrive tutorial", [](Parents& p) {
                                   OverdriveTutorial m;
                                   m.GetEntryPoints();
                                   m.SetParentSceneGraph(&p.group);
                                   m.Initialize();
                                   m.StartOverdriveTutorial();
                                   m.OnTime(0, 500);
                                   m.ShowOverdriveTutorial();
                                   m.StopOverdriveTutorial();
                                   m.OnTime(0, 500);
                                   m.Reset();
                                   m.Unload();
                               }};
const Piece kStreakMeter{"streak meter", [](Parents& p) {
                             StreakMeter m;
                             // Reads its entries from kInstrumentScene starting at entry 205; the
                             // fault case damages entry 207 of that package.
                             m.SetEntryPoints(packages::kInstrumentScene, 205, &p.viewport, nullptr,
                                              nullptr);
                             m.Initialize();
                             m.ResumeOverdriveFromPause();
                             m.StopAllBoxAnims();
                             m.Unload();
                         }};
const Piece kInstrumentsStreakMeter{
    "instrument streak meter", [](Parents& p) {
        InstrumentsStreakMeter m;
        m.SetEntryPoints(packages::kInstrumentScene, 205, &p.viewport, nullptr, nullptr);
        // Takes the package from whatever source is installed at the time of the call. In the
        // fault test that is the ReplacingSource, so this piece reads the damaged copy of
        // kInstrumentScene.
        m.SetSpecificEntryPoints(
            EntryPoint::GetPackageSource()->GetPreLoadedPackage(packages::kInstrumentScene));
        m.Initialize();
        m.ResumeOverdriveFromPause();
        m.OnEvent(TWTypes::kMsgMultiplierIncreased, 2, false);
        m.StopAllBoxAnims();
        m.Unload();
    }};
const Piece kSoloMeter{"solo meter", [](Parents& p) {
                           SoloMeter m;
                           // The root is hidden before the meter starts; the check after Unload
                           // requires that activating the meter and ending the song never left it
                           // visible.
                           p.soloRoot.SetVisible(false);
                           m.SetEntryPoints(&p.soloRoot, nullptr, nullptr, nullptr,
                                            packages::kInstrumentScene, 169);
                           m.Initialize();
                           m.Activate();
                           m.OnSongOver();
                           m.Unload();
                           EXPECT_FALSE(p.soloRoot.IsVisible());
                       }};

// The head-up display's pieces over their real packages, written again from the bundle's own
// descriptions with one entry taken out or replaced by an object of another class: each piece
// says which entry of which package is at fault and stays out of the scene, and nothing of it
// crashes or touches freed or foreign objects through the rest of its life.
TEST_F(HudPackagesTest, APieceWhosePackageLacksAnEntryStaysInactiveAndSaysWhy) {
    // kMissing writes the entry as absent; kWrongClass writes an object of another class in its
    // place.
    enum Fault { kMissing, kWrongClass };
    struct Case {
        const Piece* piece;
        uint32_t id;
        int entry;
        Fault fault;
    } const cases[] = {
        {&kBandMultiplier, packages::kBandMultiplier, 9, kWrongClass},
        {&kBandMultiplier, packages::kBandMultiplier, 8, kMissing},
        {&kScoreBox, packages::kScoreBox, 1, kMissing},
        {&kScoreBox, packages::kScoreBox, 0, kWrongClass},
        {&kCrowdMeter, packages::kCrowdMeter, 4, kWrongClass},
        {&kCrowdMeter, packages::kCrowdMeter, 13, kMissing},
        {&kStarRating, packages::kStarRating, 26, kWrongClass},
        {&kStarRating, packages::kStarRating, 21, kMissing},
        {&kUnisonBonus, packages::kHudBanners, 54, kWrongClass},
        {&kUnisonBonus, packages::kHudBanners, 57, kMissing},
        {&kFailedBandmates, packages::kHudBanners, 27, kWrongClass},
        {&kFailedBandmates, packages::kHudBanners, 28, kMissing},
        {&kOverdriveTutorial, packages::kOverdriveTutorialRoot, 0, kMissing},
        {&kOverdriveTutorial, packages::kHudBanners, 26, kWrongClass},
        {&kSoloMeter, packages::kGameplayTexts, 3, kMissing},
        {&kStreakMeter, packages::kInstrumentScene, 207, kWrongClass},
        {&kInstrumentsStreakMeter, packages::kInstrumentScene, 231, kWrongClass},
    };
    // The bundle's descriptions of every package; each one is rewritten from these, and they also
    // serve when resolving what a rewritten package refers to.
    const std::vector<bundle::Description> all = bundle::AllPackages();
    // Kept so that the library's own source can be put back once each piece has run.
    PreLoadedPackageSource* real = EntryPoint::GetPackageSource();
    ASSERT_NE(real, nullptr);
    // Every package the pieces read, held loaded by the library.
    for (uint32_t id : {packages::kBandMultiplier, packages::kScoreBox, packages::kCrowdMeter,
                        packages::kStarRating, packages::kHudBanners,
                        packages::kOverdriveTutorialRoot, packages::kGameplayTexts}) {
        // Keeps every package the pieces read loaded from the bundle. Only the package under test
        // is then swapped out, and all the others come from the library unchanged.
        ASSERT_NE(Load(id), nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.piece->name << ": entry " << c.entry << " of " << std::hex << c.id);
        // Starts from a placeholder description. The loop copies in the description with the
        // wanted id, the last match winning, and the ASSERT that follows fails the case if none
        // matched.
        bundle::Description damaged("", 0);
        for (const bundle::Description& d : all) {
            if (d.GetId() == c.id) {
                damaged = d;
            }
        }
        ASSERT_EQ(damaged.GetId(), c.id);
        // The entry to damage must exist in the description; otherwise Set would address an entry
        // past its end.
        ASSERT_LT(c.entry, static_cast<int>(damaged.GetEntries().size()));
        // An integer object stands in for any class the piece does not expect.
        damaged.Set(c.entry, c.fault == kMissing ? nullptr : bundle::Int(7));
        std::vector<std::string> errors;
        // Written in English only. Any problems the writer collects in errors are not checked
        // here.
        tools::Bytes bytes = bundle::WritePackage(damaged, bundle::kEnglish, all, errors);
        Package package;
        package.SetNumDependencies(static_cast<int32_t>(damaged.GetDependencies().size()));
        // Each dependency is resolved through Load, so its handle is held and then released in
        // TearDown along with the others.
        for (size_t i = 0; i < damaged.GetDependencies().size(); ++i) {
            package.SetDependency(static_cast<int32_t>(i), Load(damaged.GetDependencies()[i]));
        }
        // The stream reads straight from bytes, which lives until the end of this iteration and so
        // outlasts SyncLoad.
        MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()));
        package.SyncLoad(stream);
        ASSERT_TRUE(package.IsLoaded());
        ReplacingSource source(real, static_cast<PackageId>(c.id), &package);
        // Installed only while the piece runs. The next line captures stderr, so everything the
        // piece reports during its whole life is collected.
        EntryPoint::SetPackageSource(&source);
        Parents parents;
        ::testing::internal::CaptureStderr();
        c.piece->live(parents);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The real source is put back before the case's locals are destroyed, so nothing is left
        // pointing at the package built for this case.
        EntryPoint::SetPackageSource(real);
        // Builds the location text, for example "entry 13 of package 0x…" for the crowd meter
        // case; 64 characters hold the longest int and 32-bit hex value.
        char where[64];
        std::snprintf(where, sizeof where, "entry %d of package 0x%x", c.entry, c.id);
        // The report must name both the piece and the exact entry and package; the whole captured
        // output is printed on failure.
        EXPECT_NE(said.find(std::string(c.piece->name) + ": " + where), std::string::npos) << said;
        // The damaged piece must have added nothing to its parents, or have taken out everything
        // it added.
        EXPECT_TRUE(parents.Empty());
    }
}

// The same pieces over their packages as the bundle holds them take their places and say
// nothing.
TEST_F(HudPackagesTest, APieceOverItsWholePackageSaysNothing) {
    // The same packages as in the fault test, loaded from the bundle and never replaced.
    for (uint32_t id : {packages::kBandMultiplier, packages::kScoreBox, packages::kCrowdMeter,
                        packages::kStarRating, packages::kHudBanners,
                        packages::kOverdriveTutorialRoot, packages::kGameplayTexts}) {
        ASSERT_NE(Load(id), nullptr);
    }
    // Only the pieces that read the packages loaded above are run; the solo meter and both streak
    // meters are not.
    for (const Piece* piece : {&kBandMultiplier, &kScoreBox, &kCrowdMeter, &kStarRating,
                               &kUnisonBonus, &kFailedBandmates, &kOverdriveTutorial}) {
        SCOPED_TRACE(piece->name);
        Parents parents;
        ::testing::internal::CaptureStderr();
        piece->live(parents);
        // Any output at all to stderr counts as a failure, including warnings.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

} // namespace
