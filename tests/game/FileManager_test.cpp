#include "game/FileManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "songs/SaveRecord.h"
#include "tests/game/ProfileTestSupport.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/SmallDisk.h"

using namespace profiletest;

namespace {

// Counts what happens to the files of a folder (opens, creations, writes, renames) through
// the kernel's file notifications; events are queued by the calls themselves.
class FolderWatch {
public:
    explicit FolderWatch(const TempFolder& folder) : mFd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(mFd, folder.Path().c_str(),
                          IN_OPEN | IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE);
    }
    ~FolderWatch() { close(mFd); }
    int Count() {
        int events = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(mFd, buffer, sizeof buffer);
            if (n <= 0) {
                return events;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++events;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int mFd;
};

int32_t Counter(const Bytes& file) {
    return static_cast<int32_t>(Le32(file, 8));
}

// The marker each fixture file carries: the guitar play count of the statistics.
int32_t Marker(const Launch& run) {
    return run.statistics->GetInstrumentPlayCount(TWTypes::kGuitar);
}

// A run that loads the folder, counts one more guitar play and saves.
void PlayOnceAndSave(const TempFolder& folder) {
    Launch run(folder);
    run.EnterMainMenu();
    run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
    EXPECT_TRUE(run.Save());
}

} // namespace

TEST(FileManager, SaveFileIsLaidOutByteForByte) {
    TempFolder folder;
    TestTracker events;
    Launch run(folder);
    run.EnterMainMenu();
    run.settings->SetOverdriveDetectionAngle(60);
    run.statistics->UpdateBestScore(0x01020304, 0, TWTypes::kGuitar, 4);
    run.tutorials->HandleIntroTutorial(31);
    run.rewards->SetAchievementRewardState(3, Rewards::kShown);
    ASSERT_TRUE(run.Save());

    EXPECT_FALSE(folder.Exists("a1"));
    const Bytes file = folder.Read("a2");
    ASSERT_EQ(file.size(), 8672u);
    EXPECT_EQ(Le32(file, 0), Crc(file));
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{0x00, 0xF0, 0x2F, 0x95}));
    EXPECT_EQ(Counter(file), 1);
    // The records of this library are valid; the others were never written.
    const uint32_t flags[] = {1, 1, 1, 0, 0, 0, 0, 1, 0};
    for (int id = 0; id < FileManager::kSegmentCount; ++id) {
        EXPECT_EQ(Le32(file, kFlagOffset[id]), flags[id]) << "segment " << id;
    }
    EXPECT_EQ(file[16 + 3], 60) << "settings: the angle";
    EXPECT_EQ(Bytes(file.begin() + 16 + 18, file.begin() + 16 + 22),
              (Bytes{0x01, 0x02, 0x00, 0x13}))
        << "settings: the version stamp of 1.2.19";
    EXPECT_EQ(Bytes(file.begin() + 58, file.begin() + 62), (Bytes{1, 2, 3, 4}))
        << "statistics: song 0 on guitar";
    EXPECT_EQ(file[58 + 20], 4) << "statistics: song 0's stars";
    EXPECT_EQ(file[6090], 1) << "tutorials: the studio hub's flag";
    EXPECT_EQ(file[6575 + 3], 2) << "rewards: achievement 3";
}

