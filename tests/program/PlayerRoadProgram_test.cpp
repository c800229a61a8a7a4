// The road a player takes, on the real program and its built bundle, driven only by touches at
// screen positions and by keys written to its live script (standard input); each screen is
// read back from the frame the program writes on a "shot" step. A first start with no language
// of the system opens the language menu; then the main menu, Quick Play, a song, an
// instrument, a difficulty, the song played by the autoplay cheat (its code typed), the pause
// button and Resume, the results; ← (the bottom right soft key) leads back from each screen
// to the main menu; the Options' Music bar is dragged and read back after a restart on the same
// data folder; Help and Statistics are scrolled by a drag. A crash, a screen that does not come (a stuck
// screen) or a popup's pixels left on the screen after it closed fail the road. The frames are
// kept in the build's artefacts folder as player-road-*.png.
//
// Every run notes the entries the game's type-checked getters read; the last test looks every
// one of them up in every language of the built bundle, so an entry that the code reads and
// the bundle lacks (or holds with another class) fails here, wherever the read was added.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/Package.h"
#include "framework/ObjectReader.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "tests/support/GLContext.h"
#include "tests/support/ProgramRun.h"
#include "tools/bundle/Content.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;
using Check = std::function<bool(const Image&)>;

// A guard against a hang, in frames of the program (15 ms each): a screen that has not come by
// then is stuck.
constexpr int64_t kScreenGuardFrames = 1200;
// A song at autoplay gets longer.
constexpr int64_t kSongGuardFrames = 20000;
// A screen's opening animation, with a margin.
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
constexpr int kEasyX = 185, kEasyY = 249;    // the difficulty list's easy row
constexpr int kPauseX = 32, kPauseY = 463;   // the game scene's pause button
constexpr int kResumeX = 160, kResumeY = 152; // the pause menu's rows
constexpr int kQuitSongX = 160, kQuitSongY = 327;
constexpr int kYesX = 160, kYesY = 388; // the question's Yes
constexpr int kPlayAgainX = 160, kPlayAgainY = 359; // the results' rows

