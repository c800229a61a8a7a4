// The menus as a player reaches them: the real program on the bundle the build made, driven
// by taps, drags and keys of its live script and read back from the frames it writes. Each
// test is a path a player takes with a finger or a key: back out of the musician select, a
// language chosen once and remembered (after a quit or a kill), the options' bars dragged and
// kept, lists dragged, taps right after a screen opens. Every step waits on what the program
// reports (a screen drawn, a screen taking input, a frame written), never on a fixed frame, so
// the tests hold on a busy machine.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/Look.h"
#include "game/SceneFactory.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using test::Count;
using test::Near;

// The screens, as the program reports them.
constexpr int kLanguageMenu = 12;
constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kHelpMenu = 21;
constexpr int kOptionsMenu = 22;
constexpr int kClaimsToFame = 23;
constexpr int kExtrasMenu = 25;
constexpr int kStatistics = 26;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
// A help page's screen: its row's command less 82 (Introduction 63, Controls 65).
constexpr int kHelpPage(int row) {
    return 63 + row;
}

// Where the main menu's rows are (the list starts at y = 96, rows of 42).
constexpr int kRowY(int row) {
    return 96 + row * 42 + 21;
}
// The rows of a page of rows (extras, help, claims to fame): from y = 64, rows of 44.
constexpr int kPageRowY(int row) {
    return 64 + row * 44 + 20;
}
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
// Below the lists of the pages with a scrollbar: the soft keys' band.
constexpr int kSoftKeysTop = 430;

