#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/DataFolderLock.h"

namespace test {

// While it lives, a data folder that another program holds, as the game in this process finds
// it: the folder's lock is taken on an open file of its own (the lock of another open file
// stands against it as another process's does), and then the game's own DataFolderLock is
// taken, finding it held. Both are given back at its end.
class HeldDataFolder {
public:
    explicit HeldDataFolder(const std::filesystem::path& folder) {
        DataFolderLock::Release();
        const std::string lock = (folder / DataFolderLock::kFileName).string();
        mFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        int error = 0;
        mHeld = mFd >= 0 && ::flock(mFd, LOCK_EX | LOCK_NB) == 0 &&
                DataFolderLock::Take(folder.string(), error) == DataFolderLock::kHeldElsewhere;
    }
    ~HeldDataFolder() {
        DataFolderLock::Release();
        if (mFd >= 0) {
            ::close(mFd);
        }
    }
    HeldDataFolder(const HeldDataFolder&) = delete;
    HeldDataFolder& operator=(const HeldDataFolder&) = delete;

    bool Held() const { return mHeld; }

private:
    int mFd = -1;
    bool mHeld = false;
};

} // namespace test
