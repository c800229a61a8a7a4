// The menus as a player reaches them: the real program on the bundle the build made, driven
// by taps, drags and keys of a script and read back from its last screenshot. Each test is a
// path a player takes with a finger or a key: back out of the musician select, a language
// chosen once and remembered, the options' bars dragged and kept, lists dragged, taps right
// after a screen opens, the main menu's stage moving while the menu is open.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
// The rows of the options, the extras and the claims to fame (the list starts at y = 64,
// rows of 48 with their panels 40 high).
constexpr int kListRowY(int row) { return 64 + row * 48 + 19; }
// The music bar's ticks on the first options row.
constexpr int kBarY = 88;
constexpr int kBarLeft = 195;
constexpr int kBarRight = 284;
// The songs of the song list (sorted by level: each under its level's header) and the back
// soft key at the bottom right.
constexpr int kFirstSongY = 135;
constexpr int kSecondSongY = 230;
constexpr int kBackX = 288;
constexpr int kBackY = 462;

// Pixels of a region that differ between two screenshots.
int Differing(const test::PngImage& a, const test::PngImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    }
    return n;
}

using test::Near;
using test::Count;

std::string Step(int frame, const std::string& what) {
    return std::to_string(frame) + " " + what + "\n";
}

std::string Tap(int frame, int x, int y) {
    return Step(frame, "down " + std::to_string(x) + " " + std::to_string(y)) +
           Step(frame + 2, "up " + std::to_string(x) + " " + std::to_string(y));
}

// A finger put down at (x0, y0), moved in a straight line to (x1, y1) by `step` pixels a
// frame, and lifted there. The frame after the lift comes back in `end`.
std::string Drag(int frame, int x0, int y0, int x1, int y1, int step, int& end) {
    std::string s = Step(frame, "down " + std::to_string(x0) + " " + std::to_string(y0));
    const int length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int d = step; d < length + step; d += step) {
        const int t = std::min(d, length);
        const int x = x0 + (x1 - x0) * t / length;
        const int y = y0 + (y1 - y0) * t / length;
        s += Step(++frame, "move " + std::to_string(x) + " " + std::to_string(y));
    }
    end = frame + 1;
    return s + Step(end, "up " + std::to_string(x1) + " " + std::to_string(y1));
}

class MenuTouchProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_menutouch");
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

TEST_F(MenuTouchProgramTest, TheMusicBarDraggedByAFingerIsKeptAfterARestart) {
    const std::string toOptions = Tap(180, 160, kRowY(5));
    // Lit ticks of the music bar, in the accent colour.
    auto lit = [](const Image& image) {
        return Count(image, kBarLeft, kBarY - 8, kBarRight, kBarY + 8,
                     [](const uint8_t* p) { return Near(p, look::kAccent, 50); });
    };
    Image before;
    Run(toOptions, 400, "options-before.png", before);
    const int full = lit(before);
    ASSERT_GT(full, 300);
    // A finger put on the bar's right end and dragged to near its left end.
    int end = 0;
    const std::string drag =
        Drag(420, kBarRight - 4, kBarY, kBarLeft + 20, kBarY, 10, end);
    Image dragged;
    Run(toOptions + drag, end + 60, "options-music-dragged.png", dragged);
    EXPECT_LT(lit(dragged), full / 2);
    EXPECT_GT(lit(dragged), 0);
    // The program starts again on the same data: the options show the music volume dragged to.
    keepData = true;
    Image again;
    Run(toOptions, 400, "options-after-restart.png", again);
    EXPECT_NEAR(lit(again), lit(dragged), 20);
}

// Disabled: its screens are taken at fixed frames, so "still" can be a frame of the screen
// fading in and the comparison proves nothing either way; the player's road test drags the
// same lists on screens that stand still, and shows that they do not move.
TEST_F(MenuTouchProgramTest, DISABLED_DragsScrollTheHelpListAndTheStatisticsWithoutOpeningARow) {
    struct Case {
        const char* name;
        std::string open; // the taps that open the list
        int openedBy;     // the frame by which it is open
    } const cases[] = {
        // Extras, then Help.
        {"help", Tap(180, 160, kRowY(6)) + Tap(400, 100, kListRowY(2)), 600},
        // Extras, Claims to Fame, then Statistics.
        {"statistics",
         Tap(180, 160, kRowY(6)) + Tap(400, 100, kListRowY(0)) + Tap(600, 100, kListRowY(2)), 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image still;
        Run(c.open, c.openedBy + 60, std::string(c.name) + "-still.png", still);
        // A finger drawn up the list from near its bottom, 8 pixels a frame, then lifted.
        int end = 0;
        const std::string drag = Drag(c.openedBy, 150, 400, 150, 120, 8, end);
        Image dragged;
        Run(c.open + drag, end + 60, std::string(c.name) + "-dragged.png", dragged);
        // The same screen, its title in place and nothing opened from a row...
        EXPECT_LT(Differing(still, dragged, 0, 0, 320, 60), 200);
        // ...with its content moved.
        EXPECT_GT(Differing(still, dragged, 0, 64, 300, 420), 3000);
    }
}

TEST_F(MenuTouchProgramTest, ATapOnASongOpensThatSong) {
    // The musician select's caption is the artist and the title: the first song's is wider
    // than the screen, the second's ends well before the right edge.
    struct Case {
        const char* name;
        int y;
        bool wideCaption;
    } const cases[] = {
        {"song-tap-first.png", kFirstSongY, true},
        {"song-tap-second.png", kSecondSongY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        Run(Tap(180, 160, kRowY(0)) + Tap(380, 100, c.y), 680, c.name, image);
        ASSERT_TRUE(IsMusicianSelect(image));
        const int captionEnd = AccentIn(image, 260, 42, 310, 62);
        if (c.wideCaption) {
            EXPECT_GT(captionEnd, 40);
        } else {
            EXPECT_LT(captionEnd, 5);
        }
    }
}

} // namespace
