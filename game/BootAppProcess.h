#pragma once

#include <cstdint>
#include <string>

// The game's boot, run one call per frame tick until the first scenes are pushed: a stack of
// step numbers, 2 on top at construction, then 4, 5, 8 and 9.
//
//   2 show the loading indicator: asks for its package on the first call, and on the call
//     that finds it loaded shows it and pops; every call ends the tick here.
//   4 load the save files: polls the file manager until its load has finished.
//   5 choose the interface language: the language manager's answer, unless the player must
//     choose or it is unknown, becomes the settings' application language.
//   8 start the usage tracker and execute the command that pushes the first scenes.
//   9 finished (never popped).
//
// Failures end the boot: a game library that cannot be opened or a loading indicator package
// that cannot be loaded makes OnTime answer true with HasFailed set and a message that names
// the library; nothing else runs.
class BootAppProcess {
public:
    enum Step : int32_t {
        kShowHourglass = 2,
        kLoadSaveFiles = 4,
        kChooseLanguage = 5,
        kLaunch = 8,
        kFinished = 9,
    };
    static constexpr int32_t kCapacity = 10;

    BootAppProcess();
    virtual ~BootAppProcess() = default;
    BootAppProcess(const BootAppProcess&) = delete;
    BootAppProcess& operator=(const BootAppProcess&) = delete;

    // One boot call; true once step 9 is on top (or the boot failed).
    bool OnTime();
    // The step on top, -1 when the stack is empty.
    int32_t GetStep() const { return mTop >= 0 ? mSteps[mTop] : -1; }
    bool HasFailed() const { return !mFailure.empty(); }
    const std::string& GetFailure() const { return mFailure; }

private:
    void Push(int32_t step);
    void Pop();
    bool Fail(const std::string& message);

    int32_t mSteps[kCapacity] = {};
    int32_t mTop = -1;
    bool mLoadingRequested = false;
    std::string mFailure;
};
