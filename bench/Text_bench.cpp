// Text layout costs: wrapping a caption of 2,000 units (words of 2 to 9 letters) to a
// 300-pixel line (target: under 200 us), and measuring and drawing a 40-character string
// with a bitmap font read from package bytes. Every heap allocation in the process is
// counted, so that measuring and drawing can be shown to allocate nothing.

#include "bench/AllocationCounter.h"
#include "bench/BenchTiming.h"
#include "framework/Array.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/DisplayContext.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Its primitives do nothing: the cost measured is the font's own.
using test::NullContext;

// A font of the space and the letters a-z (advance 6, drawn 5), version 4 with a few pairs.
std::vector<uint8_t> FontPackage() {
    std::vector<BitmapMapElement> records;
    records.push_back({0, 0, 2, 10, 0, 0, 4, 32});
    for (int c = 'a'; c <= 'z'; ++c) {
        records.push_back(
            {static_cast<int16_t>((c - 'a') * 8), 0, 5, 10, 0, 0, 6, static_cast<int16_t>(c)});
    }
    const signed char header[17] = {4, 14, 2, 10, 0, 11};
    PackageWriter w;
    w.Entry().Inline(Font::kTypeId).Inline(VnBitmapFontBlob::kTypeId);
    w.Inline(BitmapMapBlob::kTypeId, false)
        .Int16(static_cast<int16_t>(records.size()))
        .InPlace(records.data(), records.size() * sizeof(BitmapMapElement));
    w.Int32(0).InPlace(header, sizeof(header));
    const char pairs[][2] = {{'a', 'v'}, {'t', 'a'}, {'v', 'a'}};
    w.Int16(3);
    for (const auto& p : pairs) {
        const int32_t record[2] = {(int32_t{p[0]} << 16) | p[1], -1};
        w.Inline(VnKerningPair::kTypeId, false).InPlace(record, sizeof(record));
    }
    w.Inline(BitmapMap::kTypeId).OwnRef(2).Null();
    w.Null().Null().Null();
    return w.Finish();
}

struct LoadedFont {
    std::vector<uint8_t> bytes = FontPackage();
    MemoryStream stream{reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size())};
    Package package;
    Font* font = nullptr;
    LoadedFont() {
        RegisterBitmapTypes();
        RegisterFontTypes();
        RegisterTextTypes();
        package.SyncLoad(stream);
        font = static_cast<Font*>(package.GetEntryPoint(0));
        font->GetAtlas()->SetBitmap(new BitmapImplementor());
    }
    ~LoadedFont() { package.Unload(); }
};

std::u16string Words(int units) {
    std::mt19937 random(11);
    std::u16string text;
    while (static_cast<int>(text.size()) < units) {
        const int letters = 2 + static_cast<int>(random() % 8);
        for (int i = 0; i < letters; ++i) {
            text.push_back(static_cast<char16_t>('a' + random() % 26));
        }
        text.push_back(u' ');
    }
    text.resize(static_cast<size_t>(units));
    return text;
}

// The reference: a plain greedy loop over the characters' advances, measured beforehand, that
// breaks at the last space before the character that does not fit and records each line.
int32_t PlainGreedyWrap(const std::u16string& text, const std::vector<int16_t>& advances, int width,
                        std::vector<int32_t>& records) {
    records.clear();
    int32_t lineStart = 0;
    int32_t sum = 0;
    int32_t lastSpace = -1;
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n; ++i) {
        if (text[static_cast<size_t>(i)] == u' ') {
            lastSpace = i;
        }
        sum += advances[static_cast<size_t>(i)];
        if (sum > width) {
            const int32_t end = lastSpace > lineStart ? lastSpace : i;
            records.insert(records.end(), {lineStart, end - 1, sum});
            lineStart = end + (lastSpace > lineStart ? 1 : 0);
            i = lineStart - 1;
            sum = 0;
            lastSpace = -1;
        }
    }
    records.insert(records.end(), {lineStart, n - 1, sum});
    return static_cast<int32_t>(records.size() / 3);
}

void BM_Wrap2000Units(benchmark::State& state) {
    LoadedFont loaded;
    Text text;
    text.SetRect(0, 0, 300, 14);
    text.SetFont(loaded.font);
    const std::u16string words = Words(2000);
    text.SetCaption(new String(words.c_str()), false);
    Array<int32_t> records;
    int32_t lines = 0;
    for (auto _ : state) {
        lines = text.WrapString(loaded.font, 300, records);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;

    // Interleaved rounds against the plain loop over the same widths, the best round of
    // each (target: within 5x).
    std::vector<int16_t> advances;
    for (char16_t ch : words) {
        advances.push_back(static_cast<int16_t>(loaded.font->GetCharWidth(ch, false, false, true)));
    }
    std::vector<int32_t> plainRecords;
    const auto [ours, plain] = bench::BestOfRounds(
        20, 200, [&] { benchmark::DoNotOptimize(text.WrapString(loaded.font, 300, records)); },
        [&] { benchmark::DoNotOptimize(PlainGreedyWrap(words, advances, 300, plainRecords)); });
    state.counters["us"] = ours * 1e6;
    state.counters["plain_us"] = plain * 1e6;
    state.counters["vs_plain_loop"] = ours / plain;
}
BENCHMARK(BM_Wrap2000Units)->Unit(benchmark::kMicrosecond);

void BM_MeasureAndDrawString(benchmark::State& state) {
    LoadedFont loaded;
    NullContext context;
    const String text(Words(40).c_str());
    const long long before = bench::AllocationCount();
    long long strings = 0;
    for (auto _ : state) {
        const int width = loaded.font->GetLineWidth(text, 0, -1, true, true);
        loaded.font->GetBlob()->DrawString(*loaded.font->GetAtlas(), context, text, 0, 0, 0, -1,
                                           255);
        benchmark::DoNotOptimize(width);
        ++strings;
    }
    state.counters["allocations"] = static_cast<double>(bench::AllocationCount() - before);
    state.counters["strings"] = static_cast<double>(strings);
}
BENCHMARK(BM_MeasureAndDrawString);

} // namespace
