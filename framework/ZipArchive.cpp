/*
 * Extracts a zip archive into a folder through minizip, which reads the archive file through
 * ArchiveFile's callbacks; these serve small positioned reads from one cached block. UnzipOpenFile
 * stores the library handle in mArchive. UnzipFileTo (all at once) and BeginUnzipTo followed by
 * UnzipSome (in timed steps, with their state in mStepwise) first sum the declared sizes with
 * DeclaredTotal, then rewind and hand each entry to ExtractCurrent. ExtractCurrent checks the
 * entry's name with MakeTargetPath, creates its folders, writes its data into the file
 * OpenEntryFile gives, and checks the size and CRC before renaming the file into place. An
 * Extraction record carries the byte total, the list of written files and the folder caches from
 * one entry to the next, and Fail records each failure's reason in mLastError.
 */
#include "framework/ZipArchive.h"

#include "framework/FileDescriptor.h"
#include "framework/FileStream.h"
#include "framework/PlainFile.h"
#include "framework/TemporaryFiles.h"

#include <unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Bytes asked of unzReadCurrentFile per call, and the size of the one copy buffer each Extraction
// holds.
constexpr int32_t kCopyBufferSize = 4096;
// Room of the narrow path buffers that NarrowPath fills, counting its terminator.
constexpr int32_t kPathMax = 4096;

// Backslash and slash are treated alike, both when a name is checked and when a path is built.
bool IsSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

// The archive file as the zip library reads it: positioned reads through a 64 KiB block
// kept in memory. The library seeks and reads a few bytes at a time while it walks the
// headers; served from the block, those cost no system call each.
struct ArchiveFile {
    static constexpr size_t kBlockSize = 65536;

    // Descriptor from OpenPlainFileForReading, closed only by Close.
    int fd = -1;
    // File length taken from stat at open; Read never reads at or past it.
    int64_t size = 0;
    // Logical offset that Seek and Read move; the descriptor's own offset is never used, since
    // every read is a pread.
    int64_t position = 0;
    // The cached bytes are [blockStart, blockStart + blockLength); a blockLength of 0 means
    // nothing is cached, so the first read always refills.
    int64_t blockStart = 0;
    size_t blockLength = 0;
    // Set only when pread reports an error; reaching the end of the file is not a failure.
    bool failed = false;
    size_t blockSize = 0; // the block's room: 64 KiB, or less for a smaller file
    std::unique_ptr<char[]> block;

