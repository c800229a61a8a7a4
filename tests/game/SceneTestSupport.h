#pragma once

// The game library the scene and popup tests run on: the built bundle's own library (its
// popup frames and contents, fonts, texts, menu transition, sounds and soft keys), with a few
// library entries replaced by scene packages made with the package writer, so that each test
// scene has a root, two soft keys and a size of its own.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PackageWriter.h"
#include "tools/packwriter/AnimationWriter.h"
#include "tools/packwriter/BitmapWriter.h"
#include "tools/packwriter/ComponentWriter.h"

namespace scenetest {

using Bytes = std::vector<uint8_t>;

// Library entries with no package of their own in the bundle and no dependency row in the
// game library (the venue backgrounds' slots), used for the test scenes. The id of a package
// without language variants is slot | slot << 15.
constexpr int32_t IdOf(int32_t slot) {
    return slot | (slot << 15);
}
constexpr int32_t kSlotA = 120;
constexpr int32_t kSlotB = 121;
constexpr int32_t kSlotC = 122;
constexpr int32_t kSlotGame = 123;
constexpr int32_t kSlotBroken = 124;
constexpr int32_t kSlotEmpty = 125;

// Every package of a library file, by entry (shared copies read out again).
inline std::vector<Bytes> ReadLibrary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> packages;
    if (file.size() < 10) {
        return packages;
    }
    int16_t count = 0;
    std::memcpy(&count, file.data() + 8, 2);
    std::vector<int32_t> offsets(static_cast<size_t>(std::max<int16_t>(count, 0)));
    for (size_t i = 0; i < offsets.size(); ++i) {
        std::memcpy(&offsets[i], file.data() + 10 + 4 * i, 4);
    }
    std::set<int32_t> starts(offsets.begin(), offsets.end());
    starts.insert(static_cast<int32_t>(file.size()));
    for (int32_t offset : offsets) {
        const int32_t end = *starts.upper_bound(offset);
        packages.emplace_back(file.begin() + offset, file.begin() + end);
    }
    return packages;
}

// Writes <folder>/gamelib.rlb: the bundle's library with the given entries replaced.
inline bool WriteLibraryFromBundle(const std::string& folder,
                                   const std::map<int, Bytes>& replaced) {
    std::vector<Bytes> packages = ReadLibrary(std::string(TARNWICK_BUNDLE_DIR) + "/gamelib.rlb");
    if (packages.empty()) {
        return false;
    }
    LibraryWriter library;
    for (size_t i = 0; i < packages.size(); ++i) {
        const auto given = replaced.find(static_cast<int>(i));
        library.AddPackage(given != replaced.end() ? given->second : packages[i]);
    }
    return library.WriteFile(folder + "/gamelib.rlb");
}

// A scene package: entry 0 the root viewport (the screen, filled with a colour), entries 1
// and 2 the select and clear soft keys (children of the root: a button and a label, an
// indexed sprite over an atlas of six label frames, select on frame 2 and clear on frame 4),
// and, when asked, entry 3 a block of `padWords` integers that weighs on the package's size.
inline Bytes ScenePackage(uint8_t red, uint8_t green, uint8_t blue, int16_t selectCommand,
                          int16_t clearCommand, int32_t padWords = 0) {
    using namespace packwriter;
    PackageWriter w;
    int32_t objects = 0;
    auto next = [&objects] { return objects++; };
    int32_t atlasObject = -1;
    int32_t keyObjects[2] = {-1, -1};
    const ComponentForm screen{0, 0, 320, 480, true, true};
    auto shape = [&](ComponentForm form, uint8_t r, uint8_t g, uint8_t b) -> ObjectRef {
        return [&next, form, r, g, b](PackageWriter& pw, bool typeByte) {
            pw.Inline(kShapeType, typeByte);
            next();
            WriteShape(pw, form, {255, false, r, g, b});
        };
    };
    auto atlas = [&]() -> ObjectRef {
        return [&](PackageWriter& pw, bool typeByte) {
            if (atlasObject >= 0) {
                pw.OwnRef(atlasObject);
                return;
            }
            pw.Inline(kBitmapMapType, typeByte);
            atlasObject = next();
            std::vector<AtlasElement> cells;
            for (int16_t i = 0; i < 6; ++i) {
                cells.push_back({static_cast<int16_t>(i * 40), 0, 40, 33, 0, 0, 40, 33});
            }
            WriteBitmapMap(
                pw,
                [&](PackageWriter& inner, bool tb) {
                    inner.Inline(kBitmapMapBlobType, tb);
                    next();
                    WriteBitmapMapBlob(inner, cells);
                },
                NullRef());
        };
    };
    auto key = [&](int index, int16_t x, int16_t command, int32_t frame) -> ObjectRef {
        return [&, index, x, command, frame](PackageWriter& pw, bool typeByte) {
            pw.Inline(kSelectionType, typeByte);
            keyObjects[index] = next();
            ViewportForm v;
            v.children = {
                shape({0, 0, 64, 33, true, false}, 90, 90, 90),
                [&, frame](PackageWriter& inner, bool tb) {
                    inner.Inline(kIndexedSpriteType, tb);
                    next();
                    WriteIndexedSprite(inner, {12, 0, 40, 33, true, false}, {}, atlas(), frame);
                }};
            SelectionForm s;
            s.command = command;
            WriteSelection(pw, {x, 447, 64, 33, true, false}, v, s);
        };
    };
    w.Entry().Inline(kViewportType);
    next();
    ViewportForm root;
    root.children = {shape(screen, red, green, blue), key(0, 0, selectCommand, 2),
                     key(1, 256, clearCommand, 4)};
    WriteViewport(w, screen, root);
    w.Entry().OwnRef(keyObjects[0]);
    w.Entry().OwnRef(keyObjects[1]);
    if (padWords > 0) {
        w.Entry().Inline(kInt32ArrayType);
        WriteInt32Array(w, std::vector<int32_t>(static_cast<size_t>(padWords), 7));
    }
    return w.Finish();
}

// A package whose second entry refers to an object that was never read: it fails to load.
inline Bytes BrokenPackage() {
    PackageWriter w;
    w.Entry().Inline(5).Int32(1);
    w.Entry().Ref(40);
    return w.Finish();
}

} // namespace scenetest
