#include "framework/PlainFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int OpenPlainFileForReading(const char* path, int& error, struct stat* info, int extraFlags) {
    error = 0;
    if (path == nullptr) {
        error = ENOENT;
        return -1;
    }
    // Without waiting: the open of a named pipe would hold until something writes to it.
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno != 0 ? errno : EIO;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno != 0 ? errno : EIO;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kErrorNotAPlainFile;
        ::close(fd);
        return -1;
    }
    // A plain file's reads never wait; the descriptor is handed on as an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (info != nullptr) {
        *info = st;
    }
    return fd;
}

bool ReadWholePlainFile(const char* path, std::string& bytes, int64_t maxBytes, int& error) {
    bytes.clear();
    struct stat st;
    const int fd = OpenPlainFileForReading(path, error, &st);
    if (fd < 0) {
        return false;
    }
    const int64_t size = st.st_size;
    if (size > maxBytes) {
        error = EFBIG;
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, &bytes[got], bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) {
            break; // the file was cut meanwhile: what it holds now
        }
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return true;
}
