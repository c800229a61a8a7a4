// The more-games screen opened from the real program (headless, over the bundle the build
// generated, with a small game library whose loading indicator covers the screen in one
// colour): it shows its cards, and its exit button brings the program's own screen back.
// The screenshots are kept in the build's artefacts folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

namespace {

using test::ProgramRun;
using test::ReadPng;
using Image = test::PngImage;

// The program on the bundle, reporting its input, with no language of the system.
test::ProgramSetup Program(const fs::path& bundle, const std::string& arguments) {
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = bundle;
    setup.lang = "C";
    setup.arguments = "--log-input " + arguments;
    setup.errors = "/dev/null";
    return setup;
}

ProgramRun RunProgram(const fs::path& bundle, const std::string& arguments) {
    return test::RunProgram(Program(bundle, arguments));
}

class MoreGamesProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tarnwick_mgprogram_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // The generated bundle, with a game library whose loading indicator covers the
        // screen in one known colour in place of the game's own.
        fs::copy(TARNWICK_BUNDLE_DIR, folder / "bundle", fs::copy_options::recursive);
        fs::remove(folder / "bundle" / "gamelib.rlb");
        ASSERT_TRUE(testlib::WriteGameLibrary(
            (folder / "bundle").string(),
            {{0, testlib::ColourViewportPackage(320, 480, 0x20, 0x40, 0x80)}}));
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Script(const std::string& text) {
        const fs::path path = folder / "script.txt";
        std::ofstream(path) << text;
        return "--script '" + path.string() + "' --data '" + (folder / "data").string() + "'";
    }

    fs::path folder;
};

TEST_F(MoreGamesProgramTest, TheMenuKeyOpensTheScreenWithItsCards) {
    const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/moregames-open.png";
    fs::remove(shot);
    // "m" stands in for the main menu's more-games entry; quit while the screen is up.
    const ProgramRun run = RunProgram(
        folder / "bundle", Script("5 key m\n") + " --frames 70 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image image;
    ASSERT_TRUE(ReadPng(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 480);
    // The black clear, the centred card (Starfall's blue picture) and the large info button
    // with Starfall's orange button picture, in the landscape layout on the portrait screen.
    const uint8_t* clear = image.At(300, 20);
    EXPECT_LT(clear[0] + clear[1] + clear[2], 20);
    const uint8_t* card = image.At(200, 240);
    EXPECT_GT(card[2], card[0] + 40);
    const uint8_t* info = image.At(37, 459);
    EXPECT_GT(info[0], 150);
    EXPECT_GT(info[0], info[2] + 60);
    EXPECT_EQ(run.output.find("moregames 3"), std::string::npos); // still up at the end
}

TEST_F(MoreGamesProgramTest, TheExitButtonClosesBackToTheProgram) {
    const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/moregames-closed.png";
    fs::remove(shot);
    // The exit button is at the screen point (21, 299): the portrait point (21, 21).
    const ProgramRun run =
        RunProgram(folder / "bundle", Script("5 key m\n45 down 21 21\n46 up 21 21\n") +
                                          " --frames 110 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t stopping = run.output.find("moregames 2");
    const size_t exited = run.output.find("moregames 3");
    ASSERT_NE(stopping, std::string::npos) << run.output;
    ASSERT_NE(exited, std::string::npos) << run.output;
    EXPECT_LT(stopping, exited);
    // The touches went to the screen, not to the program's own components.
    EXPECT_EQ(run.output.find("pen "), std::string::npos);
    // Back to the program's screen: its clear colour everywhere again.
    Image image;
    ASSERT_TRUE(ReadPng(shot, image));
    for (const auto& [x, y] : {std::pair{160, 240}, std::pair{21, 21}, std::pair{37, 459}}) {
        const uint8_t* p = image.At(x, y);
        EXPECT_EQ(p[0], 0x20);
        EXPECT_EQ(p[1], 0x40);
        EXPECT_EQ(p[2], 0x80);
    }
}

// The screen's event queue and touch handlers trace what they do ("Core_AddEvent: ...",
// "Core_Events: ...") only when the program runs with --verbose; a plain run prints none of it
// on either output.
TEST_F(MoreGamesProgramTest, TouchTracesArePrintedOnlyWhenVerbose) {
    const std::string steps =
        Script("5 key m\n45 down 300 20\n46 move 302 22\n47 up 302 22\n") + " --frames 60";
    auto run = [&](const std::string& flags) {
        test::ProgramSetup setup = Program(folder / "bundle", steps + flags);
        setup.errors.clear();
        setup.errorsWithOutput = true;
        return test::RunProgram(setup);
    };
    const ProgramRun quiet = run("");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("Core_"), std::string::npos) << quiet.output;
    const ProgramRun verbose = run(" --verbose");
    ASSERT_EQ(verbose.exitCode, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("Core_Events: touchesBegan"), std::string::npos)
        << verbose.output;
    EXPECT_NE(verbose.output.find("Core_Events: touchesEnded"), std::string::npos)
        << verbose.output;
    EXPECT_NE(verbose.output.find("Core_AddEvent: 1"), std::string::npos) << verbose.output;
}

} // namespace
