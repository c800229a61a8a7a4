// Installing a downloaded song pack: the archive unpacked into the data folder through the
// content-server client's private folder and moved into place, against the `unzip` tool
// unpacking the same archive (target: within 1.5x). Wall time, best of interleaved rounds,
// since the tool runs as a process of its own.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Application.h"
#include "services/VnMTServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A pack of 12 songs of 8 streams of 96 KB (incompressible, like Ogg) and a small chart and
// record each, about 9 MB.
struct PackFixture {
    fs::path root;
    std::string archive;
    PackFixture() {
        root = fs::temp_directory_path() / "storepack-bench";
        fs::remove_all(root);
        fs::create_directories(root / "data");
        test::FakeContentServer::Entries entries;
        for (int song = 0; song < 12; ++song) {
            const std::string name = "s" + std::to_string(song);
            for (int layer = 0; layer < 8; ++layer) {
                entries.emplace_back(name + "_0_" + std::to_string(layer) + ".dat",
                                     test::PatternBytes(96 * 1024, song * 8 + layer + 1));
            }
            entries.emplace_back(name + "_mid.dat", test::Letters(6000));
            entries.emplace_back(name + ".blob", std::string(400, '\0'));
        }
        entries.emplace_back("pack.list", "s0\ns1\n");
        archive = (root / "15.zip").string();
        std::ofstream(archive, std::ios::binary) << test::FakeContentServer::ZipBytes(entries);
    }
    ~PackFixture() { fs::remove_all(root); }
    void Clear() const {
        for (const auto& entry : fs::directory_iterator(root / "data")) {
            fs::remove_all(entry.path());
        }
    }
};

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Ours(const PackFixture& fixture) {
    const String archive = String::DecodeUTF8(fixture.archive.c_str());
    return VnMTServer::UnpackIntoDataFolder(archive, int64_t{1} << 30);
}

bool Tool(const PackFixture& fixture) {
    const std::string folder = (fixture.root / "data").string();
    char* const argv[] = {const_cast<char*>("unzip"), const_cast<char*>("-qo"),
                          const_cast<char*>(fixture.archive.c_str()), const_cast<char*>("-d"),
                          const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_UnpackPack(benchmark::State& state) {
    PackFixture fixture;
    const std::string data = (fixture.root / "data").string() + "/";
    Application::SetFolders(data.c_str(), data.c_str());
    double ours = 1e30;
    double tool = 1e30;
    for (auto _ : state) {
        fixture.Clear();
        auto start = std::chrono::steady_clock::now();
        if (!Ours(fixture)) {
            state.SkipWithError("unpacking failed");
            return;
        }
        ours = std::min(ours, Seconds(start));
        state.PauseTiming();
        fixture.Clear();
        start = std::chrono::steady_clock::now();
        if (!Tool(fixture)) {
            state.SkipWithError("the unzip tool failed");
            return;
        }
        tool = std::min(tool, Seconds(start));
        state.ResumeTiming();
    }
    state.counters["ratio_to_unzip"] = ours / tool;
    std::printf("unpack %.2f ms, unzip %.2f ms, ratio %.2f (target 1.5)\n", ours * 1e3,
                tool * 1e3, ours / tool);
}
BENCHMARK(BM_UnpackPack)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
