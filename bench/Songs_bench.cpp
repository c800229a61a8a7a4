// The song catalogue's costly paths: decoding a 4-minute chart of about 20,000 events
// (target under 5 ms) against a bare walk over the same events; chart queries on a tempo
// map of 100 changes (target under 1 us) against a binary search of the start times;
// building the song list from 256 song records (target under 50 ms) against reading the
// same files whole; setting a song up for play, its chart and two streams opened through
// Tremor (target under 50 ms), against opening the two streams with Tremor's own file opener
// and reading as much. The ratio counters are ours / the comparison's time.
#include <benchmark/benchmark.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "application/Application.h"
#include "bench/BareMidiWalk.h"
#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Four minutes at 120-ish BPM on 480 ticks a quarter: for each of 480 beats a tempo change
// every 5 beats, a time signature every 16, and on each of the four parts' channels a note
// of each difficulty (pairs of note-on and note-off), with overdrive, solo and venue notes.
std::vector<uint8_t> FourMinuteChart(int* events) {
    SmfWriter w(480);
    int count = 0;
    w.Tempo(0, 500000).TimeSignature(0, 4, 2);
    count += 2;
    for (int beat = 0; beat < 480; ++beat) {
        if (beat % 5 == 0) {
            w.Tempo(0, 480000 + 1000 * (beat % 40));
            ++count;
        }
        if (beat % 16 == 0) {
            w.TimeSignature(0, beat % 32 == 0 ? 4 : 3, 2);
            w.Note(0, 4, beat % 8, 0);
            w.Note(0, 2, 116, 0);
            count += 5;
        }
        for (int channel = 0; channel < 4; ++channel) {
            for (int difficulty = 0; difficulty < 3; ++difficulty) {
                w.NoteOn(0, channel, 60 + 12 * difficulty + (beat + channel) % 4);
            }
        }
        w.NoteOn(0, 2, 103);
        for (int channel = 0; channel < 4; ++channel) {
            for (int difficulty = 0; difficulty < 3; ++difficulty) {
                w.NoteOff(channel == 0 && difficulty == 0 ? 240 : 0, channel,
                          60 + 12 * difficulty + (beat + channel) % 4);
            }
        }
        w.NoteOff(240, 2, 103);
        count += 26;
        // Fill up to about 40 events a beat with short notes of the guitar part.
        for (int k = 0; k < 7; ++k) {
            w.Note(0, 2, 84 + k % 4, 0);
            count += 2;
        }
    }
    *events = count;
    return w.Finish();
}

void BM_DecodeFourMinuteChart(benchmark::State& state) {
    int events = 0;
    const std::vector<uint8_t> bytes = FourMinuteChart(&events);
    const auto* chart = reinterpret_cast<const signed char*>(bytes.data());
    const auto size = static_cast<int32_t>(bytes.size());
    SongData song;
    song.SetupSongData(TWTypes::kGuitar, TWTypes::kHard);
    Clock::duration ours{}, bare{};
    int32_t duration = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        duration = MidiDecoder::BuildTargets(chart, size, song);
        benchmark::DoNotOptimize(duration);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(bench::BareWalk(bytes.data(), bytes.size()));
        const auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    state.counters["events"] = events;
    state.counters["chart s"] = duration / 1000.0;
    state.counters["gems"] = song.GetGemCount();
    state.counters["ms/decode"] = Ms(ours) / static_cast<double>(state.iterations());
    state.counters["ours/bare walk"] = bare.count() > 0 ? double(ours.count()) / bare.count() : 0;
}

void BM_ChartQueries100Tempos(benchmark::State& state) {
    SongData song;
    std::vector<int32_t> starts;
    for (int i = 0; i < 100; ++i) {
        song.AddTempo(new TempoEvent(400000 + 2000 * i, i * 2400));
        starts.push_back(i * 2400);
    }
    song.SetDuration(240000);
    song.PostBuildProcess();
    constexpr int kBatch = 1000;
    Clock::duration ours{}, search{};
    int64_t sink = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const int32_t t = (i * 241) % 240000;
            sink += song.Get4thNoteDuration(t) + song.GetTempoStartTime(t);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const int32_t t = (i * 241) % 240000;
            const auto it = std::upper_bound(starts.begin() + 1, starts.end(), t);
            sink += *(it - 1) + (it - starts.begin());
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        search += t2 - t1;
    }
    benchmark::DoNotOptimize(sink);
    // Two queries a round.
    state.counters["ns/query"] = std::chrono::duration<double, std::nano>(ours).count() /
                                 (state.iterations() * kBatch * 2.0);
    state.counters["ours/binary search"] =
        search.count() > 0 ? double(ours.count()) / search.count() : 0;
}

