// The real program in a real window, as players at one computer meet it: a virtual display
// (Xvfb) with a window manager (openbox), the pointer moved and clicked by xdotool and the
// window's pixels read from the display. A window maximized or resized to another shape shows
// the whole screen scaled to fit it, and a click acts on the row drawn under the pointer (a
// click beside the picture does nothing); one click into a window without the focus acts on
// it; two programs' windows open apart, and one uncovered shows its own picture again at once,
// whatever its program is doing; and a display that goes away under the program (a logout, a
// server that crashes) ends it by itself within seconds, after the save its close makes. Where
// no virtual display can run (Xvfb, openbox or xdotool missing, or the display does not start)
// the tests say so and are skipped.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/SceneFactory.h"
#include "host/GLSurface.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 480;
// The screens, as the program reports them.
constexpr int kLanguageMenu = 12;
constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kLocalBand = 17;
constexpr int kOptionsMenu = 22;
constexpr int kExtrasMenu = 25;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kInstrumentScene = 82;
// The language menu's rows (Deutsch, English, Español, Français, Italiano), from y = 64, rows
// of 44; the main menu's rows, from y = 96, rows of 42 (Local Band the third).
constexpr int LanguageRowY(int row) {
    return 64 + row * 44 + 20;
}
constexpr int MainRowY(int row) {
    return 96 + row * 42 + 21;
}
constexpr int kRowX = 160;
// The ✓ soft key of a message, at the bottom left.
constexpr int kSelectX = 32, kSelectY = 463;
// The road into a song by the script's taps: the first song, the guitar, easy.
constexpr int kSongRowX = 100, kSongRowY = 135;
constexpr int kGuitarRowX = 60, kGuitarRowY = 285;
constexpr int kEasyRowX = 185, kEasyRowY = 249;

// Where the picture stands in a window: the box of its pixels that are not the bars' black
// (the language menu's ground reaches every edge of the screen).
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    // The window's point that shows the screen's point (x, y).
    int X(int x) const { return left + (2 * x + 1) * width / (2 * kScreenWidth); }
    int Y(int y) const { return top + (2 * y + 1) * height / (2 * kScreenHeight); }
};
Box PictureIn(const Image& window) {
    int left = window.width, top = window.height, right = -1, bottom = -1;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const uint8_t* p = window.At(x, y);
            if (std::max({p[0], p[1], p[2]}) > 6) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

// The texts of the main menu's rows: its white pixels, which the scene moving behind them
// never has.
std::vector<bool> RowTexts(const Image& screen) {
    std::vector<bool> mask;
    for (int y = MainRowY(0) - 21; y < MainRowY(7) + 21; ++y) {
        for (int x = 40; x < 280; ++x) {
            const uint8_t* p = screen.At(x, y);
            mask.push_back(p[0] > 200 && p[1] > 200 && p[2] > 200);
        }
    }
    return mask;
}
// How many text pixels the two frames do not share, as a share of the text of `expected`.
double TextDifference(const Image& expected, const Image& seen) {
    const std::vector<bool> a = RowTexts(expected);
    const std::vector<bool> b = RowTexts(seen);
    size_t text = 0, differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        text += a[i] ? 1 : 0;
        differing += a[i] != b[i] ? 1 : 0;
    }
    return text == 0 ? 1.0 : static_cast<double>(differing) / text;
}

// The share of the pixels of two pictures of one size that differ.
double DifferingShare(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) {
        return 1.0;
    }
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            differing += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

// A window's place on the screen, inside its frame.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    std::string Text() const {
        return std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(x) +
               ", " + std::to_string(y);
    }
};

