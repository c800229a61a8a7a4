// Installing a downloaded song pack: the archive unpacked into the data folder as the
// content-server client does it (the hardened extraction into a private folder, moved into
// place), against minizip extracting the same archive in this process as its own tool does
// (each entry read through an 8 KiB buffer and written with stdio). Target: within 1.2x in CPU
// time; min/median/max of interleaved rounds. The durable sync that ours adds (the files and
// the folder flushed to disk before and after the move) is timed apart, in real time, as the
// client runs it on a thread of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "bench/Comparison.h"
#include "services/VnMTServer.h"
#include "services/VnMTXServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A pack of 12 songs of 8 streams of 96 KB (incompressible, like Ogg) and a small chart and
// record each, about 9 MB.
struct PackFixture {
    fs::path root;
    std::string archive;
    PackFixture() {
        root = fs::temp_directory_path() / ("storepack-bench-" + std::to_string(::getpid()));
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

// minizip's own way: every entry in archive order, folders made as names need them.
bool Minizip(const PackFixture& fixture) {
    const std::string folder = (fixture.root / "data").string() + "/";
    unzFile archive = unzOpen64(fixture.archive.c_str());
    if (archive == nullptr) {
        return false;
    }
    std::vector<char> buffer(8192);
    bool ok = unzGoToFirstFile(archive) == UNZ_OK;
    while (ok) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            ok = false;
            break;
        }
        const std::string path = folder + name;
        if (path.back() == '/') {
            ::mkdir(path.c_str(), 0755);
        } else if (unzOpenCurrentFile(archive) == UNZ_OK) {
            FILE* out = std::fopen(path.c_str(), "wb");
            int got = 0;
            while (out != nullptr &&
                   (got = unzReadCurrentFile(archive, buffer.data(),
                                             static_cast<unsigned>(buffer.size()))) > 0) {
                ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out) ==
                     static_cast<size_t>(got);
            }
            ok = ok && out != nullptr && got == 0;
            if (out != nullptr) {
                std::fclose(out);
            }
            ok = unzCloseCurrentFile(archive) == UNZ_OK && ok;
        } else {
            ok = false;
        }
        const int next = unzGoToNextFile(archive);
        if (next == UNZ_END_OF_LIST_OF_FILE) {
            break;
        }
        ok = ok && next == UNZ_OK;
    }
    unzClose(archive);
    return ok;
}

// The flush the client makes of a folder: the file system's pending writes, then the folder.
double SyncSeconds(const fs::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::fsync(fd);
        ::close(fd);
    }
    return Seconds(start);
}

void BM_UnpackPack(benchmark::State& state) {
    PackFixture fixture;
    const std::string data = (fixture.root / "data").string() + "/";
    Application::SetFolders(data.c_str(), data.c_str());
    bool unpacked = true;
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::CompareEachFresh(
            11,
            [&] {
                // Each side starts from an empty folder with nothing left to write back.
                fixture.Clear();
                SyncSeconds(fixture.root / "data");
            },
            [&] { unpacked = Ours(fixture) && unpacked; },
            [&] { unpacked = Minizip(fixture) && unpacked; });
    }
    if (!unpacked) {
        state.SkipWithError("unpacking failed");
        return;
    }
    fixture.Clear();
    Ours(fixture);
    const auto start = std::chrono::steady_clock::now();
    const bool whole = Ours(fixture);
    const double oneInstall = Seconds(start);
    fixture.Clear();
    Minizip(fixture);
    const double sync = SyncSeconds(fixture.root / "data");
    bench::Print("pack of 9 MB unpacked", "minizip", comparison, 1.2);
    bench::SetCounters(state, "minizip", comparison, 1.2);
    std::printf("apart: one install in real time %.2f ms, with its durable syncs (a sync of the "
                "files minizip wrote takes %.2f ms)\n",
                whole ? oneInstall * 1e3 : -1.0, sync * 1e3);
    state.counters["sync_ms"] = sync * 1e3;
}
BENCHMARK(BM_UnpackPack)->Unit(benchmark::kMillisecond)->Iterations(1);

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
