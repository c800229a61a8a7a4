// Crash safety of the save files: children that save a changing profile in a loop are killed
// with SIGKILL at random moments; after every kill the profile loads whole, as the version of
// the last save known to be complete or the one after it, never lost and never mixed. (Every
// failing write, sync and rename of a save is tried one by one in SaveFailure_test.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "tests/game/ProfileTestSupport.h"

using namespace profiletest;

namespace {

// Version k of the profile: every record's fields are derived from k.
void SetVersion(Launch& run, int32_t k) {
    for (int32_t song = 0; song < TWTypes::kSongCount; ++song) {
        run.statistics->UpdateBestScore(k * 1000 + song + 1, song, song % 4, k % 6);
    }
    run.statistics->UpdateLongestNoteStreak(k, TWTypes::kVocals);
    run.settings->SetAudioLagDeltaMs(k);
    run.settings->SetOverdriveDetectionAngle(static_cast<int16_t>(25 + k % 50));
    run.rewards->SetAchievementRewardState(k % 22, Rewards::kShown);
}

// The version the loaded profile holds, or -1 when its records disagree.
int32_t LoadedVersion(const Launch& run) {
    const int32_t k = run.settings->GetAudioLagDeltaMs();
    if (k == 0) {
        // The first version: nothing but the defaults and the first scores.
        return run.statistics->GetBestScore(0, 0) == 1 ? 0 : -1;
    }
    bool whole = run.statistics->GetLongestNoteStreak(TWTypes::kVocals) == k &&
                 run.settings->GetOverdriveDetectionAngle() == 25 + k % 50 &&
                 run.rewards->GetAchievementRewardState(k % 22) == Rewards::kShown;
    for (int32_t song = 0; song < TWTypes::kSongCount && whole; ++song) {
        whole = run.statistics->GetBestScore(song, song % 4) == k * 1000 + song + 1 &&
                run.statistics->GetBestScoreOnSong(song) == k * 1000 + song + 1;
    }
    return whole ? k : -1;
}

// The child: a run that has loaded the profile saves one new version after another until it
// is killed, telling the parent of every completed save with one byte.
[[noreturn]] void SaveForever(Launch& run, int32_t loaded, int progress) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    fcntl(progress, F_SETFL, O_NONBLOCK);
    for (int32_t k = loaded + 1; k < 1000000; ++k) {
        SetVersion(run, k);
        if (!run.Save()) {
            _exit(4);
        }
        const char byte = 1;
        (void)!write(progress, &byte, 1); // a full pipe only means the parent stopped reading
    }
    _exit(0);
}

} // namespace

TEST(SaveCrash, KilledSavesLeaveAWholeProfile) {
    // Each kill forks the whole test process, which costs tens of milliseconds under the
    // sanitizers: a hundred random moments keep the test short.
    constexpr int kKills = 100;
    // A memory file system where there is one: a killed process leaves what the kernel
    // holds, and waiting on the disk's syncs here would only slow the test down.
    TempFolder folder("/dev/shm");
    {
        Launch first(folder);
        first.EnterMainMenu();
        SetVersion(first, 0);
        ASSERT_TRUE(first.Save());
    }
    std::mt19937 random(19);
    std::uniform_real_distribution<double> uniform(0.0, 2.0);
    int kept = 0;
    // The versions the last child is known to have saved completely.
    int32_t completed = 0;
    for (int i = 0; i < kKills; ++i) {
        // Each launch loads the newer file and checks that it is whole; its saves then go to
        // the older file in a child that is killed at a random moment.
        Launch run(folder);
        const int32_t version = LoadedVersion(run);
        ASSERT_GE(version, completed)
            << "after kill " << i << " the profile was " << (version < 0 ? "mixed" : "older");
        // Beyond the saves known to be complete, the one the kill interrupted (or that had
        // not told of itself yet) may or may not count.
        ASSERT_LE(version, completed + 1);
        kept += version > completed ? 1 : 0;
        run.EnterMainMenu();

        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            SaveForever(run, version, pipeFds[1]);
        }
        close(pipeFds[1]);
        // Two completed saves, then a random moment within about two more: the kill lands
        // anywhere in a save (the delay only chooses when; nothing is asserted about time).
        char byte = 0;
        const bool first = read(pipeFds[0], &byte, 1) == 1;
        const auto start = std::chrono::steady_clock::now();
        const bool second = first && read(pipeFds[0], &byte, 1) == 1;
        const auto cycle = std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(cycle * uniform(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Every byte is a save that had completed; the child is gone, so the pipe ends.
        int32_t saves = (first ? 1 : 0) + (second ? 1 : 0);
        while (read(pipeFds[0], &byte, 1) == 1) {
            ++saves;
        }
        close(pipeFds[0]);
        ASSERT_TRUE(first && second) << "the child stopped saving: status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself: status " << status;
        completed = version + saves;
    }
    Launch last(folder);
    const int32_t version = LoadedVersion(last);
    EXPECT_GE(version, completed);
    EXPECT_LE(version, completed + 1);
    // How often the interrupted save made it: both outcomes should be common.
    RecordProperty("interrupted_saves_kept", kept + (version > completed ? 1 : 0));
}
