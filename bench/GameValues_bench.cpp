// The game values' hot paths: the 20-byte round trip of a full score (written and read back,
// as local bands exchange it) against a plain copy of the same bytes, and the song list's
// exchange sort of 256 songs by title and by difficulty against the standard library's
// stable sort with a strict ordering (which the prefix rule of the song list cannot use).
// The ratio counters are ours / the library's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/String.h"
#include "game/TWUtils.h"
#include "songs/TWScore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every setter gets a non-default value, so a field dropped by the round trip shows as a
// difference; the ratio benchmark checks points and maximum streak.
TWScore FullScore() {
    TWScore s;
    s.SetPoints(1234567);
    s.SetGemSuccessPercent(98);
    s.SetMaxStreak(812);
    s.SetStars(5);
    s.SetDifficulty(2);
    s.SetComeBackFromRed(true);
    s.SetOverdriveOverload(true);
    s.SetBandSavior(true);
    s.SetInUnison(true);
    s.SetFlawlessTeamwork(true);
    s.UpdateOverdriveTime(25000);
    s.SetSongSucceeded(true);
    s.SetSongDurationCompletePercent(100);
    return s;
}

// Write returns the offset where its output ends, starting from 0, and Read decodes exactly that
// span back into `out`.
int RoundTrip(const TWScore& in, TWScore& out, int8_t* buffer) {
    const int end = in.Write(buffer, 0);
    return out.Read(buffer, 0, end);
}

// A baseline of the same wire size that moves its bytes with no encoding at all.
struct Plain {
    int8_t bytes[TWScore::kWireSize];
};

// Copies in and then out through the shared buffer, the same path the round trip takes.
int PlainCopy(const Plain& in, Plain& out, int8_t* buffer) {
    std::memcpy(buffer, in.bytes, sizeof(in.bytes));
    std::memcpy(out.bytes, buffer, sizeof(out.bytes));
    return TWScore::kWireSize;
}

void BM_ScoreRoundTrip(benchmark::State& state) {
    const TWScore in = FullScore();
    TWScore out;
    int8_t buffer[TWScore::kWireSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoundTrip(in, out, buffer));
        // Makes the writes into `out` and `buffer` count as observed, so they are not removed as
        // dead stores.
        benchmark::ClobberMemory();
    }
}

void BM_ScoreRoundTripRatio(benchmark::State& state) {
    const TWScore in = FullScore();
    TWScore out;
    Plain plainIn{};
    // Fills the baseline with the score's own encoding, so both sides move the same bytes.
    in.Write(plainIn.bytes, 0);
    Plain plainOut{};
    int8_t buffer[TWScore::kWireSize];
    // Each timed span covers 1000 calls, so the cost of the two clock reads is small against the
    // work measured.
    constexpr int kBatch = 1000;
    Clock::duration ours{}, copy{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(RoundTrip(in, out, buffer));
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(PlainCopy(plainIn, plainOut, buffer));
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        copy += t2 - t1;
    }
    if (out.GetPoints() != 1234567 || out.GetMaxStreak() != 812) {
        state.SkipWithError("round trip lost a field");
    }
    // Total nanoseconds over all calls; e.g. 2 ms over 100 iterations of 1000 calls gives 2e6 /
    // 1e5 = 20 ns.
    state.counters["ns/round trip"] =
        std::chrono::duration<double, std::nano>(ours).count() / (state.iterations() * kBatch);
    state.counters["ours/memcpy"] =
        copy.count() > 0 ? double(ours.count()) / double(copy.count()) : 0.0;
}

