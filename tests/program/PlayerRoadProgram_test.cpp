// The road a player takes, on the real program and its built bundle, driven only by touches at
// screen positions and by keys written to its live script (standard input); each screen is
// read back from the frame the program writes on a "shot" step. A first start with no language
// of the system opens the language menu; then the main menu, Quick Play, a song, an
// instrument, a difficulty, the song played by the autoplay cheat (its code typed), the pause
// button and Resume, the results; ← (the bottom right soft key) leads back from each screen
// to the main menu; the Options' Music bar is dragged and read back after a restart on the same
// data folder; Help and Statistics are scrolled by a drag. The road waits on what the program
// reports (a screen taking input, a frame written), and on the pixels only where a screen
// changes in place (a list opened on it, a popup). A crash, a screen that does not come (a
// stuck screen) or a popup's pixels left on the screen after it closed fail the road. The
// frames are kept in the build's artefacts folder as player-road-*.png.
//
// Every run notes the entries the game's type-checked getters read, in a file of its own in
// the build's folder of entry reads (TARNWICK_ENTRY_READS_DIR); the last test looks every one
// of those reads up in every language of the built bundle, so an entry that the code reads and
// the bundle lacks (or holds with another class) fails here, wherever the read was added. The
// tests run apart (ctest runs the check after the others, which it needs).

#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "bench/FrameTimesTable.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "game/SceneFactory.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "tests/support/GLContext.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/OggPages.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"
#include "tools/bundle/Content.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using Check = std::function<bool(const Image&)>;

// A guard against a hang, in frames of the program (15 ms each): a song at autoplay takes this
// long at most (a screen takes test::LiveProgram::kScreenGuardFrames).
constexpr int64_t kSongGuardFrames = 20000;
// A popup's opening animation, with a margin.
constexpr int64_t kOpeningFrames = 36;
// A screen stands still when fewer pixels than this change over 5 frames; a screen that keeps
// moving (a stage, a highway) is taken as it is after this many frames.
constexpr int kStillPixels = 1500;
constexpr int64_t kStillGuardFrames = 150;

// Places a player touches.
constexpr int kBackX = 288; // the ← soft key
constexpr int kBackY = 463;
constexpr int kSelectX = 32; // the ✓ soft key
constexpr int kSelectY = 463;
constexpr int kMenuRowX = 160; // the main menu's rows start at y 96, rows of 42
constexpr int kQuickPlayY = 96 + 21;
constexpr int kOptionsY = 96 + 5 * 42 + 21;
constexpr int kExtrasY = 96 + 6 * 42 + 21;
constexpr int kGuitarX = 60, kGuitarY = 285; // the musician select's guitar row
constexpr int kVocalsX = 60, kVocalsY = 397;
constexpr int kEasyX = 185, kEasyY = 249;     // the difficulty list's easy row
constexpr int kPauseX = 32, kPauseY = 463;    // the game scene's pause button
constexpr int kResumeX = 160, kResumeY = 152; // the pause menu's rows
constexpr int kQuitSongX = 160, kQuitSongY = 327;
constexpr int kYesX = 160, kYesY = 388;             // the question's Yes
constexpr int kPlayAgainX = 160, kPlayAgainY = 359; // the results' rows
constexpr int kContinueX = 160, kContinueY = 319;

using test::Count;

// What the program may read from the tap on a song's difficulty to the song-not-loaded popup
// when a stream of the song is refused: the loading screen's packages, the song's other
// streams, and of the refused stream the part read before it is refused (0.5 MB in all here;
// the 58 MB stream read whole would pass this many times over).
constexpr long long kRefusedWithinBytes = 8LL * 1000 * 1000;

// The bytes a process has read so far, from files and sockets alike ("rchar" of
// /proc/<pid>/io); -1 when it cannot be told.
long long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string field; io >> field;) {
        long long value = -1;
        if (!(io >> value)) {
            return -1;
        }
        if (field == "rchar:") {
            return value;
        }
    }
    return -1;
}

