// Runs the real program headless over a small game library written by the package writer:
// the frame count ends it through the quit path, the screenshot shows the first scene the boot
// put up, a scripted tap reaches a component, and a missing library ends the program with a
// message and a failure status.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "host/Shell.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARNWICK_HAS_SANITIZER 1
#endif
#endif
#ifndef TARNWICK_HAS_SANITIZER
#define TARNWICK_HAS_SANITIZER 0
#endif

namespace {

using test::ProgramRun;
using test::ReadPng;
using Image = test::PngImage;

// The program with these arguments; its error output is kept with the standard output when
// asked.
test::ProgramSetup Program(const std::string& arguments, bool withErrors = false) {
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.arguments = arguments;
    setup.errorsWithOutput = withErrors;
    if (!withErrors) {
        setup.errors = "/dev/null";
    }
    return setup;
}

ProgramRun RunProgram(const std::string& arguments, bool withErrors = false) {
    return test::RunProgram(Program(arguments, withErrors));
}

constexpr uint8_t kColour[3] = {0x20, 0x40, 0x80};
// The maker's splash (library entry 50), the boot's first scene.
constexpr int kSplashEntry = 50;
constexpr uint8_t kSplashColour[3] = {0x60, 0x30, 0x10};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tarnwick_program_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
        fs::create_directories(folder / "bundle");
        std::ofstream(folder / "bundle" / "config.txt") << "Force-Locale en\n";
        // The loading indicator and the splash each cover the screen in one colour and let
        // touches through.
        ASSERT_TRUE(testlib::WriteGameLibrary(
            (folder / "bundle").string(),
            {{0, testlib::ColourViewportPackage(320, 480, kColour[0], kColour[1], kColour[2])},
             {kSplashEntry, testlib::ColourViewportPackage(320, 480, kSplashColour[0],
                                                           kSplashColour[1], kSplashColour[2])}}));
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Folders() const {
        return "--bundle '" + (folder / "bundle").string() + "' --data '" +
               (folder / "data").string() + "'";
    }

    fs::path folder;
};

TEST_F(ProgramTest, QuitsAfterTheFrameCountAndWritesTheLastFrame) {
    // A crash left temporary files behind, and a song pack's install its unpacking folder,
    // its list, its archive and a song file no pack record names: start-up removes them.
    fs::create_directories(folder / "data" / "packs");
    fs::create_directories(folder / "data" / ".pack-unpack");
    std::ofstream(folder / "data" / "a1.tmp-Xy12Z3") << "partial";
    std::ofstream(folder / "data" / "packs" / "s.dat.tmp-000aaa") << "partial";
    std::ofstream(folder / "data" / "a1") << "kept";
    std::ofstream(folder / "data" / "notes.dat") << "kept";
    const char* leftovers[] = {".pack-unpack/dl0.blob", "pack.list", "15.zip", "dl0_mid.dat"};
    for (const char* name : leftovers) {
        std::ofstream(folder / "data" / name) << "left";
    }
    const fs::path shot = folder / "shot.png";
    const ProgramRun run =
        RunProgram(Folders() + " --frames 8 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(0, run.exitCode);
    EXPECT_TRUE(fs::is_directory(folder / "data"));
    EXPECT_FALSE(fs::exists(folder / "data" / "a1.tmp-Xy12Z3"));
    EXPECT_FALSE(fs::exists(folder / "data" / "packs" / "s.dat.tmp-000aaa"));
    EXPECT_TRUE(fs::exists(folder / "data" / "a1"));
    EXPECT_TRUE(fs::exists(folder / "data" / "notes.dat"));
    EXPECT_FALSE(fs::exists(folder / "data" / ".pack-unpack"));
    for (const char* name : leftovers) {
        EXPECT_FALSE(fs::exists(folder / "data" / name)) << name;
    }
    Image image;
    ASSERT_TRUE(ReadPng(shot.string(), image));
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(480, image.height);
    // The boot's first scene, the splash, has replaced the loading indicator: its colour
    // everywhere.
    for (size_t i = 0; i < image.rgba.size(); i += 4 * 997) {
        ASSERT_EQ(kSplashColour[0], image.rgba[i]) << "pixel " << i / 4;
        ASSERT_EQ(kSplashColour[1], image.rgba[i + 1]) << "pixel " << i / 4;
        ASSERT_EQ(kSplashColour[2], image.rgba[i + 2]) << "pixel " << i / 4;
    }
}

TEST_F(ProgramTest, TheGameBootsWithTheLibraryItFinds) {
    const ProgramRun run = RunProgram(Folders() + " --frames 100", true);
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("tarnwick:")) << run.output;
}

