/*
 * Forms full paths under the bundle or documents folder and reads files synchronously into buffers
 * of the caller's, reporting through an optional completion; Core_FileIO_Holds lets a loader check
 * a size before allocating.
 */
#include "crosspromo/Core/CoreFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "crosspromo/App/MoreGamesPlatform.h"
#include "framework/FileDescriptor.h"
#include "framework/PlainFile.h"

namespace moregames {

namespace {

bool JoinPath(const char* base, const char* path, char* out, uint32_t size) {
    // Leading slashes are skipped so the join yields one separator: base "/b" and path "//x.dat"
    // give "/b/x.dat".
    while (*path == '/') {
        ++path;
    }
    const int n = std::snprintf(out, size, "%s/%s", base, path);
    // A result at or above size means snprintf truncated, so the path is rejected rather than used
    // cut short.
    return n > 0 && static_cast<uint32_t>(n) < size;
}

bool FullPath(const char* path, uint8_t location, char* out, uint32_t size) {
    const char* base =
        location == 0 ? GetPlatform().GetBundleFolder() : GetPlatform().GetDocumentsFolder();
    return path != nullptr && JoinPath(base, path, out, size);
}

} // namespace

bool Core_BundlePath(const char* path, char* out, uint32_t size) {
    return path != nullptr && JoinPath(GetPlatform().GetBundleFolder(), path, out, size);
}

void Core_FileIO_LoadFile(const char* path, void* buffer, uint32_t count,
                          Core_FileIOCallback completion, uint8_t location) {
    Core_FileIOResult result = Core_FileIO_Failure;
    char full[2048];
    // A null buffer is accepted only for a zero count; a path that cannot be formed leaves the
    // result at failure.
    if ((buffer != nullptr || count == 0) && FullPath(path, location, full, sizeof full)) {
        // Straight into the caller's buffer: no stream buffer is taken for the few reads. No
        // plain file at the path (a named pipe, a folder, a device) fails at once.
        int error = 0;
        const int fd = OpenPlainFileForReading(full, error);
        if (fd >= 0) {
            result = ReadAll(fd, buffer, count) ? Core_FileIO_Success : Core_FileIO_Failure;
            ::close(fd);
        }
    }
    if (completion != nullptr) {
        completion(result);
    }
}

bool Core_FileIO_Holds(const char* path, uint32_t count, uint8_t location) {
    char full[2048];
    struct stat st;
    if (!FullPath(path, location, full, sizeof full) || ::stat(full, &st) != 0) {
        return false;
    }
    // The size of a file that is not plain, such as a pipe, is not checked, so true is returned
    // and the load itself decides.
    return !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) >= count;
}

} // namespace moregames
