// The real program booted headless on the bundle the build made: three frames in (while the
// boot loads the save files and the first screens) its screenshot (kept in the build's
// artefacts folder) shows the loading indicator of the game library, the hourglass in its
// panel at the centre of the shaded screen, and nothing else: no copy of a loaded bitmap at
// the top-left corner. The screens that follow have their own program test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/Look.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using test::ReadPng;
using Image = test::PngImage;

using test::Near;

TEST(BootProgramTest, TheBuiltBundleBootsToTheHourglassAlone) {
    const fs::path data =
        fs::temp_directory_path() / ("tarnwick_boot_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/boot.png";
    fs::remove(shot);
    // A language the game can choose by itself: with one it cannot (LANG=C) the boot asks for
    // it on the language menu instead of loading on.
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = TARNWICK_BUNDLE_DIR;
    setup.data = data;
    setup.arguments = "--frames 3 --screenshot '" + shot + "'";
    setup.errorsWithOutput = true;
    const test::ProgramRun run = test::RunProgram(setup);
    fs::remove_all(data);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Image image;
    ASSERT_TRUE(ReadPng(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 480);
    // The shade over the black clear, outside the panel; the panel round the hourglass.
    EXPECT_TRUE(Near(image.At(60, 400), look::kShadow, 4));
    EXPECT_TRUE(Near(image.At(116, 290), look::kPanel, 24));
    // The hourglass: its sand in the accent colour within the sprite's box.
    int sand = 0;
    for (int y = 208; y < 272; ++y) {
        for (int x = 136; x < 184; ++x) {
            sand += Near(image.At(x, y), look::kAccent, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(sand, 40);
    // The corner is the shade like the rest of the screen outside the panel.
    int marked = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            marked += Near(image.At(x, y), look::kShadow, 4) ? 0 : 1;
        }
    }
    EXPECT_EQ(marked, 0);
}

TEST(BootProgramTest, ALibraryCutShortEndsTheProgramWithAMessage) {
    // The built bundle with its game library cut after 600,000 bytes: the loading indicator
    // (package 0) is whole, the screens after it are not.
    const fs::path root =
        fs::temp_directory_path() / ("tarnwick_cut_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bundle");
    for (const auto& entry : fs::directory_iterator(TARNWICK_BUNDLE_DIR)) {
        if (entry.path().filename() != "gamelib.rlb") {
            fs::create_symlink(fs::absolute(entry.path()),
                               root / "bundle" / entry.path().filename());
        }
    }
    {
        std::ifstream in(fs::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 600000u);
        bytes.resize(600000);
        std::ofstream(root / "bundle" / "gamelib.rlb", std::ios::binary) << bytes;
    }
    // Frames enough for the boot and its first screens many times over.
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = root / "bundle";
    setup.data = root / "data";
    setup.arguments = "--frames 600";
    setup.errorsWithOutput = true;
    const test::ProgramRun run = test::RunProgram(setup);
    fs::remove_all(root);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("gamelib.rlb"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("tarnwick: "), std::string::npos) << run.output;
}

} // namespace
