// Mixing and streamed decoding speed of the audio engine, each against its reference in the
// same run: rounds of both sides interleaved, CPU time of this thread, the best round of each
// (so load on a shared machine weighs on neither side).
//   Mix16Voices: one output buffer of 576 frames from 16 voices against 16
//     SDL_MixAudioFormat calls (target: under 50 us, within 2x of SDL; the counter vs_sdl is
//     the ratio of the CPU times, below 1 = faster). SdlMix16Voices times SDL alone.
//   StreamDecode: a whole 20 s song decoded through the sound's ring and data-source
//     callbacks against a plain ov_open loop (target: at least 95% of its speed, a ratio
//     vs_tremor of at most 1/0.95, and 50x real time). StreamDecodeProject and
//     StreamDecodeTremorFile time each side alone.
//   StreamEndSearch: the search of a stream's end (the walk over its pages that comes before
//     the decoder opens it) against a plain read of the same file in 1 MB blocks, on a 58 MB
//     stream of ordinary pages (target: a ratio of at most 1.5) and on a 58 MB stream of
//     2,150,090 empty pages, refused once the walk has crossed its bound of them (its ratio
//     far below 1: the rest is never read). Both in CPU time, the file in the page cache.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "audio/AudioConstants.h"
#include "audio/MixerOggSound.h"
#include "audio/OggBlob.h"
#include "audio/SoundDataSource.h"
#include "audio/SoundEngine.h"
#include "bench/BenchTiming.h"
#include "bench/Comparison.h"
#include "framework/CircularBuffer.h"
#include "framework/String.h"
#include "tests/support/OggPages.h"

