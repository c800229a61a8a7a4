// The friends screen's page of profile pictures: 50 JPEG pictures (50 x 50) decoded as a
// friend record decodes them (a copy of the received bytes, then the framework's decoder).
// Target: 25 ms or less for the 50 in all, and within 1.5x of the djpeg command (package
// libjpeg-turbo-progs) decoding the same 50 files. Everything is the median CPU time of
// interleaved rounds, and the machine's one-minute load is printed beside it.
//
// djpeg is one process a file, and here starting a process costs 10 to 20 ms of CPU, some
// thousand times the decode of one picture, with a spread of milliseconds from run to run:
// its start-up (measured on a 1 x 1 JPEG) cannot be subtracted from a run finely enough to
// leave the decode. So the bench does both and prints both:
// - djpeg_proc_ms: djpeg run on each of the 50 files, minus 50 times the median run on the
//   1 x 1 file (each file's run followed by a 1 x 1 run, so both see the same load), and
//   djpeg_startup_ms and startup_spread_ms (the quartiles' distance) that show why the
//   difference is noise;
// - djpeg_ms, the reference the ratio uses: what djpeg does for each file, done in this
//   process with the same library, so nothing but process start-up is left out: a new
//   decompressor a file, the library's memory source, its default output (RGB, default DCT
//   and upsampling), rows into a buffer from the decompressor's pool, finish and destroy.
// ratio_to_djpeg is ours / djpeg_ms. ratio_pixels compares the two with each side's own
// 1 x 1 decode subtracted (the per-image set-up left out on both sides).
// A second benchmark loads two pages of pictures from a local HTTP server the way the friends
// screens do (load the page, unload it when leaving) and prints the most pictures resident
// at once: one page.
#include "bench/BenchTiming.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegDecoder.h"
#include "online/FacebookFriendImpl.h"
#include "services/IPhoneHTTPSocket.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/ScriptedHTTPServer.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPage = 50;

extern "C" char** environ;

constexpr int kRounds = 21;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The picture of that index: 50 x 50 colour at quality 85, each one different.
test::JpegBytes Picture(int width, int height, int index) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0, k = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[k++] = static_cast<unsigned char>(x * 5 + index);
            pixels[k++] = static_cast<unsigned char>(y * 5);
            pixels[k++] = static_cast<unsigned char>((x * y + index * 7) & 0xFF);
        }
    }
    return test::CompressJpeg(width, height, 3, pixels, false, 85);
}

std::vector<std::string> Pictures(int count) {
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i) {
        const test::JpegBytes bytes = Picture(50, 50, i);
        pictures.emplace_back(bytes.begin(), bytes.end());
    }
    return pictures;
}

// Decodes every picture as the friend record does; the bitmaps are freed again.
void DecodePage(const std::vector<std::string>& pictures) {
    for (const std::string& bytes : pictures) {
        std::vector<signed char> copy(bytes.begin(), bytes.end());
        BitmapImplementor* bitmap =
            CreateImageFromJPGData(copy.data(), static_cast<int>(copy.size()));
        benchmark::DoNotOptimize(bitmap);
        delete bitmap;
    }
}

// CPU seconds (user + system) of one `djpeg -outfile /dev/null file` process; -1 on failure.
double DjpegRunSeconds(const std::string& file) {
    const char* argv[] = {"djpeg", "-outfile", "/dev/null", file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct DjpegProcesses {
    double page = 0;     // the 50 files' runs minus 50 start-ups
    double startup = -1; // median run on the 1 x 1 file
    double spread = -1;  // distance between the start-up runs' quartiles
};

constexpr int kProcessRounds = 5;

// djpeg on the same files as ours: every file, each followed by the 1 x 1 file, in
// kProcessRounds rounds; startup -1 when djpeg is missing or fails.
DjpegProcesses MeasureDjpegProcesses(const std::vector<std::string>& pictures,
                                     const std::string& tiny) {
    DjpegProcesses times;
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        return times;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tarnwick_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    };
    std::vector<std::string> files;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string name = std::to_string(i);
        name += ".jpg";
        files.push_back(write(name, pictures[i]));
    }
    const std::string tinyFile = write("tiny.jpg", tiny);
    std::vector<std::vector<double>> perFile(files.size());
    std::vector<double> startup;
    bool failed = false;
    for (int round = 0; round < kProcessRounds && !failed; ++round) {
        for (size_t i = 0; i < files.size() && !failed; ++i) {
            const double decode = DjpegRunSeconds(files[i]);
            const double start = DjpegRunSeconds(tinyFile);
            failed = decode < 0 || start < 0;
            perFile[i].push_back(decode);
            startup.push_back(start);
        }
    }
    std::filesystem::remove_all(dir);
    if (failed) {
        return times;
    }
    times.startup = Median(startup);
    std::sort(startup.begin(), startup.end());
    times.spread = startup[startup.size() * 3 / 4] - startup[startup.size() / 4];
    for (const std::vector<double>& samples : perFile) {
        times.page += Median(samples) - times.startup;
    }
    return times;
}

