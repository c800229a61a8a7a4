// Downloads over the loopback from the scripted server: the HTTP handle read as fast as
// the caller polls it (through its 100 KB buffer and the read thread), the same download
// by the transfer library alone in one blocking call (BM_DownloadRatio reports ours / its
// time), the handle read once per 15 ms frame, and the request engine ticked every 15 ms
// as the frame timer does, each with the longest tick it took.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "framework/String.h"
#include "online/HTTPEngine.h"
#include "online/IHTTPListener.h"
#include "services/HTTPSocket.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnURL.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A server with one large reply, and the read thread, for one benchmark.
struct Loopback {
    explicit Loopback(size_t size) {
        IPhoneHTTPSocket_StartReadThread();
        server.Route("/data",
                     test::ScriptedReply{.body = test::Letters(size), .pieceSize = 256 * 1024});
    }
    ~Loopback() { IPhoneHTTPSocket_StopReadThread(); }
    test::ScriptedHTTPServer server;
};

size_t DownloadWithSocket(const std::string& url) {
    HTTPSocket socket;
    socket.Init(test::Latin1(url), HTTPSocket::kGet, false);
    socket.Connect();
    static std::vector<signed char> buffer(IPhoneHTTPSocket::kReadBufferSize);
    size_t total = 0;
    while (socket.GetState() == 2) {
        const int n = socket.Recv(buffer.data(), 0, static_cast<int>(buffer.size()));
        if (n > 0) {
            total += static_cast<size_t>(n);
        } else {
            std::this_thread::yield();
        }
    }
    return socket.GetState() == 0 ? total : 0;
}

size_t CountBytes(char*, size_t size, size_t count, void* total) {
    *static_cast<size_t*>(total) += size * count;
    return size * count;
}

size_t DownloadWithCurl(const std::string& url) {
    CURL* easy = curl_easy_init();
    size_t total = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    const bool ok = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    return ok ? total : 0;
}

constexpr size_t kDownloadSize = 32 * 1024 * 1024;

void BM_SocketDownload(benchmark::State& state) {
    Loopback loopback(kDownloadSize);
    const std::string url = loopback.server.Url("/data");
    for (auto _ : state) {
        if (DownloadWithSocket(url) != kDownloadSize) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadSize));
}
BENCHMARK(BM_SocketDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlEasyDownload(benchmark::State& state) {
    Loopback loopback(kDownloadSize);
    const std::string url = loopback.server.Url("/data");
    for (auto _ : state) {
        if (DownloadWithCurl(url) != kDownloadSize) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadSize));
}
BENCHMARK(BM_CurlEasyDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both on the same server in every iteration; the counter is ours / the library's time.
void BM_DownloadRatio(benchmark::State& state) {
    Loopback loopback(kDownloadSize);
    const std::string url = loopback.server.Url("/data");
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const size_t a = DownloadWithSocket(url);
        const auto t1 = Clock::now();
        const size_t b = DownloadWithCurl(url);
        const auto t2 = Clock::now();
        if (a != kDownloadSize || b != kDownloadSize) {
            state.SkipWithError("a download failed");
            return;
        }
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    state.counters["ours_MBps"] = double(kDownloadSize) * double(state.iterations()) / 1e6 /
                                  std::chrono::duration<double>(ours).count();
    state.counters["ratio"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(BM_DownloadRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A large download read once per 15 ms frame, as a frame-driven owner of the handle
// reads it: each frame empties the handle's buffer. Counters: the longest frame's reading
// in milliseconds and the download rate through the frames.
void BM_FramedSocketDownload(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Loopback loopback(size);
    std::vector<signed char> buffer(IPhoneHTTPSocket::kReadBufferSize);
    double longest = 0;
    double rate = 0;
    for (auto _ : state) {
        HTTPSocket socket;
        socket.Init(test::Latin1(loopback.server.Url("/data")), HTTPSocket::kGet, false);
        const auto start = Clock::now();
        socket.Connect();
        size_t total = 0;
        auto frame = start;
        while (socket.GetState() == 2) {
            frame += std::chrono::milliseconds(15);
            std::this_thread::sleep_until(frame);
            const auto t0 = Clock::now();
            int n = 0;
            do {
                n = socket.Recv(buffer.data(), 0, static_cast<int>(buffer.size()));
                total += static_cast<size_t>(std::max(n, 0));
            } while (n == static_cast<int>(buffer.size()) && socket.GetState() == 2);
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        if (socket.GetState() != 0 || total != size) {
            state.SkipWithError("the download failed");
            return;
        }
        rate = double(size) / 1e6 / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["longest_tick_ms"] = longest;
    state.counters["MBps"] = rate;
}
BENCHMARK(BM_FramedSocketDownload)
    ->Arg(8 * 1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

struct Done : IHTTPListener {
    bool finished = false;
    size_t length = 0;
    void OnError() override { finished = true; }
    void OnReceive(String reply) override {
        finished = true;
        length = static_cast<size_t>(reply.GetLength());
    }
    void OnTimeout() override { finished = true; }
};

// The engine ticked on a 15 ms frame clock until the reply is delivered. One engine
// serves every download, as the application's does, after one download to warm it up.
// Counters: the longest tick in milliseconds (the frame budget) and the download rate
// through the frames.
void BM_EngineFrames(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Loopback loopback(size);
    HTTPEngine engine;
    VnURL url;
    url.SetProtocol(String(u"http://"));
    url.SetAddress(String(u"127.0.0.1"));
    url.SetPort(String(static_cast<int>(loopback.server.Port())));
    url.SetURI(String(u"/data"));
    double longest = 0;
    double rate = 0;
    int64_t ticks = 0;
    auto download = [&](bool measured) {
        Done done;
        engine.SetListener(&done);
        const auto start = Clock::now();
        engine.Get(url, false);
        auto frame = start;
        while (!done.finished) {
            frame += std::chrono::milliseconds(15);
            std::this_thread::sleep_until(frame);
            const auto t0 = Clock::now();
            engine.Iteration();
            if (measured) {
                longest = std::max(
                    longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ++ticks;
            }
        }
        rate = double(size) / 1e6 / std::chrono::duration<double>(Clock::now() - start).count();
        return done.length == size;
    };
    if (!download(false)) {
        state.SkipWithError("the download failed");
        return;
    }
    for (auto _ : state) {
        if (!download(true)) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.counters["longest_tick_ms"] = longest;
    state.counters["MBps"] = rate;
    state.counters["ticks"] = double(ticks) / double(state.iterations());
}
BENCHMARK(BM_EngineFrames)
    ->Arg(204801)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
