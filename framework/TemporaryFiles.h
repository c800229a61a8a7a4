#pragma once

#include <string>

// The temporary files behind atomic writes: a file is written beside its target under the
// target's name followed by ".tmp-" and six random letters or digits, flushed to disk, then
// renamed over the target. A crash between the write and the rename leaves the temporary
// file behind: the next write of the same target removes it, and start-up sweeps the whole
// data folder. Only names of exactly that form are ever removed.
class TemporaryFiles {
public:
    // Creates (exclusively, mode 0600) a new temporary file for the target and returns its
    // descriptor, with its path in `path`; -1 when it cannot be created. Stale temporary files
    // of the same target are removed first unless the caller has swept the folder itself.
    static int Create(const std::string& target, std::string& path, bool removeStale = true);
    // Removes the stale temporary files of one target; returns how many were removed.
    static int RemoveStale(const std::string& target);
    // Removes every temporary file directly in the folder; returns how many were removed.
    static int RemoveStaleIn(const std::string& folder);
    // Removes every temporary file in the folder and its sub-folders (links are not
    // followed); returns how many were removed.
    static int RemoveStaleBelow(const std::string& folder);
    // Whether `name` (a file name without folder) is a temporary file of `targetName`, or of
    // any target when `targetName` is empty.
    static bool IsTemporaryName(const std::string& name, const std::string& targetName);
    // The folder part of a path ("." when there is none).
    static std::string FolderOf(const std::string& path);

    static constexpr const char* kSuffix = ".tmp-";
};