bool Same(const uint8_t* a, const uint8_t* b, int tolerance = 6) {
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

bool Light(const uint8_t* p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
bool Orange(const uint8_t* p) {
    return p[0] > 180 && p[1] > 110 && p[1] < 200 && p[2] < 90;
}

// A list screen of `rows` row panels (64 + 44 k) over the plain background, with its title's
// rule in the accent colour.
Check ListScreen(int rows) {
    return [rows](const Image& image) {
        const uint8_t* panel = image.At(300, 84);
        const uint8_t* background = image.At(310, 84);
        if (Same(panel, background, 3)) {
            return false;
        }
        for (int k = 1; k < rows; ++k) {
            if (!Same(image.At(300, 84 + 44 * k), panel)) {
                return false;
            }
        }
        return !Same(image.At(300, 84 + 44 * rows), panel) &&
               Count(image, 200, 38, 320, 44, Orange) > 100;
    };
}

// The main menu: its title in white on the top band, the Quick Play row's white text.
bool IsMainMenu(const Image& image) {
    return Count(image, 80, 34, 240, 64, Light) > 100 &&
           Count(image, 100, 105, 220, 130, Light) > 80 &&
           Count(image, 200, 38, 320, 44, Orange) < 20;
}
// The song list: the sorter bar's caption in the accent colour.
bool IsSongList(const Image& image) {
    return Count(image, 100, 40, 220, 70, Orange) > 30 && Count(image, 80, 34, 240, 64, Light) < 60;
}
// The musician select: its heading in the accent colour at the top, the musicians below it.
bool IsMusicianSelect(const Image& image) {
    return Count(image, 40, 8, 280, 28, Orange) > 100 &&
           Count(image, 40, 80, 280, 200, [](const uint8_t* p) {
               return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80;
           }) > 2000;
}
// The difficulty list open on it: its panel with the Easy row's white text.
bool IsDifficultyList(const Image& image) {
    return IsMusicianSelect(image) && Count(image, 160, 238, 230, 260, Light) > 40;
}
// The instruments' game scene: the play line's red and yellow buttons near the bottom.
bool IsGameScene(const Image& image) {
    const auto red = [](const uint8_t* p) { return p[0] > 180 && p[1] < 150 && p[2] < 150; };
    const auto yellow = [](const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 150; };
    return Count(image, 95, 395, 140, 415, red) > 100 &&
           Count(image, 175, 395, 220, 415, yellow) > 100;
}
// The results of a song: the title panel at the top with the song's name in the accent
// colour, the rows Continue, Play again and Another song in white.
bool IsResults(const Image& image) {
    return !Same(image.At(160, 95), image.At(160, 240), 4) &&
           Count(image, 60, 55, 260, 80, Orange) > 60 &&
           Count(image, 40, 310, 140, 330, Light) > 60 &&
           Count(image, 40, 350, 140, 370, Light) > 60;
}
// The results, dimmed a little under a reward bar over their bottom rows: the song's name in a
// warm colour at the top, the bar's accent-coloured top edge across the screen.
bool IsResultsUnderRewardBar(const Image& image) {
    const auto warm = [](const uint8_t* p) { return p[0] > 100 && p[0] > p[2] + 60; };
    return !IsResults(image) && Count(image, 60, 55, 260, 80, warm) > 60 &&
           Count(image, 0, 340, 320, 360, Orange) > 250;
}
// A screen dimmed under a popup: its background far darker than the plain one.
bool IsDimmed(const Image& image) {
    const uint8_t* p = image.At(160, 250);
    return p[0] + p[1] + p[2] < 20 && !IsResults(image);
}
// The song-not-loaded popup: a bar over the bottom of the dimmed loading screen, its accent
// coloured top edge and its line of light text above the ✓ soft key.
bool IsSongNotLoaded(const Image& image) {
    return Count(image, 0, 372, 320, 384, Orange) > 250 &&
           Count(image, 0, 405, 320, 430, Light) > 100 && Count(image, 0, 36, 320, 48, Orange) == 0;
}
// The main menu dimmed under a message in a bar over its lower part: the bar's text in light
// lines below its accent-coloured top edge.
constexpr int kMessageTop = 320, kMessageBottom = 440;
bool IsMainMenuUnderMessage(const Image& image) {
    return !IsMainMenu(image) && Count(image, 80, 34, 240, 64, Light) < 20 &&
           Count(image, 0, 280, 320, 340, Orange) > 250 &&
           Count(image, 0, kMessageTop, 320, kMessageBottom, Light) > 300;
}
// A warning in a bar over the bottom of the screen: its dark red under light text.
bool IsUnderWarning(const Image& image) {
    const auto red = [](const uint8_t* p) {
        return p[0] > 55 && p[0] < 90 && p[1] < 45 && p[2] < 50 && p[0] > p[1] + 25;
    };
    return Count(image, 0, 400, 320, 440, red) > 5000 &&
           Count(image, 0, 380, 320, 445, Light) > 100;
}
// The pause menu: its title in the accent colour over its panel, no play line.
bool IsPauseMenu(const Image& image) {
    return !IsGameScene(image) &&
           Count(image, 100, 75, 220, 105, [](const uint8_t* p) { return p[0] > p[2] + 40; }) > 30;
}
bool IsPassedResults(const Image& image) {
    const uint8_t* panel = image.At(160, 90);
    return IsResults(image) && panel[2] > panel[0];
}
// The number of lit segments of the Options' Music bar.
int MusicBarLit(const Image& image) {
    return Count(image, 190, 78, 290, 96, Orange);
}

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
constexpr int kPauseMenu = 39;
constexpr int kResults = 43;
constexpr int kVocalScene = 81;
constexpr int kInstrumentScene = 82;
constexpr int kOptionsHelpPage = 74; // the help list's last row, Options

class PlayerRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_player_road");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        fs::create_directories(TARNWICK_ENTRY_READS_DIR);
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }
    void TearDown() override {
        program.reset();
        fs::remove_all(folder);
    }

    // Starts the program on the test's data folder (kept from one start to the next); its
    // reads go to a file of the folder of entry reads named after the test and the start.
    void Start(const std::string& lang) {
        program.reset();
        ++runs;
        const fs::path reads =
            fs::path(TARNWICK_ENTRY_READS_DIR) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(runs) + ".txt");
        fs::remove(reads);
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / "data";
        setup.lang = lang;
        setup.environment = "TARNWICK_ENTRY_READS='" + reads.string() + "'";
        setup.arguments = "--movie-duration 300" + moreArguments;
        setup.shot = folder / "shot.png";
        setup.errors = errors;
        program = std::make_unique<test::LiveProgram>(setup);
    }

    // Keeps the frame last taken as player-road-<n>-<name>.png; its path.
    std::string Keep(const char* name) {
        char file[64];
        std::snprintf(file, sizeof file, "player-road-%02d-%s.png", ++shots, name);
        const std::string path = std::string(TARNWICK_ARTEFACT_DIR) + "/" + file;
        fs::copy_file(folder / "shot.png", path, fs::copy_options::overwrite_existing);
        return path;
    }

    // Waits for the screen to take input and checks it by its pixels (a screen that is still
    // moving into its look, a song's intro, is waited for); keeps its frame. False (with the
    // frame kept) when the program ended, the screen never came or it never looked right.
    bool Reach(const char* name, int scene, const Check& check,
               int64_t guard = test::LiveProgram::kScreenGuardFrames) {
        if (program->WaitForScene(scene, guard)) {
            return Look(name, check);
        }
        if (program->Shot(1, screen)) {
            ADD_FAILURE() << "stuck: " << name << " (screen " << scene << ") did not come within "
                          << guard << " frames; the last frame is " << Keep(name) << "; "
                          << program->ScenesText();
        } else {
            ADD_FAILURE() << "the program ended on the way to " << name << "; "
                          << program->ScenesText();
        }
        return false;
    }
    // The screen that has just taken input, checked by its pixels as Reach does.
    bool Look(const char* name, const Check& check) {
        if (!program->Shot(1, screen)) {
            ADD_FAILURE() << "the program ended on " << name << "; " << program->ScenesText();
            return false;
        }
        if (!check(screen)) {
            return WaitFor(name, check);
        }
        Keep(name);
        return true;
    }
    // A tap that leads to another screen.
    bool TapTo(int x, int y, const char* name, int scene, const Check& check,
               int64_t guard = test::LiveProgram::kScreenGuardFrames) {
        if (!program->Tap(x, y)) {
            ADD_FAILURE() << "the program ended at the tap for " << name;
            return false;
        }
        return Reach(name, scene, check, guard);
    }

    // Waits, frame by frame, for a change drawn on the screen in place (a list opened on it,
    // a popup, a scrolled list); keeps it as player-road-<n>-<name>.png. False (with the frame
    // kept) when the program ended or the change never came.
    bool WaitFor(const char* name, const Check& check,
                 int64_t guard = test::LiveProgram::kScreenGuardFrames) {
        const int64_t start = program->Frame();
        for (;;) {
            if (!program->Shot(5, screen)) {
                ADD_FAILURE() << "the program ended while waiting for " << name;
                return false;
            }
            bool came = check(screen);
            if (came) {
                // A person touches what changed once it stands still: a popup has ended its
                // opening animation (433 ms at most), a list its glide.
                if (!program->Shot(kOpeningFrames, screen)) {
                    ADD_FAILURE() << "the program ended on " << name;
                    return false;
                }
                came = check(screen);
                // A screen that keeps moving (a stage) is taken at its last frame that passed
                // the check.
                Image lastGood = screen;
                for (int64_t waited = 0; came && waited < kStillGuardFrames; waited += 5) {
                    const Image before = screen;
                    if (!program->Shot(5, screen)) {
                        ADD_FAILURE() << "the program ended on " << name;
                        return false;
                    }
                    if (!check(screen)) {
                        continue;
                    }
                    lastGood = screen;
                    if (Count(screen, 0, 0, 320, 480, [&](const uint8_t* p) {
                            const size_t at = static_cast<size_t>(p - screen.rgba.data());
                            return !Same(p, &before.rgba[at], 2);
                        }) < kStillPixels) {
                        break;
                    }
                }
                screen = lastGood;
            }
            if (came || program->Frame() - start > guard) {
                const std::string path = Keep(name);
                if (!came) {
                    ADD_FAILURE() << "stuck: " << name << " did not come within " << guard
                                  << " frames; the last frame is " << path;
                }
                return came;
            }
        }
    }
    // A tap that changes the screen in place.
    bool TapFor(int x, int y, const char* name, const Check& check) {
        if (!program->Tap(x, y)) {
            ADD_FAILURE() << "the program ended at the tap for " << name;
            return false;
        }
        return WaitFor(name, check);
    }
    // What the program wrote on its standard error (to `errors`), also passed on to the
    // test's own.
    std::string ReadErrors() const {
        std::ifstream file(errors);
        std::stringstream text;
        text << file.rdbuf();
        std::fputs(text.str().c_str(), stderr);
        return text.str();
    }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + part.size())) {
            ++count;
        }
        return count;
    }
    void Type(const std::string& keys) {
        for (char c : keys) {
            program->Key(std::string(1, c));
        }
    }

    // Installs in the data folder, as the store does, a pack of one short song of the lowest
    // difficulty level: the first of the song list (sorted by level), two and a half seconds
    // long (four gems, half a second apart, over a 20-second stream).
    static void InstallShortSong(const fs::path& data) {
        songtest::SongRecordFields song;
        song.id = 90;
        song.title = u"A Short Song";
        song.band = u"The Testers";
        song.difficultyLevel = 0;
        SmfWriter chart(480);
        chart.Tempo(0, 500000);
        for (int i = 0; i < 4; ++i) {
            chart.Note(i == 0 ? 480 : 240, 2, 60 + i, 240);
        }
        const std::string where = data.string() + "/";
        songtest::InstallSong(where, "shortsong", song, chart.Finish(),
                              songtest::AudioFixture("song.ogg"));
        songtest::PackRecordFields pack;
        pack.songs = {u"shortsong"};
        songtest::WriteFile(where + "40.pkg", songtest::PackRecordBytes(pack));
    }
    // From the main menu, the short song (the song list's first) played on the guitar, easy,
    // by the autoplay cheat until its results take input; the cheat's code is typed first
    // unless it is on already (typed again, it would turn the cheat off).
    void PlayTheShortSong(const std::string& name, bool cheatOn = false) {
        if (!cheatOn) {
            Type("1379");
            Type("2886");
        }
        ASSERT_TRUE(
            TapTo(kMenuRowX, kQuickPlayY, (name + "-songs").c_str(), kSongList, IsSongList));
        ASSERT_TRUE(
            TapTo(100, 135, (name + "-musicians").c_str(), kMusicianSelect, IsMusicianSelect));
        ASSERT_TRUE(TapFor(kGuitarX, kGuitarY, (name + "-difficulty").c_str(), IsDifficultyList));
        ASSERT_TRUE(TapTo(kEasyX, kEasyY, (name + "-song").c_str(), kInstrumentScene, IsGameScene));
        ASSERT_TRUE(Reach((name + "-results").c_str(), kResults, [](const Image&) { return true; },
                          kSongGuardFrames));
    }

    std::unique_ptr<test::LiveProgram> program;
    std::string moreArguments; // given to the program after the test's own
    fs::path errors;           // where the program's standard error goes; empty: the test's
    fs::path folder;
    fs::path bundle;
    Image screen;
    int shots = 0;
    int runs = 0;
};

