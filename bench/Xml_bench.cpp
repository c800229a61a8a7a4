// Reading an XML element with 50,000 attributes: each new attribute is checked against the
// element's others through its index, so the read stays linear (it took seconds when every
// attribute was compared with every earlier one).
#include "framework/String.h"
#include "framework/XmlDocument.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_XmlParse50kAttributes(benchmark::State& state) {
    std::string text = "<a";
    for (int i = 0; i < 50000; ++i) {
        text += " attribute" + std::to_string(i) + "='" + std::to_string(i) + "'";
    }
    text += "/>";
    const String document(std::u16string(text.begin(), text.end()).c_str());
    bool failed = false;
    for (auto _ : state) {
        VnXMLDocument xml;
        failed = xml.Parse(document);
        benchmark::DoNotOptimize(xml.GetFirstChild());
    }
    state.counters["failed"] = failed ? 1 : 0;
    state.counters["kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_XmlParse50kAttributes)->Unit(benchmark::kMillisecond);

} // namespace