TEST(FileManager, LaunchesAlternateBetweenTheTwoFiles) {
    TempFolder folder;
    TestTracker events;
    struct Step {
        const char* loads;
        const char* saves;
        int32_t counter;
        std::vector<int32_t> launchEvents;
    };
    const Step steps[] = {
        {"neither", "a2", 1, {10002}},
        {"a2", "a1", 2, {10000}},
        {"a1", "a2", 3, {10000}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(steps[i].saves);
        const Bytes before = folder.Read(steps[i].loads);
        events.Mark();
        Launch run(folder);
        EXPECT_EQ(events.NewIds(), steps[i].launchEvents);
        EXPECT_EQ(Marker(run), i) << "the newer file is loaded";
        run.EnterMainMenu();
        run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
        ASSERT_TRUE(run.Save());
        EXPECT_EQ(Counter(folder.Read(steps[i].saves)), steps[i].counter);
        EXPECT_EQ(folder.Read(steps[i].loads), before) << "the loaded file stays as it was";
    }
}

TEST(FileManager, CounterTieLoadsA1AndSavesToA2) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder); // a2: counter 1, marker 1
    Bytes a1 = folder.Read("a2");
    PutBe32(a1, 58 + 5376 + 4, 7); // the guitar play count, marker 7
    Reseal(a1);
    folder.Write("a1", a1);

    Launch run(folder);
    EXPECT_EQ(Marker(run), 7);
    run.EnterMainMenu();
    run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
    ASSERT_TRUE(run.Save());
    EXPECT_EQ(folder.Read("a1"), a1);
    EXPECT_EQ(Counter(folder.Read("a2")), 2);
}

TEST(FileManager, TheNewerFileWinsAcrossTheCounterWrap) {
    struct Case {
        const char* name;
        uint32_t a1, a2;   // the counters of the two files (a2 carries marker 7)
        int32_t loaded;    // the marker loaded
        const char* saves; // the file this run's save goes to
        uint32_t saved;    // with this counter
    };
    const Case cases[] = {
        {"a2 one past the largest count", 0x7fffffffu, 0x80000000u, 7, "a1", 0x80000001u},
        {"a1 one past the largest count", 0x80000000u, 0x7fffffffu, 1, "a2", 0x80000001u},
        {"a2 wrapped to 0", 0xffffffffu, 0u, 7, "a1", 1u},
        {"a2 wrapped past 0", 0xfffffff0u, 5u, 7, "a1", 6u},
        {"a2 alone far past", 1u, 0x7fffffffu, 7, "a1", 0x80000000u},
        {"a1 newer", 10u, 9u, 1, "a2", 11u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTracker events;
        PlayOnceAndSave(folder); // a2: counter 1, marker 1
        Bytes a1 = folder.Read("a2");
        Bytes a2 = a1;
        PutBe32(a2, 58 + 5376 + 4, 7); // the guitar play count, marker 7
        PutLe32(a1, 8, c.a1);
        PutLe32(a2, 8, c.a2);
        Reseal(a1);
        Reseal(a2);
        folder.Write("a1", a1);
        folder.Write("a2", a2);

        Launch run(folder);
        EXPECT_EQ(Marker(run), c.loaded);
        run.EnterMainMenu();
        run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
        ASSERT_TRUE(run.Save());
        EXPECT_EQ(static_cast<uint32_t>(Counter(folder.Read(c.saves))), c.saved);
    }
    // A missing file never wins, whatever the other's count.
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    Bytes a2 = folder.Read("a2");
    PutBe32(a2, 58 + 5376 + 4, 7);
    PutLe32(a2, 8, 0x90000000u);
    Reseal(a2);
    folder.Write("a2", a2);
    Launch run(folder);
    EXPECT_EQ(Marker(run), 7);
}

TEST(FileManager, SavesOfOneRunGoToOneFileAndRaiseItsCounter) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    PlayOnceAndSave(folder); // a1 counter 2 (newer), a2 counter 1
    const Bytes a1 = folder.Read("a1");
    Launch run(folder);
    run.EnterMainMenu();
    for (int32_t save = 1; save <= 3; ++save) {
        run.statistics->IncreaseDifficultyChoiceCount(TWTypes::kHard);
        ASSERT_TRUE(run.Save());
        EXPECT_EQ(Counter(folder.Read("a2")), 2 + save);
        EXPECT_EQ(run.files->GetGameFile()->GetWriteCounter(), 2 + save);
        EXPECT_EQ(folder.Read("a1"), a1);
    }
}

