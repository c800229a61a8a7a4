// The basic file stream over stdio and the folder operations of the platform.
#include "framework/FileDescriptor.h"
#include "framework/FileStream.h"
#include "framework/PlainFile.h"
#include "framework/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kPathMax = 4096;

// The folder measured by GetAvailableSpace.
std::string& DocumentsFolder() {
    static std::string folder = ".";
    return folder;
}

const char* StdioMode(FileStream::FileMode mode) {
    switch (mode) {
    case FileStream::kWrite:
        return "wb";
    case FileStream::kAppend:
        return "ab";
    default:
        return "rb";
    }
}

// Makes a rename inside the folder of `path` durable.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The error number of the call that has just failed; EIO when it set none (a write that took
// no byte of a regular file).
int FailedCallError() {
    return errno != 0 ? errno : EIO;
}

// 0 when the file at `path` holds the bytes, whole; else the error number of the first call
// that failed.
int ReplaceAtomically(const std::string& path, const signed char* src, int count) {
    std::string temp;
    errno = 0;
    const int fd = TemporaryFiles::Create(path, temp);
    if (fd < 0) {
        return FailedCallError();
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat st;
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    errno = 0;
    int error = ::fchmod(fd, mode) == 0 && WriteAll(fd, src, count) && ::fsync(fd) == 0
                    ? 0
                    : FailedCallError();
    errno = 0;
    if (::close(fd) != 0 && error == 0) {
        error = FailedCallError();
    }
    errno = 0;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = FailedCallError();
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    SyncFolderOf(path);
    return 0;
}

// 0 when the bytes were added to the end of the file at `path`; else the error number of the
// first call that failed (the file is then cut back to its old length where it can be).
int AppendDurably(const std::string& path, const signed char* src, int count) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return FailedCallError();
    }
    struct stat st;
    errno = 0;
    const bool known = ::fstat(fd, &st) == 0;
    int error = known && WriteAll(fd, src, count) && ::fsync(fd) == 0 ? 0 : FailedCallError();
    if (error != 0 && known) {
        // Do not leave half a block behind.
        if (::ftruncate(fd, st.st_size) == 0) {
            ::fsync(fd);
        }
    }
    errno = 0;
    if (::close(fd) != 0 && error == 0) {
        error = FailedCallError();
    }
    return error;
}

} // namespace

bool VnCBasicFileStream::NarrowPath(const String& path, char* out, int32_t outSize) {
    const char16_t* units = path.GetData();
    const int32_t length = path.GetLength();
    if (length >= outSize) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (units[i] > 0xFF) {
            return false;
        }
        out[i] = static_cast<char>(units[i]);
    }
    out[length] = 0;
    return true;
}

VnCBasicFileStream::VnCBasicFileStream(const String& path, FileStream::FileMode mode)
    : mMode(mode) {
    char narrow[kPathMax];
    if (!NarrowPath(path, narrow, kPathMax)) {
        return;
    }
    if (mode == FileStream::kWrite || mode == FileStream::kAppend) {
        mFile = std::fopen(narrow, StdioMode(mode));
        return;
    }
    // Reading takes a plain file only: a named pipe, a device or a folder at the path leaves
    // the stream not open, at once.
    int error = 0;
    const int fd = OpenPlainFileForReading(narrow, error);
    if (fd >= 0) {
        mFile = ::fdopen(fd, "rb");
        if (mFile == nullptr) {
            ::close(fd);
        }
    }
}

VnCBasicFileStream::~VnCBasicFileStream() {
    Close();
}

bool VnCBasicFileStream::IsOpen() const {
    return mFile != nullptr && std::ftell(mFile) >= 0;
}

void VnCBasicFileStream::Close() {
    if (mFile != nullptr) {
        std::fclose(mFile);
        mFile = nullptr;
    }
}