namespace {

std::string Fixture(char const* name) {
    if (char const* dir = std::getenv("TARNWICK_AUDIO_FIXTURES")) {
        return std::string(dir) + "/" + name;
    }
    char exe[4096] = {};
    ssize_t const n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string dir(exe, n > 0 ? static_cast<size_t>(n) : 0);
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/../tests/audio-fixtures/" + name;
}

constexpr int kVoices = 16;
constexpr int kFrames = 576;
constexpr int kBytes = kFrames * 4;

// The source bytes every voice plays.
std::vector<signed char> VoiceBytes() {
    std::vector<signed char> data(kBytes);
    for (int i = 0; i < kBytes; ++i) {
        data[i] = static_cast<signed char>(i * 7);
    }
    return data;
}

// One output buffer of 16 voices mixed by SDL (at a volume of a half, as the voices below).
void SdlMixOnce(std::vector<Uint8>& out, std::vector<signed char> const& data) {
    std::fill(out.begin(), out.end(), 0);
    for (int v = 0; v < kVoices; ++v) {
        SDL_MixAudioFormat(out.data(), reinterpret_cast<Uint8 const*>(data.data()), AUDIO_S16SYS,
                           kBytes, 64);
    }
}

// The project's mixer over 16 voices, the same bytes in every voice at a volume of a half.
class ProjectMix {
public:
    ProjectMix() : mScratch(kVoices, std::vector<int16_t>(kMixerFrameSize)), mOut(kFrames * 2) {
        std::vector<signed char> data = VoiceBytes();
        for (int v = 0; v < kVoices; ++v) {
            VnCircularBuffer* ring = VnCircularBuffer::Allocate(kBytes);
            ring->Put(data.data(), 0, kBytes);
            mRings.push_back(ring);
        }
    }
    ~ProjectMix() {
        for (VnCircularBuffer* r : mRings) {
            delete r;
        }
    }
    ProjectMix(const ProjectMix&) = delete;
    ProjectMix& operator=(const ProjectMix&) = delete;
    void Once() {
        MixingTask<short> task;
        for (int v = 0; v < kVoices; ++v) {
            mRings[v]->SetStartPosition(0);
            task.Add(mRings[v], mScratch[v].data(), 0, true, 128, 2);
        }
        task.MixTo(mOut.data(), kFrames, true);
        benchmark::DoNotOptimize(mOut.data());
    }

private:
    std::vector<VnCircularBuffer*> mRings;
    std::vector<std::vector<int16_t>> mScratch;
    std::vector<int16_t> mOut;
};

void Mix16Voices(benchmark::State& state) {
    ProjectMix mix;
    const std::vector<signed char> data = VoiceBytes();
    std::vector<Uint8> sdlOut(kBytes);
    for (auto _ : state) {
        mix.Once();
    }
    const auto [ours, sdl] = bench::BestOfRounds(
        9, 2000, [&] { mix.Once(); },
        [&] {
            SdlMixOnce(sdlOut, data);
            benchmark::DoNotOptimize(sdlOut.data());
        });
    state.counters["us"] = ours * 1e6;
    state.counters["sdl_us"] = sdl * 1e6;
    state.counters["vs_sdl"] = ours / sdl;
    state.counters["target_us"] = 50;
}
BENCHMARK(Mix16Voices);

void SdlMix16Voices(benchmark::State& state) {
    std::vector<signed char> const data = VoiceBytes();
    std::vector<Uint8> out(kBytes);
    for (auto _ : state) {
        SdlMixOnce(out, data);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(SdlMix16Voices);

double SongSeconds(std::string const& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (f == nullptr || ov_open(f, &vf, nullptr, 0) != 0) {
        return 0.0;
    }
    double const s = static_cast<double>(ov_pcm_total(&vf, -1)) / ov_info(&vf, -1)->rate;
    ov_clear(&vf);
    return s;
}

// One whole decode through the sound's ring and data-source callbacks, drained as the mixer
// would and refilled until the end is met.
void DecodeProjectOnce(std::string const& path, std::vector<signed char>& sink) {
    auto* imp = new MixerOGGSoundImp;
    imp->SetIsStreamed(true);
    imp->SetDataSource(new VnSoundDataSource(String::DecodeUTF8(path.c_str())));
    imp->StreamLock();
    while (imp->GetRing() != nullptr) {
        VnCircularBuffer* ring = imp->GetRing();
        ring->Get(sink.data(), 0, ring->GetAvailable());
        if (imp->IsEndReached()) {
            break;
        }
        imp->DecodeNextBuffer(false, false);
    }
    delete imp;
}

// One whole decode by a plain ov_open loop; false when the file cannot be opened.
bool DecodeTremorOnce(std::string const& path) {
    char buf[4096];
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    if (f == nullptr || ov_open(f, &vf, nullptr, 0) != 0) {
        if (f != nullptr) {
            std::fclose(f);
        }
        return false;
    }
    int section = 0;
    while (ov_read(&vf, buf, sizeof(buf), &section) > 0) {
    }
    ov_clear(&vf);
    return true;
}

void StreamDecode(benchmark::State& state) {
    std::string const path = Fixture("song.ogg");
    double const seconds = SongSeconds(path);
    if (seconds <= 0.0) {
        state.SkipWithError("fixture missing");
        return;
    }
    std::vector<signed char> sink(2 * kMixerFrameSize);
    double ours = 0;
    double tremor = 0;
    for (auto _ : state) {
        std::tie(ours, tremor) = bench::BestOfRounds(
            7, 1, [&] { DecodeProjectOnce(path, sink); }, [&] { DecodeTremorOnce(path); });
    }
    state.counters["ms"] = ours * 1e3;
    state.counters["tremor_ms"] = tremor * 1e3;
    state.counters["vs_tremor"] = ours / tremor;
    state.counters["xRealTime"] = seconds / ours;
}
BENCHMARK(StreamDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void StreamDecodeProject(benchmark::State& state) {
    std::string const path = Fixture("song.ogg");
    double const seconds = SongSeconds(path);
    std::vector<signed char> sink(2 * kMixerFrameSize);
    for (auto _ : state) {
        DecodeProjectOnce(path, sink);
    }
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StreamDecodeProject)->Unit(benchmark::kMillisecond);

void StreamDecodeTremorFile(benchmark::State& state) {
    std::string const path = Fixture("song.ogg");
    double const seconds = SongSeconds(path);
    for (auto _ : state) {
        if (!DecodeTremorOnce(path)) {
            state.SkipWithError("fixture missing");
            break;
        }
    }
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StreamDecodeTremorFile)->Unit(benchmark::kMillisecond);

// The file read to its end in 1 MB blocks; the bytes read.
int64_t PlainRead(std::string const& path, std::vector<char>& block) {
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int64_t total = 0;
    for (ssize_t got = 1; fd >= 0 && got > 0; total += got > 0 ? got : 0) {
        got = ::read(fd, block.data(), block.size());
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return total;
}

// The search of the stream's end on a fresh source over the file, as a song's loading makes it.
int64_t SearchEnd(std::string const& path) {
    VnSoundDataSource source(String::DecodeUTF8(path.c_str()));
    source.FindStreamEnd();
    int64_t const end = source.GetStreamEnd();
    delete source.GetBlob();
    return end;
}

void StreamEndSearch(benchmark::State& state) {
    std::ifstream in(Fixture("song.ogg"), std::ios::binary);
    oggtest::Bytes const song{std::istreambuf_iterator<char>(in), {}};
    if (song.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    bool const empty = state.range(0) == 1;
    oggtest::Bytes const bytes =
        empty ? oggtest::WithEmptyPages(song, 2150090, 2) : oggtest::Lengthened(song, 2, 58u << 20);
    char name[] = "/tmp/tarnwick_stream_end_XXXXXX";
    int const fd = ::mkstemp(name);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the stream");
        return;
    }
    ::close(fd);
    std::string const path = name;
    std::vector<char> block(1 << 20);
    bench::Comparison comparison;
    for (auto _ : state) {
        comparison = bench::Compare(
            9, 1, [&] { benchmark::DoNotOptimize(SearchEnd(path)); },
            [&] { benchmark::DoNotOptimize(PlainRead(path, block)); });
    }
    state.counters["found"] = static_cast<double>(SearchEnd(path) >= 0);
    ::unlink(name);
    double const target = empty ? 1.0 : 1.5;
    bench::Print(empty ? "search of the end, 2,150,090 empty pages (refused)"
                       : "search of the end, 58 MB of pages",
                 "plain read", comparison, target);
    bench::SetCounters(state, "read", comparison, target);
}
BENCHMARK(StreamEndSearch)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