// 256 songs with titles of 6 to 24 characters from a small alphabet (so that prefixes and
// long common starts occur) and difficulty levels 0 to 6.
class Catalogue : public SongSortKeys {
public:
    Catalogue() {
        uint32_t seed = 7;
        // Linear congruential step that returns the upper 16 bits of the new state.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 16;
        };
        for (int i = 0; i < 256; ++i) {
            std::u16string title = u"The ";
            // 2 to 20 letters after the 4-character "The ", giving titles of 6 to 24 characters.
            const int length = 2 + static_cast<int>(next() % 19);
            for (int k = 0; k < length; ++k) {
                title.push_back(static_cast<char16_t>(u'a' + next() % 6));
            }
            mPlain.push_back(title);
            // The same text is kept twice: as the framework's String for the sort under test and
            // as std::u16string for the library's comparison.
            mTitles.emplace_back(title.c_str());
            mLevels.push_back(static_cast<int32_t>(next() % 7));
        }
        for (int i = 0; i < 256; ++i) {
            // 97 is odd and so shares no factor with 256, which makes this map a permutation of 0
            // to 255: 0→13, 1→110, 2→207, 3→48.
            mShuffled.push_back(static_cast<int32_t>((i * 97 + 13) % 256));
        }
    }
    const String* GetTitle(int32_t id) const override { return &mTitles[id]; }
    int32_t GetDifficultyLevel(int32_t id) const override { return mLevels[id]; }

    const std::vector<int32_t>& Shuffled() const { return mShuffled; }
    const std::u16string& Plain(int32_t id) const { return mPlain[id]; }

private:
    std::vector<String> mTitles;
    std::vector<std::u16string> mPlain;
    std::vector<int32_t> mLevels;
    std::vector<int32_t> mShuffled;
};

// std::u16string's operator< compares code units in order; the stable sort keeps songs of equal
// level in the shuffled order.
void LibrarySort(std::vector<int32_t>& ids, const Catalogue& c, int32_t category) {
    if (category == TWUtils::kSortByTitle) {
        std::stable_sort(ids.begin(), ids.end(),
                         [&c](int32_t a, int32_t b) { return c.Plain(a) < c.Plain(b); });
    } else {
        std::stable_sort(ids.begin(), ids.end(), [&c](int32_t a, int32_t b) {
            return c.GetDifficultyLevel(a) < c.GetDifficultyLevel(b);
        });
    }
}

void BM_SongSort256(benchmark::State& state) {
    const Catalogue catalogue;
    const auto category = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> ids;
    for (auto _ : state) {
        // Restoring the shuffled order each iteration keeps the sort from seeing already-sorted
        // input; the copy is inside the timed loop.
        ids = catalogue.Shuffled();
        TWUtils::BubbleSortSong(ids.data(), 256, category, catalogue);
        benchmark::DoNotOptimize(ids.data());
    }
}

void BM_SongSort256Ratio(benchmark::State& state) {
    const Catalogue catalogue;
    const auto category = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> ours;
    std::vector<int32_t> library;
    Clock::duration oursTime{}, libraryTime{};
    for (auto _ : state) {
        // Both copies are made before t0, so neither side's timing includes them.
        ours = catalogue.Shuffled();
        library = catalogue.Shuffled();
        const auto t0 = Clock::now();
        TWUtils::BubbleSortSong(ours.data(), 256, category, catalogue);
        benchmark::DoNotOptimize(ours.data());
        const auto t1 = Clock::now();
        LibrarySort(library, catalogue, category);
        benchmark::DoNotOptimize(library.data());
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        libraryTime += t2 - t1;
    }
    state.counters["us/sort"] =
        std::chrono::duration<double, std::micro>(oursTime).count() / state.iterations();
    // When the library's total is zero ticks, the ratio is reported as 0 rather than divided by
    // zero.
    state.counters["ours/stable_sort"] =
        libraryTime.count() > 0 ? double(oursTime.count()) / double(libraryTime.count()) : 0.0;
}

} // namespace

BENCHMARK(BM_ScoreRoundTrip);
BENCHMARK(BM_ScoreRoundTripRatio);
// Each argument arrives as `state.range(0)` and selects the sort category.
BENCHMARK(BM_SongSort256)->Arg(TWUtils::kSortByTitle)->Arg(TWUtils::kSortByDifficulty);
BENCHMARK(BM_SongSort256Ratio)->Arg(TWUtils::kSortByTitle)->Arg(TWUtils::kSortByDifficulty);