// Any screen: reached by its report alone.
bool AnyScreen(const Image&) {
    return true;
}

// A song whose guitar stream is followed by 64 MB of zeros (a file padded or damaged on disk):
// the tap on its difficulty starts it as any song starts, its streams opened within a second of
// the tap and the frames going on meanwhile: no tick from the tap until the song plays takes a
// second, in the program's own table of its ticks (the search of the zeros held one tick for
// half a minute and more).
TEST_F(PlayerRoadProgramTest, ASongWhoseStreamHasZerosAfterItStartsWithTheFramesGoingOn) {
    const fs::path data = folder / "data";
    fs::create_directories(data);
    InstallShortSong(data);
    const fs::path stream = data / "shortsong_gtr_trks.dat";
    fs::resize_file(stream, fs::file_size(stream) + (64u << 20));
    moreArguments = " --frame-times";
    Start("en_US.UTF-8");
    std::string printed; // what the program prints that is no report: its tables of ticks
    program->OnReport([&](const std::string& line) { printed += line + "\n"; });
    ASSERT_TRUE(Reach("zeros-main-menu", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "zeros-songs", kSongList, IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "zeros-musicians", kMusicianSelect, IsMusicianSelect));
    ASSERT_TRUE(TapFor(kGuitarX, kGuitarY, "zeros-difficulty", IsDifficultyList));
    // The table of the ticks so far, printed and begun again: the one printed at the end holds
    // the ticks from here on.
    const char* const tableEnd = "start to the first frame";
    ASSERT_TRUE(program->Signal(SIGUSR1));
    ASSERT_TRUE(program->WaitFor([&] { return printed.find(tableEnd) != std::string::npos; }));
    const auto tap = std::chrono::steady_clock::now();
    ASSERT_TRUE(TapTo(kEasyX, kEasyY, "zeros-song", kInstrumentScene, IsGameScene));
    ASSERT_TRUE(program->WaitFor([&] {
        return program->SongTime() != test::LiveProgram::kNoSongTime && program->SongTime() > 0;
    })) << "the song does not play";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tap).count();
    std::string rest;
    EXPECT_EQ(program->Quit(&rest), 0);
    const bench::FrameTimesTable ticks = bench::ReadFrameTimes(rest);
    ASSERT_FALSE(ticks.rows.empty()) << rest;
    double longest = 0;
    double count = 0;
    for (const auto& [id, row] : ticks.rows) {
        longest = std::max(longest, row.Get("max"));
        count += row.Get("ticks", 0);
    }
    std::printf("from the tap to the song playing: %.2f s, %.0f ticks, the longest %.1f ms\n",
                seconds, count, longest);
    EXPECT_LT(longest, 1000) << rest;
}

