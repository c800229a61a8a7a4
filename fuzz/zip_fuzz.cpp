// Fuzzes zip extraction: the input is taken as an archive and extracted into a scratch
// folder, and as an entry name given to the target-path check. Whatever the bytes, no
// file may appear outside the folder and an accepted name never climbs out of it.
#include "framework/ZipArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

String Widen(const std::string& bytes) {
    std::u16string units;
    for (unsigned char b : bytes) {
        if (b == 0) {
            break;
        }
        units += static_cast<char16_t>(b);
    }
    return String(units.c_str());
}

std::string Narrow(const String& s) {
    const int32_t length = s.GetLength();
    const char16_t* units = s.GetData();
    std::string out;
    for (int32_t i = 0; i < length; ++i) {
        out += static_cast<char>(units[i]);
    }
    return out;
}

// The scratch folder lies in memory when the machine has a memory file system: every
// extracted entry is flushed to disk before its rename, which a disk makes slow.
const fs::path& Scratch() {
    static const fs::path root = [] {
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "zip_fuzz.XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::abort();
        }
        return fs::path(tmpl);
    }();
    return root;
}

void CheckName(const std::string& bytes) {
    String target;
    bool isFolder = false;
    if (!UnzipArchive::MakeTargetPath(String(u"out"), Widen(bytes), target, isFolder)) {
        return;
    }
    const std::string path = Narrow(target);
    if (path.rfind("out/", 0) != 0) {
        std::abort();
    }
    for (const auto& part : fs::path(path)) {
        if (part == "..") {
            std::abort();
        }
    }
}

// What one input may write: an archive that inflates to more is refused.
constexpr int64_t kMaxExtractedBytes = 4 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckName(bytes);

    const fs::path& root = Scratch();
    const fs::path zip = root / "in.zip";
    const fs::path out = root / "out";
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    fs::create_directory(out);

    UnzipArchive archive;
    if (archive.UnzipOpenFile(Widen(zip.string()))) {
        archive.UnzipFileTo(Widen(out.string()), true, kMaxExtractedBytes);
        archive.UnzipCloseFile();
    }
    // Only the archive and the output folder may exist in the scratch root.
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path() != zip && entry.path() != out) {
            std::abort();
        }
    }
    std::error_code ignored;
    fs::remove_all(out, ignored);
    return 0;
}
