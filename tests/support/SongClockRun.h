#pragma once

// The song clock of the real program against the sound its audio device writes. The program
// runs headless with SDL's disk audio driver writing into a named pipe that is read here as it
// comes (so each block of sound is seen the moment the device writes it), and with
// --report-screens, which prints the song time of every frame with the frame's moment on the
// monotonic clock. A live script (test::LiveProgram) takes it from the main menu through quick play
// into the first built-in song on guitar, easy, which then plays for a given stretch or until the
// song ends: unpressed, or with every gem pressed by the autoplay cheat (typed at the main menu),
// which keeps the crowd from ending the song before its end. The waits count the program's
// frames; while the song plays they look only every half second, so that the frames written
// to tell them are few.
//
// With a pause, the pause button is tapped once the song time passes a given point, and the
// pause menu's Resume a second later; the device writes silence meanwhile, so the song's
// sound lies later in what it wrote after the resume than before.
//
// Where the song's sound lies in what the device wrote is found by correlating the written
// sound with the song's own backing track, decoded from the bundle (again after a resume). The
// device writes a block of 576 frames at a time and plays it out at the sample rate from that
// moment, so the frame heard at any moment follows from the block written last before it
// (BlockWrittenAt). The offset of a frame is its song time less the position of the track heard at
// its moment: above 0 the clock is ahead of the sound.
//
// For the program tests and the benchmarks alike.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"

namespace test {

struct SongClockOffsets {
    bool ok = false;
    std::string error;
    double correlation = 0.0; // of the written sound with the track where it was found
    int reports = 0;          // frames that reported a song time
    int32_t lastSongMs = 0;   // the song time of the last frame measured
    int32_t trackMs = 0;      // the length of the song's backing track
    // Median offsets (ms) over the first, middle and last two seconds of song time (before
    // the pause, when there is one).
    double start = 0.0;
    double middle = 0.0;
    double end = 0.0;
    // With a pause: the median offset over two seconds of song time after the resume's intro
    // (from 2 s after the first frame played again), the longest pause between two reported
    // frames (ms), the correlation there.
    bool resumed = false;
    double afterResume = 0.0;
    double pauseMs = 0.0;
    double resumeCorrelation = 0.0;
};

namespace songclock {

constexpr int kRate = 22050;
constexpr int kBlockFrames = 576;
constexpr int kBlockBytes = kBlockFrames * 4;

// The block the device was writing when `bytes` bytes in all had come through the pipe. The
// device writes its blocks into a buffered stream, which passes them on in chunks of 4,096
// bytes, each when a block's write overflows it: the block being written is the one that
// holds the first byte not passed on yet. (A chunk that ends where a block ends, every 16th
// block, is passed on with the next block's write, not with the block whose last byte it
// holds.)
constexpr int64_t BlockWrittenAt(int64_t bytes) {
    return bytes / kBlockBytes;
}

inline int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A mono Ogg stream decoded whole.
inline std::vector<float> DecodeMono(const std::string& path) {
    std::vector<float> out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return out;
    }
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) != 0) {
        std::fclose(file);
        return out;
    }
    const int channels = ov_info(&vf, -1)->channels;
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, buffer, sizeof buffer, &section);
        if (got <= 0) {
            break;
        }
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        for (long i = 0; i + channels <= got / 2; i += channels) {
            out.push_back(s[i]);
        }
    }
    ov_clear(&vf); // closes the file
    return out;
}

} // namespace songclock

