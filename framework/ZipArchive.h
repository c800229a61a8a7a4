#pragma once

#include "framework/String.h"

#include <cstdint>
#include <memory>
#include <string>

// Extracts zip archives (downloaded song packs) into a folder.
//
// Entry names are untrusted: a name that is absolute, holds a ".." component, or
// otherwise would land outside the target folder is refused. A backslash counts as a
// folder separator, like "/". Each file is written beside its target under a temporary
// name, flushed to disk (unless the caller flushes the folder itself) and renamed into place
// only after the entry gave exactly the size its header declares and its CRC checked, so a failed
// entry leaves no partial file and keeps the file it would replace. The bytes an archive may write
// in all are capped: an archive whose entries declare more is refused before anything is written,
// and one that would still write more has every file it wrote removed.
class UnzipArchive {
public:
    enum Error {
        kNone = 0,
        kNotOpen,        // no archive open
        kOpenEntry,      // an entry could not be opened
        kEntryInfo,      // an entry's information could not be read
        kBadName,        // an entry name was refused
        kCreateFailed,   // a folder or file could not be created
        kReadFailed,     // reading an entry failed (corrupt or CRC mismatch)
        kWriteFailed,    // writing a file failed
        kTooLarge,       // the archive would write more than its limit
        kTooManyEntries, // the archive holds more entries than its limit
    };
    // What a step of a stepwise extraction left.
    enum class Progress { kMore, kDone, kFailed };

    // The limit of the two-argument extraction: 512 MiB.
    static constexpr int64_t kDefaultMaxTotalBytes = int64_t{512} << 20;

    UnzipArchive();
    ~UnzipArchive();
    UnzipArchive(const UnzipArchive&) = delete;
    UnzipArchive& operator=(const UnzipArchive&) = delete;

    // Opens the archive and reads its global information; true when it is open.
    bool UnzipOpenFile(const String& path);
    // Extracts every entry below the folder. True after the last entry; false at the
    // first entry that cannot be opened, described, placed, created, read or written
    // (entries written before stay). An archive without entries gives false. With
    // `replace` false existing files are kept. At most `maxTotalBytes` are written in all
    // (the caller knows what the archive should hold): past that, kTooLarge, and the files
    // this call wrote are removed.
    bool UnzipFileTo(const String& folder, bool replace, int64_t maxTotalBytes);
    bool UnzipFileTo(const String& folder, bool replace) {
        return UnzipFileTo(folder, replace, kDefaultMaxTotalBytes);
    }
    // A stepwise extraction of the same kind, for a caller that may not hold up its thread
    // for the whole archive: Begin checks the archive before anything is written (at most
    // `maxEntries` entries and `maxTotalBytes` declared bytes; false, with the reason, when
    // it is refused), then each UnzipSome extracts whole entries until `budgetMs` of real
    // time have passed (at least one entry), and tells whether entries are left. A failed
    // step stops the extraction (past the byte limit, the files it wrote are removed; the
    // caller that extracts into a private folder removes that folder).
    bool BeginUnzipTo(const String& folder, bool replace, int64_t maxTotalBytes,
                      int32_t maxEntries);
    Progress UnzipSome(int32_t budgetMs);
    // Closes the archive; false when none was open or closing failed.
    bool UnzipCloseFile();
    // With false, an entry is renamed into place without being flushed to disk first (its
    // size and CRC are still checked before the rename): for a caller that extracts into a
    // private folder and flushes the whole folder once before using any of it (many small
    // flushes cost more than the extraction itself). True by default.
    void SetFlushEachEntry(bool flush) { mFlushEachEntry = flush; }
    // With true, each entry is written under its own name at once (no temporary file to
    // rename; a failed entry's file is deleted): for a caller that extracts into a fresh
    // private folder of its own, which it removes whole when the extraction fails. False by
    // default.
    void SetWriteInPlace(bool inPlace) { mWriteInPlace = inPlace; }

    Error GetLastError() const { return mLastError; }
    // A diagnostic text for the last error (not meant for the player).
    const char* GetLastErrorText() const;

    // The target path of an entry: the folder (with "/" appended unless it ends in "/"
    // or a backslash) followed by the entry name with backslashes turned into "/". False
    // when the name is empty, absolute, holds a ".." component or a unit outside
    // 1..255. `isFolder` tells whether the name ends in a separator.
    static bool MakeTargetPath(const String& folder, const String& name, String& target,
                               bool& isFolder);

private:
    struct Extraction;

    bool Fail(Error error);
    // The sum of the sizes the entries declare; false when an entry cannot be described or
    // there are more than `maxEntries` of them.
    bool DeclaredTotal(int64_t& total, int64_t maxEntries = INT64_MAX);
    bool ExtractCurrent(const String& folder, bool replace, Extraction& extraction);
    // Opens the file an entry is written to: its target, or a temporary file beside it whose
    // name goes to `temp` (empty for the target itself); -1 when it cannot be created.
    int OpenEntryFile(const char* path, Extraction& extraction, std::string& temp);

    void* mArchive = nullptr; // the minizip handle
    // The running stepwise extraction (null when none).
    std::unique_ptr<Extraction> mStepwise;
    String mStepFolder;
    bool mStepReplace = false;
    Error mLastError = kNone;
    bool mFlushEachEntry = true;
    bool mWriteInPlace = false;
};