TEST_F(ProgramTest, AMissingOrBrokenGameLibraryEndsTheProgramWithAMessage) {
    struct Case {
        bool present;
        const char* message;
    } const cases[] = {
        {false, "tarnwick: cannot open the game library "},
        {true, "tarnwick: the loading indicator (package 0) of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(folder / "bundle" / "gamelib.rlb");
        if (c.present) {
            ASSERT_TRUE(testlib::WriteGameLibrary((folder / "bundle").string(),
                                                  {{0, testlib::CorruptPackage()}}));
        }
        const ProgramRun run = RunProgram(Folders() + " --frames 100", true);
        EXPECT_EQ(1, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("gamelib.rlb")) << run.output;
    }
}

// With few file descriptors free the program either runs or ends with status 1 and says what
// failed, and why. Beside the lock of its data folder, one descriptor is too few for the
// display, and with two it is the game library that cannot be opened.
TEST_F(ProgramTest, TooFewFileDescriptorsAreNamedAsTheCauseOfWhatFailed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || TARNWICK_HAS_SANITIZER
    GTEST_SKIP() << "the sanitizers' runtime in the program needs file descriptors of its own";
#endif
    for (const int limit : {4, 5, 6, 7, 8, 10}) {
        SCOPED_TRACE(limit);
        // Only the three standard descriptors are open at the start, standard error already
        // joined to the output before the limit, which would refuse a redirection.
        test::ProgramSetup setup = Program(Folders() + " --frames 30", true);
        setup.fileLimit = limit;
        const ProgramRun run = test::RunProgram(setup);
        if (run.exitCode != 0) {
            EXPECT_EQ(1, run.exitCode) << run.output;
            EXPECT_NE(std::string::npos, run.output.find("Too many open files (the limit of open "
                                                         "files is " +
                                                         std::to_string(limit)))
                << run.output;
        }
        if (limit == 4) {
            EXPECT_EQ(1, run.exitCode);
            const std::regex display("tarnwick: no EGL surfaceless display: Too many open files "
                                     "\\(the limit of open files is 4; ");
            EXPECT_TRUE(std::regex_search(run.output, display)) << run.output;
        }
        if (limit == 5) {
            EXPECT_EQ(1, run.exitCode);
            const std::regex library("tarnwick: cannot open the game library [^\n]*gamelib\\.rlb: "
                                     "Too many open files \\(the limit of open files is 5; ");
            EXPECT_TRUE(std::regex_search(run.output, library)) << run.output;
        }
    }
}

TEST_F(ProgramTest, ScriptedTapReachesAComponentAsPenMessages) {
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << "# a tap and a drag of two fingers\n"
                             "2 down 100 200\n"
                             "3 up 100 200\n"
                             "4 down 30 40 7\n"
                             "5 move 35 45 7\n"
                             "6 up 35 45 7\n"
                             "7 key a\n";
    const ProgramRun run =
        RunProgram(Folders() + " --log-input --frames 10 --script '" + script.string() + "'");
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ("pen -117 x=100 y=200 index=0 self=1\n"
              "pen -118 x=100 y=200 index=0 self=1\n"
              "pen -117 x=30 y=40 index=0 self=1\n"
              "pen -116 x=35 y=45 index=0 self=1\n"
              "pen -118 x=35 y=45 index=0 self=1\n"
              "key -120 code=29\n"
              "key -121 code=29\n",
              run.output);
}

TEST_F(ProgramTest, AScriptFromStandardInputRunsItsStepsAndSkipsABadLine) {
    // Steps arrive as a driver writes them: a bad line is reported and skipped, not fatal.
    const std::string steps = "2 down 100 200\n2 down 10\n3 up 100 200\n";
    test::ProgramSetup setup = Program(Folders() + " --log-input --frames 10 --script -");
    const ProgramRun taps = test::RunProgram(setup, steps);
    EXPECT_EQ(0, taps.exitCode);
    EXPECT_EQ("pen -117 x=100 y=200 index=0 self=1\n"
              "pen -118 x=100 y=200 index=0 self=1\n",
              taps.output);
    setup.errors = folder / "errors.txt";
    const ProgramRun again = test::RunProgram(setup, steps);
    std::ifstream file(setup.errors);
    std::stringstream errors;
    errors << file.rdbuf();
    EXPECT_EQ(0, again.exitCode);
    EXPECT_NE(errors.str().find("cannot read \"2 down 10\""), std::string::npos) << errors.str();
}

TEST_F(ProgramTest, BadArgumentsAndBadScriptsAreRefusedClearly) {
    EXPECT_EQ(2, RunProgram("--frames -3").exitCode);
    EXPECT_EQ(2, RunProgram("--unknown").exitCode);
    const fs::path script = folder / "bad.txt";
    std::ofstream(script) << "1 down 10\n";
    EXPECT_EQ(2, RunProgram(Folders() + " --frames 2 --script '" + script.string() + "'").exitCode);
}

// The flags a reader finds in the README (every "--name" inside a code span, but in the command
// lines of the scripts, "bash scripts/..."), are the flags --help lists, no more and no fewer;
// --help itself succeeds.
TEST_F(ProgramTest, HelpListsEveryFlagTheReadmeNames) {
    const ProgramRun help = RunProgram("--help");
    ASSERT_EQ(help.exitCode, 0);
    const std::regex flag("--[a-z][a-z-]*");
    auto flagsIn = [&flag](const std::string& text) {
        std::set<std::string> flags;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), flag);
             it != std::sregex_iterator(); ++it) {
            flags.insert(it->str());
        }
        return flags;
    };
    std::ifstream file(TARNWICK_README);
    ASSERT_TRUE(file.good());
    std::stringstream readme;
    readme << file.rdbuf();
    std::set<std::string> named;
    const std::regex span("`[^`\n]*`");
    const std::string text = readme.str();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), span);
         it != std::sregex_iterator(); ++it) {
        if (it->str().rfind("`bash ", 0) == 0) {
            continue;
        }
        const std::set<std::string> inSpan = flagsIn(it->str());
        named.insert(inSpan.begin(), inSpan.end());
    }
    EXPECT_TRUE(named.count("--help") == 1);
    EXPECT_EQ(named, flagsIn(help.output)) << help.output;
}