// A song whose guitar stream holds 2,150,090 pages that carry nothing (58 MB, every checksum
// right) before its audio, as a crafted pack could bring it: the tap on its difficulty ends in
// the song-not-loaded popup once a few MB have been read (the stream is refused early, never
// read whole), the frames going on meanwhile (no tick from the tap until the popup takes 100 ms
// of CPU, in the program's own table of its ticks), and its ✓ leads back to the song list. The
// game scene never comes. How long the popup takes depends on the machine and its load: printed.
TEST_F(PlayerRoadProgramTest, AStreamOfMillionsOfEmptyPagesIsRefusedWithTheFramesGoingOn) {
    const fs::path data = folder / "data";
    fs::create_directories(data);
    InstallShortSong(data);
    const songtest::Bytes song = songtest::ReadFile(songtest::AudioFixture("song.ogg"));
    ASSERT_FALSE(song.empty());
    ASSERT_TRUE(songtest::WriteFile((data / "shortsong_gtr_trks.dat").string(),
                                    oggtest::WithEmptyPages(song, 2150090, 2)));
    ASSERT_GT(fs::file_size(data / "shortsong_gtr_trks.dat"), 58000000u);
    moreArguments = " --frame-times";
    Start("en_US.UTF-8");
    std::string printed; // what the program prints that is no report: its tables of ticks
    program->OnReport([&](const std::string& line) { printed += line + "\n"; });
    ASSERT_TRUE(Reach("empty-pages-main-menu", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "empty-pages-songs", kSongList, IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "empty-pages-musicians", kMusicianSelect, IsMusicianSelect));
    ASSERT_TRUE(TapFor(kGuitarX, kGuitarY, "empty-pages-difficulty", IsDifficultyList));
    const char* const tableEnd = "start to the first frame";
    ASSERT_TRUE(program->Signal(SIGUSR1));
    ASSERT_TRUE(program->WaitFor([&] { return printed.find(tableEnd) != std::string::npos; }));
    const auto tap = std::chrono::steady_clock::now();
    const long long readBefore = BytesRead(program->Pid());
    ASSERT_TRUE(program->Tap(kEasyX, kEasyY));
    ASSERT_TRUE(WaitFor("empty-pages-refused", IsSongNotLoaded));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tap).count();
    const long long read = BytesRead(program->Pid()) - readBefore;
    ASSERT_TRUE(TapTo(kSelectX, kSelectY, "empty-pages-back", kSongList, IsSongList));
    const std::vector<int>& scenes = program->Scenes();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), kInstrumentScene), 0)
        << program->ScenesText();
    std::string rest;
    EXPECT_EQ(program->Quit(&rest), 0);
    const bench::FrameTimesTable ticks = bench::ReadFrameTimes(rest);
    ASSERT_FALSE(ticks.rows.empty()) << rest;
    double longestCpu = -1;
    for (const auto& [id, row] : ticks.rows) {
        longestCpu = std::max(longestCpu, row.Get("cpu max"));
    }
    std::printf("from the tap to the popup: %.2f s and %.1f MB read, the longest tick %.1f ms of "
                "CPU\n",
                seconds, static_cast<double>(read) / 1e6, longestCpu);
    ASSERT_GE(longestCpu, 0) << "the table has no CPU column: " << rest;
    EXPECT_LT(longestCpu, 100) << rest;
    ASSERT_GE(readBefore, 0) << "the program's reads cannot be told";
    EXPECT_LT(read, kRefusedWithinBytes);
}

