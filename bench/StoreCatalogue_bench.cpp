// Merging a large catalogue reply into the content-server client's product list: 40,000
// products, each record then sent again with a new title (as a reply that repeats a
// record does), read from the reply's JSON text as the client reads it. Target: the merge
// grows with the catalogue, under 1 s for 40,000 products. The ratio counter is the whole
// reply's handling over decoding and parsing the same text alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/BlJsonParser.h"
#include "framework/String.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string Catalogue(int products) {
    std::string text = "{\"resultCode\":0,\"productData\":[";
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < products; ++i) {
            text += (pass == 0 && i == 0) ? "" : ",";
            text += "{\"sellID\":" + std::to_string(1000 + i) + ",\"title\":\"Pack " +
                    std::to_string(i) + (pass == 0 ? "" : " again") +
                    "\",\"size\":1234,\"released\":20100131,\"type\":\"p\"}";
        }
    }
    return text + "]}";
}

void BM_MergeCatalogue(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const std::string text = Catalogue(products);
    const std::vector<signed char> reply(text.begin(), text.end());
    VnMTServer* client = VnMTXServer::GetInstance();
    Clock::duration merge{}, parse{};
    int32_t count = 0;
    for (auto _ : state) {
        client->Init(String(u"TWK"), 1000, 1000);
        client->SetUID(String(u"1"));
        VnMTXRequest request(client);
        request.Init(VnMTRequest::kAllProductInfo, 7, 0, true, nullptr);
        const auto t0 = Clock::now();
        request.ProcessReceivedData(reply.data(), static_cast<int>(reply.size()));
        const auto t1 = Clock::now();
        count = client->GetProductCount();
        std::vector<signed char> copy(reply);
        copy.push_back(0);
        const String decoded = String::DecodeUTF8(copy.data());
        std::unique_ptr<BlJsonElement> root(BlJsonParser::Parse(BlString(decoded.GetData())));
        benchmark::DoNotOptimize(root.get());
        const auto t2 = Clock::now();
        merge += t1 - t0;
        parse += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["products"] = count;
    state.counters["records"] = 2.0 * products;
    state.counters["reply MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["merge ms"] = Ms(merge) / n;
    state.counters["merge/parse alone"] = parse.count() > 0 ? double(merge.count()) / parse.count() : 0;
}

} // namespace

BENCHMARK(BM_MergeCatalogue)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);
