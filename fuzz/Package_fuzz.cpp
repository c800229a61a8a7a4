// Reads arbitrary bytes as a package stream, with a loaded dependency of three entries,
// then unloads: every outcome must be a loaded or a cleanly failed package.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/Package.h"

namespace {

Package* Dependency() {
    // An uncompressed package of three int32 entries.
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(1 + 4 + 4 + 4 + 60 + 194 + 4, 0);
        b[5] = 3;                        // E
        b[13 + 16] = 3;                  // three int32 values
        b[1 + 4 + 4 + 4 + 60 + 194] = 3; // O
        for (int i = 0; i < 3; ++i) {
            const uint8_t entry[7] = {0, 0, 5, static_cast<uint8_t>(i), 0, 0, 0};
            b.insert(b.end(), entry, entry + 7);
        }
        return b;
    }();
    static MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size()));
    static Package package;
    if (!package.IsLoaded()) {
        package.SyncLoad(stream);
    }
    return &package;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<signed char> copy(data, data + size);
    MemoryStream stream(copy.data(), static_cast<int32_t>(copy.size()));
    Package package;
    package.SetNumDependencies(2);
    package.SetDependency(1, Dependency());
    package.SyncLoad(stream);
    if (package.IsLoaded()) {
        for (int32_t i = 0; i < package.GetEntryCount(); ++i) {
            (void)package.GetEntryPoint(-1);
        }
    }
    package.Unload();
    package.Unload();
    return 0;
}