// Pixels of a region that differ between two frames.
int Differing(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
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
    void TearDown() override {
        program.reset();
        fs::remove_all(folder);
    }

    // Starts the program on the test's data folder (emptied first unless `keepData`); `lang`
    // is the system's language.
    void Start(const std::string& lang = "en_US.UTF-8", bool keepData = false,
               const std::string& arguments = "") {
        program.reset();
        if (!keepData) {
            fs::remove_all(folder / "data");
        }
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / "data";
        setup.lang = lang;
        setup.arguments = "--movie-duration 0 " + arguments;
        setup.shot = folder / "shot.png";
        program = std::make_unique<test::LiveProgram>(setup);
    }
    // Waits for the screen, then takes its frame, kept as an artefact under `name`.
    void Reach(int scene, const char* name, Image& image) {
        ASSERT_TRUE(program->WaitForScene(scene)) << name << ": " << program->ScenesText();
        ASSERT_TRUE(program->Shot(1, image));
        Keep(name);
    }
    // A tap that leads to another screen.
    void TapTo(int x, int y, int scene) {
        ASSERT_TRUE(program->Tap(x, y));
        ASSERT_TRUE(program->WaitForScene(scene)) << "tap at " << x << ", " << y << " for screen "
                                                  << scene << "; " << program->ScenesText();
    }
    void Keep(const char* name) const {
        fs::copy_file(folder / "shot.png", std::string(TARNWICK_ARTEFACT_DIR) + "/" + name,
                      fs::copy_options::overwrite_existing);
    }
    // Quick play from the main menu, then the song at `y`: the musician select.
    void ToMusicianSelect(int y = kFirstSongY) {
        ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
        TapTo(180, kRowY(0), kSongList);
        TapTo(100, y, kMusicianSelect);
    }

    // Text-coloured pixels in a band of the screen.
    static int TextIn(const Image& image, int x0, int y0, int x1, int y1) {
        return Count(image, x0, y0, x1, y1,
                     [](const uint8_t* p) { return Near(p, look::kText, 40); });
    }
    static int AccentIn(const Image& image, int x0, int y0, int x1, int y1) {
        return Count(image, x0, y0, x1, y1,
                     [](const uint8_t* p) { return Near(p, look::kAccent, 50); });
    }

    // The hourglass shown while screens load: its sand in the accent colour in the middle of
    // the screen, in its panel.
    static bool IsHourglass(const Image& image) {
        return AccentIn(image, 136, 208, 184, 272) > 40 &&
               Near(image.At(116, 290), look::kPanel, 24);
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
    // The musician select's caption is the artist and the title: the first song's is wider
    // than the screen, the second's ends well before the right edge.
    static bool HasWideCaption(const Image& image) {
        return AccentIn(image, 260, 42, 310, 62) > 40;
    }

    fs::path folder;
    fs::path bundle;
    std::unique_ptr<test::LiveProgram> program;
};

TEST_F(MenuTouchProgramTest, TheMusicianSelectGoesBackByItsSoftKeyOrTheBackKey) {
    struct Case {
        const char* name;
        bool tap; // the soft key tapped, else the back key
    } const cases[] = {
        {"musician-select-back-tap.png", true},
        {"musician-select-back-key.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ToMusicianSelect();
        Image open;
        ASSERT_TRUE(program->Shot(1, open));
        Keep("musician-select-open.png");
        ASSERT_TRUE(IsMusicianSelect(open));
        // Its back soft key at the bottom right: the button's arrow in the text colour.
        EXPECT_GT(TextIn(open, 256, 447, 320, 480), 30);
        if (c.tap) {
            ASSERT_TRUE(program->Tap(kBackX, kBackY));
        } else {
            ASSERT_TRUE(program->Key("backspace"));
        }
        Image back;
        Reach(kSongList, c.name, back);
        EXPECT_FALSE(IsMusicianSelect(back));
        EXPECT_TRUE(IsSongList(back));
        EXPECT_EQ(program->Quit(), 0);
    }
}

// A language chosen on the first start is remembered whether the program then quits (its close
// saves) or is killed on the main menu that the choice leads to (a crash, a power cut): the
// first main menu saves when it comes in.
TEST_F(MenuTouchProgramTest, ALanguageChosenWhereTheSystemsCannotBeUsedIsRemembered) {
    struct Case {
        const char* lang;
        bool killed; // on the first main menu, else quit
    } const cases[] = {{"C", false}, {"C.UTF-8", false}, {"C", true}};
    for (const Case& c : cases) {
        const char* lang = c.lang;
        SCOPED_TRACE(std::string(lang) + (c.killed ? ", killed" : ", quit"));
        Start(lang);
        Image first;
        Reach(kLanguageMenu, "language-first-start.png", first);
        ASSERT_TRUE(IsLanguageMenu(first));
        // Français, the fourth row; then the main menu.
        ASSERT_TRUE(program->Tap(100, 215));
        Image chosen;
        Reach(kMainMenu, "language-chosen.png", chosen);
        EXPECT_TRUE(IsMainMenu(chosen));
        if (c.killed) {
            ASSERT_TRUE(program->Signal(SIGKILL));
            EXPECT_EQ(program->Wait(), 128 + SIGKILL);
        } else {
            EXPECT_EQ(program->Quit(), 0);
        }
        // The next start goes straight to the main menu.
        Start(lang, true);
        Image again;
        Reach(kMainMenu, "language-next-start.png", again);
        EXPECT_EQ(std::count(program->Scenes().begin(), program->Scenes().end(), kLanguageMenu), 0)
            << program->ScenesText();
        EXPECT_FALSE(IsLanguageMenu(again));
        EXPECT_TRUE(IsMainMenu(again));
        EXPECT_EQ(program->Quit(), 0);
    }
}

TEST_F(MenuTouchProgramTest, TheMusicBarDraggedByAFingerIsKeptAfterARestart) {
    // Lit ticks of the music bar, in the accent colour.
    auto lit = [](const Image& image) {
        return Count(image, kBarLeft, kBarY - 8, kBarRight, kBarY + 8,
                     [](const uint8_t* p) { return Near(p, look::kAccent, 50); });
    };
    Start();
    ASSERT_TRUE(program->WaitForScene(kMainMenu));
    TapTo(180, kRowY(5), kOptionsMenu);
    Image before;
    ASSERT_TRUE(program->Shot(1, before));
    Keep("options-before.png");
    const int full = lit(before);
    ASSERT_GT(full, 300);
    // A finger put on the bar's right end and dragged to near its left end, 10 pixels a frame.
    ASSERT_TRUE(program->Drag(kBarRight - 4, kBarY, kBarLeft + 20, kBarY, 7));
    Image dragged;
    ASSERT_TRUE(program->Shot(2, dragged));
    Keep("options-music-dragged.png");
    EXPECT_LT(lit(dragged), full / 2);
    EXPECT_GT(lit(dragged), 0);
    EXPECT_EQ(program->Quit(), 0);
    // The program starts again on the same data: the options show the music volume dragged to.
    Start("en_US.UTF-8", true);
    ASSERT_TRUE(program->WaitForScene(kMainMenu));
    TapTo(180, kRowY(5), kOptionsMenu);
    Image again;
    ASSERT_TRUE(program->Shot(1, again));
    Keep("options-after-restart.png");
    EXPECT_NEAR(lit(again), lit(dragged), 20);
    EXPECT_EQ(program->Quit(), 0);
}

TEST_F(MenuTouchProgramTest, DragsScrollTheHelpListAndTheStatisticsWithoutOpeningARow) {
    struct Case {
        const char* name;
        int list;     // the screen dragged
        int previous; // the screen ← leads back to
    } const cases[] = {
        {"help", kHelpMenu, kExtrasMenu},
        {"statistics", kStatistics, kClaimsToFame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_TRUE(program->WaitForScene(kMainMenu));
        TapTo(180, kRowY(6), kExtrasMenu);
        if (c.list == kHelpMenu) {
            ASSERT_TRUE(program->Tap(100, kPageRowY(2)));
        } else {
            TapTo(100, kPageRowY(0), kClaimsToFame);
            ASSERT_TRUE(program->Tap(100, kPageRowY(2)));
        }
        // The list drawn, the finger goes down as a person's would, whether or not the screen
        // takes input yet.
        ASSERT_TRUE(program->WaitForShown(c.list)) << program->ScenesText();
        Image still;
        ASSERT_TRUE(program->Shot(1, still));
        Keep((std::string(c.name) + "-still.png").c_str());
        // A finger drawn up the list from near its bottom, 8 pixels a frame, then lifted.
        ASSERT_TRUE(program->Drag(150, 400, 150, 120, 35));
        ASSERT_TRUE(program->WaitForScene(c.list)) << program->ScenesText();
        Image dragged;
        ASSERT_TRUE(program->Shot(2, dragged));
        Keep((std::string(c.name) + "-dragged.png").c_str());
        // The same screen, its title in place...
        EXPECT_LT(Differing(still, dragged, 0, 0, 320, 60), 200);
        // ...with its content moved...
        EXPECT_GT(Differing(still, dragged, 0, 64, 300, 420), 3000);
        // ...and its scrollbar beside the list, not over the soft keys below it.
        EXPECT_EQ(AccentIn(dragged, 300, kSoftKeysTop, 320, 480), 0);
        // Nothing was opened from a row: ← leads straight back to the screen before.
        ASSERT_TRUE(program->Tap(kBackX, kBackY));
        EXPECT_EQ(program->WaitForNextScene(), c.previous) << program->ScenesText();
        EXPECT_EQ(program->Quit(), 0);
    }
}

TEST_F(MenuTouchProgramTest, ATapOnASongOpensThatSong) {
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
        Start();
        ToMusicianSelect(c.y);
        Image image;
        ASSERT_TRUE(program->Shot(1, image));
        Keep(c.name);
        ASSERT_TRUE(IsMusicianSelect(image));
        EXPECT_EQ(HasWideCaption(image), c.wideCaption);
        EXPECT_EQ(program->Quit(), 0);
    }
}

// A screen that stands drawn takes a tap made before it takes input, once it does: the tap
// selects what is drawn under it. A tap made while the screen before it still closes is
// dropped: it opens nothing on the new screen.
TEST_F(MenuTouchProgramTest, ATapOnAScreenJustDrawnSelectsWhatItShows) {
    struct Case {
        const char* name;
        int x, y; // the tap, the moment the screen stands drawn
        int drawn;
        int opened;
    } const cases[] = {
        // Back from the musician select, the first song of the song list again.
        {"song-list", 100, kFirstSongY, kSongList, kMusicianSelect},
        // The help list just opened from the extras: its third row, Controls.
        {"help", 100, kPageRowY(2), kHelpMenu, kHelpPage(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (c.drawn == kSongList) {
            ToMusicianSelect();
            ASSERT_TRUE(program->Tap(kBackX, kBackY));
        } else {
            ASSERT_TRUE(program->WaitForScene(kMainMenu));
            TapTo(180, kRowY(6), kExtrasMenu);
            ASSERT_TRUE(program->Tap(100, kPageRowY(2)));
        }
        ASSERT_TRUE(program->WaitForShown(c.drawn)) << program->ScenesText();
        ASSERT_TRUE(program->Tap(c.x, c.y));
        ASSERT_TRUE(program->WaitForScene(c.drawn)) << program->ScenesText();
        EXPECT_EQ(program->WaitForNextScene(), c.opened) << program->ScenesText();
        Image opened;
        ASSERT_TRUE(program->Shot(1, opened));
        Keep((std::string("tap-when-drawn-") + c.name + ".png").c_str());
        if (c.opened == kMusicianSelect) {
            EXPECT_TRUE(HasWideCaption(opened)) << "not the first song";
        }
        EXPECT_EQ(program->Quit(), 0);
    }

    // Extras, Help, and at once a tap where the help list's first row will be, while the
    // extras still close: the help list comes and stays.
    Start();
    ASSERT_TRUE(program->WaitForScene(kMainMenu));
    TapTo(180, kRowY(6), kExtrasMenu);
    ASSERT_TRUE(program->Tap(100, kPageRowY(2)));
    ASSERT_TRUE(program->Tap(100, kPageRowY(0)));
    ASSERT_TRUE(program->WaitForScene(kHelpMenu)) << program->ScenesText();
    ASSERT_TRUE(program->Tap(kBackX, kBackY));
    EXPECT_EQ(program->WaitForNextScene(), kExtrasMenu) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
}

// A screen whose package comes slowly (every load waits two seconds from its request, as from
// a busy disk, while the frames go on) shows the hourglass while it loads. A tap made then
// touches nothing of the screen to come and opens nothing; the first tap made once the
// screen stands drawn opens the row under it.
TEST_F(MenuTouchProgramTest, AScreenThatLoadsSlowlyShowsTheHourglassAndTakesATapOnceDrawn) {
    Start("en_US.UTF-8", false, "--load-latency 2000");
    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();
    TapTo(180, kRowY(6), kExtrasMenu);
    ASSERT_TRUE(program->Tap(100, kPageRowY(0)));
    // Frames a few ticks apart until the hourglass shows (the extras close first).
    Image frame;
    bool loading = false;
    for (int i = 0; i < 400 && !loading; ++i) {
        ASSERT_TRUE(program->Shot(3, frame));
        loading = IsHourglass(frame);
    }
    ASSERT_TRUE(loading) << "no hourglass while claims to fame loads";
    Keep("slow-load-hourglass.png");
    // A tap on the second row's place while it loads; the next frame still shows the
    // hourglass, so the tap came before the screen.
    ASSERT_TRUE(program->Tap(100, kPageRowY(1)));
    ASSERT_TRUE(program->Shot(1, frame));
    ASSERT_TRUE(IsHourglass(frame)) << "the screen came before the tap made while it loaded";
    ASSERT_TRUE(program->WaitForShown(kClaimsToFame)) << program->ScenesText();
    Image drawn;
    ASSERT_TRUE(program->Shot(1, drawn));
    Keep("slow-load-drawn.png");
    EXPECT_FALSE(IsHourglass(drawn));
    EXPECT_GT(TextIn(drawn, 20, 64, 300, 196), 300) << "its rows are not drawn";
    // The first tap once it stands drawn: the third row, the statistics.
    ASSERT_TRUE(program->Tap(100, kPageRowY(2)));
    ASSERT_TRUE(program->WaitForScene(kClaimsToFame)) << program->ScenesText();
    EXPECT_EQ(program->WaitForNextScene(), kStatistics) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
}

} // namespace