TEST(FileManager, UnchangedSaveTouchesNoFile) {
    TempFolder folder;
    TestTracker events;
    {
        Launch run(folder);
        FolderWatch watch(folder);
        EXPECT_TRUE(run.files->OnSave()) << "nothing written yet";
        EXPECT_EQ(watch.Count(), 0);
        EXPECT_TRUE(folder.List().empty());
    }
    PlayOnceAndSave(folder);
    Launch run(folder);
    run.EnterMainMenu();
    ASSERT_TRUE(run.Save()); // the loaded records write what the file already holds
    run.settings->SetOverdriveDetectionAngle(run.settings->GetOverdriveDetectionAngle());
    FolderWatch watch(folder);
    EXPECT_TRUE(run.Save());
    EXPECT_TRUE(run.files->OnSave());
    EXPECT_EQ(watch.Count(), 0) << "no open, no write, no rename";
    EXPECT_FALSE(folder.Exists("a1"));
}

TEST(FileManager, RecordWritesWaitForTheMainMenu) {
    TempFolder folder;
    TestTracker events;
    Launch run(folder);
    run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kDrums);
    run.files->WriteObject(FileManager::kStatistics);
    run.files->WriteApplicationObjects();
    EXPECT_TRUE(run.files->OnSave());
    EXPECT_TRUE(folder.List().empty()) << "a quit before the main menu writes no save file";
    run.EnterMainMenu();
    run.files->WriteObject(FileManager::kStatistics);
    EXPECT_TRUE(run.files->OnSave());
    EXPECT_TRUE(folder.Exists("a2"));
}

TEST(FileManager, DamagedFilesGiveWayToTheOtherFileOrTheDefaults) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int32_t loadedWithOther; // the marker loaded when the older file is there
        int32_t loadedAlone;     // ... when the damaged file is the only one
        std::vector<int32_t> eventsAlone;
    };
    const auto reseal = [](std::function<void(Bytes&)> change) {
        return [change](Bytes& file) {
            change(file);
            Reseal(file);
        };
    };
    const Case cases[] = {
        {"bad checksum", [](Bytes& f) { f[100] ^= 1; }, 1, 0, {10002}},
        {"file under 5 bytes", [](Bytes& f) { f.resize(4); }, 1, 0, {10002}},
        {"wrong magic", reseal([](Bytes& f) { f[7] = 0x96; }), 1, 0, {10003}},
        {"short file with a valid checksum",
         reseal([](Bytes& f) { f.resize(5000); }),
         1,
         0,
         {10003}},
        {"header only", reseal([](Bytes& f) { f.resize(12); }), 1, 0, {10003}},
        // A save has one size: a byte more, even under a valid checksum, is damage.
        {"a byte more with a valid checksum",
         reseal([](Bytes& f) { f.push_back(0); }),
         1,
         0,
         {10003}},
        {"title count running past its body",
         reseal([](Bytes& f) { PutBe32(f, 58 + 5420 + 4, 301); }),
         1,
         0,
         {10003}},
        {"account id count running past its body",
         reseal([](Bytes& f) {
             PutLe32(f, kFlagOffset[4], 1);
             PutBe32(f, 6110 + 4 + 4, 21);
         }),
         1,
         0,
         {10003}},
        // A segment whose flag is not 1 is not valid; the rest of the file loads.
        {"statistics flag 2",
         reseal([](Bytes& f) { PutLe32(f, kFlagOffset[1], 2); }),
         0,
         0,
         {10000}},
        // The reserved segment is nobody's: whatever it holds, the file loads.
        {"reserved segment not zero",
         reseal([](Bytes& f) {
             PutLe32(f, kFlagOffset[5], 1);
             f[6166] = 0x5A;
         }),
         2,
         2,
         {10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool alone : {false, true}) {
            TempFolder folder;
            TestTracker events;
            PlayOnceAndSave(folder);
            PlayOnceAndSave(folder); // a1: counter 2, marker 2; a2: counter 1, marker 1
            Bytes a1 = folder.Read("a1");
            c.damage(a1);
            folder.Write("a1", a1);
            if (alone) {
                std::filesystem::remove(folder.File("a2"));
            }
            events.Mark();
            Launch run(folder);
            EXPECT_EQ(Marker(run), alone ? c.loadedAlone : c.loadedWithOther) << alone;
            if (alone) {
                EXPECT_EQ(events.NewIds(), c.eventsAlone);
            } else {
                EXPECT_EQ(events.NewIds(), std::vector<int32_t>{10000});
            }
        }
    }
}

