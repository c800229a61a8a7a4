// Two people starting the game twice on one computer, the real program on its built bundle
// driven by taps: the second program on the data folder the first one holds says so on
// standard error, naming the folder, and over its main menu, and may be played, yet leaves
// every file of the folder as it was through its whole run and its quit, while the first one's
// saves go on. Once the first is killed (SIGKILL: no code of its own runs), the next program
// on the folder takes it and is told nothing.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/DataFolderLock.h"
#include "game/SceneFactory.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMainMenu = SceneFactory::kMainMenuSceneId;
constexpr int kOptionsMenu = 22;
// Where a player touches: the ✓ and ← soft keys, the main menu's Options row and the Options'
// Music bar, dragged from its right end to its middle.
constexpr int kSelectX = 32, kSelectY = 463;
constexpr int kBackX = 288, kBackY = 463;
constexpr int kOptionsX = 160, kOptionsY = 96 + 5 * 42 + 21;
constexpr int kMusicRightX = 284, kMusicMiddleX = 238, kMusicY = 87;
// Frames for a popup to open or close, and for a drag to settle.
constexpr int64_t kSettleFrames = 60;

const char* const kHeldNotice = "The profile is open in another window, so nothing is saved in "
                                "this one. To play in both, start this one with its own folder: "
                                "--data DIR.";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry of the folder and below, as it stands: its kind and permissions, its inode, its
// size, its time of change and, for a file, its bytes. Any write, rename, deletion or new
// file changes it.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0) {
            continue;
        }
        std::ostringstream what;
        what << std::oct << st.st_mode << std::dec << " inode " << st.st_ino << " size "
             << st.st_size << " changed " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            what << " bytes " << ReadFile(entry.path());
        }
        entries[fs::relative(entry.path(), folder).string()] = what.str();
    }
    return entries;
}

