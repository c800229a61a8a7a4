// The friends screen's page of profile pictures: 50 JPEG pictures (50 x 50) decoded as a
// friend record decodes them (a copy of the received bytes, then the framework's decoder).
// Target: 25 ms or less for the 50 in all, and within 1.5x of the djpeg command; the ratio is
// printed against djpeg's own decoding time for as many pixels (process start-up left out,
// see DjpegSeconds), or -1 when djpeg (package libjpeg-turbo-progs) is not installed. A second benchmark loads two pages of pictures
// from a local HTTP server the way the friends screens do (load the page, unload it when
// leaving) and prints the most pictures resident at once: one page.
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
#include <unistd.h>

#include <chrono>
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

std::vector<std::string> Pictures(int count) {
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
                pixels.insert(pixels.end(), {static_cast<unsigned char>(x * 5 + i),
                                             static_cast<unsigned char>(y * 5),
                                             static_cast<unsigned char>((x * y + i * 7) & 0xFF)});
            }
        }
        const test::JpegBytes bytes = test::CompressJpeg(50, 50, 3, pixels, false, 85);
        pictures.emplace_back(bytes.begin(), bytes.end());
    }
    return pictures;
}

void DecodePage(const std::vector<std::string>& pictures) {
    for (const std::string& bytes : pictures) {
        std::vector<signed char> copy(bytes.begin(), bytes.end());
        BitmapImplementor* bitmap =
            CreateImageFromJPGData(copy.data(), static_cast<int>(copy.size()));
        benchmark::DoNotOptimize(bitmap);
        delete bitmap;
    }
}

double WallSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// djpeg's seconds for decoding 50 pictures' worth of pixels, start-up left out: one image of
// kStrip pictures stacked (50 x 50 each), decoded whole, minus a run that reads a cut file
// and decodes nothing, scaled to 50 pictures (a 50 x 50 decode is far shorter than starting
// the process, so each picture on its own would measure the start-up); -1 without djpeg.
constexpr int kStrip = 1000;

double DjpegSeconds() {
    if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        return -1;
    }
    std::vector<unsigned char> pixels;
    pixels.reserve(static_cast<size_t>(50) * 50 * kStrip * 3);
    for (int y = 0; y < 50 * kStrip; ++y) {
        for (int x = 0; x < 50; ++x) {
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x * 5 + y / 50),
                                         static_cast<unsigned char>(y * 5),
                                         static_cast<unsigned char>((x * y) & 0xFF)});
        }
    }
    const test::JpegBytes strip = test::CompressJpeg(50, 50 * kStrip, 3, pixels, false, 85);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tarnwick_strip_" + std::to_string(::getpid()) + ".jpg");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(strip.data()), static_cast<std::streamsize>(strip.size()));
    const std::string decode = "djpeg -outfile /dev/null " + file.string();
    const std::string startOnly =
        "head -c 2 " + file.string() + " | djpeg -outfile /dev/null 2>/dev/null; true";
    // The best of each side apart: a loaded machine stretches single runs a lot.
    double bestAll = 1e30;
    double bestStart = 1e30;
    for (int round = 0; round < 15; ++round) {
        const double all = WallSeconds(decode);
        const double start = WallSeconds(startOnly);
        if (all > 0 && start > 0) {
            bestAll = std::min(bestAll, all);
            bestStart = std::min(bestStart, start);
        }
    }
    const double best = bestAll - bestStart;
    std::filesystem::remove(file);
    return best > 0 && best < 1e29 ? best * kPage / kStrip : -1;
}

void BM_FiftyProfilePictures(benchmark::State& state) {
    const std::vector<std::string> pictures = Pictures(kPage);
    for (auto _ : state) {
        DecodePage(pictures);
    }
    double best = 1e30;
    for (int round = 0; round < 10; ++round) {
        best = std::min(best, bench::CpuSecondsPerCall(3, [&] { DecodePage(pictures); }));
    }
    const double djpeg = DjpegSeconds();
    state.counters["total_ms"] = best * 1000;
    state.counters["target_ms"] = 25;
    state.counters["djpeg_ms"] = djpeg > 0 ? djpeg * 1000 : -1;
    state.counters["ratio_to_djpeg"] = djpeg > 0 ? best / djpeg : -1;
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
            friends.push_back(std::make_unique<FacebookFriendImpl>(
                u"1", u"Friend", false, false, String(address.c_str())));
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
