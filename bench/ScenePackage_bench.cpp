// Loading the largest package a menu needs (of the shared menu packages and the menu scenes'
// packages of the built bundle) in the game library's immediate mode, as the scene
// transitions load it: target under 50 ms, and within 2x of only reading the same bytes from
// the library file and inflating them. BM_ImmediateLoadRatio reports the load's time over
// the read-and-inflate time measured in the same iterations. The argument is the package's
// rank by size: 0 the largest (the menu sounds, whose sounds are decoded when first played),
// 1 the next (the menu fonts). BM_FirstPlayOfEachMenuSound is what the first play of each
// menu sound costs the main thread.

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

#include "application/Application.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "framework/FrameworkTypes.h"
#include "framework/LanguageManager.h"
#include "framework/Package.h"
#include "graphics/GraphicsTypes.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"
#include "songs/PackageIdsGenerated.h"

namespace {

const std::string kLibrary = std::string(TARNWICK_BUNDLE_DIR) + "/gamelib.rlb";

// The menu packages: the shared menu set and the packages of the menu screens.
constexpr uint32_t kMenuPackages[] = {
    packages::kMenuFonts,      packages::kMenuTransition,   packages::kMenuTexts,
    packages::kMenuSounds,     packages::kHelpMenu,         packages::kOptions,
    packages::kExtrasMenu,     packages::kPauseMenu,        packages::kMainMenu,
    packages::kLanguageMenu,   packages::kBandMenu,         packages::kClaimsToFameMenu,
    packages::kStatisticsPage, packages::kAchievementsList, packages::kProgressionMenu,
    packages::kSongList,       packages::kStoreList,        packages::kMusicianSelect,
    packages::kStudio,         packages::kTourScreen,       packages::kPlayLiveMenu,
    packages::kMessageList,    packages::kLeaderboardMenu,  packages::kLeaderboardChoiceMenu,
    packages::kCoopSetupMenu,  packages::kFriendsList,      packages::kTellAFriendList,
    packages::kTourResults,    packages::kQuickPlayResults, packages::kAboutMenu,
    packages::kTermsPage,      packages::kTrackingPage};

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
    state.SetLabel("package " + std::to_string(largest.id) + ", " + std::to_string(largest.size) +
                   " bytes");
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

// What the main thread pays when a menu sound is first played: its decoder opened and its
// first two mixer frames decoded (the rest is decoded on the audio thread while it plays),
// for each of the menu sounds in turn, against decoding each sound whole as a package load
// once did, in the same iterations. The counters: the longest first play of one sound (ms)
// and the first plays' time over the whole decodes' time.
void BM_FirstPlayOfEachMenuSound(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Library library;
    // The menu sounds freshly loaded, each sound's time for `prepare` added to `total`.
    auto each = [&](auto prepare, Clock::duration& total, double* longestMs) {
        MetaPackage* handle = library.library->GetPackage(PackageIds::kMenuSounds);
        Package* package = handle != nullptr ? handle->GetPackage() : nullptr;
        int count = 0;
        for (int32_t i = 0;
             package != nullptr && package->IsLoaded() && i < package->GetEntryCount(); ++i) {
            auto* sound = static_cast<Sound*>(package->GetEntryPoint(i));
            if (auto* ogg = dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation())) {
                const auto t0 = Clock::now();
                prepare(*ogg);
                const auto t1 = Clock::now();
                total += t1 - t0;
                ++count;
                if (longestMs != nullptr) {
                    *longestMs = std::max(
                        *longestMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
            }
        }
        library.library->ReleasePackage(handle);
        return count;
    };
    Clock::duration first{}, whole{};
    double longestMs = 0.0;
    int sounds = 0;
    for (auto _ : state) {
        sounds = each([](MixerOGGSoundImp& ogg) { ogg.StartWhole(); }, first, &longestMs);
        if (each([](MixerOGGSoundImp& ogg) { ogg.Lock(); }, whole, nullptr) != sounds ||
            sounds == 0) {
            state.SkipWithError("the menu sounds did not load");
            return;
        }
    }
    state.counters["longest_first_play_ms"] = longestMs;
    state.counters["first_play/whole_decode"] =
        whole.count() > 0 ? double(first.count()) / double(whole.count()) : 0.0;
    state.SetLabel(std::to_string(sounds) + " sounds");
}
BENCHMARK(BM_FirstPlayOfEachMenuSound)->Unit(benchmark::kMillisecond);

} // namespace
