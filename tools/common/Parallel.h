#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace tools {

// Runs job(i) for i in [0, count) on up to `threads` threads (the calling one included) and
// returns when all are done. Jobs must not share unguarded state.
inline void RunParallel(size_t count, int threads, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next++; i < count; i = next++) {
            job(i);
        }
    };
    std::vector<std::thread> pool;
    const int extra = std::min<int>(std::max(1, threads), static_cast<int>(count)) - 1;
    for (int t = 0; t < extra; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

// The threads the build may use: the machine's cores.
inline int BuildThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace tools
