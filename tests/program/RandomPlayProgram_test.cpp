// The real program on the built bundle let loose on: a long run of random taps, drags, keys,
// two-finger touches, tilts and suspensions from a seeded generator, wherever they land. The
// program must take every one of them and keep drawing (each step waits for the program's
// frame, so a crash ends the run and a hang is stopped by the test's time limit), and after
// them a lost player must find the way back to the main menu with what the screen shows: the
// back key, the confirm key (the pause button in a song), a popup's choices, the pause menu's
// way out of the song. Then the program quits cleanly. A failure prints the seed, the screens
// met and the last steps taken.
//
// A longer run needs no new build: TARNWICK_RANDOMPLAY_SEEDS lists the seeds to run (e.g.
// "3 4 5 6"; a test each, in place of seeds 1 and 2), TARNWICK_RANDOMPLAY_PROGRAM and
// TARNWICK_RANDOMPLAY_BUNDLE name another build of the program and its bundle.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/SceneFactory.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kSteps = 240;

struct Point {
    int x;
    int y;
};
// The soft keys at the screen's bottom corners.
constexpr Point kConfirmKey{32, 463};
constexpr Point kBackKey{288, 463};

class RandomPlay {
public:
    RandomPlay(test::LiveProgram& program, uint32_t seed) : mProgram(program), mRandom(seed) {}

    // One random step and a random pause after it; false when the program has ended.
    bool Step() {
        const int kind = Roll(0, 99);
        bool alive = true;
        if (kind < 50) {
            const Point at = Roll(0, 9) < 3 ? (Roll(0, 1) == 0 ? kConfirmKey : kBackKey)
                                            : Point{Roll(0, 319), Roll(0, 479)};
            Note("tap " + Where(at));
            alive = mProgram.Tap(at.x, at.y);
        } else if (kind < 65) {
            const Point from{Roll(0, 319), Roll(60, 439)};
            const Point to{Roll(0, 319), Roll(0, 479)};
            Note("drag " + Where(from) + " to " + Where(to));
            alive = mProgram.Drag(from.x, from.y, to.x, to.y, Roll(2, 12));
        } else if (kind < 85) {
            static const char* const kKeys[] = {
                "1", "2", "3",      "4",         "5",     "6",  "7",    "8",    "9",
                "0", "*", "return", "backspace", "space", "up", "down", "left", "right"};
            const std::string key = kKeys[Roll(0, static_cast<int>(std::size(kKeys)) - 1)];
            Note("key " + key);
            alive = mProgram.Key(key);
        } else if (kind < 91) {
            Note("tilt");
            mProgram.Send("0 tilt\n");
            alive = mProgram.Advance(Roll(1, 30));
            mProgram.Send("0 untilt\n");
        } else if (kind < 96) {
            // Two fingers on the lower part of the screen, lifted together.
            const Point a{Roll(0, 239), Roll(380, 470)};
            const Point b{a.x + 80, a.y};
            Note("two fingers " + Where(a) + " and " + Where(b));
            mProgram.Send("0 down " + Coordinates(a) + " 0\n0 down " + Coordinates(b) + " 1\n");
            alive = mProgram.Advance(Roll(1, 8));
            mProgram.Send("0 up " + Coordinates(a) + " 0\n0 up " + Coordinates(b) + " 1\n");
        } else {
            Note("suspend");
            mProgram.Send("0 suspend\n");
            alive = mProgram.Advance(Roll(1, 60));
            mProgram.Send("0 resume\n");
        }
        return alive && mProgram.Advance(Roll(1, 20));
    }

    // What the player tries, in turn, to get back to the main menu, each after the screen has
    // settled (about a second and a half): the back key twice, a popup's lower choice, the
    // pause menu's way out of the song, a popup's upper choice (the pause menu's question
    // whether to leave the song) and the confirm key (the pause button in a song). True when
    // the main menu takes input.
    bool BackToMainMenu() {
        static constexpr Point kTries[] = {kBackKey,   kBackKey,   {160, 432},
                                           {160, 327}, {160, 388}, kConfirmKey};
        for (int i = 0; i < 60; ++i) {
            if (!mProgram.Scenes().empty() && mProgram.Scenes().back() == kMainMenu) {
                return true;
            }
            const Point at = kTries[i % std::size(kTries)];
            Note("back to the menu: tap " + Where(at));
            if (!mProgram.Tap(at.x, at.y) || !mProgram.Advance(100)) {
                return false;
            }
        }
        return !mProgram.Scenes().empty() && mProgram.Scenes().back() == kMainMenu;
    }