TEST(FileManager, AFileOfAnotherSizeIsNotRead) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    PlayOnceAndSave(folder); // a1: counter 2, marker 2; a2: counter 1, marker 1
    // a1 grown to 256 MiB (sparse: it takes no room) behind its valid start.
    std::filesystem::resize_file(folder.File("a1"), 256u << 20);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.File("a1").c_str(), IN_ACCESS), 0);
    events.Mark();
    {
        Launch run(folder);
        EXPECT_EQ(Marker(run), 1) << "the other file is loaded";
        EXPECT_EQ(events.NewIds(), std::vector<int32_t>{10000});
    }
    alignas(inotify_event) char buffer[4096];
    EXPECT_LE(read(watch, buffer, sizeof buffer), 0) << "no byte of the large file was read";
    close(watch);
}

TEST(FileManager, ReservedSegmentPassesThroughSaves) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    Bytes a2 = folder.Read("a2");
    PutLe32(a2, kFlagOffset[5], 3);
    a2[6166] = 0xA5;
    Reseal(a2);
    folder.Write("a2", a2);
    for (const char* saved : {"a1", "a2", "a1"}) {
        PlayOnceAndSave(folder);
        const Bytes file = folder.Read(saved);
        EXPECT_EQ(Le32(file, kFlagOffset[5]), 3u) << saved;
        EXPECT_EQ(file[6166], 0xA5) << saved;
    }
}

TEST(FileManager, FailedSaveKeepsTheChangesForTheNextSave) {
    TempFolder folder;
    TestTracker events;
    Launch run(folder);
    run.EnterMainMenu();
    run.statistics->UpdateLongestNoteStreak(77, TWTypes::kBass);
    // Something in the way of both save files: no new file can be renamed over them.
    std::filesystem::create_directory(folder.File("a1"));
    std::filesystem::create_directory(folder.File("a2"));
    EXPECT_FALSE(run.Save());
    EXPECT_EQ(run.files->GetSaveFailure(), FileManager::kFolderNotWritable);
    EXPECT_EQ(run.files->GetSaveError(), EISDIR);
    EXPECT_EQ(run.files->GetGameFile()->GetWriteCounter(), 0);
    EXPECT_TRUE(run.files->GetGameFile()->IsAnySegmentModified());
    std::vector<std::string> names = folder.List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2"})) << "no temporary file is left";

    std::filesystem::remove(folder.File("a1"));
    std::filesystem::remove(folder.File("a2"));
    EXPECT_TRUE(run.files->OnSave()) << "the change is written without being written again";
    EXPECT_EQ(run.files->GetSaveFailure(), FileManager::kSaveNotFailed);
    EXPECT_EQ(run.files->GetGameFile()->GetWriteCounter(), 1);
    const Bytes file = folder.Read("a2");
    EXPECT_EQ(Counter(file), 1);
    EXPECT_EQ(file[58 + 5376 + 8 + 3], 77) << "the bass streak";
}

TEST(FileManager, AFolderAtTheOlderFilesPathSendsTheSavesOverTheLoadedFile) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder); // a2: counter 1, marker 1
    {
        Launch run(folder); // loads a2; its saves are for a1, where a folder stands
        std::filesystem::create_directories(folder.File("a1") + "/kept");
        run.EnterMainMenu();
        for (const int32_t counter : {2, 3}) {
            run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
            ASSERT_TRUE(run.Save());
            EXPECT_EQ(Counter(folder.Read("a2")), counter) << "every save of the run";
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder.File("a1") + "/kept"));
    }
    Launch next(folder);
    EXPECT_EQ(Marker(next), 3);
}

