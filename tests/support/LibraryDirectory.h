#pragma once

// The packages of a game library file as its own directory gives them, read with the game's
// own reader (Library): where each package's bytes lie, for tests that cut or damage the
// bundle's library at a package.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/Library.h"
#include "framework/String.h"
#include "tests/support/PackageWriter.h"

namespace test {

struct LibraryPackage {
    int entry = 0;
    int64_t start = 0; // the first byte
    int64_t end = 0;   // the next package's first byte, or the file's end
};

// The library file's bytes; empty when it cannot be read.
inline std::string ReadLibraryBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every entry of the directory of `file` (a .rlb), in entry order; entries that share their
// bytes share their range. Empty when the file cannot be read or lists no package.
inline std::vector<LibraryPackage> ReadLibraryDirectory(const std::filesystem::path& file) {
    std::filesystem::path base = file;
    base.replace_extension(); // the reader adds ".rlb"
    const std::string name = base.string();
    const std::u16string units(name.begin(), name.end());
    Library library(String(units.c_str(), static_cast<int32_t>(units.size())));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    std::set<int64_t> starts;
    for (int i = 0; i < library.GetPackageCount(); ++i) {
        starts.insert(library.GetPackageOffset(i));
    }
    std::vector<LibraryPackage> packages;
    for (int i = 0; i < library.GetPackageCount(); ++i) {
        LibraryPackage package;
        package.entry = i;
        package.start = library.GetPackageOffset(i);
        const auto next = starts.upper_bound(package.start);
        package.end = next != starts.end() ? std::min(*next, size) : size;
        packages.push_back(package);
    }
    return packages;
}

// The library written again with the package of entry `damaged` replaced by `replacement`
// (every other package keeps its bytes, entries that shared bytes still share them).
inline std::vector<uint8_t> LibraryWithPackage(const std::filesystem::path& file, int damaged,
                                               const std::vector<uint8_t>& replacement) {
    const std::string bytes = ReadLibraryBytes(file);
    LibraryWriter writer;
    writer.ShareIdenticalPackages(true);
    for (const LibraryPackage& package : ReadLibraryDirectory(file)) {
        if (package.entry == damaged) {
            writer.AddPackage(replacement);
            continue;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(bytes.data()) + package.start;
        writer.AddPackage(std::vector<uint8_t>(from, from + (package.end - package.start)));
    }
    return writer.Build();
}

} // namespace test
