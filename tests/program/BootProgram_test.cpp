// The real program booted headless on the bundle the build made: three frames in (while the
// boot loads the save files and the first screens) its screenshot (kept in the build's
// artefacts folder) shows the loading indicator of the game library, the hourglass in its
// panel at the centre of the shaded screen, and nothing else: no copy of a loaded bitmap at
// the top-left corner. The screens that follow have their own program test. The game library
// cut short at the start and in the middle of each of its packages: every run ends with a
// message and status 1, or comes to the main menu, within a bounded number of frames.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/Look.h"
#include "tests/support/LibraryDirectory.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using test::ReadPng;
using Image = test::PngImage;

using test::Near;

TEST(BootProgramTest, TheBuiltBundleBootsToTheHourglassAlone) {
    const fs::path data =
        fs::temp_directory_path() / ("tarnwick_boot_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    const std::string shot = std::string(TARNWICK_ARTEFACT_DIR) + "/boot.png";
    fs::remove(shot);
    // A language the game can choose by itself: with one it cannot (LANG=C) the boot asks for
    // it on the language menu instead of loading on.
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = TARNWICK_BUNDLE_DIR;
    setup.data = data;
    setup.arguments = "--frames 3 --screenshot '" + shot + "'";
    setup.errorsWithOutput = true;
    const test::ProgramRun run = test::RunProgram(setup);
    fs::remove_all(data);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Image image;
    ASSERT_TRUE(ReadPng(shot, image));
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 480);
    // The shade over the black clear, outside the panel; the panel round the hourglass.
    EXPECT_TRUE(Near(image.At(60, 400), look::kShadow, 4));
    EXPECT_TRUE(Near(image.At(116, 290), look::kPanel, 24));
    // The hourglass: its sand in the accent colour within the sprite's box.
    int sand = 0;
    for (int y = 208; y < 272; ++y) {
        for (int x = 136; x < 184; ++x) {
            sand += Near(image.At(x, y), look::kAccent, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(sand, 40);
    // The corner is the shade like the rest of the screen outside the panel.
    int marked = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            marked += Near(image.At(x, y), look::kShadow, 4) ? 0 : 1;
        }
    }
    EXPECT_EQ(marked, 0);
}

TEST(BootProgramTest, ALibraryCutShortEndsTheProgramWithAMessage) {
    // The built bundle with its game library cut after 600,000 bytes: the loading indicator
    // (package 0) is whole, the screens after it are not.
    const fs::path root =
        fs::temp_directory_path() / ("tarnwick_cut_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bundle");
    for (const auto& entry : fs::directory_iterator(TARNWICK_BUNDLE_DIR)) {
        if (entry.path().filename() != "gamelib.rlb") {
            fs::create_symlink(fs::absolute(entry.path()),
                               root / "bundle" / entry.path().filename());
        }
    }
    {
        std::ifstream in(fs::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 600000u);
        bytes.resize(600000);
        std::ofstream(root / "bundle" / "gamelib.rlb", std::ios::binary) << bytes;
    }
    // Frames enough for the boot and its first screens many times over.
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = root / "bundle";
    setup.data = root / "data";
    setup.arguments = "--frames 600";
    setup.errorsWithOutput = true;
    const test::ProgramRun run = test::RunProgram(setup);
    fs::remove_all(root);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("gamelib.rlb"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("tarnwick: "), std::string::npos) << run.output;
}

TEST(BootProgramTest, EveryCutOfTheLibraryEndsWithAMessageOrComesToTheMainMenu) {
    // Where the cuts fall: at the start and in the middle of every package of the built
    // library's directory, and the whole library for the run that plays as ever.
    const fs::path built = fs::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb";
    const std::string whole = test::ReadLibraryBytes(built);
    const std::vector<test::LibraryPackage> packages = test::ReadLibraryDirectory(built);
    ASSERT_GT(packages.size(), 100u);
    std::set<int64_t> cutSet = {static_cast<int64_t>(whole.size())};
    for (const test::LibraryPackage& package : packages) {
        cutSet.insert(package.start);
        cutSet.insert(package.start + (package.end - package.start) / 2);
    }
    std::vector<int64_t> cuts(cutSet.begin(), cutSet.end());
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizer builds' programs start several times slower: they take every eighth cut
    // (the first and the whole library among them); the Release build takes them all.
    std::vector<int64_t> sample;
    for (size_t i = 0; i < cuts.size(); ++i) {
        if (i % 8 == 0 || i + 1 == cuts.size()) {
            sample.push_back(cuts[i]);
        }
    }
    cuts = sample;
#endif

    const fs::path root = test::FreshTestFolder("tarnwick_cuts");
    struct Outcome {
        int exitCode = -1;
        std::string output;
    };
    std::vector<Outcome> outcomes(cuts.size());
    // Each run in a folder of its own (a bundle of links and the cut library, a fresh data
    // folder), several at once: most end within their first frames, and a run that comes to
    // the main menu ends at its frame bound. 900 frames are the boot and its first screens
    // several times over, on the sanitizer builds too.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < cuts.size(); i = next++) {
            const fs::path folder = root / std::to_string(cuts[i]);
            fs::create_directories(folder / "bundle");
            for (const auto& entry : fs::directory_iterator(TARNWICK_BUNDLE_DIR)) {
                const fs::path name = entry.path().filename();
                if (name != "gamelib.rlb" && name != "pipelines.txt") {
                    fs::create_symlink(fs::absolute(entry.path()), folder / "bundle" / name);
                }
            }
            std::ofstream(folder / "bundle" / "gamelib.rlb", std::ios::binary)
                << whole.substr(0, static_cast<size_t>(cuts[i]));
            // No list of pipeline states (none drawn ahead) and none recorded: these runs show
            // the boot's first screens, whose states the other program tests check, and so
            // start faster.
            test::ProgramSetup setup;
            setup.checkPipelines = false;
            setup.program = TARNWICK_PROGRAM;
            setup.bundle = folder / "bundle";
            setup.data = folder / "data";
            setup.arguments = "--frames 900 --report-screens";
            setup.errorsWithOutput = true;
            const test::ProgramRun run = test::RunProgram(setup);
            outcomes[i] = {run.exitCode, run.output};
            fs::remove_all(folder);
        }
    };
    // As many at a time as the processors the test takes of a parallel run (tests/CMakeLists.txt).
    const unsigned workers = 4;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    fs::remove_all(root);

    int failed = 0;
    int played = 0;
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE("library cut after " + std::to_string(cuts[i]) + " of " +
                     std::to_string(whole.size()) + " bytes");
        const Outcome& run = outcomes[i];
        const bool mainMenu = run.output.find("scene 16\n") != std::string::npos;
        if (run.exitCode == 0) {
            // Played on: the boot came to the main menu within the frames.
            EXPECT_TRUE(mainMenu) << "the run never left the loading indicator:\n" << run.output;
            ++played;
        } else {
            EXPECT_EQ(1, run.exitCode) << run.output;
            EXPECT_NE(std::string::npos, run.output.find("tarnwick: ")) << run.output;
            EXPECT_NE(std::string::npos, run.output.find("gamelib.rlb")) << run.output;
            ++failed;
        }
    }
    // The whole library plays; a library cut at its first package's start cannot.
    EXPECT_EQ(0, outcomes.back().exitCode) << outcomes.back().output;
    EXPECT_NE(0, outcomes.front().exitCode) << outcomes.front().output;
    std::printf("%zu cuts: %d ended with a message, %d came to the main menu\n", cuts.size(),
                failed, played);
}

// A named pipe at the data folder's event store, which the start reads: the start never waits
// on it and comes to the main menu (a program that waited would be stopped past the bound).
TEST(BootProgramTest, ANamedPipeAtTheTrackingFileStillComesToTheMainMenu) {
    const fs::path root = test::FreshTestFolder("tarnwick_pipe");
    fs::create_directories(root / "data");
    ASSERT_EQ(::mkfifo((root / "data" / "tracking").c_str(), 0644), 0);
    test::ProgramSetup setup;
    setup.program = TARNWICK_PROGRAM;
    setup.bundle = TARNWICK_BUNDLE_DIR;
    setup.data = root / "data";
    setup.arguments = "--frames 900 --report-screens";
    setup.errorsWithOutput = true;
    setup.timeoutSeconds = 300;
    const test::ProgramRun run = test::RunProgram(setup);
    fs::remove_all(root);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("scene 16\n"), std::string::npos)
        << "the start never came to the main menu:\n"
        << run.output;
}

} // namespace