// A save file that is there but cannot be opened at start-up (here: every file descriptor in
// use) may hold the newest profile: it is said on standard error, and no save of the run is
// written, over it or beside it.
TEST(FileManager, ASaveFileThatCannotBeReadIsNeitherReplacedNorOutrun) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    PlayOnceAndSave(folder); // a1: counter 2, marker 2; a2: counter 1, marker 1
    const Bytes a1 = folder.Read("a1");
    const Bytes a2 = folder.Read("a2");
    {
        Launch run(folder, false);
        ::testing::internal::CaptureStderr();
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
        struct rlimit lowered = limit;
        lowered.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 1024);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        std::vector<int> held;
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            held.push_back(fd);
        }
        run.files->OnLoad();
        for (const int fd : held) {
            close(fd);
        }
        setrlimit(RLIMIT_NOFILE, &limit);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("a1 cannot be read: Too many open files"), std::string::npos) << told;
        EXPECT_NE(told.find("no save is written in this run"), std::string::npos) << told;
        EXPECT_TRUE(run.files->AreSavesWithheld());
        EXPECT_EQ(run.files->GetReadFailure(), FileManager::kReadFailed) << "not a permission";
        EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kSavesWithheld);
        EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kNoNotice) << "told once";
        run.EnterMainMenu();
        run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
        EXPECT_FALSE(run.Save()) << "the change waits";
        EXPECT_FALSE(run.Save());
        // A save held back is no failure of the disk: the start-up notice has told it.
        EXPECT_EQ(run.files->GetSaveFailure(), FileManager::kSaveNotFailed);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kNoSaveNotice);
    }
    EXPECT_EQ(folder.Read("a1"), a1);
    EXPECT_EQ(folder.Read("a2"), a2);
    Launch next(folder);
    EXPECT_EQ(Marker(next), 2);
    EXPECT_FALSE(next.files->AreSavesWithheld()) << "a file that can be read again mends it";
    EXPECT_EQ(next.files->TakeStartNotice(), FileManager::kNoNotice);
}

// A save file that is a link leading nowhere (to a disk not mounted yet, say) may lead to the
// newest profile once its target is back: it is said on standard error and told at the first
// main menu, no save of the run is written (the link stays a link), and once the link leads
// to its file again the next start reads it.
TEST(FileManager, ASaveFileThatIsALinkToNothingIsToldAndNeverSavedOver) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    PlayOnceAndSave(folder);
    PlayOnceAndSave(folder); // a1: counter 2, marker 2; a2: counter 3, marker 3
    TempFolder away;
    std::filesystem::rename(folder.File("a2"), away.File("a2"));
    std::filesystem::create_symlink(away.File("a2"), folder.File("a2"));
    const Bytes saved = away.Read("a2");
    std::filesystem::rename(away.File("a2"), away.File("a2.unmounted"));
    const Bytes a1 = folder.Read("a1");
    {
        ::testing::internal::CaptureStderr();
        Launch run(folder);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("a2 cannot be read: it is a link that leads nowhere"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("no save is written in this run"), std::string::npos) << told;
        EXPECT_TRUE(run.files->AreSavesWithheld());
        EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kSavesWithheld);
        EXPECT_EQ(Marker(run), 2) << "the file that could be read is loaded";
        run.EnterMainMenu();
        run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
        EXPECT_FALSE(run.Save()) << "the change waits";
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("a2")));
    EXPECT_EQ(folder.Read("a1"), a1);
    std::filesystem::rename(away.File("a2.unmounted"), away.File("a2"));
    EXPECT_EQ(away.Read("a2"), saved);
    Launch next(folder);
    EXPECT_EQ(Marker(next), 3) << "the newest profile, behind the link";
    EXPECT_FALSE(next.files->AreSavesWithheld());
}