TEST_F(PlayerRoadProgramTest, APlayerPlaysASongAndComesBackToTheMainMenuByTouchesAndKeys) {
    // A first start where the system names no language: the language menu.
    Start("C");
    ASSERT_TRUE(Reach("language", kLanguageMenu, ListScreen(5)));
    ASSERT_TRUE(TapTo(60, 127, "main-menu", kMainMenu, IsMainMenu));
    // No soft key shows on the main menu: a tap on a row opens it (nothing for ✓ to confirm),
    // and the menu has no way back (no ←).
    EXPECT_EQ(Count(screen, 0, 447, 64, 480, Light), 0) << "the ✓ soft key shows";
    EXPECT_EQ(Count(screen, 256, 447, 320, 480, Light), 0) << "the ← soft key shows";
    // The autoplay cheat: the entry's sequence, then the cheat's code.
    Type("1379");
    Type("2886");
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "song-list", kSongList, IsSongList));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "song-list-back", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "song-list-again", kSongList, IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "musician-select", kMusicianSelect, IsMusicianSelect));
    // ← leads back to the song list, and the song is taken again.
    ASSERT_TRUE(TapTo(kBackX, kBackY, "musician-select-back", kSongList, IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "musician-select-again", kMusicianSelect, IsMusicianSelect));
    ASSERT_TRUE(TapFor(kGuitarX, kGuitarY, "difficulty", IsDifficultyList));
    ASSERT_TRUE(TapTo(kEasyX, kEasyY, "song", kInstrumentScene, IsGameScene));

    // The pause button and Resume: the pause menu's pixels are gone afterwards.
    ASSERT_TRUE(TapTo(kPauseX, kPauseY, "pause", kPauseMenu, IsPauseMenu));
    const Image paused = screen;
    ASSERT_TRUE(TapTo(kResumeX, kResumeY, "resumed", kInstrumentScene, IsGameScene));
    EXPECT_LT(Count(screen, 100, 75, 220, 105,
                    [&](const uint8_t* p) {
                        const size_t at = static_cast<size_t>(p - screen.rgba.data());
                        return Same(p, &paused.rgba[at], 0) &&
                               paused.rgba[at] > paused.rgba[at + 2] + 40;
                    }),
              10)
        << "the pause menu's title stays on the screen after Resume";

    // The song plays to its end by the autoplay cheat: the results of a passed song, under a
    // reward popup when one came; a tap closes it.
    ASSERT_TRUE(Reach("results-screen", kResults, AnyScreen, kSongGuardFrames));
    ASSERT_TRUE(WaitFor("results", [](const Image& image) {
        return IsResults(image) || IsDimmed(image) || IsResultsUnderRewardBar(image);
    }));
    if (IsDimmed(screen)) {
        EXPECT_TRUE(TapFor(160, 240, "reward-closed", IsResults));
    } else if (!IsResults(screen)) {
        // A reward shown in a bar over the bottom rows: its ✓ soft key closes it.
        EXPECT_TRUE(TapFor(kSelectX, kSelectY, "reward-bar-closed", IsResults));
    }
    EXPECT_TRUE(IsPassedResults(screen)) << "the song was not passed";

    // Play again: the song again; pause, Quit song.
    ASSERT_TRUE(TapTo(kPlayAgainX, kPlayAgainY, "play-again", kInstrumentScene, IsGameScene));
    ASSERT_TRUE(TapTo(kPauseX, kPauseY, "pause-again", kPauseMenu, IsPauseMenu));
    // Quit song asks first; Yes leaves the song.
    ASSERT_TRUE(TapFor(kQuitSongX, kQuitSongY, "quit-song-question", [](const Image& image) {
        return Count(image, 130, 378, 190, 398, Light) > 30;
    }));
    ASSERT_TRUE(program->Tap(kYesX, kYesY));
    const int left = program->WaitForNextScene(kSongGuardFrames);
    ASSERT_NE(left, -1) << "Yes did not leave the song; " << program->ScenesText();
    ASSERT_TRUE(Look("quit-song",
                     [](const Image& image) {
                         return !IsPauseMenu(image) && !IsGameScene(image) &&
                                Count(image, 130, 378, 190, 398, Light) <= 30;
                     }))
        << "left the song for screen " << left;

    // ← from every screen to the main menu.
    for (int step = 0; step < 4 && program->Scenes().back() != kMainMenu; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "quit-back-%d", step + 1);
        ASSERT_TRUE(program->Tap(kBackX, kBackY));
        ASSERT_NE(program->WaitForNextScene(), -1) << "← did not leave the screen";
        ASSERT_TRUE(Look(name, AnyScreen));
    }
    EXPECT_TRUE(IsMainMenu(screen)) << program->ScenesText();
    EXPECT_EQ(program->Quit(), 0);
}

TEST_F(PlayerRoadProgramTest, OptionsMusicBarKeepsItsDraggedVolumeAcrossARestart) {
    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("options-main-menu", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kOptionsY, "options", kOptionsMenu, ListScreen(6)));
    const int before = MusicBarLit(screen);
    // The Music bar dragged from its right end to its middle.
    ASSERT_TRUE(program->Drag(284, 87, 238, 87, 8));
    ASSERT_TRUE(WaitFor("options-music-dragged",
                        [&](const Image& image) { return MusicBarLit(image) < before * 3 / 4; }));
    const int dragged = MusicBarLit(screen);
    EXPECT_TRUE(TapTo(kBackX, kBackY, "options-back", kMainMenu, IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);

    // The same data folder: the bar shows the dragged volume.
    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("restart-main-menu", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kOptionsY, "options-after-restart", kOptionsMenu, ListScreen(6)));
    EXPECT_NEAR(MusicBarLit(screen), dragged, 20);
    EXPECT_TRUE(TapTo(kBackX, kBackY, "options-after-restart-back", kMainMenu, IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);
}

TEST_F(PlayerRoadProgramTest, HelpAndStatisticsScrollByADrag) {
    const auto changedFrom = [](const Image& before, int y0, int y1, int pixels = 3000) {
        return [&before, y0, y1, pixels](const Image& image) {
            return Count(image, 0, y0, 320, y1, [&](const uint8_t* p) {
                       const size_t at = static_cast<size_t>(p - image.rgba.data());
                       return !Same(p, &before.rgba[at], 8);
                   }) > pixels;
        };
    };
    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("lists-main-menu", kMainMenu, IsMainMenu));
    // Extras, Help: a finger drawn slowly up the list (two pixels a frame, so that it neither
    // glides on nor goes past the end) by the length of what is hidden below it.
    ASSERT_TRUE(TapTo(kMenuRowX, kExtrasY, "extras", kExtrasMenu, ListScreen(3)));
    ASSERT_TRUE(TapTo(160, 172, "help", kHelpMenu, ListScreen(8)));
    const Image top = screen;
    ASSERT_TRUE(program->Drag(150, 400, 150, 208, 96));
    ASSERT_TRUE(program->Shot(2, screen));
    Keep("help-scrolled");
    EXPECT_TRUE(changedFrom(top, 64, 420)(screen)) << "the help list did not move";
    // Its last row, Options, now drawn near the list's bottom (from y 360): a tap opens it.
    EXPECT_TRUE(TapTo(160, 380, "help-options", kOptionsHelpPage, AnyScreen))
        << program->ScenesText();
    EXPECT_TRUE(TapTo(kBackX, kBackY, "help-options-back", kHelpMenu, AnyScreen));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "help-back", kExtrasMenu, ListScreen(3)));
    // Claims to Fame, then Statistics, dragged by a quicker finger.
    ASSERT_TRUE(TapTo(160, 83, "claims-to-fame", kClaimsToFame, ListScreen(3)));
    ASSERT_TRUE(TapTo(100, 64 + 2 * 44 + 19, "statistics", kStatistics, AnyScreen));
    const Image statistics = screen;
    ASSERT_TRUE(program->Drag(150, 400, 150, 120, 35));
    EXPECT_TRUE(WaitFor("statistics-scrolled", changedFrom(statistics, 64, 420)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "statistics-back", kClaimsToFame, ListScreen(3)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "claims-to-fame-back", kExtrasMenu, ListScreen(3)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "extras-back", kMainMenu, IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);
}