class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = display.Start();
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        folder = test::FreshTestFolder("tarnwick_window");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }

    void TearDown() override {
        programs.clear();
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }

    struct Program {
        std::unique_ptr<test::LiveProgram> live;
        fs::path data;
        fs::path errors;
        std::string window;
        std::string Errors() const {
            std::ifstream in(errors);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
    };

    // A program in a window of the display (or headless), with its own data folder.
    Program& Start(const std::string& lang, bool windowed = true, const std::string& name = "") {
        const std::string index = name.empty() ? std::to_string(started++) : name;
        auto p = std::make_unique<Program>();
        p->data = folder / ("data-" + index);
        p->errors = folder / ("errors-" + index + ".txt");
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = p->data;
        setup.lang = lang;
        setup.display = windowed ? display.Name() : "";
        setup.arguments = "--movie-duration 0";
        setup.errors = p->errors;
        setup.shot = folder / ("shot-" + index + ".png");
        p->live = std::make_unique<test::LiveProgram>(setup);
        programs.push_back(std::move(p));
        Program& program = *programs.back();
        if (windowed) {
            program.window = display.WindowOf(program.live->Pid());
        }
        return program;
    }

    // The main menu as a program started in `lang` shows it: the reference of a language.
    void MainMenuIn(const std::string& lang, Image& image) {
        Program& p = Start(lang, false, "reference-" + lang);
        ASSERT_TRUE(p.live->WaitForShown(kMainMenu)) << p.live->ScenesText();
        ASSERT_TRUE(p.live->Shot(40, image));
        EXPECT_EQ(p.live->Quit(), 0);
    }

    // A player clicks the window at its point (x, y).
    void Click(const Program& p, int x, int y) {
        ASSERT_EQ(display
                      .X("mousemove --sync --window " + p.window + " " + std::to_string(x) + " " +
                         std::to_string(y) + " click 1")
                      .first,
                  0);
    }
    // The window's size inside its frame, once it is no longer `before`.
    void WaitForSize(const Program& p, int beforeWidth, int beforeHeight, int& width, int& height) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(display.SizeOf(p.window, width, height));
            if (width != beforeWidth || height != beforeHeight) {
                return;
            }
            p.live->Advance(5);
        }
        FAIL() << "the window kept its size " << width << " x " << height;
    }

    // The window's place on the screen.
    Rect PlaceOf(const Program& p) const {
        Rect r;
        const std::string shell = display.X("getwindowgeometry --shell " + p.window).second;
        for (const auto& [name, value] : {std::pair<const char*, int*>{"X=", &r.x},
                                          {"Y=", &r.y},
                                          {"WIDTH=", &r.width},
                                          {"HEIGHT=", &r.height}}) {
            const size_t at = shell.find(std::string("\n") + name);
            if (at != std::string::npos) {
                *value = std::atoi(shell.c_str() + at + 1 + std::strlen(name));
            }
        }
        return r;
    }

    test::VirtualDisplay display;
    fs::path folder;
    fs::path bundle;
    std::vector<std::unique_ptr<Program>> programs;
    int started = 0; // programs started: each has a data folder of its own
};

