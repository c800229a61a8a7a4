// The menus as a player reaches them: the real program on the bundle the build made, driven
// by taps, drags and keys of a script and read back from its last screenshot. Each test is a
// path a player takes with a finger or a key: back out of the musician select, a language
// chosen once and remembered, the options' bars dragged and kept, lists dragged, taps right
// after a screen opens, the main menu's stage moving while the menu is open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "content/Look.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

// Where the main menu's rows are (the list starts at y = 96, rows of 42).
constexpr int kRowY(int row) { return 96 + row * 42 + 21; }
// The first song of the song list and the back soft key at the bottom right.
constexpr int kFirstSongY = 135;
constexpr int kBackX = 288;
constexpr int kBackY = 462;

bool Near(const uint8_t* pixel, bundle::Rgb colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

int Count(const Image& image, int x0, int y0, int x1, int y1,
          const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += test(image.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

std::string Step(int frame, const std::string& what) {
    return std::to_string(frame) + " " + what + "\n";
}

std::string Tap(int frame, int x, int y) {
    return Step(frame, "down " + std::to_string(x) + " " + std::to_string(y)) +
           Step(frame + 2, "up " + std::to_string(x) + " " + std::to_string(y));
}

// A finger put down at (x, y0), moved to y1 in steps of `step` pixels one frame apart, and
// lifted there.
std::string Drag(int frame, int x, int y0, int y1, int step) {
    std::string s = Step(frame, "down " + std::to_string(x) + " " + std::to_string(y0));
    int y = y0;
    const int sign = y1 > y0 ? 1 : -1;
    while (y != y1) {
        y = std::abs(y1 - y) < step ? y1 : y + sign * step;
        s += Step(++frame, "move " + std::to_string(x) + " " + std::to_string(y));
    }
    return s + Step(frame + 1, "up " + std::to_string(x) + " " + std::to_string(y1));
}

class MenuTouchProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tarnwick_menutouch_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // A content server that refuses at once, so the song list's check for new packs ends
        // without waiting on the machine's network.
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program on the test's data folder (a new one each time unless `keepData`) for
    // `frames` frames with the script; the screenshot of the last frame is read into `image`.
    // `lang` is the system's language.
    void Run(const std::string& script, int frames, const std::string& shotName, Image& image,
             const std::string& lang = "en_US.UTF-8") {
        if (!keepData) {
            fs::remove_all(folder / "data");
        }
        const fs::path scriptPath = folder / "script.txt";
        std::ofstream(scriptPath) << script;
        const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/" + shotName;
        fs::remove(shot);
        const test::ProgramRun run = test::RunCommand(
            "LANG=" + lang +
            " LANGUAGE= LC_ALL= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
            "SDL_DISKAUDIOFILE=/dev/null TARNWICK_URL_OPENER=true '" +
            std::string(TARNWICK_PROGRAM) + "' --headless --frames " + std::to_string(frames) +
            " --bundle '" + bundle.string() + "' --data '" + (folder / "data").string() +
            "' --script '" + scriptPath.string() + "' --movie-duration 0 --screenshot '" + shot +
            "' 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(test::ReadPng(shot, image));
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 480);
    }

    // Text-coloured pixels in a band of the screen.
    static int TextIn(const Image& image, int x0, int y0, int x1, int y1) {
        return Count(image, x0, y0, x1, y1, [](const uint8_t* p) { return Near(p, look::kText, 40); });
    }
    static int AccentIn(const Image& image, int x0, int y0, int x1, int y1) {
        return Count(image, x0, y0, x1, y1,
                     [](const uint8_t* p) { return Near(p, look::kAccent, 50); });
    }

    // The main menu: its title in the middle over the stage, nothing at the top left.
    static bool IsMainMenu(const Image& image) {
        return TextIn(image, 80, 34, 240, 64) > 100 && TextIn(image, 10, 18, 80, 45) < 20;
    }
    // The song list: the sorter bar on the panel colour with its caption in the accent colour.
    static bool IsSongList(const Image& image) {
        return Near(image.At(60, 40), look::kPanel, 6) && AccentIn(image, 100, 40, 220, 70) > 30;
    }
    // The musician select: its title in the accent colour at the top and the instrument
    // names down the left.
    static bool IsMusicianSelect(const Image& image) {
        return AccentIn(image, 40, 8, 280, 30) > 100 && TextIn(image, 30, 220, 140, 410) > 200;
    }
    // The language menu: its title at the top left and its first row, "Deutsch".
    static bool IsLanguageMenu(const Image& image) {
        return TextIn(image, 10, 18, 80, 45) > 80 && TextIn(image, 20, 74, 110, 94) > 60;
    }

    // Quick play from the main menu, then the first song: the musician select.
    static std::string ToMusicianSelect() {
        return Tap(180, 160, kRowY(0)) + Tap(380, 100, kFirstSongY);
    }

    fs::path folder;
    fs::path bundle;
    bool keepData = false;
};

TEST_F(MenuTouchProgramTest, TheMusicianSelectGoesBackByItsSoftKeyOrTheBackKey) {
    Image open;
    Run(ToMusicianSelect(), 680, "musician-select-open.png", open);
    ASSERT_TRUE(IsMusicianSelect(open));
    // Its back soft key at the bottom right: the button's arrow in the text colour.
    EXPECT_GT(TextIn(open, 256, 447, 320, 480), 30);

    struct Case {
        const char* name;
        std::string back;
    } const cases[] = {
        {"musician-select-back-tap.png", Tap(560, kBackX, kBackY)},
        {"musician-select-back-key.png", Step(560, "key backspace")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image back;
        Run(ToMusicianSelect() + c.back, 720, c.name, back);
        EXPECT_FALSE(IsMusicianSelect(back));
        EXPECT_TRUE(IsSongList(back));
    }
}

TEST_F(MenuTouchProgramTest, ALanguageChosenWhereTheSystemsCannotBeUsedIsRemembered) {
    for (const char* lang : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(lang);
        keepData = false;
        Image first;
        Run("", 200, "language-first-start.png", first, lang);
        ASSERT_TRUE(IsLanguageMenu(first));
        keepData = true;
        // Français, the fourth row; then the main menu.
        Image chosen;
        Run(Tap(150, 100, 215), 420, "language-chosen.png", chosen, lang);
        EXPECT_TRUE(IsMainMenu(chosen));
        // The next start goes straight to the main menu.
        Image again;
        Run("", 220, "language-next-start.png", again, lang);
        EXPECT_FALSE(IsLanguageMenu(again));
        EXPECT_TRUE(IsMainMenu(again));
    }
}

} // namespace