// A save file that cannot be read is told with the cause the player can act on: its read
// permission only when the file itself was found and refused to open for it (the permissions
// are made to hold for the superuser too); a link loop or a folder that may not be searched
// is another cause.
TEST(FileManager, ASaveFileThatCannotBeReadHasTheCauseAPlayerCanActOn) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> damage;
        FileManager::ReadFailure failure;
    };
    const Case cases[] = {
        {"a file the player may not read",
         [](const TempFolder& f) { std::filesystem::permissions(f.File("a1"), {}); },
         FileManager::kNoReadPermission},
        {"a link that leads back to itself",
         [](const TempFolder& f) {
             std::filesystem::remove(f.File("a1"));
             std::filesystem::create_symlink("a1", f.File("a1"));
         },
         FileManager::kReadFailed},
        {"a folder that may not be searched",
         [](const TempFolder& f) {
             std::filesystem::permissions(f.Path(), std::filesystem::perms::owner_read);
         },
         FileManager::kReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        TestTracker events;
        PlayOnceAndSave(folder);
        PlayOnceAndSave(folder); // a1 the newer
        c.damage(folder);
        {
            test::FilePermissionsHold hold;
            if (!hold.Held()) {
                GTEST_SKIP() << "the file permissions cannot be made to hold here";
            }
            ::testing::internal::CaptureStderr();
            Launch run(folder);
            ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(run.files->AreSavesWithheld());
            EXPECT_EQ(run.files->GetReadFailure(), c.failure);
        }
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    }
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    Launch run(folder);
    EXPECT_EQ(run.files->GetReadFailure(), FileManager::kReadNotFailed);
}

// A save that cannot be written is told by the cause the player can act on, found from the
// failure itself: a disk with no space left (a small file system of its own, filled up), a
// save folder the game may not write in (the permissions made to hold for the superuser too),
// folders in the place of both save files. Nothing is left behind, the changes wait, and the
// save after the cause is gone writes them.
TEST(FileManager, ASaveThatCannotBeWrittenHasTheCauseAPlayerCanActOn) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        FileManager::SaveFailure failure;
        int error;
    };
    const Case cases[] = {
        {"no space left", FileManager::kNoSpace, ENOSPC},
        {"a folder that may not be written", FileManager::kFolderNotWritable, EACCES},
        {"folders at both save paths", FileManager::kFolderNotWritable, EISDIR},
    };
    std::string unmounted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::unique_ptr<test::SmallDisk> disk;
        if (c.error == ENOSPC) {
            disk = std::make_unique<test::SmallDisk>(folder.Path(), 64 * 1024);
            if (!disk->Mounted()) {
                unmounted = disk->Error();
                continue;
            }
        }
        TestTracker events;
        PlayOnceAndSave(folder); // a2
        Launch run(folder);      // its saves go to a1
        run.EnterMainMenu();
        run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
        std::unique_ptr<test::FilePermissionsHold> hold;
        if (c.error == ENOSPC) {
            test::SmallDisk::Fill(folder.Path() / "filler");
        } else if (c.error == EACCES) {
            fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
            hold = std::make_unique<test::FilePermissionsHold>();
            ASSERT_TRUE(hold->Held());
        } else {
            fs::rename(folder.File("a2"), folder.File("a2-aside"));
            fs::create_directories(folder.File("a1") + "/kept");
            fs::create_directories(folder.File("a2") + "/kept");
        }
        std::vector<std::string> before = folder.List();
        std::sort(before.begin(), before.end());
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(run.Save());
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(std::string("could not be written: ") + std::strerror(c.error)),
                  std::string::npos)
            << told;
        EXPECT_EQ(run.files->GetSaveFailure(), c.failure);
        EXPECT_EQ(run.files->GetSaveError(), c.error);
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSaveFailedNotice);
        hold.reset();
        std::vector<std::string> after = folder.List();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "nothing is left behind";
        // The cause gone, the next save writes the change that waited.
        fs::permissions(folder.Path(), fs::perms::owner_all);
        fs::remove_all(folder.File("filler"));
        if (c.error == EISDIR) {
            fs::remove_all(folder.File("a1"));
            fs::remove_all(folder.File("a2"));
            fs::rename(folder.File("a2-aside"), folder.File("a2"));
        }
        ASSERT_TRUE(run.files->OnSave());
        EXPECT_EQ(run.files->TakeSaveNotice(), FileManager::kSavingAgainNotice);
        EXPECT_EQ(Counter(folder.Read("a1")), 2);
    }
    if (!unmounted.empty()) {
        GTEST_SKIP() << "no small disk can be mounted here (" << unmounted
                     << "): the full disk was not tried";
    }
}

