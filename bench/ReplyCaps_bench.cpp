// The three HTTP clients ticked on a 15 ms frame clock while a reply arrives over the
// loopback from the scripted server: the content-server client (a catalogue kept in memory),
// the social request (a text reply) and the game-server engine (a text reply), each with a
// reply just under its cap and a 100 MB reply that it must refuse. Counters: the longest tick
// while the reply arrives in milliseconds, its ratio to the 16 ms frame budget
// (`ratio_to_16ms`, below 1 is within it), the ticks taken, the reply's megabytes, and, for
// the refused replies, the milliseconds until the refusal was reported. The tick that
// completes a catalogue also parses and merges it: it is reported apart (`completion_ms`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "application/Application.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "online/HTTPEngine.h"
#include "online/HTTPMessage.h"
#include "online/IHTTPListener.h"
#include "services/VnMTNetworkClient.h"
#include "services/VnMTServer.h"
#include "services/VnMTXServer.h"
#include "services/VnURL.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetMs = 16.0;
constexpr size_t kHugeReply = 100u * 1000u * 1000u;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What one frame-ticked exchange took.
struct Run {
    double longestTickMs = 0;
    double lastTickMs = 0;
    double totalMs = 0;
    int ticks = 0;
    bool done = false;
};

// Calls `tick` every 15 ms until `finished` is true (at most 60 s); the tick that finishes is
// timed apart.
Run TickFrames(const std::function<void()>& tick, const std::function<bool()>& finished) {
    Run run;
    const auto start = Clock::now();
    auto frame = start;
    while (!finished() && Clock::now() - start < std::chrono::seconds(60)) {
        frame += std::chrono::milliseconds(15);
        std::this_thread::sleep_until(frame);
        const auto t0 = Clock::now();
        tick();
        const double ms = Ms(Clock::now() - t0);
        ++run.ticks;
        if (finished()) {
            run.lastTickMs = ms;
        } else {
            run.longestTickMs = std::max(run.longestTickMs, ms);
        }
    }
    run.totalMs = Ms(Clock::now() - start);
    run.done = finished();
    return run;
}

void Report(benchmark::State& state, const Run& run, size_t bytes) {
    state.counters["longest_tick_ms"] = run.longestTickMs;
    state.counters["ratio_to_16ms"] = run.longestTickMs / kFrameBudgetMs;
    state.counters["ticks"] = run.ticks;
    state.counters["reply_MB"] = double(bytes) / 1e6;
    state.counters["total_ms"] = run.totalMs;
}

// A catalogue of products in the store's JSON, about `bytes` long.
std::string Catalogue(size_t bytes) {
    std::string text = "{\"resultCode\":0,\"productData\":[";
    for (int i = 0; text.size() + 200 < bytes; ++i) {
        text += (i == 0 ? "" : ",");
        text += "{\"sellID\":" + std::to_string(1000 + i) + ",\"title\":\"Pack " +
                std::to_string(i) + "\",\"desc\":\"" + test::Letters(60) +
                "\",\"size\":1234,\"released\":20100131,\"type\":\"p\"}";
    }
    return text + "]}";
}

// The content-server client of the game (prefix, time-out and chunk size as the game sets
// them) in a data folder of its own, with the fake content server.
struct ContentClient {
    test::ReadThreadScope readThread;
    test::FakeContentServer server;
    fs::path root = fs::temp_directory_path() / "replycaps-bench";
    test::ContentEventRecorder listener;
    VnMTServer* client = nullptr;

    ContentClient() {
        fs::remove_all(root);
        fs::create_directories(root);
        server.WriteConfig(root.string());
        Application::SetFolders(root.c_str(), root.c_str());
        client = VnMTXServer::GetInstance();
        client->Init(String(u"TWK"), 20000, 750000);
        client->SetUID(String(u"1"));
        client->SetListener(&listener);
    }
    ~ContentClient() {
        VnMTServer::DestroyInstance();
        fs::remove_all(root);
    }
    Run RequestCatalogue() {
        listener.events.clear();
        client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        return TickFrames([&] { client->Iteration(); }, [&] { return listener.Ended(); });
    }
};

