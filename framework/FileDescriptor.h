#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// Writes all `count` bytes to the descriptor, resuming after short writes and interrupted
// calls; false when the descriptor refuses a write.
inline bool WriteAll(int fd, const void* src, int32_t count) {
    const auto* bytes = static_cast<const char*>(src);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<int32_t>(n);
    }
    return true;
}

// Reads exactly `count` bytes from the descriptor, resuming after short reads and interrupted
// calls; false when a read fails or the data ends first.
inline bool ReadAll(int fd, void* dst, size_t count) {
    auto* bytes = static_cast<char*>(dst);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
