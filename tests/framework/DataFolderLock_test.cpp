#include "framework/DataFolderLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "framework/PlainFile.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another program on the folder: a child process that takes its lock and waits to be killed.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        mPid = ::fork();
        if (mPid == 0) {
            ::close(ready[0]);
            DataFolderLock::Release(); // a program of its own: none of the test's state
            int error = 0;
            const char state = static_cast<char>(DataFolderLock::Take(folder.string(), error));
            if (::write(ready[1], &state, 1) != 1) {
                ::_exit(1);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char state = 0;
        mTook = mPid > 0 && ::read(ready[0], &state, 1) == 1 && state == DataFolderLock::kHeld;
        ::close(ready[0]);
    }
    ~OtherProgram() { Kill(); }
    bool Took() const { return mTook; }
    // Ends it as a crash does: no code of its own runs.
    void Kill() {
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }

private:
    pid_t mPid = -1;
    bool mTook = false;
};

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataFolderLock::Release();
        folder = test::FreshTestFolder("tarnwick_data_lock");
    }
    void TearDown() override {
        DataFolderLock::Release();
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    DataFolderLock::State Take(int& error) {
        DataFolderLock::Release();
        return DataFolderLock::Take(folder.string(), error);
    }

    fs::path folder;
};

} // namespace

// A folder is held by the one program that took it first; the others may write nothing there.
// The lock goes with its holder however it ends, and the next program takes the folder.
TEST_F(DataFolderLockTest, AFolderIsHeldByOneProgramUntilItEndsHoweverItEnds) {
    int error = -1;
    ASSERT_EQ(Take(error), DataFolderLock::kHeld);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(DataFolderLock::MayWrite());
    EXPECT_TRUE(fs::is_regular_file(folder / DataFolderLock::kFileName));
    {
        OtherProgram other(folder);
        EXPECT_FALSE(other.Took()) << "two programs hold one folder";
    }
    DataFolderLock::Release();
    EXPECT_EQ(DataFolderLock::GetState(), DataFolderLock::kNotTaken);
    EXPECT_TRUE(DataFolderLock::MayWrite());

    OtherProgram other(folder);
    ASSERT_TRUE(other.Took());
    const std::string before = Read(folder / DataFolderLock::kFileName);
    EXPECT_EQ(Take(error), DataFolderLock::kHeldElsewhere);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(DataFolderLock::MayWrite());
    other.Kill();
    EXPECT_EQ(Take(error), DataFolderLock::kHeld) << "the lock of a killed program stays";
    EXPECT_EQ(Read(folder / DataFolderLock::kFileName), before);
}

// What stands at the lock's name, or a folder that cannot be written: the lock is taken where
// a lock file can be opened at all; otherwise nothing outside the folder is touched, nothing
// waits, and the cause is told.
TEST_F(DataFolderLockTest, WhatStandsAtTheLockFilesNameDecidesWhetherTheFolderCanBeLocked) {
    const fs::path lock = folder / DataFolderLock::kFileName;
    const fs::path outside = folder.string() + "-outside";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        DataFolderLock::State state;
        int error;
    };
    const Case cases[] = {
        {"a lock file an ended program left", [&] { std::ofstream(lock) << "left"; },
         DataFolderLock::kHeld, 0},
        {"a link to a file outside the folder",
         [&] {
             std::ofstream(outside) << "someone else's";
             fs::create_symlink(outside, lock);
         },
         DataFolderLock::kNotLockable, ELOOP},
        {"a link that leads nowhere", [&] { fs::create_symlink(outside, lock); },
         DataFolderLock::kNotLockable, ELOOP},
        {"a folder", [&] { fs::create_directory(lock); }, DataFolderLock::kNotLockable, EISDIR},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         DataFolderLock::kNotLockable, kErrorNotAPlainFile},
        {"a read-only folder with its lock file",
         [&] {
             std::ofstream(lock) << "";
             fs::permissions(lock, fs::perms::owner_read);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         DataFolderLock::kHeld, 0},
        {"a read-only folder without one",
         [&] { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
         DataFolderLock::kNotLockable, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolderLock::Release();
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
        fs::remove_all(outside);
        fs::create_directories(folder);
        c.prepare();
        const std::string outsideBefore = fs::exists(outside) ? Read(outside) : "";
        int error = -1;
        test::FilePermissionsHold hold;
        ASSERT_TRUE(hold.Held());
        EXPECT_EQ(Take(error), c.state);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(DataFolderLock::MayWrite()) << "an unlockable folder is written unguarded";
        EXPECT_EQ(fs::exists(outside) ? Read(outside) : "", outsideBefore);
        if (c.state == DataFolderLock::kHeld) {
            OtherProgram other(folder);
            EXPECT_FALSE(other.Took());
        }
    }
    fs::remove_all(outside);
}
