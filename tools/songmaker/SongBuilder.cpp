/*
 * Builds every song's files in three passes. First it composes each plan and writes its record and
 * chart, one song at a time. Next it renders each part of each song into a stem in parallel jobs,
 * then mixes and encodes eight Ogg streams per song in parallel. Errors and written file names are
 * collected under one mutex, and a failed render leaves silence so the song's other streams still
 * build.
 */
#include "tools/songmaker/SongBuilder.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "tools/common/AudioTools.h"
#include "tools/common/Parallel.h"
#include "tools/songmaker/ChartWriter.h"
#include "tools/songmaker/Composer.h"
#include "tools/songmaker/SongFiles.h"
#include "tools/songmaker/StemRenderer.h"

namespace songs {

namespace {

// The level of each part in the mixes, after each part is brought to one peak level.
constexpr float kGain[kPartCount] = {0.9f, 1.0f, 0.9f, 0.9f, 0.6f};
// The target peak: three quarters of 16-bit full scale.
constexpr float kPeak = 0.75f * 32767.0f;
// Silence after the song's last bar, so that its last notes ring out.
constexpr double kTailSeconds = 1.5;
// oggenc quality of the streams.
constexpr int kStreamQuality = 2;

float Scale(const std::vector<int16_t>& stem) {
    // Starts at 1 so that a silent stem still gives a finite scale.
    int peak = 1;
    for (int16_t s : stem) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return kPeak / static_cast<float>(peak);
}

// The parts mixed: alone at full level, several at a level that leaves room for them all.
std::vector<int16_t> Mix(const std::array<std::vector<int16_t>, kPartCount>& stems,
                         const std::vector<int>& parts) {
    const size_t length = stems[0].size();
    // When several parts are mixed, each gets half its level before kGain. The sum is clamped to
    // 16 bits.
    const float share = parts.size() > 1 ? 0.5f : 1.0f;
    // Parts that are not mixed stay at zero.
    std::vector<float> scale(kPartCount);
    for (int p : parts) {
        scale[static_cast<size_t>(p)] = share * kGain[p] * Scale(stems[static_cast<size_t>(p)]);
    }
    std::vector<int16_t> out(length);
    for (size_t i = 0; i < length; ++i) {
        float sum = 0.0f;
        for (int p : parts) {
            sum += scale[static_cast<size_t>(p)] * stems[static_cast<size_t>(p)][i];
        }
        out[i] = static_cast<int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
    }
    return out;
}

} // namespace

SongBuildResult BuildSongs(const std::vector<SongPlan>& plans, const std::string& folder,
                           const std::string& cacheFolder, int threads) {
    SongBuildResult result;
    std::mutex lock;
    // Called from parallel jobs, so appends to the error list are locked.
    auto fail = [&](const std::string& error) {
        std::lock_guard<std::mutex> guard(lock);
        result.errors.push_back(error);
    };
    auto wrote = [&](const std::string& name, const tools::Bytes& bytes) {
        // The write runs outside the lock, and only the list append is guarded.
        if (!tools::WriteFile(folder + "/" + name, bytes)) {
            fail("cannot write " + folder + "/" + name);
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        result.files.push_back(name);
    };

    const tools::AudioTools audio(cacheFolder);
    const RenderSettings renderer = FindRenderer(audio);
    result.usedFluidsynth = !renderer.fluidsynth.empty();

    std::vector<Song> songs;
    for (const SongPlan& plan : plans) {
        songs.push_back(Compose(plan));
        const Song& song = songs.back();
        // Songs stay in `songs` so that the render passes can reach them by index.
        wrote(song.fileName + ".blob", SongRecord(song));
        const std::vector<uint8_t> chart = WriteChart(song);
        wrote(ChartFileName(song.fileName), tools::Bytes(chart.begin(), chart.end()));
    }

    // Every part of every song, then the eight streams of each.
    std::vector<std::array<std::vector<int16_t>, kPartCount>> stems(songs.size());
    // Job j renders part j % kPartCount of song j / kPartCount. The sample count covers the song
    // up to its end tick plus the tail, rounded up.
    tools::RunParallel(songs.size() * kPartCount, threads, [&](size_t job) {
        const Song& song = songs[job / kPartCount];
        const auto part = static_cast<Part>(job % kPartCount);
        const auto samples = static_cast<size_t>(
            std::ceil((song.Seconds(song.endTick) + kTailSeconds) * tools::kSampleRate));
        std::string error;
        if (!RenderPart(song, part, renderer, samples, stems[job / kPartCount][part], error)) {
            fail(song.fileName + " " + PartName(part) + ": " + error);
            // A failed stem becomes silence of the full length, so mixing still works.
            stems[job / kPartCount][part].assign(samples, 0);
        }
    });
    // Eight jobs per song. Job j is song j / 8 and instrument (j / 2) % 4, with solo on even j. So
    // job 5 is song 0, drums: the backing without drums.
    tools::RunParallel(songs.size() * kPlayableParts * 2, threads, [&](size_t job) {
        const Song& song = songs[job / (2 * kPlayableParts)];
        const auto& parts = stems[job / (2 * kPlayableParts)];
        const auto instrument = static_cast<Part>((job / 2) % kPlayableParts);
        const bool solo = job % 2 == 0;
        std::vector<int> mixed;
        for (int p = 0; p < kPartCount; ++p) {
            // Solo keeps only the instrument, and backing keeps every other part, keys included.
            if ((p == instrument) == solo) {
                mixed.push_back(p);
            }
        }
        tools::Bytes ogg;
        std::string error;
        // One channel: the streams are mono.
        if (!audio.EncodeOgg(Mix(parts, mixed), 1, kStreamQuality, ogg, error)) {
            fail(song.fileName + ": " + error);
            return;
        }
        wrote(StreamFileName(song.fileName, instrument, solo), ogg);
    });
    // Sorted so that the list does not depend on which job finished first.
    std::sort(result.files.begin(), result.files.end());
    return result;
}

} // namespace songs