int32_t VnCBasicFileStream::GetSize() const {
    if (mFile == nullptr) {
        return 0;
    }
    const long here = std::ftell(mFile);
    if (here < 0 || std::fseek(mFile, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = std::ftell(mFile);
    std::fseek(mFile, here, SEEK_SET);
    return end < 0 || end > INT32_MAX ? 0 : static_cast<int32_t>(end);
}

int32_t VnCBasicFileStream::GetCurrentPosition() const {
    if (mFile == nullptr) {
        return 0;
    }
    const long here = std::ftell(mFile);
    return here < 0 || here > INT32_MAX ? 0 : static_cast<int32_t>(here);
}

bool VnCBasicFileStream::Seek(FileStream::StreamSeekOrigin origin, int32_t offset) {
    if (mFile == nullptr) {
        return false;
    }
    const int whence = origin == FileStream::kSeekEnd       ? SEEK_END
                       : origin == FileStream::kSeekCurrent ? SEEK_CUR
                                                            : SEEK_SET;
    return std::fseek(mFile, offset, whence) == 0;
}

int32_t VnCBasicFileStream::Read(signed char* dst, int32_t count) {
    if (mFile == nullptr || count <= 0) {
        return 0;
    }
    return static_cast<int32_t>(std::fread(dst, 1, static_cast<size_t>(count), mFile));
}

bool VnCBasicFileStream::FileExists(const String& path) {
    // Opened without waiting: a named pipe at the path would hold an open for reading until
    // something writes to it.
    char narrow[kPathMax];
    if (!NarrowPath(path, narrow, kPathMax)) {
        return false;
    }
    const int fd = ::open(narrow, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

int32_t VnCBasicFileStream::GetFileSize(const String& path) {
    VnCBasicFileStream file(path, FileStream::kRead);
    return file.IsOpen() ? file.GetSize() : 0;
}

int32_t VnCBasicFileStream::ReadFile(const String& path, signed char* dst, int offset, int count) {
    // A plain descriptor and one positioned read: this runs for every window a windowed
    // FileStream loads, so it avoids stdio's own buffer.
    char narrow[kPathMax];
    if (offset < 0 || count <= 0 || !NarrowPath(path, narrow, kPathMax)) {
        return 0;
    }
    int error = 0;
    const int fd = OpenPlainFileForReading(narrow, error);
    if (fd < 0) {
        return 0;
    }
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, dst + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    ::close(fd);
    return done;
}

bool VnCBasicFileStream::WriteFile(const String& path, const signed char* src, int count,
                                   FileStream::FileMode mode, int* error) {
    char narrow[kPathMax];
    int failure = 0;
    if (count < 0 || (count > 0 && src == nullptr)) {
        failure = EINVAL;
    } else if (!NarrowPath(path, narrow, kPathMax)) {
        failure = ENAMETOOLONG;
    } else {
        failure = mode == FileStream::kAppend ? AppendDurably(narrow, src, count)
                                              : ReplaceAtomically(narrow, src, count);
    }
    if (error != nullptr) {
        *error = failure;
    }
    return failure == 0;
}

PtrArray<String>* IPhoneBasicFileStream::ListAllFiles(const String& folder) {
    char narrow[256];
    if (!NarrowPath(folder, narrow, sizeof narrow)) {
        return nullptr;
    }
    DIR* dir = ::opendir(narrow);
    if (dir == nullptr) {
        return nullptr;
    }
    auto* names = new PtrArray<String>(32);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        char16_t units[256];
        int32_t n = 0;
        for (; n < 255 && entry->d_name[n] != 0; ++n) {
            units[n] = static_cast<unsigned char>(entry->d_name[n]);
        }
        units[n] = 0;
        names->Add(new String(units));
    }
    ::closedir(dir);
    return names;
}

bool IPhoneBasicFileStream::FileDelete(const String& path) {
    char narrow[kPathMax];
    return NarrowPath(path, narrow, kPathMax) && ::unlink(narrow) == 0;
}

namespace {

// The free-space figure that replaces the disk's: -1 none; the setting is read on first use.
int64_t& AvailableSpaceFigure() {
    static int64_t figure = [] {
        const char* setting = std::getenv("TARNWICK_FREE_SPACE_BYTES");
        if (setting == nullptr || *setting == 0) {
            return int64_t{-1};
        }
        char* end = nullptr;
        const long long value = std::strtoll(setting, &end, 10);
        return *end == 0 && value >= 0 ? static_cast<int64_t>(value) : int64_t{-1};
    }();
    return figure;
}

} // namespace

void IPhoneBasicFileStream::SetAvailableSpace(int64_t bytes) {
    AvailableSpaceFigure() = bytes < 0 ? -1 : bytes;
}

int64_t IPhoneBasicFileStream::GetAvailableSpace() {
    if (AvailableSpaceFigure() >= 0) {
        return AvailableSpaceFigure();
    }
    struct statvfs fs;
    if (::statvfs(DocumentsFolder().c_str(), &fs) != 0) {
        return -1;
    }
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

void IPhoneBasicFileStream::SetDocumentsFolder(const String& folder) {
    char narrow[kPathMax];
    if (NarrowPath(folder, narrow, kPathMax)) {
        DocumentsFolder() = narrow;
    }
}

bool IPhoneBasicFileStream::CreateDirectory(const String& path) {
    char narrow[kPathMax];
    if (!NarrowPath(path, narrow, kPathMax)) {
        return false;
    }
    std::string partial;
    const std::string full = narrow;
    for (size_t i = 0; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '/') {
            if (!partial.empty() && partial != "/") {
                if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                    return false;
                }
            }
        }
        if (i < full.size()) {
            partial += full[i];
        }
    }
    struct stat st;
    return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
