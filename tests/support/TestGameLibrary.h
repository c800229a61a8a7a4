#pragma once

// A small "gamelib.rlb" written with the package writer: one package per library entry of the
// game's catalogue (138 slots, 11 of them in five languages: entries 0 to 193). Unless a test
// gives its own bytes, package i holds one int32 entry whose value is i, so a test can tell
// which entry was opened.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/PackageWriter.h"

namespace testlib {

constexpr int kGameLibraryEntries = 194;

inline std::vector<uint8_t> IntPackage(int32_t value) {
    PackageWriter w;
    w.Entry().Inline(5).Int32(value);
    return w.Finish();
}

// A package whose second entry refers to an object that was never read: the reader refuses it.
inline std::vector<uint8_t> CorruptPackage() {
    PackageWriter w;
    w.Entry().Inline(5).Int32(1);
    w.Entry().Ref(40);
    return w.Finish();
}

// A viewport of the given rectangle holding one filled rectangle of the same size in a colour;
// both pass hit tests through to what lies under them unless `passThrough` is false (type rows
// of graphics needed).
inline std::vector<uint8_t> ColourViewportPackage(int16_t width, int16_t height, uint8_t red,
                                                  uint8_t green, uint8_t blue,
                                                  bool passThrough = true) {
    const int8_t visiblePassThrough = passThrough ? 3 : 1;
    PackageWriter w;
    w.Entry().Inline(68); // Viewport
    w.Int16(0).Int16(0).Int16(width).Int16(height).Int8(visiblePassThrough);
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(1);
    w.Inline(76); // Shape
    w.Int16(0).Int16(0).Int16(width).Int16(height).Int8(visiblePassThrough);
    w.Int8(static_cast<int8_t>(255)).Int8(0);
    w.Int8(static_cast<int8_t>(red))
        .Int8(static_cast<int8_t>(green))
        .Int8(static_cast<int8_t>(blue));
    return w.Finish();
}

// Writes <folder>/gamelib.rlb with `entries` packages; false when the file cannot be written.
inline bool WriteGameLibrary(const std::string& folder,
                             const std::map<int, std::vector<uint8_t>>& packages = {},
                             int entries = kGameLibraryEntries) {
    LibraryWriter library;
    for (int i = 0; i < entries; ++i) {
        const auto given = packages.find(i);
        library.AddPackage(given != packages.end() ? given->second : IntPackage(i));
    }
    return library.WriteFile(folder + "/gamelib.rlb");
}

} // namespace testlib