TEST_F(WindowProgramTest, AClickActsOnTheRowDrawnUnderItInAWindowOfAnySize) {
    Image german;
    Image italian;
    Image spanish;
    ASSERT_NO_FATAL_FAILURE(MainMenuIn("de_DE.UTF-8", german));
    ASSERT_NO_FATAL_FAILURE(MainMenuIn("it_IT.UTF-8", italian));
    ASSERT_NO_FATAL_FAILURE(MainMenuIn("es_ES.UTF-8", spanish));
    ASSERT_GT(TextDifference(german, italian), 0.3) << "the languages' menus cannot be told apart";
    struct Case {
        const char* name;
        const char* shape; // xdotool's steps on the window, "maximize" by its title bar
        int row;           // of the language menu
        const Image* chosen;
    } const cases[] = {
        {"maximized", "maximize", 0, &german},
        {"wide", "windowsize --sync %s 760 360", 4, &italian},
        {"narrow", "windowsize --sync %s 250 660", 2, &spanish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program& p = Start("C");
        ASSERT_FALSE(p.window.empty());
        ASSERT_TRUE(p.live->WaitForScene(kLanguageMenu)) << p.live->ScenesText();
        // At the screen's size the window shows the program's frame as it drew it, pixel for
        // pixel (the language menu stands still): none older, none half drawn.
        Image frame;
        ASSERT_TRUE(p.live->Shot(10, frame));
        Image shown;
        ASSERT_TRUE(display.Capture(p.window, shown));
        EXPECT_LT(DifferingShare(frame, shown), 0.001)
            << DifferingShare(frame, shown) * 100.0 << " % of the pixels differ";
        if (std::string(c.shape) == "maximize") {
            // A double click on the title bar, as players maximize a window.
            ASSERT_EQ(display
                          .X("mousemove --sync --window " + p.window +
                             " 100 0 mousemove_relative --sync -- 0 -8 click --repeat 2 "
                             "--delay 120 1")
                          .first,
                      0);
        } else {
            char steps[128];
            std::snprintf(steps, sizeof steps, c.shape, p.window.c_str());
            ASSERT_EQ(display.X(steps).first, 0);
        }
        int width = 0;
        int height = 0;
        ASSERT_NO_FATAL_FAILURE(WaitForSize(p, kScreenWidth, kScreenHeight, width, height));
        p.live->Advance(40);

        // The whole screen, scaled to fit the window keeping its shape, stands in its middle.
        Image window;
        ASSERT_TRUE(display.Capture(p.window, window));
        ASSERT_EQ(window.width, width);
        WritePng(std::string(TARNWICK_ARTEFACT_DIR) + "/window-" + c.name + ".png", window.rgba,
                 window.width, window.height);
        const Box picture = PictureIn(window);
        EXPECT_NEAR(picture.width * kScreenHeight, picture.height * kScreenWidth, 2 * kScreenHeight)
            << picture.width << " x " << picture.height << " in " << width << " x " << height;
        EXPECT_TRUE(std::abs(picture.width - width) <= 1 || std::abs(picture.height - height) <= 1)
            << picture.width << " x " << picture.height << " in " << width << " x " << height;
        EXPECT_NEAR(picture.left, width - picture.left - picture.width, 1);
        EXPECT_NEAR(picture.top, height - picture.top - picture.height, 1);

        // A click beside the picture, on a row's line, does nothing.
        const int y = picture.Y(LanguageRowY(c.row));
        if (picture.left > 4) {
            Click(p, picture.left / 2, y);
        } else {
            Click(p, picture.X(kRowX), picture.top / 2);
        }
        p.live->Advance(60);
        EXPECT_EQ(p.live->Current(), kLanguageMenu) << p.live->ScenesText();

        // A click on the drawn row chooses its language.
        Click(p, picture.X(kRowX), y);
        ASSERT_TRUE(p.live->WaitForShown(kMainMenu)) << p.live->ScenesText();
        Image chosen;
        ASSERT_TRUE(p.live->Shot(40, chosen));
        EXPECT_LT(TextDifference(*c.chosen, chosen), 0.05)
            << "the main menu is not in the language of the row clicked";
        ASSERT_TRUE(p.live->WaitForScene(kMainMenu));

        // On the main menu, a click on the drawn Local Band row opens it.
        Click(p, picture.X(kRowX), picture.Y(MainRowY(2)));
        ASSERT_TRUE(p.live->WaitForScene(kLocalBand)) << p.live->ScenesText();
        EXPECT_EQ(p.live->Quit(), 0);
        programs.clear();
    }
}

// Two programs, each with its own data folder: the window manager places the second window
// beside the first, and the second takes the focus. The first, whose program waits for the
// focus on its main menu, is covered by the second window and uncovered, twice: each time it
// shows its own picture again at once, read back from the display, with no click. Then one
// click on a row of a window without the focus acts on that row, in each window in turn.
TEST_F(WindowProgramTest,
       TwoWindowsOpenApartAndOneWithoutTheFocusShowsItsOwnPictureAndTakesAClick) {
    Program& first = Start("en_US.UTF-8");
    ASSERT_FALSE(first.window.empty());
    ASSERT_TRUE(first.live->WaitForScene(kMainMenu)) << first.live->ScenesText();
    Program& second = Start("en_US.UTF-8");
    ASSERT_FALSE(second.window.empty());
    ASSERT_TRUE(second.live->WaitForScene(kMainMenu)) << second.live->ScenesText();
    ASSERT_EQ(display.Focused(), second.window);
    const Rect firstPlace = PlaceOf(first);
    const Rect secondPlace = PlaceOf(second);
    ASSERT_FALSE(firstPlace.Overlaps(secondPlace))
        << "the second window opened over the first: " << firstPlace.Text() << " and "
        << secondPlace.Text();

    // The first window's own picture: its main menu, as it stood when the focus went.
    Image own;
    ASSERT_TRUE(display.Capture(first.window, own));
    Image other;
    ASSERT_TRUE(display.Capture(second.window, other));
    ASSERT_LT(TextDifference(other, own), 0.05) << "the first window does not show its main menu";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("covered and uncovered, round " + std::to_string(round));
        // The second window moved over most of the first: the display shows it there.
        ASSERT_EQ(display
                      .X("windowmove --sync " + second.window + " " +
                         std::to_string(firstPlace.x + 40) + " " +
                         std::to_string(firstPlace.y + 60))
                      .first,
                  0);
        Image covered;
        ASSERT_TRUE(second.live->WaitFor(
            [&] {
                return display.Capture(first.window, covered) && TextDifference(own, covered) > 0.3;
            },
            400, 5))
            << "the second window does not cover the first";
        // Moved back aside: the first window shows its own picture again, by itself.
        ASSERT_EQ(display
                      .X("windowmove --sync " + second.window + " " +
                         std::to_string(secondPlace.x) + " " + std::to_string(secondPlace.y))
                      .first,
                  0);
        Image again;
        EXPECT_TRUE(second.live->WaitFor(
            [&] {
                return display.Capture(first.window, again) && DifferingShare(own, again) < 0.002;
            },
            400, 5))
            << "the uncovered window shows something else: " << DifferingShare(own, again) * 100.0
            << " % of its pixels differ from its picture";
        WritePng(std::string(TARNWICK_ARTEFACT_DIR) + "/window-uncovered-" + std::to_string(round) +
                     ".png",
                 again.rgba, again.width, again.height);
        EXPECT_NE(display.Focused(), first.window);
    }

    struct Step {
        Program* program;
        int row;
        int scene;
    } const steps[] = {{&first, 5, kOptionsMenu}, {&second, 6, kExtrasMenu}};
    for (const Step& step : steps) {
        Program& p = *step.program;
        SCOPED_TRACE(&p == &first ? "first" : "second");
        ASSERT_NE(display.Focused(), p.window);
        // One click on the row: the window takes the focus (its program runs again) and the
        // row opens its screen.
        Click(p, kRowX, MainRowY(step.row));
        for (int i = 0; i < 100 && display.Focused() != p.window; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(display.Focused(), p.window);
        EXPECT_TRUE(p.live->WaitForScene(step.scene, 400))
            << "the click that gave the window the focus was lost: " << p.live->ScenesText();
    }
}

// The display's server ends under a program at its main menu (shut down, as at a logout) and in
// the middle of a song (killed, as a crash): the program ends by itself within seconds, saying
// why, and the language chosen in its run is read by the next start. The first main menu saves
// the language, but a folder then stands at each save file's path: that save fails (the menu
// tells so) and keeps the change, and the folders go just before the display does, so that
// only the close's own save can write it.
TEST_F(WindowProgramTest, AProgramWhoseDisplayGoesAwayEndsByItselfAfterItsSave) {
    struct Case {
        const char* name;
        int signal; // to the X server
        bool inSong;
    } const cases[] = {
        {"main menu, the server shut down", SIGTERM, false},
        {"in a song, the server killed", SIGKILL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (display.Name().empty()) {
            const std::string why = display.Start();
            ASSERT_EQ(why, "");
        }
        Program& p = Start("C");
        ASSERT_FALSE(p.window.empty());
        std::vector<std::string> told;
        p.live->OnReport([&told](const std::string& line) {
            if (line.rfind("popup ", 0) == 0) {
                told.push_back(line.substr(6));
            }
        });
        ASSERT_TRUE(p.live->WaitForScene(kLanguageMenu)) << p.live->ScenesText();
        const fs::path saves[] = {p.data / "a1", p.data / "a2"};
        for (const fs::path& save : saves) {
            fs::create_directories(save / "kept");
        }
        ASSERT_TRUE(p.live->Tap(kRowX, LanguageRowY(1))); // English
        ASSERT_TRUE(p.live->WaitForScene(kMainMenu)) << p.live->ScenesText();
        ASSERT_TRUE(p.live->WaitFor([&] { return !told.empty(); }, 200))
            << "the first main menu's save did not fail";
        EXPECT_NE(told.front().find("could not be saved"), std::string::npos) << told.front();
        // ✓ closes the message once it has opened.
        p.live->Advance(60);
        ASSERT_TRUE(p.live->Tap(kSelectX, kSelectY));
        p.live->Advance(60);
        if (c.inSong) {
            ASSERT_TRUE(p.live->Tap(kRowX, MainRowY(0)));
            ASSERT_TRUE(p.live->WaitForScene(kSongList)) << p.live->ScenesText();
            p.live->Advance(50);
            ASSERT_TRUE(p.live->Tap(kSongRowX, kSongRowY));
            ASSERT_TRUE(p.live->WaitForScene(kMusicianSelect)) << p.live->ScenesText();
            p.live->Advance(50);
            ASSERT_TRUE(p.live->Tap(kGuitarRowX, kGuitarRowY));
            // The difficulty list opens with an animation: its row is tapped until the song
            // loads.
            for (int i = 0; i < 10 && p.live->Current() == kMusicianSelect; ++i) {
                p.live->Advance(80);
                ASSERT_TRUE(p.live->Tap(kEasyRowX, kEasyRowY));
                p.live->Advance(20);
            }
            ASSERT_TRUE(p.live->WaitFor(
                [&] {
                    return p.live->Current() == kInstrumentScene &&
                           p.live->SongTime() != test::LiveProgram::kNoSongTime &&
                           p.live->SongTime() > 2000;
                },
                4000))
                << p.live->ScenesText();
        } else {
            p.live->Advance(60);
        }
        for (const fs::path& save : saves) {
            ASSERT_TRUE(fs::is_directory(save / "kept"))
                << "a save came before the close: the close's own is not seen";
            fs::remove_all(save);
        }

        display.StopServer(c.signal);
        const auto lost = std::chrono::steady_clock::now();
        // It ends by itself: its output ends (the process is gone) within seconds.
        while (p.live->ReadAvailable() &&
               std::chrono::steady_clock::now() - lost < std::chrono::seconds(15)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto took = std::chrono::steady_clock::now() - lost;
        EXPECT_LT(took, std::chrono::seconds(4))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        if (took >= std::chrono::seconds(15)) {
            p.live->Signal(SIGKILL);
        }
        EXPECT_EQ(p.live->Wait(), 1) << "the program did not end by itself\n" << p.Errors();
        const std::string errors = p.Errors();
        EXPECT_NE(errors.find("the connection to the display"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("did not close"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("could not be saved"), std::string::npos) << errors;

        // The next start reads the language its close saved: no language menu.
        const fs::path data = p.data;
        programs.clear();
        test::ProgramSetup again;
        again.program = TARNWICK_PROGRAM;
        again.bundle = bundle;
        again.data = data;
        again.lang = "C";
        again.arguments = "--report-screens --frames 400";
        const test::ProgramRun run = test::RunProgram(again);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("scene " + std::to_string(kMainMenu)), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("scene " + std::to_string(kLanguageMenu)), std::string::npos)
            << "the language chosen was not saved at the close\n"
            << run.output;
        display.Stop(); // the next case starts a new one
    }
}

} // namespace