// Whether the kernel's table of locks has the process holding an flock on the file.
bool HoldsLock(pid_t pid, const fs::path& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, holder;
        fields >> number >> kind >> advisory >> access >> holder;
        if (kind == "FLOCK" && holder == std::to_string(pid) &&
            line.find(inode) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class DataFolderProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::FreshTestFolder("tarnwick_data_folder");
        data = folder / "data";
        bundle = folder / "bundle";
        test::LinkBundle(TARNWICK_BUNDLE_DIR, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A program on the shared folder, its standard error kept as errors-<name>.txt and its
    // popups collected as they come up.
    struct Player {
        std::unique_ptr<test::LiveProgram> live;
        fs::path errors;
        std::vector<std::string> popups;
    };
    std::unique_ptr<Player> Start(const std::string& name) {
        auto player = std::make_unique<Player>();
        test::LiveProgram::Setup setup;
        setup.program = TARNWICK_PROGRAM;
        setup.bundle = bundle;
        setup.data = data;
        setup.arguments = "--movie-duration 300";
        setup.errors = player->errors = folder / ("errors-" + name + ".txt");
        setup.shot = folder / ("shot-" + name + ".png");
        player->live = std::make_unique<test::LiveProgram>(setup);
        Player* self = player.get();
        player->live->OnReport([self](const std::string& line) {
            if (line.rfind("popup ", 0) == 0) {
                self->popups.push_back(line.substr(6));
            }
        });
        return player;
    }

    // The Options opened from the main menu, the Music bar dragged and the Options left: a
    // change of a setting and the save that leaving them makes.
    static void ChangeTheMusicVolume(test::LiveProgram& live) {
        ASSERT_TRUE(live.Tap(kOptionsX, kOptionsY));
        ASSERT_TRUE(live.WaitForScene(kOptionsMenu)) << live.ScenesText();
        ASSERT_TRUE(live.Drag(kMusicRightX, kMusicY, kMusicMiddleX, kMusicY, 8));
        ASSERT_TRUE(live.Advance(kSettleFrames));
        ASSERT_TRUE(live.Tap(kBackX, kBackY));
        ASSERT_TRUE(live.WaitForScene(kMainMenu)) << live.ScenesText();
        ASSERT_TRUE(live.Advance(kSettleFrames));
    }

    fs::path folder;
    fs::path data;
    fs::path bundle;
};

} // namespace

TEST_F(DataFolderProgramTest, ASecondProgramOnAHeldFolderWritesNothingThereAndTheFirstSavesOn) {
    const fs::path lock = data / DataFolderLock::kFileName;
    std::unique_ptr<Player> first = Start("first");
    ASSERT_TRUE(first->live->WaitForScene(kMainMenu)) << first->live->ScenesText();
    ASSERT_TRUE(first->live->Advance(kSettleFrames));
    EXPECT_TRUE(HoldsLock(first->live->Pid(), lock));
    const std::map<std::string, std::string> held = Snapshot(data);

    // The second: told at once on standard error, naming the folder, and over its main menu.
    std::unique_ptr<Player> second = Start("second");
    ASSERT_TRUE(second->live->WaitForScene(kMainMenu)) << second->live->ScenesText();
    ASSERT_TRUE(second->live->WaitFor([&] { return !second->popups.empty(); }, kSettleFrames));
    EXPECT_EQ(second->popups, std::vector<std::string>{kHeldNotice});
    EXPECT_NE(ReadFile(second->errors)
                  .find("tarnwick: the data folder " + data.string() +
                        " is in use by another tarnwick program"),
              std::string::npos)
        << ReadFile(second->errors);
    EXPECT_FALSE(HoldsLock(second->live->Pid(), lock));
    // The notice open over the main menu, kept for a person to look at.
    test::PngImage notice;
    ASSERT_TRUE(second->live->Shot(kSettleFrames, notice));
    fs::create_directories(TARNWICK_ARTEFACT_DIR);
    fs::copy_file(folder / "shot-second.png",
                  fs::path(TARNWICK_ARTEFACT_DIR) / "data-folder-held-notice.png",
                  fs::copy_options::overwrite_existing);
    // It may be played: ✓ closes the notice, and the Options change and save as a player does.
    ASSERT_TRUE(second->live->Tap(kSelectX, kSelectY));
    ASSERT_TRUE(second->live->Advance(kSettleFrames));
    ASSERT_NO_FATAL_FAILURE(ChangeTheMusicVolume(*second->live));
    EXPECT_EQ(Snapshot(data), held) << "the second program wrote into the folder";

    // The first one's saves go on, and the second one's quit leaves them as they are.
    ASSERT_NO_FATAL_FAILURE(ChangeTheMusicVolume(*first->live));
    const std::map<std::string, std::string> saved = Snapshot(data);
    EXPECT_NE(saved, held) << "the first program's save was not written";
    EXPECT_EQ(second->live->Quit(), 0);
    EXPECT_EQ(Snapshot(data), saved) << "the second program's quit wrote into the folder";
    EXPECT_EQ(second->popups.size(), 1u) << "its saves told more";

    // The first one killed: the next program takes the folder and is told nothing.
    ASSERT_TRUE(first->live->Signal(SIGKILL));
    EXPECT_EQ(first->live->Wait(), 128 + SIGKILL);
    std::unique_ptr<Player> third = Start("third");
    ASSERT_TRUE(third->live->WaitForScene(kMainMenu)) << third->live->ScenesText();
    ASSERT_TRUE(third->live->Advance(kSettleFrames));
    EXPECT_TRUE(HoldsLock(third->live->Pid(), lock));
    EXPECT_EQ(third->popups, std::vector<std::string>{});
    EXPECT_EQ(third->live->Quit(), 0);
    EXPECT_EQ(ReadFile(third->errors).find("data folder"), std::string::npos)
        << ReadFile(third->errors);
    EXPECT_NE(Snapshot(data), saved) << "the third program's quit wrote nothing";
}

// A folder whose lock cannot be taken (here a folder stands at the lock file's name) is said
// so on standard error, naming the folder and why; the game is played and saved there as it
// would be without the lock, and no notice comes.
TEST_F(DataFolderProgramTest, AFolderThatCannotBeLockedIsSaidSoAndSavedAsBefore) {
    fs::create_directories(data / DataFolderLock::kFileName);
    std::unique_ptr<Player> player = Start("unlockable");
    ASSERT_TRUE(player->live->WaitForScene(kMainMenu)) << player->live->ScenesText();
    ASSERT_TRUE(player->live->Advance(kSettleFrames));
    EXPECT_EQ(player->popups, std::vector<std::string>{});
    const std::map<std::string, std::string> before = Snapshot(data);
    ASSERT_NO_FATAL_FAILURE(ChangeTheMusicVolume(*player->live));
    EXPECT_NE(Snapshot(data), before) << "the save was not written";
    EXPECT_EQ(player->live->Quit(), 0);
    EXPECT_NE(ReadFile(player->errors)
                  .find("tarnwick: the data folder " + data.string() +
                        " cannot be locked (Is a directory)"),
              std::string::npos)
        << ReadFile(player->errors);
}
