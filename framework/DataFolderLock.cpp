#include "framework/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework/PlainFile.h"

namespace {

struct Lock {
    std::string folder;
    int fd = -1;
    DataFolderLock::State state = DataFolderLock::kNotTaken;
    int error = 0;
};

Lock& TheLock() {
    static Lock lock;
    return lock;
}

// Opens the lock file: created when missing; an existing one is opened for reading alone
// where it cannot be written (a read-only folder), which flock takes as well.
int OpenLockFile(const std::string& path, int& error) {
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0) {
        error = errno;
        if (error == EROFS || error == EACCES || error == EPERM) {
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
            // No lock file to read: why it could not be made is the cause.
            error = fd < 0 && errno != ENOENT ? errno : error;
        }
        if (fd < 0) {
            return -1;
        }
        error = 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kErrorNotAPlainFile;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DataFolderLock::State DataFolderLock::Take(const std::string& folder, int& error) {
    Lock& lock = TheLock();
    if (lock.state != kNotTaken && lock.folder == folder) {
        error = lock.error;
        return lock.state;
    }
    Release();
    lock.folder = folder;
    const std::string path =
        folder + (folder.empty() || folder.back() != '/' ? "/" : "") + std::string(kFileName);
    error = 0;
    const int fd = OpenLockFile(path, error);
    if (fd < 0) {
        lock.state = kNotLockable;
    } else {
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            lock.fd = fd;
            lock.state = kHeld;
        } else {
            const int failure = errno;
            ::close(fd);
            if (failure == EWOULDBLOCK) {
                lock.state = kHeldElsewhere;
            } else {
                error = failure; // no locks on this file system (ENOLCK, EOPNOTSUPP)
                lock.state = kNotLockable;
            }
        }
    }
    lock.error = error;
    return lock.state;
}

DataFolderLock::State DataFolderLock::GetState() {
    return TheLock().state;
}

void DataFolderLock::Release() {
    Lock& lock = TheLock();
    if (lock.fd >= 0) {
        ::close(lock.fd);
    }
    lock = Lock();
}
