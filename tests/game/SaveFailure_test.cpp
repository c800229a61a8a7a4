// A save that fails at any of its system calls loses nothing: the file on disk stays the old
// profile, whole; the save reports the failure with its cause; the counter stays and the
// changes stay marked, so the next save writes them. The calls are made to fail one at a time by
// this test program's own definitions of write, fsync, rename and close, which stand in front of
// the C library's (the store reaches the disk only through them).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

// The call that fails (counted from 0 among the calls below while armed), -1 for none; or
// the first call of the name gFailCall; it fails with the error number gError.
int gFailAt = -1;
int gCalls = 0;
std::string gFailCall;
int gError = EIO;
std::string gFailed;

bool Fails(const char* name) {
    if (!gFailCall.empty()) {
        if (gFailCall != name) {
            return false;
        }
        gFailCall.clear();
    } else if (gFailAt < 0 || gCalls++ != gFailAt) {
        return false;
    }
    gFailed = name;
    errno = gError;
    return true;
}

template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    return Fails("write") ? -1 : real(fd, buffer, count);
}

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Fails("fsync") ? -1 : real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Fails("rename") ? -1 : real(from, to);
}

extern "C" int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    const int result = real(fd); // the descriptor is gone either way
    return Fails("close") ? -1 : result;
}

namespace {

void SetVersion(Launch& run, int32_t k) {
    run.statistics->UpdateLongestNoteStreak(k, TWTypes::kDrums);
    run.settings->SetAudioLagDeltaMs(k);
}

int32_t Version(const Launch& run) {
    const int32_t k = run.settings->GetAudioLagDeltaMs();
    return run.statistics->GetLongestNoteStreak(TWTypes::kDrums) == k ? k : -1;
}

} // namespace

TEST(SaveFailure, EveryFailingCallOfASaveLosesNothing) {
    TempFolder folder;
    {
        Launch first(folder);
        first.EnterMainMenu();
        SetVersion(first, 1);
        ASSERT_TRUE(first.Save());
    }
    std::vector<std::string> failedCalls;
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        Launch run(folder); // saves go to the older file
        const int32_t loaded = Version(run);
        ASSERT_GE(loaded, 1);
        const std::string target = ToStd(run.files->GetGameFile()->GetPathname());
        const std::string name = target.substr(target.size() - 2); // "a1" or "a2"
        const Bytes before = folder.Read(name);
        const int32_t counter = run.files->GetGameFile()->GetWriteCounter();
        run.EnterMainMenu();
        SetVersion(run, loaded + 1);
        run.files->WriteApplicationObjects();

        gCalls = 0;
        gFailed.clear();
        gFailAt = failAt;
        const bool saved = run.files->OnSave();
        gFailAt = -1;
        if (gFailed.empty()) {
            // Past the last call: the whole save went through.
            ASSERT_TRUE(saved);
            break;
        }
        failedCalls.push_back(gFailed);
        if (saved) {
            // A call that does not decide the save (the sync of the folder after the rename)
            // may fail unreported: the new file is then in place, whole.
            EXPECT_TRUE(gFailed == "fsync" || gFailed == "close") << gFailed;
            Launch check(folder);
            EXPECT_EQ(Version(check), loaded + 1);
            continue;
        }
        EXPECT_EQ(folder.Read(name), before) << gFailed << " failed: the old file stays";
        EXPECT_EQ(run.files->GetGameFile()->GetWriteCounter(), counter);
        EXPECT_TRUE(run.files->GetGameFile()->IsAnySegmentModified());
        for (const std::string& file : folder.List()) {
            EXPECT_TRUE(file == "a1" || file == "a2") << "left behind: " << file;
        }
        {
            // What is on disk still loads whole (a relaunch here would see it).
            Launch check(folder);
            EXPECT_EQ(Version(check), loaded);
        }
        ASSERT_TRUE(run.files->OnSave()) << "the next save writes the kept changes";
    }
    // Every kind of call was failed at least once.
    for (const char* kind : {"write", "fsync", "rename", "close"}) {
        EXPECT_NE(std::find(failedCalls.begin(), failedCalls.end(), kind), failedCalls.end())
            << kind;
    }
}

// The cause of a failed save is the error of the call that failed, in the words a player can
// act on: no space left (a full disk, a quota reached), the save folder cannot be written (no
// right to write there, a disk mounted read-only, a folder in the save file's place), or
// another. Standard error names the error itself. The player is to be told once for a spell of
// failures of one cause, again when the cause changes, and once when a save holds after them;
// a save that holds is told nothing otherwise.
TEST(SaveFailure, AFailedSaveHasItsCauseAndIsToBeToldOnceForASpellOfFailures) {
    struct Case {
        const char* call;
        int error;
        FileManager::SaveFailure failure;
        const char* said; // on standard error
    };
    const Case cases[] = {
        {"write", ENOSPC, FileManager::kNoSpace, "No space left on device"},
        {"fsync", EDQUOT, FileManager::kNoSpace, "Disk quota exceeded"},
        {"rename", EACCES, FileManager::kFolderNotWritable, "Permission denied"},
        {"rename", EROFS, FileManager::kFolderNotWritable, "Read-only file system"},
        {"rename", EISDIR, FileManager::kFolderNotWritable, "Is a directory"},
        {"write", EIO, FileManager::kWriteFailed, "Input/output error"},
        {"close", EINTR, FileManager::kWriteFailed, "Interrupted system call"},
    };
    TempFolder folder;
    Launch run(folder);
    run.EnterMainMenu();
    int32_t version = 1;
    const auto failingSave = [&](const Case& c) {
        SetVersion(run, ++version);
        run.files->WriteApplicationObjects();
        ::testing::internal::CaptureStderr();
        gError = c.error;
        gFailCall = c.call;
        const bool saved = run.files->OnSave();
        gFailCall.clear();
        gError = EIO;
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved);
        EXPECT_EQ(gFailed, c.call);
        EXPECT_EQ(run.files->GetSaveFailure(), c.failure);
        EXPECT_EQ(run.files->GetSaveError(), c.error);
        EXPECT_NE(told.find(std::string("could not be written: ") + c.said), std::string::npos)
            << told;
    };
    ASSERT_TRUE(run.Save());
    EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice) << "a save that held";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.said);
        failingSave(c);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSaveFailedNotice);
        failingSave(c);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice) << "told once";
        SetVersion(run, ++version);
        ASSERT_TRUE(run.Save());
        EXPECT_EQ(run.files->GetSaveFailure(), FileManager::kSaveNotFailed);
        EXPECT_EQ(run.files->GetSaveError(), 0);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSavingAgainNotice);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice);
        SetVersion(run, ++version);
        ASSERT_TRUE(run.Save());
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice);
    }
    // A spell whose cause changes is told again; a notice not taken at once is taken later,
    // as the saves stand then.
    failingSave(cases[0]);
    EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSaveFailedNotice);
    failingSave(cases[2]);
    failingSave(cases[2]);
    EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSaveFailedNotice) << "another cause";
    EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice);
    failingSave(cases[5]);
    ASSERT_TRUE(run.files->OnSave()) << "the kept changes";
    EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSavingAgainNotice)
        << "the failure of the third cause was never told, those before it were";
    Launch check(folder);
    EXPECT_EQ(Version(check), version);
}
