// Reading and writing a JSON document of about 200 KB, against RapidJSON on the
// same text (UTF-16 in both, as this library holds it). Targets: read within 2x of
// RapidJSON, write within 1.5x. Each prints the minimum, median and maximum of interleaved
// rounds in CPU time (a busy machine weighs on both sides alike) and of their ratios.
#include "bench/Comparison.h"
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
#include <utility>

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

void ParseRapid() {
    Utf16Document document;
    document.Parse(Document200K().c_str());
    benchmark::DoNotOptimize(document.IsObject());
}

void BM_JsonParse200K(benchmark::State& state) {
    const BlString text(Document200K().c_str());
    auto parse = [&] {
        BlJsonElement* tree = BlJsonParser::Parse(text);
        benchmark::DoNotOptimize(tree);
        delete tree;
    };
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::Compare(15, 5, parse, ParseRapid);
    }
    bench::Print("JSON parse 200 KB", "RapidJSON", comparison, 2.0);
    bench::SetCounters(state, "rapidjson", comparison, 2.0);
}
BENCHMARK(BM_JsonParse200K)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JsonWrite200K(benchmark::State& state) {
    BlJsonElement* tree = BlJsonParser::Parse(BlString(Document200K().c_str()));
    Utf16Document document;
    document.Parse(Document200K().c_str());
    int32_t length = 0;
    auto write = [&] {
        BlString out;
        BlJsonWriter().Write(tree, out);
        length = out.GetLength();
        benchmark::DoNotOptimize(length);
    };
    auto writeRapid = [&] {
        Utf16Buffer buffer;
        rapidjson::PrettyWriter<Utf16Buffer, rapidjson::UTF16<char16_t>, rapidjson::UTF16<char16_t>>
            writer(buffer);
        writer.SetIndent('\t', 1);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetSize());
    };
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::Compare(15, 5, write, writeRapid);
    }
    delete tree;
    bench::Print("JSON write 200 KB", "RapidJSON", comparison, 1.5);
    bench::SetCounters(state, "rapidjson", comparison, 1.5);
    state.counters["output_units"] = length;
}
BENCHMARK(BM_JsonWrite200K)->Unit(benchmark::kMillisecond)->Iterations(1);

// An object of 100,000 members (about 1.5 MB): names are found through the object's index,
// so the parse stays linear (it took half a minute when every name was searched one by one).
void BM_JsonParse100kMembers(benchmark::State& state) {
    static const std::u16string text = [] {
        std::string s = "{";
        for (int i = 0; i < 100000; ++i) {
            s += (i ? ",\"member" : "\"member") + std::to_string(i) + "\":" + std::to_string(i);
        }
        s += "}";
        return std::u16string(s.begin(), s.end());
    }();
    const BlString document(text.c_str());
    for (auto _ : state) {
        BlJsonElement* tree = BlJsonParser::Parse(document);
        benchmark::DoNotOptimize(tree);
        delete tree;
    }
    state.counters["kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_JsonParse100kMembers)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse200K(benchmark::State& state) {
    for (auto _ : state) {
        Utf16Document document;
        document.Parse(Document200K().c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_RapidJsonParse200K)->Unit(benchmark::kMillisecond);

} // namespace