// 256 song records in a bundle folder.
struct Bundle256 {
    Bundle256() {
        Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
        for (int id = 0; id < 256; ++id) {
            songtest::SongRecordFields fields;
            fields.id = id;
            fields.title = u"Song title " +
                           std::u16string(1, static_cast<char16_t>(u'a' + (id * 7) % 26)) +
                           std::u16string(1, static_cast<char16_t>(u'a' + id % 26));
            const std::string name = "song" + std::to_string(id);
            songtest::WriteFile(bundle.Path(name + ".blob"), songtest::SongRecordBytes(fields));
            paths.push_back(bundle.Path(name + ".blob"));
        }
    }
    songtest::TempFolder bundle{"bench-bundle"};
    songtest::TempFolder data{"bench-data"};
    std::vector<std::string> paths;
};

size_t ReadAll(const std::vector<std::string>& paths) {
    size_t total = 0;
    std::vector<char> buffer(4096);
    for (const auto& path : paths) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f != nullptr) {
            total += std::fread(buffer.data(), 1, buffer.size(), f);
            std::fclose(f);
        }
    }
    return total;
}

void BM_UpdateSongList256(benchmark::State& state) {
    Bundle256 folders;
    SongManager manager;
    Clock::duration ours{}, raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        manager.UpdateSongList();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadAll(folders.paths));
        const auto t2 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
    }
    if (manager.GetSongPool()->Count() != 256) {
        state.SkipWithError("not every song was listed");
    }
    manager.Unload();
    state.counters["ms/update"] = Ms(ours) / static_cast<double>(state.iterations());
    state.counters["ours/read files"] = raw.count() > 0 ? double(ours.count()) / raw.count() : 0;
}

// Opens a stream with Tremor's own file opener and reads what the song set-up decodes.
bool TremorOpen(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (f == nullptr || ov_open(f, &vf, nullptr, 0) != 0) {
        if (f != nullptr) {
            std::fclose(f);
        }
        return false;
    }
    char buffer[4096];
    int section = 0;
    int bytes = 0;
    while (bytes < 4 * 2304) {
        const long got = ov_read(&vf, buffer, sizeof(buffer), &section);
        if (got <= 0) {
            break;
        }
        bytes += static_cast<int>(got);
    }
    ov_clear(&vf);
    return true;
}

void BM_InitSong(benchmark::State& state) {
    songtest::TempFolder bundle{"bench-song"};
    songtest::TempFolder data{"bench-song-data"};
    Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
    int events = 0;
    const std::vector<uint8_t> chart = FourMinuteChart(&events);
    songtest::SongRecordFields fields;
    fields.id = 12;
    const std::string ogg = songtest::AudioFixture("song.ogg");
    songtest::InstallSong(bundle.Path(), "tune", fields,
                          std::vector<uint8_t>(chart.begin(), chart.end()), ogg);
    SongManager manager;
    manager.UpdateSongList();
    Clock::duration ours{}, tremor{};
    bool ready = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        manager.InitSong(12, TWTypes::kGuitar);
        const auto t1 = Clock::now();
        ready = ready && manager.IsSongReady(12, TWTypes::kGuitar);
        manager.ReleaseAllSongs();
        const auto t2 = Clock::now();
        TremorOpen(bundle.Path("tune_gtr_solo.dat"));
        TremorOpen(bundle.Path("tune_gtr_trks.dat"));
        benchmark::DoNotOptimize(songtest::ReadFile(bundle.Path("tune_mid.dat")).size());
        const auto t3 = Clock::now();
        ours += t1 - t0;
        tremor += t3 - t2;
    }
    if (!ready) {
        state.SkipWithError("the song was not ready (audio fixtures missing?)");
    }
    manager.Unload();
    state.counters["ms/init"] = Ms(ours) / static_cast<double>(state.iterations());
    state.counters["ours/tremor"] = tremor.count() > 0 ? double(ours.count()) / tremor.count() : 0;
}

} // namespace

BENCHMARK(BM_DecodeFourMinuteChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartQueries100Tempos);
BENCHMARK(BM_UpdateSongList256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitSong)->Unit(benchmark::kMillisecond);