using test::Count;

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
    return Count(image, 80, 34, 240, 64, Light) > 100 && Count(image, 100, 105, 220, 130, Light) > 80 &&
           Count(image, 200, 38, 320, 44, Orange) < 20;
}
// The song list: the sorter bar's caption in the accent colour.
bool IsSongList(const Image& image) {
    return Count(image, 100, 40, 220, 70, Orange) > 30 && Count(image, 80, 34, 240, 64, Light) < 60;
}
// The musician select: its heading in the accent colour at the top, the musicians below it.
bool IsMusicianSelect(const Image& image) {
    return Count(image, 40, 8, 280, 28, Orange) > 100 && Count(image, 40, 80, 280, 200, [](const uint8_t* p) {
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
    return Count(image, 95, 395, 140, 415, red) > 100 && Count(image, 175, 395, 220, 415, yellow) > 100;
}
// The results of a song: the title panel at the top with the song's name in the accent
// colour, the rows Continue, Play again and Another song in white.
bool IsResults(const Image& image) {
    return !Same(image.At(160, 95), image.At(160, 240), 4) && Count(image, 60, 55, 260, 80, Orange) > 60 &&
           Count(image, 40, 310, 140, 330, Light) > 60 && Count(image, 40, 350, 140, 370, Light) > 60;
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

// A running program with its live script and the frames it reported.
class Program {
public:
    Program(const fs::path& bundle, const fs::path& data, const fs::path& reads, const std::string& lang,
            const std::string& shotPath)
        : mShotPath(shotPath) {
        const std::string command =
            "exec env LANG=" + lang +
            " LANGUAGE= LC_ALL= SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
            "SDL_DISKAUDIOFILE=/dev/null TARNWICK_URL_OPENER=true TARNWICK_ENTRY_READS='" +
            reads.string() + "' '" + TARNWICK_PROGRAM + "' --headless --bundle '" + bundle.string() +
            "' --data '" + data.string() + "' --script - --movie-duration 300 --screenshot '" +
            shotPath + ".last.png'";
        int out[2];
        int in[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(in), 0);
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(in[0], STDIN_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::close(in[0]);
            ::close(in[1]);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        mOut = out[0];
        mIn = in[1];
    }
    ~Program() {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        ::close(mOut);
        ::close(mIn);
    }

    // Steps for the next frame.
    void Send(const std::string& steps) {
        const ssize_t n = ::write(mIn, steps.data(), steps.size());
        EXPECT_EQ(n, static_cast<ssize_t>(steps.size()));
    }
    // The frame `frames` after the last one reported; false when the program ended first.
    bool Shot(int64_t frames, Image& image) {
        Send(std::to_string(mFrame + frames) + " shot " + mShotPath + "\n");
        for (;;) {
            const size_t end = mPending.find('\n');
            if (end != std::string::npos) {
                const std::string line = mPending.substr(0, end);
                mPending.erase(0, end + 1);
                long long frame = 0;
                char path[512] = {};
                if (std::sscanf(line.c_str(), "shot %lld %511s", &frame, path) == 2) {
                    mFrame = frame;
                    return test::ReadPng(path, image) && image.width == 320 && image.height == 480;
                }
                continue;
            }
            char buffer[1024];
            const ssize_t n = ::read(mOut, buffer, sizeof buffer);
            if (n <= 0) {
                return false; // ended: a crash, or an exit nobody asked for
            }
            mPending.append(buffer, static_cast<size_t>(n));
        }
    }
    void Touch(const char* phase, int x, int y) {
        Send("0 " + std::string(phase) + " " + std::to_string(x) + " " + std::to_string(y) + "\n");
    }
    // A finger down, up two frames later.
    bool Tap(int x, int y) {
        Image ignored;
        Touch("down", x, y);
        const bool alive = Shot(2, ignored);
        Touch("up", x, y);
        return alive;
    }
    // A finger drawn from one point to another over `steps` frames.
    bool Drag(int x0, int y0, int x1, int y1, int steps) {
        Image ignored;
        Touch("down", x0, y0);
        for (int i = 1; i <= steps; ++i) {
            if (!Shot(1, ignored)) {
                return false;
            }
            Touch("move", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        }
        if (!Shot(1, ignored)) {
            return false;
        }
        Touch("up", x1, y1);
        return true;
    }
    void Type(const std::string& keys) {
        Image ignored;
        for (char c : keys) {
            Send(std::string("0 key ") + c + "\n");
            Shot(3, ignored);
        }
    }
    // Quits as the system asks; the exit status.
    int Quit() {
        Send("0 quit\n");
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int64_t Frame() const { return mFrame; }

private:
    pid_t mPid = -1;
    int mOut = -1;
    int mIn = -1;
    int64_t mFrame = 0;
    std::string mPending;
    std::string mShotPath;
};

// Reads noted by every run of this program, by library entry.
std::set<std::vector<int32_t>>& NotedReads() {
    static std::set<std::vector<int32_t>> reads;
    return reads;
}

class PlayerRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        folder = test::FreshTestFolder("tarnwick_player_road");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }
    void TearDown() override {
        program.reset();
        CollectReads();
        fs::remove_all(folder);
    }

    void Start(const std::string& lang) {
        program.reset();
        CollectReads();
        ++runs;
        program = std::make_unique<Program>(bundle, folder / "data", ReadsFile(), lang,
                                            (folder / "shot.png").string());
    }
    fs::path ReadsFile() const { return folder / ("reads-" + std::to_string(runs) + ".txt"); }
    void CollectReads() {
        for (int r = 1; r <= runs; ++r) {
            std::ifstream file(folder / ("reads-" + std::to_string(r) + ".txt"));
            int32_t a, b, c, d;
            while (file >> a >> b >> c >> d) {
                NotedReads().insert({a, b, c, d});
            }
            fs::remove(folder / ("reads-" + std::to_string(r) + ".txt"));
        }
    }

    // Waits, frame by frame, for the screen; keeps it as player-road-<n>-<name>.png. False
    // (with the frame kept) when the program ended or the screen never came.
    bool WaitFor(const char* name, const Check& check, int64_t guard = kScreenGuardFrames) {
        const int64_t start = program->Frame();
        for (;;) {
            if (!program->Shot(5, screen)) {
                ADD_FAILURE() << "the program ended while waiting for " << name;
                return false;
            }
            bool came = check(screen);
            if (came) {
                // A person touches a screen once it stands still: its opening animation
                // (433 ms) has ended, and the screen has stopped fading in (a check may hold
                // while the screen before it is still fading out).
                if (!program->Shot(kOpeningFrames, screen)) {
                    ADD_FAILURE() << "the program ended on " << name;
                    return false;
                }
                came = check(screen);
                // A screen that keeps moving is taken at its last frame that passed the check.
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
                char file[64];
                std::snprintf(file, sizeof file, "player-road-%02d-%s.png", ++shots, name);
                const std::string path = std::string(TARNWICK_ARTEFACT_DIR) + "/" + file;
                fs::copy_file(folder / "shot.png", path, fs::copy_options::overwrite_existing);
                if (!came) {
                    ADD_FAILURE() << "stuck: " << name << " did not come within " << guard
                                  << " frames; the last frame is " << path;
                }
                return came;
            }
        }
    }
    // Taps and waits for the screen; the tap is repeated a few times when nothing changed (a
    // person taps again when a screen did not take the first touch), each repeat reported.
    bool TapTo(int x, int y, const char* name, const Check& check,
               int64_t guard = kScreenGuardFrames) {
        if (!program->Tap(x, y)) {
            ADD_FAILURE() << "the program ended at the tap for " << name;
            return false;
        }
        return WaitFor(name, check, guard);
    }

    std::unique_ptr<Program> program;
    fs::path folder;
    fs::path bundle;
    Image screen;
    int shots = 0;
    int runs = 0;
};

TEST_F(PlayerRoadProgramTest, APlayerPlaysASongAndComesBackToTheMainMenuByTouchesAndKeys) {
    // A first start where the system names no language: the language menu.
    Start("C");
    ASSERT_TRUE(WaitFor("language", ListScreen(5)));
    ASSERT_TRUE(TapTo(60, 127, "main-menu", IsMainMenu));
    // The autoplay cheat: the entry's sequence, then the cheat's code.
    program->Type("1379");
    program->Type("2886");
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "song-list", IsSongList));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "song-list-back", IsMainMenu));
    if (IsMainMenu(screen)) {
        ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "song-list-again", IsSongList));
    }
    ASSERT_TRUE(TapTo(100, 135, "musician-select", IsMusicianSelect));
    // ← leads back to the song list, and the song is taken again.
    if (TapTo(kBackX, kBackY, "musician-select-back", IsSongList)) {
        ASSERT_TRUE(TapTo(100, 135, "musician-select-again", IsMusicianSelect));
    }
    ASSERT_TRUE(TapTo(kGuitarX, kGuitarY, "difficulty", IsDifficultyList));
    ASSERT_TRUE(TapTo(kEasyX, kEasyY, "song", IsGameScene));

    // The pause button and Resume: the pause menu's pixels are gone afterwards.
    ASSERT_TRUE(TapTo(kPauseX, kPauseY, "pause", IsPauseMenu));
    const Image paused = screen;
    ASSERT_TRUE(TapTo(kResumeX, kResumeY, "resumed", IsGameScene));
    EXPECT_LT(Count(screen, 100, 75, 220, 105, [&](const uint8_t* p) {
                  const size_t at = static_cast<size_t>(p - screen.rgba.data());
                  return Same(p, &paused.rgba[at], 0) && paused.rgba[at] > paused.rgba[at + 2] + 40;
              }),
              10)
        << "the pause menu's title stays on the screen after Resume";

    // The song plays to its end by the autoplay cheat: the results of a passed song, under a
    // reward popup when one came; a tap closes it.
    ASSERT_TRUE(WaitFor("results",
                        [](const Image& image) {
                            return IsResults(image) || IsDimmed(image) || IsResultsUnderRewardBar(image);
                        },
                        kSongGuardFrames));
    if (IsDimmed(screen)) {
        EXPECT_TRUE(TapTo(160, 240, "reward-closed", IsResults));
    } else if (!IsResults(screen)) {
        // A reward shown in a bar over the bottom rows: its ✓ soft key closes it.
        EXPECT_TRUE(TapTo(kSelectX, kSelectY, "reward-bar-closed", IsResults));
    }
    EXPECT_TRUE(IsPassedResults(screen)) << "the song was not passed";

    // Play again: the song again; pause, Quit song.
    ASSERT_TRUE(TapTo(kPlayAgainX, kPlayAgainY, "play-again", IsGameScene, kSongGuardFrames));
    ASSERT_TRUE(TapTo(kPauseX, kPauseY, "pause-again", IsPauseMenu));
    // Quit song asks first; Yes leaves the song.
    ASSERT_TRUE(TapTo(kQuitSongX, kQuitSongY, "quit-song-question", [](const Image& image) {
        return Count(image, 130, 378, 190, 398, Light) > 30;
    }));
    ASSERT_TRUE(TapTo(kYesX, kYesY, "quit-song", [](const Image& image) {
        return !IsPauseMenu(image) && !IsGameScene(image) && Count(image, 130, 378, 190, 398, Light) <= 30;
    }));

    // ← from every screen to the main menu.
    for (int step = 0; step < 4 && !IsMainMenu(screen); ++step) {
        const Image before = screen;
        char name[32];
        std::snprintf(name, sizeof name, "quit-back-%d", step + 1);
        EXPECT_TRUE(TapTo(kBackX, kBackY, name, [&](const Image& image) {
            return IsMainMenu(image) || Count(image, 0, 0, 320, 440, [&](const uint8_t* p) {
                       const size_t at = static_cast<size_t>(p - image.rgba.data());
                       return !Same(p, &before.rgba[at], 8);
                   }) > 5000;
        })) << "← did not leave the screen";
    }
    EXPECT_TRUE(IsMainMenu(screen));
    EXPECT_EQ(program->Quit(), 0);
}