TEST_F(ProgramTest, FolderPathsTooLongForTheirBuffersAreRefused) {
    // 254 bytes and its "/" still fit the 256-byte buffer; one more byte does not.
    const std::string base = folder.string() + "/";
    const std::string fits = base + std::string(254 - base.size(), 'd');
    const std::string tooLong = fits + "e";
    const std::string bundle = "--bundle '" + (folder / "bundle").string() + "'";
    EXPECT_EQ(1, RunProgram(bundle + " --frames 1 --data '" + tooLong + "'").exitCode);
    EXPECT_FALSE(fs::exists(tooLong));
    EXPECT_FALSE(fs::exists(fits));
    EXPECT_EQ(0, RunProgram(bundle + " --frames 1 --data '" + fits + "'").exitCode);
    EXPECT_TRUE(fs::is_directory(fits));
}

// The movie's duration is milliseconds, 0 or more; the load latency milliseconds up to a
// minute.
TEST(ShellOptions, MovieDurationIsMillisecondsZeroOrMore) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int32_t duration;
        int32_t latency;
    };
    const Case cases[] = {
        {{}, true, 0, 0},
        {{"--movie-duration", "2500"}, true, 2500, 0},
        {{"--movie-duration", "0"}, true, 0, 0},
        {{"--movie-duration", "-1"}, false, 0, 0},
        {{"--movie-duration", "2147483648"}, false, 0, 0},
        {{"--movie-duration", "5s"}, false, 0, 0},
        {{"--movie-duration"}, false, 0, 0},
        {{"--load-latency", "2000"}, true, 0, 2000},
        {{"--load-latency", "60000"}, true, 0, 60000},
        {{"--load-latency", "60001"}, false, 0, 0},
        {{"--load-latency", "-5"}, false, 0, 0},
        {{"--load-latency", "2s"}, false, 0, 0},
        {{"--load-latency"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"tarnwick"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        ShellOptions options;
        std::string error;
        SCOPED_TRACE(words.size() > 2 ? words[1] + " " + words[2] : "none");
        EXPECT_EQ(c.ok,
                  ParseShellOptions(static_cast<int>(argv.size()), argv.data(), options, error));
        if (c.ok) {
            EXPECT_EQ(c.duration, options.movieDurationMs);
            EXPECT_EQ(c.latency, options.loadLatencyMs);
        } else {
            EXPECT_NE(std::string::npos, error.find(words[1]));
        }
    }
}

TEST(ScriptParser, ReadsStepsAndNamesTheBadLine) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        ParseScript("0 down 1 2\n\n  # note\n5 key return # comment\n9 tilt\n", steps, error));
    ASSERT_EQ(3u, steps.size());
    EXPECT_EQ(5, steps[1].frame);
    EXPECT_EQ("key", steps[1].action);
    EXPECT_EQ("return", steps[1].args[0]);
    EXPECT_FALSE(ParseScript("1 tap 3 4\n", steps, error));
    EXPECT_NE(std::string::npos, error.find("line 1"));
    EXPECT_FALSE(ParseScript("0 up 1 2\nx down 1 2\n", steps, error));
    EXPECT_NE(std::string::npos, error.find("line 2"));
    EXPECT_FALSE(ParseScript("3 down 1e999 2\n", steps, error));
    // The finger names a touch: a whole number, never a float cast out of range.
    struct Case {
        const char* line;
        bool ok;
    } const fingers[] = {{"3 down 1 2 7\n", true},
                         {"3 move 1 2 -4\n", true},
                         {"3 up 1 2 1e30\n", false},
                         {"3 down 1 2 2.5\n", false},
                         {"3 down 1 2 finger\n", false}};
    for (const Case& c : fingers) {
        EXPECT_EQ(c.ok, ParseScript(c.line, steps, error)) << c.line;
    }
    // Keys of the keyboard pressed and released by name.
    const Case keys[] = {{"3 press lctrl\n", true},   {"3 release lctrl\n", true},
                         {"3 press shift+8\n", true}, {"3 press kp*\n", true},
                         {"3 press 0\n", true},       {"3 press m\n", true},
                         {"3 press M\n", false},      {"3 press ctrl\n", false},
                         {"3 press shift+\n", false}, {"3 release\n", false}};
    for (const Case& c : keys) {
        EXPECT_EQ(c.ok, ParseScript(c.line, steps, error)) << c.line;
    }
    // A step keyed on the song time: "@<ms>" (a whole number, below 0 too) in place of the frame.
    ASSERT_TRUE(ParseScript("@12500 down 40 400 1\n@-20 up 40 400 1\n3 tilt\n", steps, error));
    ASSERT_EQ(3u, steps.size());
    EXPECT_TRUE(steps[0].onSongTime);
    EXPECT_EQ(12500, steps[0].songTime);
    EXPECT_EQ("down", steps[0].action);
    EXPECT_EQ(-20, steps[1].songTime);
    EXPECT_FALSE(steps[2].onSongTime);
    EXPECT_EQ(3, steps[2].frame);
    const Case songTimes[] = {{"@ down 1 2\n", false}, {"@1.5 down 1 2\n", false},
                              {"@x up 1 2\n", false},  {"@@5 up 1 2\n", false},
                              {"@5 hop\n", false},     {"@0 key return\n", true}};
    for (const Case& c : songTimes) {
        EXPECT_EQ(c.ok, ParseScript(c.line, steps, error)) << c.line;
    }
}

