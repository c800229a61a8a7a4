// Installing a downloaded song pack: the archive unpacked into the data folder through the
// content-server client's private folder and moved into place, against the `unzip` tool
// unpacking the same archive (target: within 1.5x). Wall time, best of interleaved rounds,
// since the tool runs as a process of its own.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "application/Application.h"
#include "services/VnMTServer.h"
#include "services/VnMTXServer.h"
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

// The same pack downloaded from the fake content server by the game's client (its time-out
// and chunk size) and ticked on a 15 ms frame clock: the archive is unpacked a few
// milliseconds per tick. Counters: the longest tick while it unpacks, its ratio to the
// 16 ms frame budget, the ticks the unpacking took, and the whole pack unpacked in one call
// for comparison.
void BM_UnpackPackOverTicks(benchmark::State& state) {
    PackFixture fixture;
    std::string archive;
    {
        std::ifstream in(fixture.archive, std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string data = (fixture.root / "data").string() + "/";
    test::ReadThreadScope readThread;
    test::FakeContentServer server;
    server.WriteConfig(data);
    server.SetPack(15, archive);
    server.SetReply(test::FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":15,"title":"P","size":)" +
                        std::to_string(archive.size()) + "}]}");
    Application::SetFolders(data.c_str(), data.c_str());
    VnMTServer* client = VnMTXServer::GetInstance();
    client->Init(String(u"TWK"), 20000, 750000);
    client->SetUID(String(u"1"));
    test::ContentEventRecorder listener;
    client->SetListener(&listener);
    const auto tick = [&](double* longest, int* ticks) {
        auto frame = std::chrono::steady_clock::now();
        while (!listener.Ended()) {
            frame += std::chrono::milliseconds(15);
            std::this_thread::sleep_until(frame);
            const bool unpacking = client->IsUnpacking();
            const auto start = std::chrono::steady_clock::now();
            client->Iteration();
            if (unpacking && longest != nullptr) {
                *longest = std::max(*longest, Seconds(start) * 1e3);
                ++*ticks;
            }
        }
    };
    listener.events.clear();
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    tick(nullptr, nullptr);
    double longest = 0;
    int ticks = 0;
    for (auto _ : state) {
        fixture.Clear();
        server.WriteConfig(data);
        listener.events.clear();
        client->DownloadAsset(15, -1, true, String(u"15.zip"), false, false);
        tick(&longest, &ticks);
        if (client->GetEvent() != VnMTServer::kCompleted) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    VnMTServer::DestroyInstance();
    fixture.Clear();
    const auto start = std::chrono::steady_clock::now();
    const bool whole = Ours(fixture);
    const double oneCallMs = Seconds(start) * 1e3;
    state.counters["longest_unpack_tick_ms"] = longest;
    state.counters["ratio_to_16ms"] = longest / 16.0;
    state.counters["unpack_ticks"] = double(ticks) / double(state.iterations());
    state.counters["one_call_ms"] = whole ? oneCallMs : -1;
    std::printf("unpacking over ticks: longest tick %.2f ms (16 ms budget), %d ticks; one call "
                "%.2f ms\n",
                longest, ticks / int(state.iterations()), oneCallMs);
}
BENCHMARK(BM_UnpackPackOverTicks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