    // Only read mode is accepted. The ArchiveFile comes from the heap and is owned by the library
    // handle until Close deletes it.
    static voidpf Open(voidpf, const void* path, int mode) {
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ ||
            path == nullptr) {
            return nullptr;
        }
        int error = 0;
        struct stat st;
        const int fd = OpenPlainFileForReading(static_cast<const char*>(path), error, &st);
        if (fd < 0) {
            return nullptr;
        }
        const int64_t size = st.st_size;
        auto* file = new ArchiveFile();
        file->fd = fd;
        file->size = size;
        // A 100-byte file gets a 100-byte block, a 1 MiB file gets 64 KiB, and an empty file gets
        // 1 byte so the allocation is never zero.
        file->blockSize =
            static_cast<size_t>(std::min<int64_t>(kBlockSize, std::max<int64_t>(size, 1)));
        file->block.reset(new char[file->blockSize]);
        return file;
    }

    // Returns fewer than count bytes only at the end of the file or on an error. Requests that
    // fall inside the block are copied from memory; the others either refill the block or read
    // straight into the destination.
    static uLong Read(voidpf, voidpf stream, void* dst, uLong count) {
        auto* file = static_cast<ArchiveFile*>(stream);
        auto* out = static_cast<char*>(dst);
        uLong done = 0;
        while (done < count && file->position < file->size) {
            // Example: with blockStart 65536, blockLength 65536 and position 70000, inBlock is
            // 4464, so the bytes are copied from memory.
            const int64_t inBlock = file->position - file->blockStart;
            if (inBlock < 0 || inBlock >= static_cast<int64_t>(file->blockLength)) {
                // Large reads (entry data) go straight to the destination.
                if (count - done >= file->blockSize) {
                    const ssize_t n = ::pread(file->fd, out + done, count - done, file->position);
                    // An interrupted read is retried at the same position.
                    if (n < 0 && errno == EINTR) {
                        continue;
                    }
                    // A return of 0 means end of file: the loop stops and the bytes gathered so
                    // far are returned.
                    if (n <= 0) {
                        file->failed = n < 0;
                        break;
                    }
                    done += static_cast<uLong>(n);
                    file->position += n;
                    continue;
                }
                const ssize_t n =
                    ::pread(file->fd, file->block.get(), file->blockSize, file->position);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    file->failed = n < 0;
                    break;
                }
                // The block now starts at the position, so the next pass copies from its start.
                file->blockStart = file->position;
                file->blockLength = static_cast<size_t>(n);
                continue;
            }
            // Copies the smaller of what is still wanted and what the block holds past the
            // position.
            const size_t n = std::min<size_t>(count - done, file->blockLength - inBlock);
            std::memcpy(out + done, file->block.get() + inBlock, n);
            done += n;
            file->position += static_cast<int64_t>(n);
        }
        return done;
    }

    // The archive is opened only for reading, so a write reports 0 bytes.
    static uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

    static ZPOS64_T Tell(voidpf, voidpf stream) {
        return static_cast<ZPOS64_T>(static_cast<ArchiveFile*>(stream)->position);
    }

    // An unknown origin gives a base of -1 and fails. A target past the end is accepted, and Read
    // then returns 0 there. Example: SEEK_END with offset 0 sets the position to the file size.
    static long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        auto* file = static_cast<ArchiveFile*>(stream);
        const int64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                             : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->position
                             : origin == ZLIB_FILEFUNC_SEEK_END ? file->size
                                                                : -1;
        const int64_t target = base + static_cast<int64_t>(offset);
        if (base < 0 || target < 0) {
            return -1;
        }
        file->position = target;
        return 0;
    }

    // Frees the ArchiveFile even when close fails, and returns close's result.
    static int Close(voidpf, voidpf stream) {
        auto* file = static_cast<ArchiveFile*>(stream);
        const int result = ::close(file->fd);
        delete file;
        return result;
    }

    static int Error(voidpf, voidpf stream) {
        return static_cast<ArchiveFile*>(stream)->failed ? 1 : 0;
    }

    // The first, opaque argument of every callback goes unused; all state lives in the ArchiveFile
    // the library passes back as the stream.
    static zlib_filefunc64_def Functions() {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = &Open;
        functions.zread_file = &Read;
        functions.zwrite_file = &Write;
        functions.ztell64_file = &Tell;
        functions.zseek64_file = &Seek;
        functions.zclose_file = &Close;
        functions.zerror_file = &Error;
        return functions;
    }
};

} // namespace

// Records the reason and returns false, so callers can write `return Fail(x)` or `ok || Fail(x)`.
bool UnzipArchive::Fail(Error error) {
    mLastError = error;
    return false;
}

// An Error value not listed in the switch falls through to the empty text.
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
    case kTooManyEntries:
        return "the zip archive holds too many entries";
    case kReadFailed:
        return "Failed to reading zip file";
    case kWriteFailed:
        return "cannot write the target of a zip entry";
    case kTooLarge:
        return "the zip archive would write more than its limit";
    }
    return "";
}

