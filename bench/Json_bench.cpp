// Reading and writing a JSON document of about 200 KB, against RapidJSON on the
// same text (UTF-16 in both, as this library holds it). Targets: read under 10 ms,
// write under 5 ms. The ratios to RapidJSON are printed as counters.
#include "framework/BlJsonParser.h"
#include "framework/BlJsonWriter.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Utf16Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using Utf16Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF16<char16_t>>;

// A catalogue-like reply: products with names, prices, flags, tags and nested data.
const std::u16string& Document200K() {
    static const std::u16string text = [] {
        std::string s = "{\"status\":\"ok\",\"products\":[";
        for (int i = 0; s.size() < 200 * 1024; ++i) {
            char item[512];
            std::snprintf(
                item, sizeof item,
                "%s{\"id\":\"com.example.pack%05d\",\"name\":\"Song pack %d \\\"live\\\"\","
                "\"price\":%d.99,\"rating\":%.3f,\"free\":%s,\"owned\":null,"
                "\"tags\":[\"rock\",\"pop\",\"guitar\"],"
                "\"songs\":[{\"t\":\"Track %d\",\"len\":%d},{\"t\":\"Track %d\",\"len\":%d}]}",
                i ? "," : "", i, i, i % 10, i * 0.125, i % 7 ? "false" : "true", i, 180 + i % 60,
                i + 1, 200 + i % 50);
            s += item;
        }
        s += "]}";
        return std::u16string(s.begin(), s.end());
    }();
    return text;
}

double SecondsPerIteration(const benchmark::State& state, double seconds) {
    return seconds / static_cast<double>(state.iterations());
}

template <class F> double TimeOnce(int repeats, F f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        f();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           repeats;
}

double RapidParseSeconds() {
    static const double seconds = TimeOnce(20, [] {
        Utf16Document document;
        document.Parse(Document200K().c_str());
        benchmark::DoNotOptimize(document.IsObject());
    });
    return seconds;
}

double RapidWriteSeconds() {
    static const double seconds = [] {
        Utf16Document document;
        document.Parse(Document200K().c_str());
        return TimeOnce(20, [&] {
            Utf16Buffer buffer;
            rapidjson::PrettyWriter<Utf16Buffer, rapidjson::UTF16<char16_t>,
                                    rapidjson::UTF16<char16_t>>
                writer(buffer);
            writer.SetIndent('\t', 1);
            document.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetSize());
        });
    }();
    return seconds;
}

void BM_JsonParse200K(benchmark::State& state) {
    const BlString text(Document200K().c_str());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BlJsonElement* tree = BlJsonParser::Parse(text);
        benchmark::DoNotOptimize(tree);
        delete tree;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double ours = SecondsPerIteration(state, total);
    state.counters["ms"] = ours * 1e3;
    state.counters["vs_rapidjson"] = ours / RapidParseSeconds();
    state.counters["target_ms"] = 10;
    state.SetBytesProcessed(state.iterations() * Document200K().size() * 2);
}
BENCHMARK(BM_JsonParse200K)->Unit(benchmark::kMillisecond);

void BM_JsonWrite200K(benchmark::State& state) {
    BlJsonElement* tree = BlJsonParser::Parse(BlString(Document200K().c_str()));
    double total = 0;
    int32_t length = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BlString out;
        BlJsonWriter().Write(tree, out);
        length = out.GetLength();
        benchmark::DoNotOptimize(length);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    delete tree;
    const double ours = SecondsPerIteration(state, total);
    state.counters["ms"] = ours * 1e3;
    state.counters["vs_rapidjson"] = ours / RapidWriteSeconds();
    state.counters["target_ms"] = 5;
    state.counters["output_units"] = length;
}
BENCHMARK(BM_JsonWrite200K)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse200K(benchmark::State& state) {
    for (auto _ : state) {
        Utf16Document document;
        document.Parse(Document200K().c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_RapidJsonParse200K)->Unit(benchmark::kMillisecond);

} // namespace
