// The save store's two paths: a full save of a changed profile (the records copied into their
// segments, the file built, checksummed, written to a temporary file, synced and renamed), and
// the save of an unchanged profile, which must touch no file. The full save is measured in the
// system's temporary folder (with the disk's sync) and in a memory file system (the work
// without the sync), each against the bare system calls that put 8672 bytes in place the same
// way (open, write, fsync, close, rename, folder sync): the ratio is ours / bare.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/LanguageManager.h"
#include "game/FileManager.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TutorialManager.h"

namespace {

using Clock = std::chrono::steady_clock;

class Folder {
public:
    explicit Folder(const std::filesystem::path& base) {
        std::string pattern = (base / "savebench.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            mPath = pattern;
        }
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    bool Ok() const { return !mPath.empty(); }
    const std::string& Path() const { return mPath; }
    String ForStore() const {
        const std::string text = mPath + "/";
        return String(std::u16string(text.begin(), text.end()).c_str());
    }

private:
    std::string mPath;
};

// The game's profile records and the store over a folder, loaded and writable.
struct Profile {
    explicit Profile(const Folder& folder) : files(folder.ForStore()) {
        files.OnLoad();
        files.EnableWriteObject();
        for (int32_t song = 0; song < 256; ++song) {
            statistics.UpdateBestScore(1000 + song, song, song % 4, 3);
        }
    }
    bool Save() {
        files.WriteApplicationObjects();
        return files.OnSave();
    }

    LanguageManager languages;
    Settings settings;
    Statistics statistics;
    TutorialManager tutorials;
    Rewards rewards;
    FileManager files;
};

// The same bytes put in place by the bare calls.
bool BareReplace(const std::string& folder, const std::vector<char>& bytes) {
    const std::string path = folder + "/bare";
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ok;
}

void FullSave(benchmark::State& state, const std::filesystem::path& base) {
    const Folder folder(base);
    if (!folder.Ok()) {
        state.SkipWithError("no folder");
        return;
    }
    Profile profile(folder);
    const std::vector<char> bytes(FileManager::kFileSize, 7);
    Clock::duration ours{}, bare{};
    int32_t lag = 0;
    for (auto _ : state) {
        profile.settings.SetAudioLagDeltaMs(++lag); // one byte changes: the whole file is saved
        const auto t0 = Clock::now();
        const bool saved = profile.Save();
        const auto t1 = Clock::now();
        const bool replaced = BareReplace(folder.Path(), bytes);
        const auto t2 = Clock::now();
        if (!saved || !replaced) {
            state.SkipWithError("a save failed");
            return;
        }
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["us/save"] =
        std::chrono::duration<double, std::micro>(ours).count() / state.iterations();
    state.counters["us/bare"] =
        std::chrono::duration<double, std::micro>(bare).count() / state.iterations();
    state.counters["ours/bare"] = bare.count() > 0 ? double(ours.count()) / bare.count() : 0.0;
}

void BM_FullSaveOnDisk(benchmark::State& state) {
    FullSave(state, std::filesystem::temp_directory_path());
}

void BM_FullSaveInMemory(benchmark::State& state) {
    FullSave(state, "/dev/shm");
}

// The records written again unchanged and the save asked for: no byte differs, so nothing
// reaches the disk.
void BM_UnchangedSave(benchmark::State& state) {
    const Folder folder(std::filesystem::temp_directory_path());
    Profile profile(folder);
    profile.Save();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.Save());
    }
    if (profile.files.GetGameFile()->GetWriteCounter() != 1) {
        state.SkipWithError("an unchanged save wrote a file");
    }
}

// OnSave alone with nothing modified.
void BM_UnchangedOnSave(benchmark::State& state) {
    const Folder folder(std::filesystem::temp_directory_path());
    Profile profile(folder);
    profile.Save();
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.files.OnSave());
    }
}

// Start-up's load beside a damaged "a1" of almost 2 GiB (sparse: it takes no room), against
// the load of two sound files: a file of another size than a save's is refused unread.
void BM_LoadBesideAnOversizedFile(benchmark::State& state) {
    const Folder folder(std::filesystem::temp_directory_path());
    {
        Profile profile(folder);
        profile.Save();
    }
    // The sound file (a2) and a copy of it as a1.
    const std::string a1 = folder.Path() + "/a1";
    const std::vector<char> sound = [&folder] {
        std::vector<char> bytes(8672);
        const int fd = ::open((folder.Path() + "/a2").c_str(), O_RDONLY);
        const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), bytes.size()) : 0;
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (fd >= 0) {
            ::close(fd);
        }
        return bytes;
    }();
    if (sound.size() != 8672) {
        state.SkipWithError("no save was written");
        return;
    }
    {
        const int fd = ::open(a1.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, sound.data(), sound.size()));
        ::close(fd);
    }
    Clock::duration oversized{}, normal{};
    for (auto _ : state) {
        std::filesystem::resize_file(a1, 2147000000u);
        auto t0 = Clock::now();
        {
            Profile profile(folder);
            benchmark::DoNotOptimize(profile.files.GetGameFile());
        }
        oversized += Clock::now() - t0;
        std::filesystem::resize_file(a1, 0);
        const int fd = ::open(a1.c_str(), O_WRONLY);
        benchmark::DoNotOptimize(::write(fd, sound.data(), sound.size()));
        ::close(fd);
        t0 = Clock::now();
        {
            Profile profile(folder);
            benchmark::DoNotOptimize(profile.files.GetGameFile());
        }
        normal += Clock::now() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["a1 bytes"] = 2147000000.0;
    state.counters["load ms"] = std::chrono::duration<double, std::milli>(oversized).count() / n;
    state.counters["oversized/normal"] =
        normal.count() > 0 ? double(oversized.count()) / double(normal.count()) : 0;
}

} // namespace

BENCHMARK(BM_LoadBesideAnOversizedFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullSaveOnDisk)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_FullSaveInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedOnSave)->Unit(benchmark::kNanosecond);