// An archive already open is closed first, and that also drops any stepwise extraction.
bool UnzipArchive::UnzipOpenFile(const String& path) {
    if (mArchive != nullptr) {
        UnzipCloseFile();
    }
    char narrow[kPathMax];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, kPathMax)) {
        return Fail(kNotOpen);
    }
    zlib_filefunc64_def functions = ArchiveFile::Functions();
    unzFile archive = unzOpen2_64(narrow, &functions);
    if (archive == nullptr) {
        return Fail(kNotOpen);
    }
    // Reading the global information checks that the central directory can be read; on failure the
    // handle is closed and mArchive stays null.
    unz_global_info info;
    if (unzGetGlobalInfo(archive, &info) != UNZ_OK) {
        unzClose(archive);
        return Fail(kNotOpen);
    }
    mArchive = archive;
    mLastError = kNone;
    return true;
}

// The stepwise state is dropped even when no archive is open. If unzClose fails, mArchive keeps
// its handle.
bool UnzipArchive::UnzipCloseFile() {
    mStepwise.reset();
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
    // Running to i == length also checks the last component. Example: in "a/../b" the component at
    // 2..3 is "..", so the name is refused; "..." and "..x" pass.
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
    // Backslashes in the folder and in the name all become "/". Example: folder "songs\" with name
    // "a\b.txt" gives "songs/a/b.txt".
    for (char16_t& unit : path) {
        if (unit == u'\\') {
            unit = u'/';
        }
    }
    target = String(path.c_str());
    return true;
}

// State one extraction carries across entries: on the stack for UnzipFileTo, on the heap in
// mStepwise between UnzipSome calls.
struct UnzipArchive::Extraction {
    int64_t maxTotalBytes;
    int64_t written = 0;            // bytes of the entries extracted so far
    std::vector<std::string> files; // the files this extraction wrote
    // Folders whose stale temporary files were already removed, so each folder is swept once per
    // extraction.
    std::set<std::string> sweptFolders;
    std::string madeFolder; // the folder the last file went to, known to stand
    // One buffer reused for every entry's data.
    std::unique_ptr<char[]> copyBuffer{new char[kCopyBufferSize]};
};

// Defined where Extraction is complete, as the stepwise extraction's owner needs it.
UnzipArchive::UnzipArchive() = default;

UnzipArchive::~UnzipArchive() {
    if (mArchive != nullptr) {
        UnzipCloseFile();
    }
}

// Leaves the current entry at the end of the list, so callers go back to the first entry
// afterwards. An archive without entries fails at unzGoToFirstFile with kOpenEntry. Example: with
// maxEntries 3 and four entries, the counter reaches 4 at the fourth and gives kTooManyEntries.
bool UnzipArchive::DeclaredTotal(int64_t& total, int64_t maxEntries) {
    unzFile archive = static_cast<unzFile>(mArchive);
    total = 0;
    // The count the archive states is checked before its headers are walked, and the walk
    // counts again, since the stated count may lie.
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        return Fail(kEntryInfo);
    }
    if (static_cast<int64_t>(global.number_entry) > maxEntries) {
        return Fail(kTooManyEntries);
    }
    if (unzGoToFirstFile(archive) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    for (int64_t entries = 1;; ++entries) {
        if (entries > maxEntries) {
            return Fail(kTooManyEntries);
        }
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return Fail(kEntryInfo);
        }
        total += static_cast<int64_t>(info.uncompressed_size);
        const int next = unzGoToNextFile(archive);
        if (next == UNZ_END_OF_LIST_OF_FILE) {
            return true;
        }
        if (next != UNZ_OK) {
            return Fail(kEntryInfo);
        }
    }
}

