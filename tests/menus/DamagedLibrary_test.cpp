// The whole game over the built bundle whose game library has one package that cannot be
// loaded: a screen that waits for it, as its own package (or one its package depends on: the
// play line of a song) or as one that a part of it holds (the tour's data of the splash, the
// band members of the studio, the scrollbar of a menu), fails to load, and the run ends with
// the screen's message and status 1 rather than leaving the player on the loading indicator.

#include "PlayRoadWorld.h"

#include <string>

#include "menus/MenuScreens.h"
#include "tests/support/LibraryDirectory.h"
#include "tests/support/TestGameLibrary.h"

namespace {

using playroad::C;

struct Damage {
    const char* name;
    PackageId package;  // the package that cannot be loaded
    int32_t sceneId;    // the screen that waits for it
    bool afterMainMenu; // reached from the main menu (else the boot's own screen)
    bool song;          // reached through a song on the guitar (else by `command`)
    int32_t command;
};

// Every screen of the menus as the program makes it (the splash and the studio among them).
class MenuScreensFactory : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = MenuScreens::NewScreen(order)) {
            return screen;
        }
        return GameManagerFactory::NewScene(order);
    }
};

class DamagedLibraryTest : public playroad::PlayRoadWorld,
                           public ::testing::WithParamInterface<Damage> {
protected:
    GameManagerFactory* Factory() override { return &menuScreens; }
    void PrepareBundle() override {
        const std::filesystem::path built =
            std::filesystem::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb";
        const std::vector<uint8_t> bytes = test::LibraryWithPackage(
            built, GameLibrary::GetEntry(GetParam().package), testlib::CorruptPackage());
        WriteBundleFile("gamelib.rlb", std::string(bytes.begin(), bytes.end()));
    }

    // Ticks until the run asks to end (at most `limit` ticks); whether it did.
    bool RunUntilExit(int limit = 600) {
        for (int i = 0; i < limit && Application::GetExitStatus() == 0; ++i) {
            Tick();
        }
        return Application::GetExitStatus() != 0;
    }

    MenuScreensFactory menuScreens;
};

TEST_P(DamagedLibraryTest, TheScreenThatWaitsForItEndsTheRunWithItsMessage) {
    const Damage& damage = GetParam();
    Application::SetExitStatus(0);
    ::testing::internal::CaptureStderr();
    if (damage.sceneId != 3) {
        // The splash, ended as the shell reports its movie's end; the main menu comes next.
        ASSERT_TRUE(RunUntilActive(3));
        Current()->OnVideoEnd();
    }
    if (damage.afterMainMenu) {
        ASSERT_TRUE(RunUntilActive(kMainMenu, 2000));
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
        if (damage.song) {
            StartQuickPlay();
            Execute(C::cmdGotoCompleteSongListMenu);
            ASSERT_TRUE(RunUntilActive(kSongList));
            Session()->SetInstrument(TWTypes::kGuitar);
            Session()->SetDifficulty(TWTypes::kEasy);
            Execute(C::cmdCheckForSongInMemory);
        } else {
            Execute(damage.command);
        }
    }
    const bool ended = RunUntilExit();
    const std::string error = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "still waiting on screen "
                       << (Transitions()->GetIncomingScene() != nullptr
                               ? Transitions()->GetIncomingScene()->GetSceneId()
                               : -1)
                       << "\n"
                       << error;
    EXPECT_EQ(1, Application::GetExitStatus());
    const std::string message =
        "tarnwick: screen " + std::to_string(damage.sceneId) + " could not be loaded from ";
    EXPECT_NE(std::string::npos, error.find(message)) << error;
    EXPECT_NE(std::string::npos, error.find("gamelib.rlb")) << error;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), damage.sceneId), 0);
    // Nothing goes on loading after the failed screen: no screen comes in its place.
    EXPECT_EQ(nullptr, Transitions()->GetIncomingScene());
    const size_t shownBefore = shown.size();
    Ticks(60);
    EXPECT_EQ(shownBefore, shown.size());
    EXPECT_EQ(nullptr, Transitions()->GetIncomingScene());
    Application::SetExitStatus(0);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, DamagedLibraryTest,
    ::testing::Values(
        // The splash's own package: failed already before the held packages were asked.
        Damage{"SplashOwnPackage", PackageIds::kMakerSplash, 3, false, false, 0},
        // The tour's data that the splash loads with its own package.
        Damage{"TourData", PackageIds::kTourData, 3, false, false, 0},
        // The band members' meshes and animations, and their views, of the studio.
        Damage{"BandMembers", PackageIds::kCharacters, 31, true, false, C::cmdGotoStudioMenu},
        Damage{"BandMemberViews", PackageIds::kCharacterViews, 31, true, false,
               C::cmdGotoStudioMenu},
        // The scrollbar that a menu loads with its package (the main menu's, at the boot).
        Damage{"Scrollbar", PackageIds::kScrollbar, 16, false, false, 0},
        // The play line of a song on the guitar, which the game scene (82) loads with its own
        // package.
        Damage{"PlayLine", PackageIds::kPlayLine, 82, true, true, 0}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace
