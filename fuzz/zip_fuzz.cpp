// Fuzzes zip extraction: the input is taken as an archive and extracted into a scratch
// folder (in one call, or entry by entry as a downloaded pack is, chosen by the input's
// length), and as an entry name given to the target-path check. Whatever the bytes, no
// file may appear outside the folder and an accepted name never climbs out of it.
#include "framework/ZipArchive.h"
#include "fuzz/FuzzScratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// The scratch folder's paths, and a descriptor of it for listing, are made once: a run
// makes no heap block of its own beyond what the extraction does (under ASan every fresh
// block costs new pages).
struct Scratch {
    FuzzScratchFolder root{"zip_fuzz"};
    std::string zip = root.Path() + "/in.zip";
    std::string out = root.Path() + "/out";
    String zipWide = Widen(zip);
    String outWide = Widen(out);
    int rootFd = ::open(root.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    Scratch() {
        if (rootFd < 0) {
            std::abort();
        }
    }
    ~Scratch() { ::close(rootFd); }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// True when the scratch root holds nothing but the archive and the output folder. The
// listing goes into a buffer on the stack (opendir would take a fresh heap block per run).
bool OnlyArchiveAndOutput(int rootFd) {
    if (::lseek(rootFd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    alignas(8) char buffer[4096];
    for (;;) {
        const ssize_t n = ::getdents64(rootFd, buffer, sizeof buffer);
        if (n < 0) {
            std::abort();
        }
        if (n == 0) {
            return true;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
                std::strcmp(name, "in.zip") != 0 && std::strcmp(name, "out") != 0) {
                return false;
            }
            at += entry->d_reclen;
        }
    }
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
// The entries the stepwise extraction takes: an archive of more is refused.
constexpr int32_t kMaxEntries = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckName(bytes);

    Scratch& scratch = TheScratch();
    FuzzWriteFile(scratch.zip, data, size);
    if (::mkdir(scratch.out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::abort();
    }

    UnzipArchive archive;
    if (archive.UnzipOpenFile(scratch.zipWide)) {
        if (size % 2 == 0) {
            archive.UnzipFileTo(scratch.outWide, true, kMaxExtractedBytes);
        } else if (archive.BeginUnzipTo(scratch.outWide, true, kMaxExtractedBytes, kMaxEntries)) {
            // A budget of 0 ms takes one entry per step.
            while (archive.UnzipSome(0) == UnzipArchive::Progress::kMore) {
            }
        }
        archive.UnzipCloseFile();
    }
    // Only the archive and the output folder may exist in the scratch root.
    if (!OnlyArchiveAndOutput(scratch.rootFd)) {
        std::abort();
    }
    // Most inputs extract nothing: an empty output folder goes with one call, a full one
    // is walked and emptied.
    if (::rmdir(scratch.out.c_str()) != 0) {
        std::error_code ignored;
        fs::remove_all(scratch.out, ignored);
    }
    return 0;
}