// A song sung: the vocal scene on the screen for a while (its entries are noted too).
TEST_F(PlayerRoadProgramTest, APlayerStartsASongOnVocals) {
    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("vocals-main-menu", kMainMenu, IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "vocals-song-list", kSongList, IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "vocals-musician-select", kMusicianSelect, IsMusicianSelect));
    ASSERT_TRUE(TapFor(kVocalsX, kVocalsY, "vocals-difficulty", IsDifficultyList));
    ASSERT_TRUE(TapTo(kEasyX, kEasyY, "vocals-song", kVocalScene, [](const Image& image) {
        return !IsMusicianSelect(image) && Count(image, 0, 228, 160, 475, [](const uint8_t* p) {
                                               return std::max({p[0], p[1], p[2]}) > 60;
                                           }) > 2000;
    }));
    EXPECT_TRUE(program->Shot(600, screen));
    fs::copy_file(folder / "shot.png",
                  std::string(TARNWICK_ARTEFACT_DIR) + "/player-road-vocals-sung.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(program->Quit(), 0);
}

// A save file that cannot be read at start-up (a link that leads back to itself: no one may
// open it, not even the superuser) holds back every save of the run, and the player reads it:
// once, over the first main menu, in the system's language (leaving the Options with a change
// promises no retry then); and first of all on the results of a song, whose progress is not
// kept (the short song of an installed pack).
// Nothing is written in the data folder.
TEST_F(PlayerRoadProgramTest, ASaveFileThatCannotBeReadIsToldOnceAndAtTheResults) {
    fs::create_directories(folder / "data");
    InstallShortSong(folder / "data");
    ASSERT_EQ(::symlink("a1", (folder / "data" / "a1").c_str()), 0);
    // The first main menu of a start in each language, under the notice; its text is the
    // language's own, so the notices of two languages differ in their pixels.
    std::vector<std::pair<std::string, Image>> notices;
    for (const char* lang :
         {"de_DE.UTF-8", "es_ES.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        Start(lang);
        ASSERT_TRUE(Reach("withheld-main-menu", kMainMenu, AnyScreen));
        ASSERT_TRUE(WaitFor((std::string("withheld-notice-") + lang).substr(0, 21).c_str(),
                            IsMainMenuUnderMessage));
        for (const auto& [other, image] : notices) {
            EXPECT_GT(Count(screen, 0, kMessageTop, 320, kMessageBottom,
                            [&](const uint8_t* p) {
                                const size_t at = static_cast<size_t>(p - screen.rgba.data());
                                return !Same(p, &image.rgba[at], 30);
                            }),
                      200)
                << "the notice reads the same as in " << other;
        }
        notices.emplace_back(lang, screen);
        // ✓ closes it.
        ASSERT_TRUE(TapFor(kSelectX, kSelectY, "withheld-notice-closed", IsMainMenu));
        if (std::string(lang) != "en_US.UTF-8") {
            EXPECT_EQ(program->Quit(), 0);
        }
    }
    // Once: leaving the Options with a change of the Music bar shows the main menu again with
    // neither the notice nor a promise of a retry that never comes.
    ASSERT_TRUE(TapTo(kMenuRowX, kOptionsY, "withheld-options", kOptionsMenu, ListScreen(6)));
    const int before = MusicBarLit(screen);
    ASSERT_TRUE(program->Drag(284, 87, 238, 87, 8));
    ASSERT_TRUE(WaitFor("withheld-music-dragged",
                        [&](const Image& image) { return MusicBarLit(image) < before * 3 / 4; }));
    ASSERT_TRUE(TapTo(kBackX, kBackY, "withheld-options-back", kMainMenu, IsMainMenu));
    ASSERT_TRUE(program->Shot(kOpeningFrames * 2, screen));
    EXPECT_TRUE(IsMainMenu(screen)) << "a message came: " << Keep("withheld-told-again");

    // The short song played by the autoplay cheat: its results say first that it is not saved.
    ASSERT_NO_FATAL_FAILURE(PlayTheShortSong("withheld"));
    // The results come under a message in a bar, in light text only (a reward's message, in
    // the accent colour, may come after it); ✓ closes each.
    ASSERT_TRUE(WaitFor("withheld-results-told", [](const Image& image) {
        return !IsResults(image) && Count(image, 0, 380, 320, 440, Light) > 300;
    }));
    EXPECT_EQ(Count(screen, 0, 380, 320, 440, Orange), 0) << "the first message is a reward's";
    for (int i = 0; i < 6 && !IsResults(screen); ++i) {
        ASSERT_TRUE(program->Tap(kSelectX, kSelectY));
        ASSERT_TRUE(program->Shot(kOpeningFrames * 2, screen));
    }
    EXPECT_TRUE(IsResults(screen)) << Keep("withheld-results-closed");
    EXPECT_EQ(program->Quit(), 0);
    EXPECT_TRUE(fs::is_symlink(folder / "data" / "a1"));
    EXPECT_FALSE(fs::exists(folder / "data" / "a2")) << "nothing is saved";
}

// A song of an installed pack whose backing track was moved to another folder and replaced by
// a link to it (as a backup tool or a player moving files to another disk leaves it): the
// start keeps the song and every file of it, and after a restart the song plays to its results
// by the autoplay cheat.
TEST_F(PlayerRoadProgramTest, ASongWhoseFileIsALinkToAGoodCopyPlaysAfterARestart) {
    const fs::path data = folder / "data";
    const fs::path moved = folder / "other-disk";
    fs::create_directories(data);
    fs::create_directories(moved);
    InstallShortSong(data);
    fs::rename(data / "shortsong_gtr_trks.dat", moved / "shortsong_gtr_trks.dat");
    fs::create_symlink(moved / "shortsong_gtr_trks.dat", data / "shortsong_gtr_trks.dat");
    const auto songFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("shortsong", 0) == 0 || name == "40.pkg") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> installed = songFiles();
    ASSERT_EQ(installed.size(), 11u); // the record, the chart, eight streams, the pack record
    const uintmax_t recordSize = fs::file_size(data / "40.pkg");

    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("linked-song-main-menu", kMainMenu, IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);
    EXPECT_EQ(songFiles(), installed);
    EXPECT_EQ(fs::file_size(data / "40.pkg"), recordSize) << "the pack record was rewritten";

    Start("en_US.UTF-8");
    ASSERT_TRUE(Reach("linked-song-restart", kMainMenu, IsMainMenu));
    ASSERT_NO_FATAL_FAILURE(PlayTheShortSong("linked-song"));
    EXPECT_EQ(program->Quit(), 0);
    EXPECT_EQ(songFiles(), installed);
    EXPECT_TRUE(fs::is_symlink(data / "shortsong_gtr_trks.dat"));
    EXPECT_TRUE(fs::is_regular_file(moved / "shortsong_gtr_trks.dat"));
}