// What djpeg does with one file, in this process: the library's defaults, rows handed out
// into a buffer of the decompressor's pool. False when the library reports an error.
struct DjpegError {
    jpeg_error_mgr pub;
    std::jmp_buf back;
};

bool DjpegWork(const std::string& bytes) {
    jpeg_decompress_struct cinfo;
    DjpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<DjpegError*>(c->err)->back, 1);
    };
    if (setjmp(err.back) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY rows =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                   cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, rows, 1);
        benchmark::DoNotOptimize(rows[0][0]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void DjpegPage(const std::vector<std::string>& pictures) {
    for (const std::string& bytes : pictures) {
        benchmark::DoNotOptimize(DjpegWork(bytes));
    }
}

double LoadAverage() {
    double load = -1;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) {
            load = -1;
        }
        std::fclose(f);
    }
    return load;
}

void BM_FiftyProfilePictures(benchmark::State& state) {
    const std::vector<std::string> pictures = Pictures(kPage);
    const test::JpegBytes tinyBytes = Picture(1, 1, 0);
    const std::vector<std::string> tiny(kPage, std::string(tinyBytes.begin(), tinyBytes.end()));
    for (auto _ : state) {
        DecodePage(pictures);
    }
    std::vector<double> ours;
    std::vector<double> oursTiny;
    std::vector<double> djpeg;
    std::vector<double> djpegTiny;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(bench::CpuSecondsPerCall(1, [&] { DecodePage(pictures); }));
        djpeg.push_back(bench::CpuSecondsPerCall(1, [&] { DjpegPage(pictures); }));
        oursTiny.push_back(bench::CpuSecondsPerCall(1, [&] { DecodePage(tiny); }));
        djpegTiny.push_back(bench::CpuSecondsPerCall(1, [&] { DjpegPage(tiny); }));
    }
    const double page = Median(ours);
    const double reference = Median(djpeg);
    const DjpegProcesses processes = MeasureDjpegProcesses(pictures, tiny.front());
    state.counters["total_ms"] = page * 1000;
    state.counters["target_ms"] = 25;
    state.counters["djpeg_ms"] = reference * 1000;
    state.counters["ratio_to_djpeg"] = page / reference;
    state.counters["ratio_pixels"] = (page - Median(oursTiny)) / (reference - Median(djpegTiny));
    state.counters["djpeg_proc_ms"] = processes.startup > 0 ? processes.page * 1000 : -1;
    state.counters["djpeg_startup_ms"] = processes.startup * 1000;
    state.counters["startup_spread_ms"] = processes.spread * 1000;
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_FiftyProfilePictures)->Unit(benchmark::kMillisecond);

// Two pages of friends: page 1 loaded, left, page 2 loaded, over HTTP on 127.0.0.1.
void BM_PagesOfPicturesResident(benchmark::State& state) {
    const std::vector<std::string> pictures = Pictures(2 * kPage);
    test::ScriptedHTTPServer server;
    for (size_t i = 0; i < pictures.size(); ++i) {
        server.Route("/p" + std::to_string(i), test::ScriptedReply::Text(pictures[i]));
    }
    IPhoneHTTPSocket_StartReadThread();
    TimeSystem root;
    SetGlobalTime(&root);
    int32_t mostResident = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<FacebookFriendImpl>> friends;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const std::string url = server.Url("/p" + std::to_string(i));
            const std::u16string address(url.begin(), url.end());
            friends.push_back(std::make_unique<FacebookFriendImpl>(u"1", u"Friend", false, false,
                                                                   String(address.c_str())));
        }
        for (int page = 0; page < 2; ++page) {
            for (int i = page * kPage; i < (page + 1) * kPage; ++i) {
                friends[static_cast<size_t>(i)]->LoadProfilePicture();
            }
            bool loaded = false;
            while (!loaded) {
                root.OnTime(0, 15);
                mostResident = std::max(mostResident, FacebookFriendImpl::GetLivePictureCount());
                loaded = true;
                for (int i = page * kPage; i < (page + 1) * kPage; ++i) {
                    loaded = loaded && !friends[static_cast<size_t>(i)]->IsDownloading();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            for (int i = page * kPage; i < (page + 1) * kPage; ++i) {
                friends[static_cast<size_t>(i)]->UnloadProfilePicture();
            }
        }
    }
    SetGlobalTime(nullptr);
    IPhoneHTTPSocket_StopReadThread();
    state.counters["most_resident"] = mostResident;
    state.counters["page"] = kPage;
}
BENCHMARK(BM_PagesOfPicturesResident)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