void BM_ContentServerCatalogue(benchmark::State& state) {
    ContentClient content;
    const std::string catalogue = Catalogue(VnMTNetworkClient::kMaxMemoryReplyBytes - 4096);
    content.server.SetReply(test::FakeContentServer::kCataloguePath, catalogue);
    Run run;
    for (auto _ : state) {
        run = content.RequestCatalogue();
        if (!run.done || content.client->GetEvent() != VnMTServer::kCompleted) {
            state.SkipWithError("the catalogue did not arrive");
            return;
        }
    }
    Report(state, run, catalogue.size());
    state.counters["completion_ms"] = run.lastTickMs;
    state.counters["products"] = content.client->GetProductCount();
}
BENCHMARK(BM_ContentServerCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ContentServerHugeReplyRefused(benchmark::State& state) {
    ContentClient content;
    const bool chunked = state.range(0) != 0;
    const size_t bytes = size_t(state.range(1)) * 1000u * 1000u;
    content.server.Http().Route(
        test::FakeContentServer::kCataloguePath,
        test::ScriptedReply{.body = test::Letters(bytes),
                            .framing = chunked ? test::ScriptedReply::Framing::kChunked
                                               : test::ScriptedReply::Framing::kContentLength,
                            .pieceSize = 256 * 1024});
    Run run;
    for (auto _ : state) {
        run = content.RequestCatalogue();
        if (!run.done || content.client->GetError() != VnMTRequest::kBadReply) {
            state.SkipWithError("the reply was not refused");
            return;
        }
    }
    Report(state, run, bytes);
    state.counters["refused_after_ms"] = run.totalMs;
}
BENCHMARK(BM_ContentServerHugeReplyRefused)
    ->ArgNames({"chunked", "MB"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 5})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

struct SocialOutcome : HTTPRequestListener {
    bool ended = false;
    bool failed = false;
    size_t length = 0;
    void AnswerReceived(HTTPMessage*, const String& answer) override {
        ended = true;
        length = static_cast<size_t>(answer.GetLength());
    }
    void RequestFailed(HTTPMessage*, HTTPErrorType) override {
        ended = true;
        failed = true;
    }
};

// A social request (a text reply) of `bytes`, ticked through the global time.
void SocialRequest(benchmark::State& state, size_t bytes, bool expectRefusal) {
    test::ReadThreadScope readThread;
    test::ScriptedHTTPServer server;
    const std::string body = test::Letters(bytes);
    server.Route("/text", test::ScriptedReply{.body = body,
                                              .framing = test::ScriptedReply::Framing::kChunked,
                                              .pieceSize = 256 * 1024});
    TimeSystem root;
    SetGlobalTime(&root);
    Run run;
    for (auto _ : state) {
        SocialOutcome outcome;
        HTTPMessage message(&outcome, HTTPMessage::kFriendsQuery, test::Latin1(server.Url("/text")),
                            false, false, true, false, false, false);
        run = TickFrames([&] { root.OnTime(0, 15); }, [&] { return outcome.ended; });
        if (!run.done || outcome.failed != expectRefusal ||
            (!expectRefusal && outcome.length != bytes)) {
            state.SkipWithError("unexpected outcome");
            break;
        }
    }
    SetGlobalTime(nullptr);
    Report(state, run, bytes);
    state.counters[expectRefusal ? "refused_after_ms" : "completion_ms"] =
        expectRefusal ? run.totalMs : run.lastTickMs;
}

void BM_SocialTextReply(benchmark::State& state) {
    SocialRequest(state, HTTPMessage::kDefaultMaxBody, false);
}
BENCHMARK(BM_SocialTextReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SocialHugeReplyRefused(benchmark::State& state) {
    SocialRequest(state, kHugeReply, true);
}
BENCHMARK(BM_SocialHugeReplyRefused)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

struct EngineOutcome : IHTTPListener {
    bool ended = false;
    bool error = false;
    size_t length = 0;
    void OnError() override { ended = error = true; }
    void OnReceive(String reply) override {
        ended = true;
        length = static_cast<size_t>(reply.GetLength());
    }
    void OnTimeout() override { ended = error = true; }
};

// The game-server engine fetching `bytes` (chunked, so that only the cap can stop it).
void EngineRequest(benchmark::State& state, size_t bytes, bool expectRefusal) {
    test::ReadThreadScope readThread;
    test::ScriptedHTTPServer server;
    const std::string body = test::Letters(bytes);
    server.Route("/data", test::ScriptedReply{.body = body,
                                              .framing = test::ScriptedReply::Framing::kChunked,
                                              .pieceSize = 256 * 1024});
    HTTPEngine engine;
    VnURL url;
    url.SetProtocol(String(u"http://"));
    url.SetAddress(String(u"127.0.0.1"));
    url.SetPort(String(static_cast<int>(server.Port())));
    url.SetURI(String(u"/data"));
    Run run;
    for (auto _ : state) {
        EngineOutcome outcome;
        engine.SetListener(&outcome);
        engine.Get(url, false);
        run = TickFrames([&] { engine.Iteration(); }, [&] { return outcome.ended; });
        if (!run.done || outcome.error != expectRefusal ||
            (!expectRefusal && outcome.length != bytes)) {
            state.SkipWithError("unexpected outcome");
            return;
        }
    }
    Report(state, run, bytes);
    state.counters[expectRefusal ? "refused_after_ms" : "completion_ms"] =
        expectRefusal ? run.totalMs : run.lastTickMs;
    state.counters["buffer_kept_bytes"] = engine.GetReplyCapacity();
}

void BM_GameServerReply(benchmark::State& state) {
    EngineRequest(state, HTTPEngine::kDefaultMaximumReplySize - 1, false);
}
BENCHMARK(BM_GameServerReply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_GameServerHugeReplyRefused(benchmark::State& state) {
    EngineRequest(state, kHugeReply, true);
}
BENCHMARK(BM_GameServerHugeReplyRefused)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
