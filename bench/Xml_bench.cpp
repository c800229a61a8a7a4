// Reading XML replies against pugixml on the same bytes: the social network's friends reply of
// 200 to 2,000 users (target: within 2x), and one element of 5,000 and 50,000 attributes
// (target: within 3x, and linear: the time an attribute stays the same). Both sides start
// from the UTF-8 bytes as they arrive and end with a tree: ours decodes them to UTF-16 text
// and reads it (VnXMLDocument), pugixml reads the bytes. Each prints the minimum, median and
// maximum of interleaved rounds in CPU time and of their ratios.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>

#include "bench/Comparison.h"
#include "framework/String.h"
#include "framework/XmlDocument.h"

namespace {

// The friends reply of the social network's query, as it answers it: one element of four
// children for each user, indented, with names outside ASCII.
std::string FriendsReply(int users) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<fql_query_response xmlns=\"http://api.example.net/1.0/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" list=\"true\">\n";
    static const char* const kNames[] = {"Zoë Müller",       "José Álvarez", "Anna Berg",
                                         "François Lefèvre", "Kai Sørensen", "Mia Wong"};
    for (int i = 0; i < users; ++i) {
        const std::string uid = std::to_string(100000123456789LL + i * 7919LL);
        text += "  <user>\n    <uid>" + uid + "</uid>\n    <name>" + kNames[i % 6] + " " +
                std::to_string(i) + "</name>\n    <pic_square>http://profile.example.net/v1/" +
                uid + "/q" + uid + "_4821.jpg</pic_square>\n    <online_presence>" +
                (i % 3 == 0 ? "active" : "offline") + "</online_presence>\n  </user>\n";
    }
    return text + "</fql_query_response>";
}

std::string ManyAttributes(int attributes) {
    std::string text = "<a";
    for (int i = 0; i < attributes; ++i) {
        text += " attribute" + std::to_string(i) + "='" + std::to_string(i) + "'";
    }
    return text + "/>";
}

// Decodes the bytes and reads them as the social readers do; false when the text did not
// read whole.
bool ReadOurs(const std::string& bytes) {
    const String text = String::DecodeUTF8(bytes.c_str());
    VnXMLDocument document;
    const bool stopped = document.Parse(text);
    benchmark::DoNotOptimize(document.GetFirstChild());
    return !stopped;
}

bool ReadPugixml(const std::string& bytes) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(document.first_child());
    return static_cast<bool>(result);
}

bench::Comparison CompareReads(benchmark::State& state, const std::string& bytes, int rounds,
                               int runs) {
    if (!ReadOurs(bytes) || !ReadPugixml(bytes)) {
        state.SkipWithError("the text does not read whole");
        return {};
    }
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::Compare(
            rounds, runs, [&] { ReadOurs(bytes); }, [&] { ReadPugixml(bytes); });
    }
    return comparison;
}

void BM_XmlFriendsReply(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    const std::string bytes = FriendsReply(users);
    const bench::Comparison comparison = CompareReads(state, bytes, 15, 10);
    bench::Print("XML friends reply of " + std::to_string(users) + " users (" +
                     std::to_string(bytes.size() / 1024) + " KB)",
                 "pugixml", comparison, 2.0);
    bench::SetCounters(state, "pugixml", comparison, 2.0);
}
BENCHMARK(BM_XmlFriendsReply)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Each new attribute is checked against the element's others through its index, so the read
// stays linear (it took seconds when every attribute was compared with every earlier one).
void BM_XmlManyAttributes(benchmark::State& state) {
    const int attributes = static_cast<int>(state.range(0));
    const std::string bytes = ManyAttributes(attributes);
    const bench::Comparison comparison = CompareReads(state, bytes, 15, 50000 / attributes);
    bench::Print("XML element of " + std::to_string(attributes) + " attributes (" +
                     std::to_string(bytes.size() / 1024) + " KB, " +
                     std::to_string(comparison.ours.median * 1e9 / attributes) +
                     " ns an attribute)",
                 "pugixml", comparison, 3.0);
    bench::SetCounters(state, "pugixml", comparison, 3.0);
    state.counters["ns_per_attribute"] = comparison.ours.median * 1e9 / attributes;
}
BENCHMARK(BM_XmlManyAttributes)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
