#include "framework/ZipArchive.h"

#include "framework/FileDescriptor.h"
#include "framework/FileStream.h"

#include <unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCopyBufferSize = 4096;
constexpr int32_t kPathMax = 4096;

bool IsSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

} // namespace

UnzipArchive::~UnzipArchive() {
    if (mArchive != nullptr) {
        UnzipCloseFile();
    }
}

bool UnzipArchive::Fail(Error error) {
    mLastError = error;
    return false;
}

const char* UnzipArchive::GetLastErrorText() const {
    switch (mLastError) {
    case kNone:
        return "";
    case kNotOpen:
        return "no zip archive open";
    case kOpenEntry:
        return "error occured";
    case kEntryInfo:
        return "Error occurs while getting file info";
    case kBadName:
        return "zip entry name refused";
    case kCreateFailed:
        return "cannot create the target of a zip entry";
    case kReadFailed:
        return "Failed to reading zip file";
    case kWriteFailed:
        return "cannot write the target of a zip entry";
    }
    return "";
}

bool UnzipArchive::UnzipOpenFile(const String& path) {
    if (mArchive != nullptr) {
        UnzipCloseFile();
    }
    char narrow[kPathMax];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, kPathMax)) {
        return Fail(kNotOpen);
    }
    unzFile archive = unzOpen(narrow);
    if (archive == nullptr) {
        return Fail(kNotOpen);
    }
    unz_global_info info;
    if (unzGetGlobalInfo(archive, &info) != UNZ_OK) {
        unzClose(archive);
        return Fail(kNotOpen);
    }
    mArchive = archive;
    mLastError = kNone;
    return true;
}

bool UnzipArchive::UnzipCloseFile() {
    if (mArchive == nullptr) {
        return false;
    }
    if (unzClose(static_cast<unzFile>(mArchive)) != UNZ_OK) {
        return false;
    }
    mArchive = nullptr;
    return true;
}

bool UnzipArchive::MakeTargetPath(const String& folder, const String& name, String& target,
                                  bool& isFolder) {
    const int32_t length = name.GetLength();
    if (length == 0) {
        return false;
    }
    const char16_t* units = name.GetData();
    // Absolute names never stay inside the folder.
    if (IsSeparator(units[0])) {
        return false;
    }
    // Every component between separators is checked: ".." climbs out of the folder.
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i == length || IsSeparator(units[i])) {
            if (i - start == 2 && units[start] == u'.' && units[start + 1] == u'.') {
                return false;
            }
            start = i + 1;
        } else if (units[i] > 0xFF) {
            return false;
        }
    }
    isFolder = IsSeparator(units[length - 1]);

    std::u16string path(folder.GetData(), static_cast<size_t>(folder.GetLength()));
    if (path.empty() || !IsSeparator(path.back())) {
        path += u'/';
    }
    path.append(units, static_cast<size_t>(length));
    for (char16_t& unit : path) {
        if (unit == u'\\') {
            unit = u'/';
        }
    }
    target = String(path.c_str());
    return true;
}

bool UnzipArchive::UnzipFileTo(const String& folder, bool replace) {
    if (mArchive == nullptr) {
        return Fail(kNotOpen);
    }
    unzFile archive = static_cast<unzFile>(mArchive);
    mLastError = kNone;
    if (unzGoToFirstFile(archive) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    std::vector<char> copyBuffer(kCopyBufferSize);
    for (;;) {
        if (!ExtractCurrent(folder, replace, copyBuffer.data())) {
            return false;
        }
        const int next = unzGoToNextFile(archive);
        if (next == UNZ_END_OF_LIST_OF_FILE) {
            return true;
        }
        if (next != UNZ_OK) {
            return Fail(kEntryInfo);
        }
    }
}

bool UnzipArchive::ExtractCurrent(const String& folder, bool replace, char* copyBuffer) {
    unzFile archive = static_cast<unzFile>(mArchive);
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzCloseCurrentFile(archive);
        return Fail(kEntryInfo);
    }
    std::vector<char> rawName(info.size_filename + 1, 0);
    if (unzGetCurrentFileInfo(archive, &info, rawName.data(), info.size_filename + 1, nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
        unzCloseCurrentFile(archive);
        return Fail(kEntryInfo);
    }
    // A name with a 0 byte inside would be cut short on the way to the OS.
    if (std::strlen(rawName.data()) != info.size_filename) {
        unzCloseCurrentFile(archive);
        return Fail(kBadName);
    }
    std::u16string wide;
    for (uLong i = 0; i < info.size_filename; ++i) {
        wide += static_cast<char16_t>(static_cast<unsigned char>(rawName[i]));
    }
    String target;
    bool isFolder = false;
    if (!MakeTargetPath(folder, String(wide.c_str()), target, isFolder)) {
        unzCloseCurrentFile(archive);
        return Fail(kBadName);
    }
    char path[kPathMax];
    if (!VnCBasicFileStream::NarrowPath(target, path, kPathMax)) {
        unzCloseCurrentFile(archive);
        return Fail(kCreateFailed);
    }

    if (isFolder) {
        unzCloseCurrentFile(archive);
        return IPhoneBasicFileStream::CreateDirectory(target) || Fail(kCreateFailed);
    }
    const char* lastSlash = std::strrchr(path + 1, '/');
    if (lastSlash != nullptr) {
        const int32_t parentLength = static_cast<int32_t>(lastSlash - path);
        if (!IPhoneBasicFileStream::CreateDirectory(target.Substring(0, parentLength))) {
            unzCloseCurrentFile(archive);
            return Fail(kCreateFailed);
        }
    }
    struct stat existing;
    if (!replace && ::lstat(path, &existing) == 0) {
        unzCloseCurrentFile(archive);
        return true;
    }

    // The entry goes to a temporary file beside its target and is renamed into place only
    // when it was read in full and its CRC matched.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        unzCloseCurrentFile(archive);
        return Fail(kCreateFailed);
    }
    Error error = kNone;
    if (::fchmod(fd, 0644) != 0) {
        error = kCreateFailed;
    }
    while (error == kNone) {
        const int got = unzReadCurrentFile(archive, copyBuffer, kCopyBufferSize);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            error = kReadFailed;
        } else if (!WriteAll(fd, copyBuffer, got)) {
            error = kWriteFailed;
        }
    }
    if (::close(fd) != 0 && error == kNone) {
        error = kWriteFailed;
    }
    // Closing the entry checks its CRC once everything was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK && error == kNone) {
        error = kReadFailed;
    }
    if (error == kNone && ::rename(temp.c_str(), path) != 0) {
        error = kCreateFailed;
    }
    if (error != kNone) {
        ::unlink(temp.c_str());
        return Fail(error);
    }
    return true;
}
