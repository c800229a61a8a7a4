// Charts as large as the decoder takes, built to find any cost that grows faster than the
// chart: every gem in its own overdrive phrase (100,000 of each; 250,000 of each, a million
// events in 4 MB), and a chart filling the 16 MB a song's chart file may hold with a tempo
// change before every phrase. Each is decoded (the load) and then every gem is asked what
// the game asks while playing it: in a phrase, in a solo, forced hammer-on, its highway
// distance and its note lengths. Targets: any such chart loads in under 1 s and is asked
// in under 1 s. The ratio counter is the load's time over a bare walk of the same events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BareMidiWalk.h"
#include "gameplay/instruments/Highway.h"
#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "tests/support/SmfWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

constexpr int kGuitar = 2;
constexpr int kOverdrive = 116;

// One tick apart: the phrase opens, the gem starts and ends, the phrase closes; with a tempo
// change before every phrase when asked. Four events (16 bytes) a gem, 23 with the tempo.
std::vector<uint8_t> PhraseChart(int gems, bool tempos, int* events) {
    SmfWriter w(480);
    w.Tempo(0, 500000);
    int count = 1;
    for (int i = 0; i < gems; ++i) {
        if (tempos) {
            w.Tempo(0, 400000 + 1000 * (i % 200));
            ++count;
        }
        w.NoteOn(1, kGuitar, kOverdrive).NoteOn(1, kGuitar, 60 + i % 4);
        w.NoteOff(1, kGuitar, 60 + i % 4).NoteOff(1, kGuitar, kOverdrive);
        count += 4;
    }
    *events = count;
    return w.Finish();
}

void Run(benchmark::State& state, const std::vector<uint8_t>& bytes, int events) {
    const auto* chart = reinterpret_cast<const signed char*>(bytes.data());
    const auto size = static_cast<int32_t>(bytes.size());
    SongData song;
    song.SetupSongData(TWTypes::kGuitar, TWTypes::kEasy);
    Clock::duration load{}, asked{}, bare{};
    int64_t sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        MidiDecoder::BuildTargets(chart, size, song);
        const auto t1 = Clock::now();
        for (int32_t i = 0; i < song.GetGemCount(); ++i) {
            const GemEvent* gem = song.GetGemsArray()[i];
            sink += song.IsInOverdriveInterval(gem) ? 1 : 0;
            sink += song.IsInSoloInterval(gem) ? 1 : 0;
            sink += song.IsInForceHoPoInterval(gem) ? 1 : 0;
            sink += song.Get8thNoteDuration(gem->GetStartTime());
            sink += static_cast<int64_t>(Highway::GetDistance(song, gem->GetStartTime()));
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(bench::BareWalk(bytes.data(), bytes.size()));
        const auto t3 = Clock::now();
        load += t1 - t0;
        asked += t2 - t1;
        bare += t3 - t2;
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["events"] = events;
    state.counters["gems"] = song.GetGemCount();
    state.counters["phrases"] = song.GetOverdriveArray().GetCount();
    state.counters["tempos"] = song.GetTemposArray().GetCount();
    state.counters["load ms"] = Ms(load) / n;
    state.counters["asked ms"] = Ms(asked) / n;
    state.counters["load/bare walk"] = bare.count() > 0 ? double(load.count()) / bare.count() : 0;
}

void BM_EveryGemItsOwnPhrase(benchmark::State& state) {
    int events = 0;
    const std::vector<uint8_t> bytes =
        PhraseChart(static_cast<int>(state.range(0)), false, &events);
    Run(state, bytes, events);
}

void BM_LargestChartWithATempoPerPhrase(benchmark::State& state) {
    // 23 bytes a gem with its tempo: as many as fit under the chart file's limit.
    const int gems = (SongManager::kMaxFileBytes - 64) / 23;
    int events = 0;
    const std::vector<uint8_t> bytes = PhraseChart(gems, true, &events);
    Run(state, bytes, events);
}

} // namespace

BENCHMARK(BM_EveryGemItsOwnPhrase)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestChartWithATempoPerPhrase)->Unit(benchmark::kMillisecond);
