// The head-up display's packages and the stage's frame sequences as the bundle holds them,
// loaded through the game library in every language: each entry the game reads holds an
// object of the class it reads it as.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/Sound.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"

namespace {

// Type ids of the classes the game reads.
enum : int {
    kGroup = 23, kMesh = 25, kTranslation = 26, kString = 35, kAtlas = 37, kAppearance = 44,
    kTexture = 48, kViewport = 68, kText = 71, kTimeSystem = 85, kSequence = 86, kController = 88,
    kIndexedSprite = 90, kNodeAnimation = 107,
};

struct Span {
    int first, last, type;
};

struct PackageCase {
    uint32_t id;
    std::vector<Span> entries;
};

const std::vector<PackageCase> kPackages = {
    {0x80548084, {{1, 7, kString}}},
    {0x37006e, {{0, 0, kViewport}, {1, 1, kIndexedSprite}}},
    {0x37806f, {{0, 3, kTranslation}, {4, 7, kNodeAnimation}, {8, 8, kGroup}, {9, 9, kTexture}}},
    {0x380070,
     {{0, 0, kViewport}, {1, 1, kIndexedSprite}, {2, 2, kViewport}, {3, 3, kIndexedSprite},
      {4, 4, kSequence}, {5, 5, kViewport}, {6, 13, kIndexedSprite}, {14, 17, kSequence}}},
    {0x390072, {{0, 0, kGroup}}},
    {0x398073, {{0, 0, kViewport}, {1, 1, kText}}},
    {0x3a0074,
     {{0, 0, kGroup}, {1, 5, kNodeAnimation}, {6, 10, kTimeSystem}, {11, 15, kController},
      {16, 20, kAppearance}, {21, 25, kMesh}, {26, 37, kTexture}}},
    {0x804d0075,
     {{0, 5, kGroup}, {6, 22, kTranslation}, {23, 25, kNodeAnimation}, {26, 27, kTexture},
      {28, 36, kGroup}, {37, 49, kTranslation}, {50, 53, kAppearance}, {54, 55, kTexture},
      {56, 56, kNodeAnimation}, {57, 57, kGroup}}},
    {0x308061, {{45, 48, kGroup}}},
};

// The venues (variants 0 and 1 of venues 0, 1, 2) and the shared shows.
constexpr uint32_t kStagePackages[] = {0x3d007a, 0x3d807b, 0x3c0078, 0x3c8079, 0x3b0076,
                                       0x3b8077, 0x3e007c, 0x3e807d, 0x3f007e, 0x3f807f};

class HudPackagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    void SetUp() override {
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
    }
    void TearDown() override {
        for (MetaPackage* handle : held) {
            library->ReleasePackage(handle);
        }
        held.clear();
        library.reset();
        languages.reset();
    }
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

TEST_F(HudPackagesTest, EveryEntryHoldsTheClassTheGameReadsInEveryLanguage) {
    for (int language = 0; language < LanguageManager::GetLanguageCount(); ++language) {
        languages->SetLanguage(languages->GetLanguageFromIndex(language));
        for (const PackageCase& c : kPackages) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.id << " language " << language);
            Package* package = Load(c.id);
            EXPECT_NE(nullptr, package);
            if (package == nullptr) {
                continue;
            }
            for (const Span& span : c.entries) {
                for (int e = span.first; e <= span.last; ++e) {
                    EXPECT_NE(nullptr, PackageEntries::OfType(package, e, span.type)) << "entry " << e;
                }
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(HudPackagesTest, EachStageSequenceLoopsOverFramesThatCoverTheStage) {
    for (uint32_t id : kStagePackages) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        Package* package = Load(id);
        ASSERT_NE(nullptr, package);
        const auto* frames = PackageEntries::As<BitmapMap>(package, 0);
        ASSERT_NE(nullptr, frames);
        EXPECT_EQ(4, frames->GetBitmapCount());
    }
}

} // namespace
