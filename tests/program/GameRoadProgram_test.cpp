// A song played on the real program over the built bundle, driven the way a player drives it:
// taps and keys through a live script on the program's standard input, timed on the screens
// and the song time the program reports (--report-screens). Quick play, the first song,
// guitar, easy (hard for the rounds that let the song fail); then the pause menu, opened by a
// focus loss, by the pause button at the bottom left or by the clear key, and left by Resume,
// Restart or, after the song has failed, Play again. The program must never crash or leave a
// sanitizer report on the way, and each frame kept at the end (in the build's artefacts
// folder) is read back.

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/Look.h"
#include "content/PlayLineLook.h"
#include "game/SceneFactory.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using Image = test::PngImage;

constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kSongList = 29;
constexpr int kMusicianSelect = 30;
constexpr int kPauseMenu = 39;
constexpr int kFailedResults = 43;
constexpr int kInstrumentScene = 82;
// Where the player taps: the main menu's quick-play row, the first song's row, the guitar's
// row and then the easy or the hard row of the musician select.
constexpr int kQuickPlayX = 160, kQuickPlayY = 117;
constexpr int kSongRowX = 100, kSongRowY = 135;
constexpr int kGuitarRowX = 60, kGuitarRowY = 285;
constexpr int kDifficultyRowX = 185, kEasyRowY = 249, kHardRowY = 337;
// The pause button at the bottom left of the instrument scene.
constexpr int kPauseButtonX = 32, kPauseButtonY = 463;
// The pause menu's rows and the confirmation popup's yes; the failed results' play again.
constexpr int kResumeX = 160, kResumeY = 152;
constexpr int kRestartX = 160, kRestartY = 196;
constexpr int kYesX = 160, kYesY = 388;
constexpr int kPlayAgainX = 160, kPlayAgainY = 359;
// Guards against a hang, in frames of the program (15 ms each), not speed targets: a screen
// takes test::LiveProgram::kScreenGuardFrames at most, a song to its time this long.
constexpr int64_t kSongGuardFrames = 4000;

using test::Count;
using test::Near;

// Frames of the program for a stretch of its time (15 ms a frame).
constexpr int64_t Frames(int ms) {
    return ms / 15;
}

class GameRoadProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = test::FreshTestFolder("tarnwick_gameroad");
        fs::create_directories(TARNWICK_ARTEFACT_DIR);
        // The built bundle with a content server that refuses at once (a closed port).
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
        shot = std::string(TARNWICK_ARTEFACT_DIR) + "/game-road-" + name + ".png";
        fs::remove(shot);
        errors = folder / "stderr.txt";
    }
    void TearDown() override {
        program.reset();
        fs::remove_all(folder);
    }

    // Starts the program; its script comes from the test, its reports go to the test, its
    // errors (the sanitizers' reports) to a file, its last frame to the artefacts at its end.
    void Start() {
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = folder / "data";
        setup.arguments = "--movie-duration 300 --screenshot '" + shot + "'";
        setup.errors = errors;
        setup.shot = folder / "live.png";
        program = std::make_unique<test::LiveProgram>(setup);
        ASSERT_FALSE(program->HasEnded());
    }

    // How the program ended, if it has.
    std::string Ended() {
        if (!program->HasEnded()) {
            return "";
        }
        const int status = program->Wait();
        return status > 128 ? "; the program was ended by signal " + std::to_string(status - 128)
                            : "; the program ended with status " + std::to_string(status);
    }
    // Lets a while of the program pass (the screen's opening animation).
    void Settle(int ms) { program->Advance(Frames(ms)); }
    void WaitForScene(int wanted) {
        ASSERT_TRUE(program->WaitFor([&] { return program->Current() == wanted; }))
            << "waiting for screen " << wanted << ", at " << program->Current() << Ended() << "\n"
            << Errors();
    }
    // The song plays again (its time is reported) and has reached `ms`.
    void WaitForSongTime(int32_t ms) {
        ASSERT_TRUE(program->WaitFor(
            [&] {
                return program->Current() == kInstrumentScene &&
                       program->SongTime() != test::LiveProgram::kNoSongTime &&
                       program->SongTime() >= ms;
            },
            kSongGuardFrames))
            << "waiting for song time " << ms << ", at screen " << program->Current() << " time "
            << program->SongTime() << Ended() << "\n"
            << Errors();
    }

    void Send(const std::string& steps) { program->Send(steps); }
    // A tap: the finger goes down, and up a little later (the next frames).
    void Tap(int x, int y) {
        program->Touch("down", x, y);
        Settle(100);
        program->Touch("up", x, y);
    }

    // From the main menu to the guitar's chart of the first song (the easy one unless the
    // hard row is given), playing.
    void PlayFirstSong(int difficultyRowY = kEasyRowY) {
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kMainMenu));
        Settle(800);
        Tap(kQuickPlayX, kQuickPlayY);
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kSongList));
        Settle(800);
        Tap(kSongRowX, kSongRowY);
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kMusicianSelect));
        Settle(800);
        Tap(kGuitarRowX, kGuitarRowY);
        // The difficulty list opens with an animation: the row is tapped until the song loads.
        for (int i = 0; i < 10 && program->Current() == kMusicianSelect; ++i) {
            Settle(1200);
            Tap(kDifficultyRowX, difficultyRowY);
            Settle(300);
        }
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kInstrumentScene));
        ASSERT_NO_FATAL_FAILURE(WaitForSongTime(1000));
    }
    // From the pause menu back into the song.
    void Resume() {
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kPauseMenu));
        Settle(800);
        Tap(kResumeX, kResumeY);
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kInstrumentScene));
        ASSERT_NO_FATAL_FAILURE(WaitForSongTime(0));
    }

    // Ends the program (as the system's termination does) and reads its last frame; it must
    // end by itself with status 0 and no sanitizer report.
    void End(Image& image) {
        ASSERT_FALSE(program->HasEnded()) << "the program ended early" << Ended() << "\n"
                                          << Errors();
        ASSERT_TRUE(program->Signal(SIGTERM));
        const int status = program->Wait();
        ASSERT_EQ(status, 0) << status << "\n" << Errors();
        EXPECT_EQ(Errors().find("Sanitizer"), std::string::npos) << Errors();
        ASSERT_TRUE(test::ReadPng(shot, image));
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 480);
    }
    std::string Errors() const {
        std::ifstream file(errors);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The instrument scene alone on the screen: the four lanes' buttons on the play line, the
    // stage behind the road where the loading screen's panel and texts were, no loading
    // indicator and no dimming, and the pause button at the bottom left.
    static void ExpectInstrumentScene(const Image& image) {
        // Each button's outline in its lane's hue (green, red, yellow, blue), told by which
        // channels stand out over the others.
        const std::function<bool(const uint8_t*)> hues[4] = {
            [](const uint8_t* p) { return p[1] > p[0] + 50 && p[1] > p[2] + 50; },
            [](const uint8_t* p) { return p[0] > p[1] + 50 && p[0] > p[2] + 50; },
            [](const uint8_t* p) { return p[0] > p[2] + 50 && p[1] > p[2] + 50; },
            [](const uint8_t* p) { return p[2] > p[0] + 50 && p[2] > p[1] + 20; },
        };
        for (int lane = 0; lane < 4; ++lane) {
            const int x = playlinelook::kLaneX[lane];
            EXPECT_GT(Count(image, x - 30, 392, x + 30, 418, hues[lane]), 20) << lane;
        }
        // Nothing of the loading screen: the area above the road is the stage's grey, with no
        // text in the text or accent colour.
        EXPECT_EQ(Count(image, 40, 60, 280, 300,
                        [](const uint8_t* p) {
                            return Near(p, look::kText, 30) || Near(p, look::kAccent, 30);
                        }),
                  0);
        // The pause button: its white pause bars on the soft key.
        EXPECT_GT(Count(image, 0, 447, 64, 480,
                        [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }),
                  40);
    }

    fs::path folder;
    fs::path bundle;
    fs::path errors;
    std::string shot;
    std::unique_ptr<test::LiveProgram> program;
};