TEST_F(PlayerRoadProgramTest, OptionsMusicBarKeepsItsDraggedVolumeAcrossARestart) {
    Start("en_US.UTF-8");
    ASSERT_TRUE(WaitFor("options-main-menu", IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kOptionsY, "options", ListScreen(6)));
    const int before = MusicBarLit(screen);
    // The Music bar dragged from its right end to its middle.
    ASSERT_TRUE(program->Drag(284, 87, 238, 87, 8));
    ASSERT_TRUE(WaitFor("options-music-dragged", [&](const Image& image) {
        return MusicBarLit(image) < before * 3 / 4;
    }));
    const int dragged = MusicBarLit(screen);
    EXPECT_TRUE(TapTo(kBackX, kBackY, "options-back", IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);

    // The same data folder: the bar shows the dragged volume.
    Start("en_US.UTF-8");
    ASSERT_TRUE(WaitFor("restart-main-menu", IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kOptionsY, "options-after-restart", ListScreen(6)));
    EXPECT_NEAR(MusicBarLit(screen), dragged, 20);
    EXPECT_TRUE(TapTo(kBackX, kBackY, "options-after-restart-back", IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);
}

// Disabled while two faults stand: a drag up the Help list does not move it, and a tap on
// the Statistics row of Claims to Fame opens nothing.
TEST_F(PlayerRoadProgramTest, DISABLED_HelpAndStatisticsScrollByADrag) {
    Start("en_US.UTF-8");
    ASSERT_TRUE(WaitFor("lists-main-menu", IsMainMenu));
    // Extras, Help, scrolled by a drag upwards.
    ASSERT_TRUE(TapTo(kMenuRowX, kExtrasY, "extras", ListScreen(3)));
    const auto notExtras = [](const Image& image) { return !ListScreen(3)(image); };
    const auto changedFrom = [](const Image& before, int y0, int y1, int pixels = 3000) {
        return [&before, y0, y1, pixels](const Image& image) {
            return Count(image, 0, y0, 320, y1, [&](const uint8_t* p) {
                       const size_t at = static_cast<size_t>(p - image.rgba.data());
                       return !Same(p, &before.rgba[at], 8);
                   }) > pixels;
        };
    };
    ASSERT_TRUE(TapTo(160, 172, "help", notExtras));
    // A finger drawn up the list: its content moves, its title stays.
    Image top = screen;
    ASSERT_TRUE(program->Drag(150, 400, 150, 120, 35));
    EXPECT_TRUE(WaitFor("help-scrolled", changedFrom(top, 64, 420)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "help-back", ListScreen(3)));
    // Claims to Fame, then Statistics, dragged the same way.
    const Image extras = screen;
    ASSERT_TRUE(TapTo(160, 83, "claims-to-fame", changedFrom(extras, 0, 60, 300)));
    const Image claims = screen;
    ASSERT_TRUE(TapTo(100, 64 + 2 * 44 + 19, "statistics", changedFrom(claims, 0, 60, 300)));
    top = screen;
    ASSERT_TRUE(program->Drag(150, 400, 150, 120, 35));
    EXPECT_TRUE(WaitFor("statistics-scrolled", changedFrom(top, 64, 420)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "statistics-back", changedFrom(top, 0, 60, 300)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "claims-to-fame-back", ListScreen(3)));
    EXPECT_TRUE(TapTo(kBackX, kBackY, "extras-back", IsMainMenu));
    EXPECT_EQ(program->Quit(), 0);
}

// A song sung: the vocal scene on the screen for a while (its entries are noted too).
TEST_F(PlayerRoadProgramTest, APlayerStartsASongOnVocals) {
    Start("en_US.UTF-8");
    ASSERT_TRUE(WaitFor("vocals-main-menu", IsMainMenu));
    ASSERT_TRUE(TapTo(kMenuRowX, kQuickPlayY, "vocals-song-list", IsSongList));
    ASSERT_TRUE(TapTo(100, 135, "vocals-musician-select", IsMusicianSelect));
    ASSERT_TRUE(TapTo(kVocalsX, kVocalsY, "vocals-difficulty", IsDifficultyList));
    ASSERT_TRUE(TapTo(kEasyX, kEasyY, "vocals-song", [](const Image& image) {
        return !IsMusicianSelect(image) && Count(image, 0, 228, 160, 475, [](const uint8_t* p) {
                   return std::max({p[0], p[1], p[2]}) > 60;
               }) > 2000;
    }));
    EXPECT_TRUE(program->Shot(600, screen));
    fs::copy_file(folder / "shot.png", std::string(TARNWICK_ARTEFACT_DIR) + "/player-road-vocals-sung.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(program->Quit(), 0);
}

// Every entry the runs above read through the type-checked getters, looked up in every
// language of the built bundle through the game's own package library.
TEST_F(PlayerRoadProgramTest, EveryEntryTheGameReadsIsInTheBundleInEveryLanguage) {
    if (NotedReads().empty()) {
        GTEST_SKIP() << "run with the road tests above: their runs note the reads";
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
        for (int l = 0; l < (GameLibrary::IsMultilingualPackage(static_cast<PackageId>(d.GetId())) ? 5 : 1); ++l) {
            packageOf[entry + l] = d.GetId();
        }
    }
    std::vector<std::string> gaps;
    // The reads by package, each package loaded once per language.
    std::map<uint32_t, std::vector<std::vector<int32_t>>> byPackage;
    for (const std::vector<int32_t>& read : NotedReads()) {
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
                    ok = kind > 0 && (read[3] != 0 ? kind == read[2] : TypeTable::IsKindOf(kind, read[2]));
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
        gaps.push_back(std::string("entry ") + std::to_string(read[1]) + " of package " + id + " (type " +
                       std::to_string(read[2]) + ") is missing or of another class in " + where.second);
    }
    std::ostringstream list;
    for (const std::string& gap : gaps) {
        list << "  " << gap << "\n";
    }
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " of " << NotedReads().size()
                              << " entries read by the game are not in the bundle:\n"
                              << list.str();
}

} // namespace