// The entry count is not limited here, because DeclaredTotal runs with its default cap.
bool UnzipArchive::UnzipFileTo(const String& folder, bool replace, int64_t maxTotalBytes) {
    if (mArchive == nullptr) {
        return Fail(kNotOpen);
    }
    unzFile archive = static_cast<unzFile>(mArchive);
    mLastError = kNone;
    // Entries give exactly the sizes they declare (or fail), so the declared total is what
    // the archive would write: too much is refused before anything is written.
    int64_t declared = 0;
    if (!DeclaredTotal(declared)) {
        return false;
    }
    if (declared > maxTotalBytes) {
        return Fail(kTooLarge);
    }
    if (unzGoToFirstFile(archive) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    Extraction extraction;
    extraction.maxTotalBytes = maxTotalBytes;
    for (;;) {
        if (!ExtractCurrent(folder, replace, extraction)) {
            // Files are removed only when the byte limit was passed; after any other failure the
            // files written so far stay.
            if (mLastError == kTooLarge) {
                for (const std::string& file : extraction.files) {
                    ::unlink(file.c_str());
                }
            }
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

// Any earlier stepwise extraction is dropped first. The folder and replace flag are kept for the
// later UnzipSome calls.
bool UnzipArchive::BeginUnzipTo(const String& folder, bool replace, int64_t maxTotalBytes,
                                int32_t maxEntries) {
    mStepwise.reset();
    if (mArchive == nullptr) {
        return Fail(kNotOpen);
    }
    mLastError = kNone;
    int64_t declared = 0;
    if (!DeclaredTotal(declared, maxEntries)) {
        return false;
    }
    if (declared > maxTotalBytes) {
        return Fail(kTooLarge);
    }
    if (unzGoToFirstFile(static_cast<unzFile>(mArchive)) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    mStepwise = std::make_unique<Extraction>();
    mStepwise->maxTotalBytes = maxTotalBytes;
    mStepFolder = folder;
    mStepReplace = replace;
    return true;
}

// The clock is checked only after an entry is done, so every call extracts at least one entry,
// even with a budget of 0. Example: with a 5 ms budget and entries of 3 ms each, kMore comes after
// two entries. kDone and kFailed drop the state, so a later call fails with kOpenEntry.
UnzipArchive::Progress UnzipArchive::UnzipSome(int32_t budgetMs) {
    if (mArchive == nullptr || mStepwise == nullptr) {
        Fail(mArchive == nullptr ? kNotOpen : kOpenEntry);
        return Progress::kFailed;
    }
    unzFile archive = static_cast<unzFile>(mArchive);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    for (;;) {
        if (!ExtractCurrent(mStepFolder, mStepReplace, *mStepwise)) {
            if (mLastError == kTooLarge) {
                for (const std::string& file : mStepwise->files) {
                    ::unlink(file.c_str());
                }
            }
            mStepwise.reset();
            return Progress::kFailed;
        }
        const int next = unzGoToNextFile(archive);
        if (next == UNZ_END_OF_LIST_OF_FILE) {
            mStepwise.reset();
            return Progress::kDone;
        }
        if (next != UNZ_OK) {
            Fail(kEntryInfo);
            mStepwise.reset();
            return Progress::kFailed;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return Progress::kMore;
        }
    }
}

int UnzipArchive::OpenEntryFile(const char* path, Extraction& extraction, std::string& temp) {
    if (mWriteInPlace) {
        // The caller's private folder, removed whole on failure: the file goes under its name.
        temp.clear();
        // O_NOFOLLOW refuses a symbolic link as the final component. O_TRUNC empties an existing
        // file of that name.
        return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    // The entry goes to a temporary file beside its target and is renamed into place only
    // when it gave exactly its declared size, its CRC matched and (unless the caller flushes
    // the folder itself) it reached the disk. Each folder's temporary files left by an
    // earlier crash are removed once per extraction.
    const std::string parent = TemporaryFiles::FolderOf(path);
    // insert reports true only the first time a folder is seen, which triggers its sweep.
    if (extraction.sweptFolders.insert(parent).second) {
        TemporaryFiles::RemoveStaleIn(parent);
    }
    return TemporaryFiles::Create(path, temp, false);
}

bool UnzipArchive::ExtractCurrent(const String& folder, bool replace, Extraction& extraction) {
    unzFile archive = static_cast<unzFile>(mArchive);
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        return Fail(kOpenEntry);
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        unzCloseCurrentFile(archive);
        return Fail(kEntryInfo);
    }
    // The first call only learns the name's length. The second fills a zeroed buffer one byte
    // longer, so the name ends with a terminator.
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
    // Each byte is widened to one unit without decoding, so the bytes 0x80 to 0xFF keep their
    // values.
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

    // A folder entry only creates its directory; its data is not read.
    if (isFolder) {
        unzCloseCurrentFile(archive);
        return IPhoneBasicFileStream::CreateDirectory(target) || Fail(kCreateFailed);
    }
    // The search starts after the first character, so a leading "/" is never taken as a parent.
    // Example: for "songs/pack/a.ogg", parentLength is 10 and the parent is "songs/pack"; the next
    // entry in that folder matches madeFolder and skips CreateDirectory.
    const char* lastSlash = std::strrchr(path + 1, '/');
    if (lastSlash != nullptr) {
        // The entries of a folder mostly come one after another: its folders are made once.
        const int32_t parentLength = static_cast<int32_t>(lastSlash - path);
        if (extraction.madeFolder.compare(0, std::string::npos, path, parentLength) != 0) {
            if (!IPhoneBasicFileStream::CreateDirectory(target.Substring(0, parentLength))) {
                unzCloseCurrentFile(archive);
                return Fail(kCreateFailed);
            }
            extraction.madeFolder.assign(path, parentLength);
        }
    }
    struct stat existing;
    // Without replace, anything already at the path (lstat does not follow links) is skipped as a
    // success. It is neither counted in written nor listed in files.
    if (!replace && ::lstat(path, &existing) == 0) {
        unzCloseCurrentFile(archive);
        return true;
    }

    std::string temp;
    const int fd = OpenEntryFile(path, extraction, temp);
    if (fd < 0) {
        unzCloseCurrentFile(archive);
        return Fail(kCreateFailed);
    }
    Error error = kNone;
    // Sets the mode to 0644 whatever the file was created with.
    if (::fchmod(fd, 0644) != 0) {
        error = kCreateFailed;
    }
    char* copyBuffer = extraction.copyBuffer.get();
    int64_t entryBytes = 0;
    // The limit is checked before each chunk is written. Example: with a limit of 100, 90 bytes
    // already written and a chunk of 20, 110 is over the limit, so kTooLarge is set and nothing of
    // that chunk is written.
    while (error == kNone) {
        const int got = unzReadCurrentFile(archive, copyBuffer, kCopyBufferSize);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            error = kReadFailed;
        } else if (extraction.written + entryBytes + got > extraction.maxTotalBytes) {
            error = kTooLarge;
        } else if (!WriteAll(fd, copyBuffer, got)) {
            error = kWriteFailed;
        } else {
            entryBytes += got;
        }
    }
    // The library checks the CRC only when the declared size was read whole: an entry whose
    // data ends early would pass unchecked.
    if (error == kNone && entryBytes != static_cast<int64_t>(info.uncompressed_size)) {
        error = kReadFailed;
    }
    if (error == kNone && mFlushEachEntry && ::fsync(fd) != 0) {
        error = kWriteFailed;
    }
    // The descriptor is closed on every path. Its error counts only when nothing failed earlier.
    if (::close(fd) != 0 && error == kNone) {
        error = kWriteFailed;
    }
    // Closing the entry checks its CRC once everything was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK && error == kNone) {
        error = kReadFailed;
    }
    // The rename applies only to a temporary file; in-place files already carry their final name.
    if (error == kNone && !temp.empty() && ::rename(temp.c_str(), path) != 0) {
        error = kCreateFailed;
    }
    if (error != kNone) {
        ::unlink(temp.empty() ? path : temp.c_str());
        return Fail(error);
    }
    extraction.written += entryBytes;
    // Only finished entries are listed; this list is what the kTooLarge cleanup unlinks.
    extraction.files.push_back(path);
    return true;
}
