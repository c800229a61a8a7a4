// Mixing and streamed decoding speed of the audio engine.
//   Mix16Voices vs SdlMix16Voices: one output buffer of 576 frames from 16 voices
//     (target: under 50 us, within 2x of 16 SDL_MixAudioFormat calls; the counter vs_sdl
//     is the time ratio to SDL measured in the same run, below 1 = faster).
//   StreamDecodeProject vs StreamDecodeTremorFile: a whole 20 s song decoded through
//     the sound's ring and data-source callbacks against a plain ov_open loop
//     (target: at least 95% of its speed and 50x real time; see the counters).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/AudioConstants.h"
#include "audio/MixerOggSound.h"
#include "audio/OggBlob.h"
#include "audio/SoundDataSource.h"
#include "audio/SoundEngine.h"
#include "framework/CircularBuffer.h"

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

// Seconds of one SDL mix, the best of a few rounds, measured once per run.
double SdlMixSeconds() {
    static double const seconds = [] {
        std::vector<signed char> const data = VoiceBytes();
        std::vector<Uint8> out(kBytes);
        double best = 1e30;
        for (int round = 0; round < 5; ++round) {
            auto const start = std::chrono::steady_clock::now();
            for (int i = 0; i < 2000; ++i) {
                SdlMixOnce(out, data);
                benchmark::DoNotOptimize(out.data());
            }
            std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count() / 2000);
        }
        return best;
    }();
    return seconds;
}

void Mix16Voices(benchmark::State& state) {
    std::vector<VnCircularBuffer*> rings;
    std::vector<std::vector<int16_t>> scratch(kVoices, std::vector<int16_t>(kMixerFrameSize));
    std::vector<signed char> data = VoiceBytes();
    for (int v = 0; v < kVoices; ++v) {
        VnCircularBuffer* ring = VnCircularBuffer::Allocate(kBytes);
        ring->Put(data.data(), 0, kBytes);
        rings.push_back(ring);
    }
    std::vector<int16_t> out(kFrames * 2);
    double total = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        MixingTask<short> task;
        for (int v = 0; v < kVoices; ++v) {
            rings[v]->SetStartPosition(0);
            task.Add(rings[v], scratch[v].data(), 0, true, 128, 2);
        }
        task.MixTo(out.data(), kFrames, true);
        benchmark::DoNotOptimize(out.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (VnCircularBuffer* r : rings) {
        delete r;
    }
    double const ours = total / static_cast<double>(state.iterations());
    state.counters["us"] = ours * 1e6;
    state.counters["vs_sdl"] = ours / SdlMixSeconds();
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

void StreamDecodeProject(benchmark::State& state) {
    std::string const path = Fixture("song.ogg");
    double const seconds = SongSeconds(path);
    std::vector<signed char> sink(2 * kMixerFrameSize);
    for (auto _ : state) {
        auto* imp = new MixerOGGSoundImp;
        imp->SetIsStreamed(true);
        imp->SetDataSource(new VnSoundDataSource(String::DecodeUTF8(path.c_str())));
        imp->StreamLock();
        // Drain the ring as the mixer would and refill it, until the end is met.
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
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StreamDecodeProject)->Unit(benchmark::kMillisecond);

void StreamDecodeTremorFile(benchmark::State& state) {
    std::string const path = Fixture("song.ogg");
    double const seconds = SongSeconds(path);
    char buf[4096];
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        OggVorbis_File vf;
        if (f == nullptr || ov_open(f, &vf, nullptr, 0) != 0) {
            state.SkipWithError("fixture missing");
            break;
        }
        int section = 0;
        while (ov_read(&vf, buf, sizeof(buf), &section) > 0) {
        }
        ov_clear(&vf);
    }
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StreamDecodeTremorFile)->Unit(benchmark::kMillisecond);

} // namespace
