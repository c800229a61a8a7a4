// Loading the largest package a menu needs (of the shared menu packages and the menu scenes'
// packages of the built bundle) in the game library's immediate mode, as the scene
// transitions load it: target under 50 ms, and within 2x of only reading the same bytes from
// the library file and inflating them. BM_ImmediateLoadRatio reports the load's time over
// the read-and-inflate time measured in the same iterations. The argument is the package's
// rank by size: 0 the largest (the menu sounds, whose load also decodes every sound), 1 the
// next (the menu fonts).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/Application.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"

namespace {

const std::string kLibrary = std::string(TARNWICK_BUNDLE_DIR) + "/gamelib.rlb";

// The menu packages: the shared menu set and the packages of the menu screens.
constexpr uint32_t kMenuPackages[] = {
    0x805e8088, 0x8001,   0x80520083, 0x10002,  0x1b0036, 0x1b8037, 0x1c8039, 0x238047,
    0x1a8035,   0x198033, 0x2e005c,   0x1c0038, 0x1d003a, 0x1d803b, 0x1e003c, 0x1e803d,
    0x400080,   0x1f003e, 0x200040,   0x218043, 0x208041, 0x210042, 0x228045, 0x230046,
    0x220044,   0x2f805f, 0x300060,   0x280050, 0x290052, 0x2c8059, 0x2d005a, 0x2d805b};

struct Entry {
    uint32_t id = 0;
    int32_t offset = 0;
    int32_t size = 0;
};

// The English library entry of each menu package, with its place and size in the file.
std::vector<Entry> MenuEntries() {
    std::ifstream in(kLibrary, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::vector<Entry> entries;
    if (file.size() < 10) {
        return entries;
    }
    int16_t count = 0;
    std::memcpy(&count, file.data() + 8, 2);
    std::vector<int32_t> offsets(static_cast<size_t>(count));
    std::memcpy(offsets.data(), file.data() + 10, offsets.size() * 4);
    std::set<int32_t> starts(offsets.begin(), offsets.end());
    starts.insert(static_cast<int32_t>(file.size()));
    for (uint32_t id : kMenuPackages) {
        const int english = (id & 0x80000000u) != 0 ? 1 : 0;
        const int entry = static_cast<int>((id & 0x3fffffffu) >> 15) + english;
        if (entry >= count) {
            continue;
        }
        const int32_t offset = offsets[static_cast<size_t>(entry)];
        entries.push_back({id, offset, *starts.upper_bound(offset) - offset});
    }
    return entries;
}

// The menu package of a rank by size (0 the largest).
Entry Largest(int64_t rank) {
    std::vector<Entry> entries = MenuEntries();
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.size > b.size; });
    return rank < static_cast<int64_t>(entries.size()) ? entries[static_cast<size_t>(rank)]
                                                       : Entry{};
}

// Reads the package's bytes from the library file and inflates its body when compressed.
int64_t ReadAndInflate(const Entry& e, std::vector<uint8_t>& bytes, std::vector<uint8_t>& body) {
    std::FILE* f = std::fopen(kLibrary.c_str(), "rb");
    if (f == nullptr) {
        return -1;
    }
    bytes.resize(static_cast<size_t>(e.size));
    std::fseek(f, e.offset, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size() || bytes.empty()) {
        return -1;
    }
    if (bytes[0] == 0) {
        return static_cast<int64_t>(bytes.size()); // stored plainly
    }
    int32_t words[3];
    std::memcpy(words, bytes.data() + 1, sizeof(words));
    body.resize(static_cast<size_t>(words[1]));
    uLongf length = static_cast<uLongf>(body.size());
    if (uncompress(body.data(), &length, bytes.data() + 13, static_cast<uLong>(words[0])) != Z_OK) {
        return -1;
    }
    return static_cast<int64_t>(length);
}

class Library {
public:
    Library() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
        Application::SetFolders(TARNWICK_BUNDLE_DIR "/", TARNWICK_BUNDLE_DIR "/");
        languages = std::make_unique<LanguageManager>();
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
    }
    // One load in immediate mode and its release; false when it failed.
    bool LoadAndRelease(uint32_t id) {
        MetaPackage* handle = library->GetPackage(static_cast<PackageId>(id));
        const bool loaded = handle != nullptr && library->IsPackageLoaded(handle);
        library->ReleasePackage(handle);
        return loaded;
    }
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
};

void BM_ImmediateLoadOfTheLargestMenuPackage(benchmark::State& state) {
    const Entry largest = Largest(state.range(0));
    Library library;
    for (auto _ : state) {
        if (!library.LoadAndRelease(largest.id)) {
            state.SkipWithError("the package did not load");
            break;
        }
    }
    state.SetLabel("package " + std::to_string(largest.id) + ", " +
                   std::to_string(largest.size) + " bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * largest.size);
}
BENCHMARK(BM_ImmediateLoadOfTheLargestMenuPackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndInflateTheSameBytes(benchmark::State& state) {
    const Entry largest = Largest(state.range(0));
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> body;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndInflate(largest, bytes, body));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * largest.size);
}
BENCHMARK(BM_ReadAndInflateTheSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both in every iteration; the counter is the load's time over the read-and-inflate time.
void BM_ImmediateLoadRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Entry largest = Largest(state.range(0));
    Library library;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> body;
    Clock::duration load{}, read{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool loaded = library.LoadAndRelease(largest.id);
        const auto t1 = Clock::now();
        const int64_t inflated = ReadAndInflate(largest, bytes, body);
        const auto t2 = Clock::now();
        if (!loaded || inflated < 0) {
            state.SkipWithError("the package did not load or inflate");
            break;
        }
        load += t1 - t0;
        read += t2 - t1;
    }
    state.counters["load/read+inflate"] =
        read.count() > 0 ? double(load.count()) / double(read.count()) : 0.0;
}
BENCHMARK(BM_ImmediateLoadRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