// Runs the program and measures; `work` is an empty folder for the run's files. With
// `pauseAtMs` above 0 the song is paused once its time passes that point and resumed a second
// later, and `playMs` counts from the resume. With `pressGems` the autoplay cheat plays the song.
inline SongClockOffsets MeasureSongClock(const std::string& program, const std::string& bundleDir,
                                         const std::filesystem::path& work, int playMs,
                                         int pauseAtMs = 0, bool pressGems = false) {
    namespace fs = std::filesystem;
    using namespace songclock;
    SongClockOffsets result;
    // The bundle with a content server that refuses at once.
    const fs::path bundle = work / "bundle";
    LinkBundle(bundleDir, bundle, "\nMTServerURL=http://127.0.0.1:9/\n");
    const std::vector<float> track =
        DecodeMono((fs::path(bundleDir) / "harbourlights_gtr_trks.dat").string());
    if (track.size() < static_cast<size_t>(kRate) * 10) {
        result.error = "the song's backing track cannot be decoded";
        return result;
    }
    result.trackMs = static_cast<int32_t>(track.size() * 1000 / kRate);
    const fs::path fifo = work / "audio.fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
        result.error = "no named pipe";
        return result;
    }

    // Song time reports: (song ms, moment us), and the screens reported, in order.
    std::vector<std::pair<int32_t, int64_t>> reports;
    std::string scenes;
    constexpr int kGameScene = 82;
    constexpr int kPauseMenu = 39;
    bool pauseTapped = false;
    bool resumed = false;
    bool done = false;
    LiveProgram::Setup setup;
    setup.program = program;
    setup.bundle = bundle;
    setup.data = work / "data";
    setup.audio = fifo;
    setup.errors = "/dev/null";
    setup.arguments = "--movie-duration 300";
    setup.shot = work / "shot.png";
    setup.checkPipelines = false; // recording would take time from the frames measured
    LiveProgram live(setup);

    // The device's blocks as they come: (moment, bytes written so far).
    std::vector<std::pair<int64_t, int64_t>> arrivals;
    std::vector<int16_t> sound;
    std::mutex soundLock;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return;
        }
        std::vector<char> buffer(1 << 16);
        size_t pending = 0; // a byte of a sample split between reads
        std::vector<char> bytes;
        bool opened = false;
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 50);
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                opened = true;
                const int64_t at = NowUs();
                std::lock_guard<std::mutex> guard(soundLock);
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
                pending += static_cast<size_t>(n);
                arrivals.emplace_back(at, static_cast<int64_t>(bytes.size()));
            } else if (n == 0 && opened) {
                break; // the writer closed
            } else if (n == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no writer yet
            }
        }
        ::close(fd);
        std::lock_guard<std::mutex> guard(soundLock);
        sound.resize(bytes.size() / 2);
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(sound.size() * 2),
                  reinterpret_cast<char*>(sound.data()));
        (void)pending;
    });

    live.OnReport([&](const std::string& line) {
        int value = 0;
        long long us = 0;
        if (std::sscanf(line.c_str(), "song time %d at %lld", &value, &us) == 2) {
            reports.emplace_back(value, us);
            done = done || (value > playMs + (pauseAtMs > 0 ? pauseAtMs : 0) &&
                            (pauseAtMs <= 0 || resumed));
        } else if (std::sscanf(line.c_str(), "scene %d", &value) == 1) {
            scenes += std::to_string(value) + " ";
            // A song that ends (or that the crowd gives up on) ends the measure; the pause
            // menu and the song again after it do not.
            const bool pausing = pauseTapped && (value == kPauseMenu || value == kGameScene);
            done = done || (!reports.empty() && !pausing);
        }
    });
    // While the song plays: a look every half second, within the song's length and two
    // minutes more.
    constexpr int64_t kSongStep = 33;
    const int64_t songGuard = (playMs + std::max(pauseAtMs, 0)) / 15 + 8000;
    // The main menu's quick-play row, the song list's first song, the musician select's
    // guitar row and then its difficulty list's easy row, each a while after its screen came.
    if (live.WaitForScene(16)) {
        if (pressGems) {
            // The cheat entry's sequence, then the autoplay cheat's code.
            live.Send("0 key 1\n0 key 3\n0 key 7\n0 key 9\n0 key 2\n0 key 8\n0 key 8\n0 key 6\n");
            live.Advance(20);
        }
        live.Tap(160, 117);
    }
    if (live.WaitForScene(29) && live.Advance(53)) {
        live.Tap(100, 135);
    }
    if (live.WaitForScene(30) && live.Advance(53)) {
        live.Tap(60, 230);
        live.Advance(100);
        live.Tap(185, 249);
        // The difficulty list opens with an animation: the easy row again until it is taken.
        int64_t tapped = live.Frame();
        live.WaitFor([&] {
            if (live.Current() == 30 && live.Frame() - tapped > 200) {
                live.Tap(185, 249);
                tapped = live.Frame();
            }
            return live.Current() != 30;
        });
    }
    if (pauseAtMs > 0) {
        // The pause button once the song passes the point; Resume, the pause menu's first
        // row, a second after the pause menu came.
        live.WaitFor([&] { return done || (!reports.empty() && reports.back().first > pauseAtMs); },
                     songGuard, kSongStep);
        if (!done) {
            pauseTapped = true;
            live.Tap(32, 463);
            if (live.WaitForScene(kPauseMenu) && live.Advance(66)) {
                live.Tap(160, 152);
                resumed = true;
            }
        }
    }
    live.WaitFor([&] { return done; }, songGuard, kSongStep);
    live.Quit();
    stop = true;
    reader.join();
    result.reports = static_cast<int>(reports.size());
    if (!done || reports.size() < 20) {
        result.error = "the song did not play for long enough (" + std::to_string(reports.size()) +
                       " frames reported)";
        return result;
    }
    // The block that the device was writing at each arrival.
    std::vector<std::pair<int64_t, int64_t>> blocks; // (moment, block index)
    for (const auto& a : arrivals) {
        blocks.emplace_back(a.first, BlockWrittenAt(a.second));
    }
    auto heardFrame = [&](int64_t us) {
        size_t j = 0;
        while (j + 1 < blocks.size() && blocks[j + 1].first <= us) {
            ++j;
        }
        return static_cast<double>(blocks[j].second) * kBlockFrames +
               static_cast<double>(us - blocks[j].first) * kRate / 1e6;
    };
    std::vector<float> written(sound.size() / 2);
    for (size_t i = 0; i < written.size(); ++i) {
        written[i] = 0.5f * (static_cast<float>(sound[2 * i]) + sound[2 * i + 1]);
    }
    // The stretches of reports, split where the frames stop reporting for a while (the pause)
    // or the song time goes back (a restart).
    std::vector<size_t> stretchStarts{0};
    double longestGapMs = 0.0;
    for (size_t i = 1; i < reports.size(); ++i) {
        const double gapMs = (reports[i].second - reports[i - 1].second) / 1000.0;
        longestGapMs = std::max(longestGapMs, gapMs);
        if (pauseAtMs > 0 && gapMs > 700.0) {
            // The pause (the pause menu stands a second): play goes on from a little before
            // where it stopped (the game resumes some seconds before the last gem reached,
            // with an intro). A shorter gap is a late frame of a busy machine, not a pause.
            stretchStarts.push_back(i);
            continue;
        }
        if (reports[i].first < reports[i - 1].first - 50) {
            break; // a restart: what follows is not measured
        }
    }
    // Where a stretch's sound lies in what the device wrote: half a second of the track
    // `intoMs` into the stretch's song time (past a fade-in), looked for within 400 ms of
    // where the reports put it. {track frame, written frame, correlation}; written -1 when
    // the sound is not there.
    constexpr long kWindow = kRate / 2;
    struct Alignment {
        long from = 0;
        long at = -1;
        double correlation = -2.0;
    };
    auto align = [&](size_t first, int32_t intoMs) {
        Alignment a;
        a.from =
            static_cast<long>((reports[first].first + intoMs) * static_cast<int64_t>(kRate) / 1000);
        if (a.from < 0 || a.from + kWindow > static_cast<long>(track.size())) {
            return a;
        }
        const double expected = heardFrame(reports[first].second + intoMs * 1000LL);
        const long lo = std::max(0L, static_cast<long>(expected) - kRate * 2 / 5);
        const long hi = std::min(static_cast<long>(written.size()) - kWindow,
                                 static_cast<long>(expected) + kRate * 2 / 5);
        double trackNorm = 0.0;
        for (long i = 0; i < kWindow; ++i) {
            trackNorm += static_cast<double>(track[a.from + i]) * track[a.from + i];
        }
        for (long o = lo; o < hi; ++o) {
            double c = 0.0;
            double n = 0.0;
            for (long i = 0; i < kWindow; ++i) {
                const double w = written[o + i];
                c += w * track[a.from + i];
                n += w * w;
            }
            c /= std::sqrt(n * trackNorm + 1e-9);
            if (c > a.correlation) {
                a.correlation = c;
                a.at = o;
            }
        }
        return a;
    };
    // Offsets per reported frame of a stretch.
    auto offsetsOf = [&](size_t first, size_t last, const Alignment& a) {
        std::vector<std::pair<int32_t, double>> offsets;
        for (size_t i = first; i < last; ++i) {
            if (i > first && reports[i].first < reports[i - 1].first - 50) {
                break;
            }
            const double heardMs =
                (a.from + (heardFrame(reports[i].second) - a.at)) * 1000.0 / kRate;
            offsets.emplace_back(reports[i].first, reports[i].first - heardMs);
        }
        return offsets;
    };
    auto median = [](const std::vector<std::pair<int32_t, double>>& offsets, int32_t a, int32_t b) {
        std::vector<double> v;
        for (const auto& o : offsets) {
            if (o.first >= a && o.first < b) {
                v.push_back(o.second);
            }
        }
        if (v.empty()) {
            return 0.0;
        }
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const size_t firstEnd = stretchStarts.size() > 1 ? stretchStarts[1] : reports.size();
    const Alignment first = align(0, 3000);
    result.correlation = first.correlation;
    if (first.at < 0 || first.correlation < 0.3) {
        result.error = "the song's sound was not found in what the device wrote";
        return result;
    }
    const auto offsets = offsetsOf(0, firstEnd, first);
    const int32_t t0 = offsets.front().first;
    const int32_t t1 = offsets.back().first;
    result.lastSongMs = t1;
    result.start = median(offsets, t0, t0 + 2000);
    result.middle = median(offsets, (t0 + t1) / 2 - 1000, (t0 + t1) / 2 + 1000);
    result.end = median(offsets, t1 - 2000, t1 + 1);
    if (pauseAtMs > 0) {
        result.pauseMs = longestGapMs;
        if (stretchStarts.size() < 2) {
            result.error =
                std::string("the song was not paused and resumed (pause tapped: ") +
                (pauseTapped ? "yes" : "no") + ", Resume tapped: " + (resumed ? "yes" : "no") +
                ", longest pause between frames " + std::to_string(static_cast<int>(longestGapMs)) +
                " ms, scenes " + scenes + ")";
            return result;
        }
        const size_t second = stretchStarts[1];
        const size_t secondEnd = stretchStarts.size() > 2 ? stretchStarts[2] : reports.size();
        // Past the resume's intro, whose end fades the music in.
        const Alignment again = align(second, 2500);
        result.resumeCorrelation = again.correlation;
        if (again.at < 0 || again.correlation < 0.3) {
            result.error =
                "the song's sound was not found in what the device wrote after the resume";
            return result;
        }
        const auto after = offsetsOf(second, secondEnd, again);
        result.afterResume = median(after, after.front().first + 2000, after.front().first + 4000);
        result.resumed = true;
    }
    result.ok = true;
    return result;
}

} // namespace test