    // The last steps, each with the screen it was taken on.
    std::string LastSteps() const {
        std::string text;
        const size_t from = mSteps.size() > 16 ? mSteps.size() - 16 : 0;
        for (size_t i = from; i < mSteps.size(); ++i) {
            text += "  " + mSteps[i] + "\n";
        }
        return text;
    }

private:
    int Roll(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    static std::string Coordinates(Point p) {
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
    static std::string Where(Point p) {
        std::string text = "(";
        text += std::to_string(p.x);
        text += ", ";
        text += std::to_string(p.y);
        text += ")";
        return text;
    }
    void Note(const std::string& step) {
        const int scene = mProgram.Scenes().empty() ? -1 : mProgram.Scenes().back();
        mSteps.push_back("frame " + std::to_string(mProgram.Frame()) + ", screen " +
                         std::to_string(scene) + ": " + step);
    }

    test::LiveProgram& mProgram;
    std::mt19937 mRandom;
    std::vector<std::string> mSteps;
};

// A setting of the environment, or `fallback` when it is not set.
std::string Setting(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != 0 ? value : fallback;
}

// The seeds to run: TARNWICK_RANDOMPLAY_SEEDS, else 1 and 2.
std::vector<uint32_t> Seeds() {
    std::istringstream words(Setting("TARNWICK_RANDOMPLAY_SEEDS", "1 2"));
    std::vector<uint32_t> seeds;
    for (uint32_t seed = 0; words >> seed;) {
        seeds.push_back(seed);
    }
    return seeds;
}

class RandomPlayProgramTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomPlayProgramTest, RandomTouchesAndKeysNeverStopTheGameOrLoseThePlayer) {
    const uint32_t seed = GetParam();
    const fs::path folder = test::FreshTestFolder("tarnwick_randomplay_" + std::to_string(seed));
    test::LinkBundle(Setting("TARNWICK_RANDOMPLAY_BUNDLE", TARNWICK_BUNDLE_DIR), folder / "bundle",
                     "");
    test::LiveProgram::Setup setup;
    setup.program = Setting("TARNWICK_RANDOMPLAY_PROGRAM", TARNWICK_PROGRAM);
    setup.bundle = folder / "bundle";
    setup.data = folder / "data";
    // A band hosted or searched for stays among this run's own programs (none).
    const int port = 30000 + static_cast<int>((::getpid() + seed) % 500) * 16;
    setup.environment = "TARNWICK_URL_OPENER=true TARNWICK_PEER_REALM=random-play-" +
                        std::to_string(::getpid()) + "-" + std::to_string(seed) +
                        " TARNWICK_PEER_PORT=" + std::to_string(port);
    // Under ThreadSanitizer: a long roam compiles many drawing programs in the software GL
    // driver, whose compiler (not instrumented) leaves more locks on the sanitizer's books
    // than its lock-order detector holds, and that aborts the program from inside the
    // driver. The roam keeps the race detection and leaves the lock-order detector off.
    if (const char* sanitizer = std::getenv("TSAN_OPTIONS")) {
        setup.environment += std::string(" TSAN_OPTIONS='") + sanitizer + ":detect_deadlocks=0'";
    }
    setup.arguments = "--movie-duration 0";
    setup.shot = folder / "shot.png";
    auto program = std::make_unique<test::LiveProgram>(setup);
    ASSERT_TRUE(program->WaitForScene(kMainMenu)) << program->ScenesText();

    RandomPlay play(*program, seed);
    for (int step = 0; step < kSteps; ++step) {
        ASSERT_TRUE(play.Step()) << "seed " << seed << ": the program ended at step " << step
                                 << "\nscreens: " << program->ScenesText() << "\nlast steps:\n"
                                 << play.LastSteps();
    }
    ASSERT_TRUE(play.BackToMainMenu())
        << "seed " << seed << ": no way back to the main menu\nscreens: " << program->ScenesText()
        << "\nlast steps:\n"
        << play.LastSteps();
    EXPECT_EQ(program->Quit(), 0) << "seed " << seed;
    program.reset();
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayProgramTest, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

} // namespace
