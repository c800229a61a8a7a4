#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

// A scratch folder for the files a fuzz target writes each run: in memory when the machine
// has a memory file system (/dev/shm; a disk makes every file creation and flush slow), else
// in the temporary folder. Made once per process and removed when the process ends normally;
// a folder that cannot be made ends the process.
class FuzzScratchFolder {
public:
    explicit FuzzScratchFolder(const char* prefix) {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / (std::string(prefix) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        mPath = pattern;
    }
    ~FuzzScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// Writes the bytes as the whole file, with plain system calls: no stream buffer is taken
// from the heap (under ASan every fresh heap block costs new pages). Failing ends the process.
inline void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::abort();
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::abort();
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        std::abort();
    }
}