// Saves that fail after a song, as a player meets them: the short song played on the guitar
// by the autoplay cheat to its results, once in each of the five languages, the save files'
// paths taken by folders, or the data folder on a full disk of its own, once the first main
// menu has saved. The results tell, last
// of their messages, in a warning bar, that the song's progress could not be saved, why, and
// what becomes of it, in the run's language: the bars of any two languages differ in their
// text. Back at the main menu nothing more is told while the saves still fail, and nothing is
// written. On the full disk, once the player has freed space, the main menu tells that saving
// works again; the song played again then comes to its results with no message, and the save
// on disk holds it.
TEST_F(PlayerRoadProgramTest, ASaveThatFailsAfterASongIsToldAtItsResultsInEveryLanguage) {
    const fs::path data = folder / "data";
    std::unique_ptr<test::SmallDisk> disk;
    // The screens under the results' messages, each closed by ✓, until the results stand
    // alone.
    const auto closeMessages = [&](const std::string& name, std::vector<Image>& messages) {
        for (int i = 0; i < 6 && !IsResults(screen); ++i) {
            messages.push_back(screen);
            Keep((name + "-message").c_str());
            ASSERT_TRUE(program->Tap(kSelectX, kSelectY));
            ASSERT_TRUE(program->Shot(kOpeningFrames * 2, screen));
        }
        EXPECT_TRUE(IsResults(screen)) << Keep((name + "-closed").c_str());
    };
    struct Run {
        const char* lang;
        bool fullDisk;
    };
    const Run all[] = {
        {"de_DE.UTF-8", false}, {"es_ES.UTF-8", true}, {"fr_FR.UTF-8", false},
        {"it_IT.UTF-8", true},  {"en_US.UTF-8", true},
    };
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizer builds' programs run several times slower: they make the first run and the
    // last (each cause once, and saving again); the Release build makes every language.
    const std::vector<Run> runs = {all[0], all[4]};
#else
    const std::vector<Run> runs(std::begin(all), std::end(all));
#endif
    std::vector<std::pair<std::string, Image>> warnings;
    errors = folder / "errors.txt";
    // Where no file system may be mounted (not the superuser), the runs on a full disk are made
    // with folders at the save paths, and the test ends skipped, saying so.
    std::string unmounted;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.lang);
        const std::string name = std::string("unsaved-") + std::string(run.lang).substr(0, 2);
        program.reset();
        disk.reset();
        fs::remove_all(data);
        fs::create_directories(data);
        bool fullDisk = run.fullDisk;
        if (fullDisk) {
            disk = std::make_unique<test::SmallDisk>(data, 1 << 20);
            if (!disk->Mounted()) {
                unmounted = disk->Error();
                fullDisk = false;
            }
        }
        InstallShortSong(data);
        Start(run.lang);
        ASSERT_TRUE(Reach((name + "-main-menu").c_str(), kMainMenu, IsMainMenu));
        // The first main menu's save has held; the saves fail from now on.
        if (fullDisk) {
            test::SmallDisk::Fill(data / "filler");
        } else {
            for (const char* save : {"a1", "a2"}) {
                fs::remove_all(data / save);
                fs::create_directories(data / save / "kept");
            }
        }
        ASSERT_NO_FATAL_FAILURE(PlayTheShortSong(name));
        ASSERT_TRUE(WaitFor((name + "-told").c_str(),
                            [](const Image& image) { return !IsResults(image); }));
        std::vector<Image> messages;
        ASSERT_NO_FATAL_FAILURE(closeMessages(name, messages));
        ASSERT_FALSE(messages.empty());
        for (size_t i = 0; i + 1 < messages.size(); ++i) {
            EXPECT_FALSE(IsUnderWarning(messages[i]))
                << "message " << i << " of " << messages.size() << " warns";
        }
        const Image& warning = messages.back();
        EXPECT_TRUE(IsUnderWarning(warning)) << "the last message is no warning";
        for (const auto& [other, image] : warnings) {
            EXPECT_GT(Count(warning, 0, 300, 320, 440,
                            [&](const uint8_t* p) {
                                const size_t at = static_cast<size_t>(p - warning.rgba.data());
                                return !Same(p, &image.rgba[at], 30);
                            }),
                      200)
                << "the warning reads the same as in " << other;
        }
        warnings.emplace_back(run.lang, warning);
        if (run.lang == runs.front().lang) {
            // Continue, back to the main menu: the save failing again there is not told
            // again, and nothing was written.
            ASSERT_TRUE(
                TapTo(kContinueX, kContinueY, (name + "-continue").c_str(), kMainMenu, IsMainMenu));
            ASSERT_TRUE(program->Shot(kOpeningFrames * 2, screen));
            EXPECT_TRUE(IsMainMenu(screen)) << "told again: " << Keep((name + "-again").c_str());
            EXPECT_TRUE(fs::is_directory(data / "a1" / "kept"));
            EXPECT_TRUE(fs::is_directory(data / "a2" / "kept"));
        }
        if (run.lang != runs.back().lang) {
            EXPECT_EQ(program->Quit(), 0);
            // The quit saves once, and its failure is told once.
            const std::string said = ReadErrors();
            EXPECT_EQ(Occurrences(said, "they are lost"), 1u) << said;
        }
    }
    // The last run, on the full disk: the player frees space and goes on to the main menu,
    // whose save holds and tells so.
    fs::remove(data / "filler");
    if (!unmounted.empty()) {
        fs::remove_all(data / "a1");
        fs::remove_all(data / "a2");
    }
    ASSERT_TRUE(TapTo(kContinueX, kContinueY, "unsaved-en-continue", kMainMenu, AnyScreen));
    ASSERT_TRUE(WaitFor("unsaved-en-saved-again", [](const Image& image) {
        return !IsMainMenu(image) && IsUnderWarning(image);
    }));
    ASSERT_TRUE(TapFor(kSelectX, kSelectY, "unsaved-en-saved-again-closed", IsMainMenu));
    // The song again: its results save and tell nothing (its reward was told the first time).
    ASSERT_NO_FATAL_FAILURE(PlayTheShortSong("unsaved-en-again", true));
    ASSERT_TRUE(Look("unsaved-en-again-results", IsResults));
    ASSERT_TRUE(program->Shot(kOpeningFrames * 3, screen));
    EXPECT_TRUE(IsResults(screen)) << "a message came: " << Keep("unsaved-en-again-told");
    EXPECT_EQ(program->Quit(), 0);
    const bool saved = fs::is_regular_file(data / "a1") || fs::is_regular_file(data / "a2");
    EXPECT_TRUE(saved) << "no save file was written";
    if (!unmounted.empty()) {
        GTEST_SKIP() << "no small disk can be mounted here (" << unmounted
                     << "): the full disk was not tried, folders at the save paths stood in";
    }
}