// A damaged save file is kept as "<name>.damaged" (one copy) before the first save goes over
// it; when no file read whole, the new profile is told once.
TEST(FileManager, ADamagedFileIsKeptAsideBeforeTheFirstSaveOverIt) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"bad checksum", [](Bytes& f) { f[100] ^= 1; }},
        {"cut short", [](Bytes& f) { f.resize(5000); }},
        {"empty", [](Bytes& f) { f.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TestTracker events;
        PlayOnceAndSave(folder);
        PlayOnceAndSave(folder); // a1: counter 2, marker 2; a2: counter 1, marker 1
        Bytes a1 = folder.Read("a1");
        Bytes a2 = folder.Read("a2");
        c.damage(a1);
        c.damage(a2);
        folder.Write("a1", a1);
        folder.Write("a2", a2);
        // An older copy of a damaged a2 is replaced: one copy a file.
        folder.Write("a2.damaged", Bytes{1, 2, 3});
        {
            // Both damaged: a new profile, told once; its saves go to a2, kept aside first.
            Launch run(folder);
            EXPECT_EQ(Marker(run), 0);
            EXPECT_FALSE(run.files->AreSavesWithheld());
            EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kProfileRestarted);
            EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kNoNotice) << "told once";
            run.EnterMainMenu();
            run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
            ASSERT_TRUE(run.Save());
            EXPECT_EQ(folder.Read("a2.damaged"), a2);
            EXPECT_EQ(Counter(folder.Read("a2")), 1);
            EXPECT_EQ(folder.Read("a1"), a1) << "the loaded file stays as it was";
            run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
            ASSERT_TRUE(run.Save());
            EXPECT_EQ(folder.Read("a2.damaged"), a2) << "kept once, not again";
        }
        {
            // a2 is whole now: loaded without a word; its saves go over the damaged a1.
            Launch run(folder);
            EXPECT_EQ(Marker(run), 2);
            EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kNoNotice);
            run.EnterMainMenu();
            run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
            ASSERT_TRUE(run.Save());
            EXPECT_EQ(folder.Read("a1.damaged"), a1);
        }
        std::vector<std::string> names = folder.List();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a1", "a1.damaged", "a2", "a2.damaged"}));
        Launch next(folder);
        EXPECT_EQ(Marker(next), 3);
        EXPECT_EQ(next.files->TakeStartNotice(), FileManager::kNoNotice);
    }
}

// A damaged file that cannot be kept aside (a folder full of files stands at the name of its
// copy) takes no save; once it can be kept, the next save writes the change.
TEST(FileManager, ADamagedFileThatCannotBeKeptAsideIsNotSavedOver) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder); // a2: counter 1
    Bytes a2 = folder.Read("a2");
    a2[100] ^= 1;
    folder.Write("a2", a2);
    std::filesystem::create_directories(folder.File("a2.damaged") + "/kept");
    Launch run(folder);
    EXPECT_EQ(run.files->TakeStartNotice(), FileManager::kProfileRestarted);
    run.EnterMainMenu();
    run.statistics->IncreaseFavoriteInstrumentCount(TWTypes::kGuitar);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(run.Save());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("a2 cannot be kept as"), std::string::npos) << told;
    EXPECT_EQ(folder.Read("a2"), a2) << "nothing went over it";
    EXPECT_TRUE(run.files->GetGameFile()->IsAnySegmentModified());
    std::filesystem::remove_all(folder.File("a2.damaged"));
    EXPECT_TRUE(run.Save());
    EXPECT_EQ(folder.Read("a2.damaged"), a2);
    EXPECT_EQ(Counter(folder.Read("a2")), 1);
}

TEST(FileManager, ResetWritesOnlyWhatIsWrittenAfterIt) {
    TempFolder folder;
    TestTracker events;
    PlayOnceAndSave(folder);
    Launch run(folder);
    run.EnterMainMenu();
    run.files->ResetSegmentStream();
    run.settings->Reset();
    run.statistics->Reset();
    run.files->WriteObject(FileManager::kSettings);
    ASSERT_TRUE(run.files->OnSave());
    const Bytes file = folder.Read("a1");
    for (int id = 0; id < FileManager::kSegmentCount; ++id) {
        EXPECT_EQ(Le32(file, kFlagOffset[id]), id == 0 ? 1u : 0u) << "segment " << id;
    }
}

