/*
 * Collects per-screen tick durations and prints them as a table. Add files each tick under its
 * scene id, keeps the first-seen order for printing, tracks the longest CPU time and the drawn
 * count, and latches the boot time at the first rendered frame showing the main menu. AddLoads
 * sums package-load bytes and time per scene. Print sorts a copy of each screen's ticks for the
 * percentiles and counts the ticks over budget. Restart clears everything except the start point
 * and the boot time.
 */
#include "program/FrameTimes.h"

#include <algorithm>
#include <cmath>

#include "game/SceneFactory.h"

namespace {

// A tick longer than this misses the frame (the frame timer fires every 15 ms).
constexpr int64_t kBudgetUs = 16000;

} // namespace

int64_t NearestRank(const std::vector<int64_t>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    // The rank is ceil(p% of n), clamped to 1..n and then made 0-based. For 20 values, p50 gives
    // rank 10 and index 9. For 10 values, p99 gives rank 10, the largest. For p of 0 the clamp
    // yields the smallest value.
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Ids not listed get the empty name, leaving the table's name column blank.
const char* FrameTimes::NameOf(int32_t sceneId) {
    switch (sceneId) {
    case -1:
        return "start-up";
    case 3:
        return "splash";
    case 12:
    case 38:
        return "language menu";
    case SceneFactory::kMainMenuSceneId:
        return "main menu";
    case 29:
        return "song list";
    case 30:
        return "musician select";
    case 34:
        return "tour event list";
    case 31:
        return "studio";
    case 39:
        return "pause menu";
    case 40:
        return "tour results";
    case 43:
        return "quick play results";
    case 59:
        return "store list";
    case SceneFactory::kLoadingSceneId:
        return "loading screen";
    case 81:
        return "song in play (vocals)";
    case 82:
        return "song in play";
    default:
        return "";
    }
}

void FrameTimes::Add(int32_t sceneId, int32_t shownId, int64_t tickUs, int64_t cpuUs, bool rendered,
                     Clock::time_point end) {
    // A new id is appended to mOrder, so Print lists screens in the order they first had a tick.
    auto found = mTicks.find(sceneId);
    if (found == mTicks.end()) {
        mOrder.push_back(sceneId);
        found = mTicks.emplace(sceneId, std::vector<int64_t>()).first;
    }
    found->second.push_back(tickUs);
    // operator[] inserts 0 on first use and max then raises it. Every id with a tick has an entry,
    // which Print's at() relies on.
    int64_t& longestCpu = mLongestCpu[sceneId];
    longestCpu = std::max(longestCpu, cpuUs);
    if (rendered) {
        ++mDrawn[sceneId];
        // Latched once: later main menu frames and Restart leave mBootUs unchanged.
        if (mBootUs < 0 && shownId == SceneFactory::kMainMenuSceneId) {
            mBootUs = std::chrono::duration_cast<std::chrono::microseconds>(end - mStart).count();
        }
    }
}

void FrameTimes::AddLoads(int32_t sceneId, int64_t bytes, int64_t us) {
    mLoadedBytes[sceneId] += bytes;
    mLoadUs[sceneId] += us;
}

const std::vector<int64_t>* FrameTimes::TicksOf(int32_t sceneId) const {
    const auto found = mTicks.find(sceneId);
    return found != mTicks.end() ? &found->second : nullptr;
}

void FrameTimes::Restart() {
    mOrder.clear();
    mTicks.clear();
    mLongestCpu.clear();
    mDrawn.clear();
    mLoadedBytes.clear();
    mLoadUs.clear();
}

void FrameTimes::Print(std::FILE* out) const {
    std::fprintf(out, "frame times (ms a tick)\n");
    std::fprintf(out, "%6s  %-22s %6s %6s %8s %8s %8s %8s %6s %8s %10s %8s\n", "screen", "",
                 "ticks", "drawn", "median", "p95", "p99", "max", ">16ms", "cpu max", "loaded KB",
                 "load ms");
    for (const int32_t id : mOrder) {
        // Copied so that Print stays const and the stored tick order is kept.
        std::vector<int64_t> sorted = mTicks.at(id);
        std::sort(sorted.begin(), sorted.end());
        const auto drawn = mDrawn.find(id);
        // Counts ticks strictly over kBudgetUs: upper_bound leaves a tick of exactly 16000 us out.
        const auto over = sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), kBudgetUs);
        const auto bytes = mLoadedBytes.find(id);
        const auto loadUs = mLoadUs.find(id);
        // sorted is never empty here: an id enters mOrder only with its first tick, so back() and
        // the percentiles have values.
        std::fprintf(out, "%6d  %-22s %6zu %6lld %8.2f %8.2f %8.2f %8.2f %6ld %8.2f %10.1f %8.2f\n",
                     id, NameOf(id), sorted.size(),
                     static_cast<long long>(drawn != mDrawn.end() ? drawn->second : 0),
                     NearestRank(sorted, 50) / 1000.0, NearestRank(sorted, 95) / 1000.0,
                     NearestRank(sorted, 99) / 1000.0, sorted.back() / 1000.0,
                     static_cast<long>(over), mLongestCpu.at(id) / 1000.0,
                     (bytes != mLoadedBytes.end() ? bytes->second : 0) / 1024.0,
                     (loadUs != mLoadUs.end() ? loadUs->second : 0) / 1000.0);
    }
    if (mBootUs >= 0) {
        std::fprintf(out, "start to the first frame showing the main menu: %.1f ms\n",
                     mBootUs / 1000.0);
    } else {
        std::fprintf(out, "start to the first frame showing the main menu: never drawn\n");
    }
    std::fflush(out);
}