// The phone's keypad on the keyboard: digits, and the star from the keypad or as Shift+8 on
// the main keyboard, released as what it was pressed as.
TEST(KeypadKeys, DigitsAndTheStarOfTheMainKeyboardAndTheKeypad) {
    struct Case {
        int32_t sym;
        uint16_t mod;
        bool released;
        int expected;
    } const cases[] = {
        {SDLK_0, KMOD_NONE, false, '0'},
        {SDLK_0, KMOD_NONE, true, '0'},
        {SDLK_8, KMOD_NONE, false, '8'},
        {SDLK_8, KMOD_NONE, true, '8'},
        {SDLK_8, KMOD_LSHIFT, false, '*'},
        {SDLK_8, KMOD_NONE, true, '*'}, // Shift let go first
        {SDLK_8, KMOD_RSHIFT, false, '*'},
        {SDLK_8, KMOD_RSHIFT, true, '*'},
        {SDLK_KP_MULTIPLY, KMOD_NONE, false, '*'},
        {SDLK_ASTERISK, KMOD_NONE, true, '*'},
        {SDLK_1, KMOD_LSHIFT, false, '1'},
        {SDLK_1, KMOD_NONE, true, '1'},
        {SDLK_a, KMOD_NONE, false, 0},
        {SDLK_LCTRL, KMOD_NONE, false, 0},
    };
    KeypadKeys keys;
    for (const Case& c : cases) {
        EXPECT_EQ(keys.Map(c.sym, c.mod, c.released), c.expected)
            << c.sym << " " << c.mod << (c.released ? " up" : " down");
    }
}

} // namespace