// Every entry the runs above read through the type-checked getters, looked up in every
// language of the built bundle through the game's own package library.
TEST_F(PlayerRoadProgramTest, EveryEntryTheGameReadsIsInTheBundleInEveryLanguage) {
    // Reads by library entry, entry index, type and exactness, from every run's file.
    std::set<std::vector<int32_t>> noted;
    for (const auto& file : fs::directory_iterator(TARNWICK_ENTRY_READS_DIR)) {
        std::ifstream reads(file.path());
        int32_t a, b, c, d;
        while (reads >> a >> b >> c >> d) {
            noted.insert({a, b, c, d});
        }
    }
    if (noted.empty()) {
        GTEST_SKIP() << "run after the road tests above: their runs note the reads";
    }
    RegisterFrameworkTypes();
    RegisterGraphicsTypes();
    RegisterAudioTypes();
    test::GLContext context{8, 8}; // bitmaps make their textures as they load
    Application::SetFolders(TARNWICK_BUNDLE_DIR, TARNWICK_BUNDLE_DIR);
    LanguageManager languages;
    GameLibrary library;
    ASSERT_TRUE(library.IsLibraryAvailable());
    library.SetImmediateLoadModeEnabled(true);
    // The package of each library entry: an id of the bundle's descriptions.
    std::map<int32_t, uint32_t> packageOf;
    for (const bundle::Description& d : bundle::AllPackages()) {
        const int32_t entry = GameLibrary::GetEntry(static_cast<PackageId>(d.GetId()));
        for (int l = 0;
             l < (GameLibrary::IsMultilingualPackage(static_cast<PackageId>(d.GetId())) ? 5 : 1);
             ++l) {
            packageOf[entry + l] = d.GetId();
        }
    }
    std::vector<std::string> gaps;
    // The reads by package, each package loaded once per language.
    std::map<uint32_t, std::vector<std::vector<int32_t>>> byPackage;
    for (const std::vector<int32_t>& read : noted) {
        const auto found = packageOf.find(read[0]);
        if (found == packageOf.end()) {
            gaps.push_back("the library entry " + std::to_string(read[0]) +
                           " holds no package (read entry " + std::to_string(read[1]) + ")");
        } else {
            byPackage[found->second].push_back(read);
        }
    }
    std::map<std::vector<int32_t>, std::pair<uint32_t, std::string>> missing;
    for (int l = 0; l < bundle::kLanguageCount; ++l) {
        const VnLang::Type lang = languages.GetLanguageFromIndex(l);
        for (const auto& [packageId, reads] : byPackage) {
            MetaPackage* handle = library.GetPackage(static_cast<PackageId>(packageId), lang);
            Package* package = handle != nullptr ? handle->GetPackage() : nullptr;
            for (const std::vector<int32_t>& read : reads) {
                bool ok = package != nullptr && package->IsLoaded() && read[1] >= 0 &&
                          read[1] < package->GetEntryCount();
                if (ok) {
                    const int kind = package->GetEntryKind(read[1]);
                    ok = kind > 0 &&
                         (read[3] != 0 ? kind == read[2] : TypeTable::IsKindOf(kind, read[2]));
                }
                if (!ok) {
                    std::string& in = missing[read].second;
                    missing[read].first = packageId;
                    in += std::string(in.empty() ? "" : ",") +
                          bundle::LanguageCode(static_cast<bundle::Language>(l));
                }
            }
            if (handle != nullptr) {
                library.ReleasePackage(handle);
            }
        }
    }
    for (const auto& [read, where] : missing) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", where.first);
        gaps.push_back(std::string("entry ") + std::to_string(read[1]) + " of package " + id +
                       " (type " + std::to_string(read[2]) +
                       ") is missing or of another class in " + where.second);
    }
    std::ostringstream list;
    for (const std::string& gap : gaps) {
        list << "  " << gap << "\n";
    }
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " of " << noted.size()
                              << " entries read by the game are not in the bundle:\n"
                              << list.str();
}

} // namespace
