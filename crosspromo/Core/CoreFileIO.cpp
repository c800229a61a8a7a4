#include "crosspromo/Core/CoreFileIO.h"

#include <cstdio>

#include "crosspromo/App/MoreGamesPlatform.h"

namespace moregames {

namespace {

bool JoinPath(const char* base, const char* path, char* out, uint32_t size) {
    while (*path == '/') {
        ++path;
    }
    const int n = std::snprintf(out, size, "%s/%s", base, path);
    return n > 0 && static_cast<uint32_t>(n) < size;
}

} // namespace

bool Core_BundlePath(const char* path, char* out, uint32_t size) {
    return path != nullptr && JoinPath(GetPlatform().GetBundleFolder(), path, out, size);
}

void Core_FileIO_LoadFile(const char* path, void* buffer, uint32_t count,
                          Core_FileIOCallback completion, uint8_t location) {
    Core_FileIOResult result = Core_FileIO_Failure;
    char full[2048];
    const char* base =
        location == 0 ? GetPlatform().GetBundleFolder() : GetPlatform().GetDocumentsFolder();
    if (path != nullptr && (buffer != nullptr || count == 0) &&
        JoinPath(base, path, full, sizeof full)) {
        if (FILE* file = std::fopen(full, "rb")) {
            const size_t read = count == 0 ? 0 : std::fread(buffer, 1, count, file);
            result = read == count ? Core_FileIO_Success : Core_FileIO_Failure;
            std::fclose(file);
        }
    }
    if (completion != nullptr) {
        completion(result);
    }
}

} // namespace moregames
