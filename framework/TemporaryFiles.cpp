/*
 * Creates and clears temporary files named after a target plus ".tmp-" and six letters or digits.
 * Create builds an mkostemp template from the target and can first remove leftovers of that
 * target. The removal functions all use Sweep: it lists one folder, unlinks the regular files that
 * IsTemporaryName accepts, and can collect sub-folders. RemoveStaleBelow walks those sub-folders
 * with an explicit stack. SplitPath splits a path into folder and name for FolderOf and
 * RemoveStale.
 */
#include "framework/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Six matches the six 'X' characters that mkostemp replaces in the template.
constexpr size_t kRandomLength = 6;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    // Examples: "/a" gives folder "/" and name "a"; "d/f" gives "d" and "f"; "f" gives "." and
    // "f".
    folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the matching entries of one folder; collects its sub-folders when asked.
int Sweep(const std::string& folder, const std::string& targetName,
          std::vector<std::string>* subFolders) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links. A symbolic link is neither a folder nor a regular file
        // here, so it is neither walked nor unlinked.
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (subFolders != nullptr) {
                subFolders->push_back(path);
            }
        } else if (S_ISREG(st.st_mode) && TemporaryFiles::IsTemporaryName(name, targetName) &&
                   ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

} // namespace

bool TemporaryFiles::IsTemporaryName(const std::string& name, const std::string& targetName) {
    const size_t suffixLength = std::strlen(kSuffix);
    // The minimum is the suffix, the six characters and at least one character of target name.
    // Example: "a.tmp-Ab12Cd" has 12.
    if (name.size() < suffixLength + kRandomLength + 1) {
        return false;
    }
    const size_t base = name.size() - kRandomLength - suffixLength;
    if (name.compare(base, suffixLength, kSuffix) != 0) {
        return false;
    }
    for (size_t i = name.size() - kRandomLength; i < name.size(); ++i) {
        if (!IsLetterOrDigit(name[i])) {
            return false;
        }
    }
    // The prefix must be exactly the target name. Example: "data.tmp-abc123" belongs to "data",
    // but not to "dat" (base 4 is not 3).
    return targetName.empty() ||
           (base == targetName.size() && name.compare(0, base, targetName) == 0);
}

std::string TemporaryFiles::FolderOf(const std::string& path) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    return folder;
}

int TemporaryFiles::RemoveStale(const std::string& target) {
    std::string folder;
    std::string name;
    SplitPath(target, folder, name);
    // A target ending in '/' has an empty name and removes nothing.
    return name.empty() ? 0 : Sweep(folder, name, nullptr);
}

int TemporaryFiles::RemoveStaleIn(const std::string& folder) {
    return Sweep(folder, std::string(), nullptr);
}

int TemporaryFiles::RemoveStaleBelow(const std::string& folder) {
    int removed = 0;
    std::vector<std::string> pending{
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder};
    while (!pending.empty()) {
        // Folders are taken last-in first-out, so the walk is depth-first without recursion.
        const std::string current = pending.back();
        pending.pop_back();
        removed += Sweep(current, std::string(), &pending);
    }
    return removed;
}

int TemporaryFiles::Create(const std::string& target, std::string& path, bool removeStale) {
    if (removeStale) {
        RemoveStale(target);
    }
    path = target + kSuffix + std::string(kRandomLength, 'X');
    // mkostemp replaces the X characters in path and opens the file exclusively. O_CLOEXEC keeps
    // the descriptor out of programs started by exec.
    return ::mkostemp(path.data(), O_CLOEXEC);
}
