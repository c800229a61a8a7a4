// The real program on the bundle the build made, headless, through its first screens: the
// maker's splash (held by a long movie), the main menu after the movie's end, the more-games
// screen opened from the main menu's row (or its key m) and closed back to it, and the song list
// opened from the quick-play row. The splash never hangs: with no movie time at all the main menu
// still comes. Each screenshot is kept in the build's artefacts folder for a person to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/Look.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

// Where the main menu's rows are (the list starts at y = 96, rows of 42).
constexpr int kQuickPlayY = 96 + 21;
constexpr int kMoreGamesY = 96 + 7 * 42 + 21;

using test::Count;
using test::Near;

class MenuRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_menuroad");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // The built bundle with its settings plus a content server that refuses at once (a
        // closed port on this machine), so the song list's check for new packs ends without
        // waiting on name lookups or time-outs of the machine's network.
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program for `frames` frames with the script and movie time; the screenshot
    // of the last frame is read into `image`.
    void Run(const std::string& script, int frames, int movieMs, const std::string& shotName,
             Image& image) {
        const fs::path scriptPath = folder / "script.txt";
        std::ofstream(scriptPath) << script;
        const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/" + shotName;
        fs::remove(shot);
        test::ProgramSetup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / "data";
        setup.arguments = "--frames " + std::to_string(frames) + " --script '" +
                          scriptPath.string() + "' --movie-duration " + std::to_string(movieMs) +
                          " --screenshot '" + shot + "'";
        setup.errorsWithOutput = true;
        const test::ProgramRun run = test::RunProgram(setup);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(test::ReadPng(shot, image));
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 480);
    }

    static std::string Tap(int frame, int x, int y) {
        return std::to_string(frame) + " down " + std::to_string(x) + " " + std::to_string(y) +
               "\n" + std::to_string(frame + 2) + " up " + std::to_string(x) + " " +
               std::to_string(y) + "\n";
    }

    // The main menu: its title in the text colour and the 3D stage's red, green and blue bars.
    static void ExpectMainMenu(const Image& image) {
        EXPECT_GT(Count(image, 80, 34, 240, 64,
                        [](const uint8_t* p) { return Near(p, look::kText, 40); }),
                  100);
        // The bars are shaded and lie under the list's shade: told by their dominant channel.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GT(Count(image, 0, 96, 320, 440,
                            [channel](const uint8_t* p) {
                                const int other1 = p[(channel + 1) % 3];
                                const int other2 = p[(channel + 2) % 3];
                                return p[channel] > other1 + 25 && p[channel] > other2 + 25;
                            }),
                      500)
                << channel;
        }
    }

    fs::path folder;
    fs::path bundle;
};

TEST_F(MenuRoadProgramTest, TheSplashShowsWhileItsMovieRuns) {
    Image image;
    Run("", 60, 600000, "splash.png", image);
    EXPECT_TRUE(Near(image.At(10, 10), look::kPanel, 6));
    EXPECT_TRUE(Near(image.At(310, 470), look::kPanel, 6));
    // The emblem in the accent colour over the panel at the centre.
    EXPECT_GT(Count(image, 80, 160, 240, 320,
                    [](const uint8_t* p) { return p[0] > p[2] + 20 && p[0] > 60; }),
              400);
}

TEST_F(MenuRoadProgramTest, TheMainMenuComesAfterTheSplashWithOrWithoutMovieTime) {
    for (const int movieMs : {0, 400}) {
        SCOPED_TRACE(movieMs);
        Image image;
        Run("", 220, movieMs, movieMs == 0 ? "main-menu-no-movie.png" : "main-menu.png", image);
        ExpectMainMenu(image);
    }
}

TEST_F(MenuRoadProgramTest, TheMoreGamesRowOpensTheScreenAndItsExitComesBack) {
    Image open;
    Run(Tap(150, 160, kMoreGamesY), 220, 300, "main-menu-more-games.png", open);
    // The more-games screen's black clear and its centred card (a blue picture).
    const uint8_t* clear = open.At(300, 20);
    EXPECT_LT(clear[0] + clear[1] + clear[2], 20);
    const uint8_t* card = open.At(200, 240);
    EXPECT_GT(card[2], card[0] + 40);

    // Its exit button (portrait point (21, 21)) brings the main menu back.
    Image closed;
    Run(Tap(150, 160, kMoreGamesY) + Tap(230, 21, 21), 300, 300, "main-menu-after-more-games.png",
        closed);
    ExpectMainMenu(closed);
}

// The key m, pressed and released on the keyboard as SDL reports it to the shell, opens the
// more-games screen on the main menu as its row does; on another screen (the song list) it
// does nothing.
TEST_F(MenuRoadProgramTest, TheKeyMOpensTheScreenFromTheMainMenuOnly) {
    const auto pressM = [](int frame) {
        return std::to_string(frame) + " press m\n" + std::to_string(frame + 3) + " release m\n";
    };
    Image open;
    Run(pressM(150), 220, 300, "main-menu-key-m.png", open);
    const uint8_t* clear = open.At(300, 20);
    EXPECT_LT(clear[0] + clear[1] + clear[2], 20);
    const uint8_t* card = open.At(200, 240);
    EXPECT_GT(card[2], card[0] + 40);

    Image list;
    Run(Tap(150, 160, kQuickPlayY) + pressM(350), 450, 300, "song-list-key-m.png", list);
    EXPECT_TRUE(Near(list.At(60, 40), look::kPanel, 6)) << "the song list is not on show";
}

TEST_F(MenuRoadProgramTest, TheQuickPlayRowOpensTheSongList) {
    Image image;
    Run(Tap(150, 160, kQuickPlayY), 450, 300, "song-list.png", image);
    // The sorter bar with its caption in the accent colour, on the panel colour.
    EXPECT_TRUE(Near(image.At(60, 40), look::kPanel, 6));
    EXPECT_GT(
        Count(image, 100, 40, 220, 70, [](const uint8_t* p) { return Near(p, look::kAccent, 50); }),
        30);
    // No main menu any more: its title band is the list's background.
    EXPECT_LT(
        Count(image, 80, 0, 240, 30, [](const uint8_t* p) { return Near(p, look::kText, 40); }),
        10);
}

} // namespace