namespace {

// A record of another library, written with a pointer or with a reference.
struct PointerRecord {
    void Read(FileSegmentStream* s) {
        if (s->HasValidData()) {
            value = s->ReadLong();
        }
    }
    void Write(FileSegmentStream* s) const {
        s->WriteLong(value);
        s->SetValidDataFlag(true);
    }
    int32_t value = 0;
};

struct ReferenceRecord {
    void Read(FileSegmentStream& s) {
        if (s.HasValidData()) {
            value = s.ReadByte();
        }
    }
    void Write(FileSegmentStream& s) const {
        s.WriteByte(value);
        s.SetValidDataFlag(true);
    }
    int8_t value = 0;
};

// Records the order in which the store calls its records.
class OrderRecord : public SaveRecord {
public:
    OrderRecord(int id, std::vector<int>& log) : mId(id), mLog(log) {}
    void ReadRecord(FileSegmentStream&) override { mLog.push_back(mId); }
    void WriteRecord(FileSegmentStream&) override { mLog.push_back(mId); }

private:
    int mId;
    std::vector<int>& mLog;
};

} // namespace

// The tour (pointer form) and the catalogue (reference form) installed in a run's store.
struct OtherRecords {
    explicit OtherRecords(Launch& run) {
        run.files->SetRecord(FileManager::kFacade, &tourRecord);
        run.files->SetRecord(FileManager::kSongManager, &catalogueRecord);
        run.files->OnLoad();
    }
    PointerRecord tour;
    ReferenceRecord catalogue;
    SaveRecordOf<PointerRecord> tourRecord{&tour};
    SaveRecordOf<ReferenceRecord> catalogueRecord{&catalogue};
};

TEST(FileManager, RecordsOfOtherLibrariesAreReachedThroughTheirSegmentIds) {
    TempFolder folder;
    TestTracker events;
    {
        Launch run(folder, false);
        OtherRecords records(run);
        run.EnterMainMenu();
        records.tour.value = 0x0A0B0C0D;
        records.catalogue.value = -3;
        ASSERT_TRUE(run.Save());
        const Bytes file = folder.Read("a2");
        EXPECT_EQ(Bytes(file.begin() + 6171, file.begin() + 6175), (Bytes{10, 11, 12, 13}));
        EXPECT_EQ(file[6607], 0xFD);
        EXPECT_EQ(Le32(file, kFlagOffset[5]), 0u);
    }
    Launch run(folder, false);
    OtherRecords records(run);
    EXPECT_EQ(records.catalogue.value, -3) << "the catalogue is read at start-up";
    EXPECT_EQ(records.tour.value, 0) << "the tour reads its segment when it is filled";
    run.files->ReadObject(FileManager::kFacade);
    EXPECT_EQ(records.tour.value, 0x0A0B0C0D);
}

TEST(FileManager, RecordsAreReadAndWrittenInTheirOrder) {
    TempFolder folder;
    TestTracker events;
    std::vector<int> log;
    std::vector<std::unique_ptr<OrderRecord>> records;
    Launch run(folder, false);
    for (int id = 0; id < FileManager::kSegmentCount; ++id) {
        records.push_back(std::make_unique<OrderRecord>(id, log));
        run.files->SetRecord(id, records.back().get());
    }
    run.files->OnLoad();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 3, 7, 8}));
    log.clear();
    run.files->WriteApplicationObjects();
    EXPECT_TRUE(log.empty());
    run.EnterMainMenu();
    run.files->WriteApplicationObjects();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 3, 6, 7, 8}));
    log.clear();
    run.files->ReadObject(5);
    run.files->WriteObject(5);
    run.files->ReadObject(9);
    run.files->WriteObject(-1);
    EXPECT_TRUE(log.empty());
}