TEST_F(GameRoadProgramTest, AFocusLossPausesAndResumeGoesOnWithTheSceneAloneOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(PlayFirstSong());
    Send("0 suspend\n");
    Settle(500);
    Send("0 resume\n");
    ASSERT_NO_FATAL_FAILURE(Resume());
    // A second pause and return: the scene loads again over a package loaded anew.
    Send("0 suspend\n");
    Settle(500);
    Send("0 resume\n");
    ASSERT_NO_FATAL_FAILURE(Resume());
    ASSERT_NO_FATAL_FAILURE(WaitForSongTime(2000));
    Image image;
    ASSERT_NO_FATAL_FAILURE(End(image));
    ExpectInstrumentScene(image);
}

TEST_F(GameRoadProgramTest, ThePauseButtonAndTheClearKeyOpenThePauseMenu) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(PlayFirstSong());
    Tap(kPauseButtonX, kPauseButtonY);
    ASSERT_NO_FATAL_FAILURE(Resume());
    // The clear key (the keyboard's backspace) presses the same button.
    Send("0 key backspace\n");
    ASSERT_NO_FATAL_FAILURE(WaitForScene(kPauseMenu));
    Settle(800);
    Image image;
    ASSERT_NO_FATAL_FAILURE(End(image));
    // The pause menu's title over its panel.
    EXPECT_GT(Count(image, 100, 75, 220, 105, [](const uint8_t* p) { return p[0] > p[2] + 40; }),
              30);
}

TEST_F(GameRoadProgramTest, FiveRoundsOfPauseResumeRestartAndPlayAgainInOneRun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The hard chart: its many gems passed by fail the song sooner.
    ASSERT_NO_FATAL_FAILURE(PlayFirstSong(kHardRowY));
    const int64_t begun = program->Frame();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::printf("round %d after %lld frames\n", round,
                    static_cast<long long>(program->Frame() - begun));
        // Pause by the key, resume.
        Send("0 key backspace\n");
        ASSERT_NO_FATAL_FAILURE(Resume());
        // Pause by the button, restart (confirmed).
        Tap(kPauseButtonX, kPauseButtonY);
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kPauseMenu));
        Settle(600);
        Tap(kRestartX, kRestartY);
        // The question comes up with an animation: yes is tapped until the song loads.
        for (int i = 0; i < 10 && program->Current() == kPauseMenu; ++i) {
            Settle(700);
            Tap(kYesX, kYesY);
            Settle(300);
        }
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kInstrumentScene));
        ASSERT_NO_FATAL_FAILURE(WaitForSongTime(0));
        // Presses on the lanes out of time drive the crowd away: the song fails; play again.
        // They go to the strip's bottom (left of lane 0 clear of the pause button), where the
        // results screen that follows has nothing to tap.
        const int laneX[4] = {72, playlinelook::kLaneX[1], playlinelook::kLaneX[2],
                              playlinelook::kLaneX[3]};
        for (int i = 0; i < 400 && program->Current() == kInstrumentScene; ++i) {
            const std::string at = " " + std::to_string(laneX[i % 4]) + " 465\n";
            Send("0 down" + at);
            Settle(40);
            Send("0 up" + at);
            Settle(40);
        }
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kFailedResults));
        for (int i = 0; i < 10 && program->Current() == kFailedResults; ++i) {
            Settle(700);
            Tap(kPlayAgainX, kPlayAgainY);
            Settle(300);
        }
        ASSERT_NO_FATAL_FAILURE(WaitForScene(kInstrumentScene));
        ASSERT_NO_FATAL_FAILURE(WaitForSongTime(0));
    }
    Image image;
    ASSERT_NO_FATAL_FAILURE(End(image));
    ExpectInstrumentScene(image);
}

} // namespace
