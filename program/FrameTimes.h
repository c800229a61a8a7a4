#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

// How long the program's ticks take, per screen (--frame-times): every tick's time is kept
// under the screen on top of the scene stack at the end of the tick, and at exit a table
// gives for each screen the count of ticks and of drawn ticks, the median, 95th and 99th
// percentile and the longest tick, how many ticks took over 16 ms and the longest tick in CPU
// time of the main thread (which a busy machine does not lengthen), with the time from the
// start of the program to the end of the first tick that drew the main menu itself (not the
// hourglass shown while it loads), and the package loads the frames served on each screen:
// their bytes in the game library ("loaded KB") and their time ("load ms"). The header's names
// stand apart by two spaces or more, so that a reader finds a column by its name. The table
// may also be printed and begun again while the program runs (Restart), to tell of the ticks of
// a stretch of the run alone. Main thread only.
class FrameTimes {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameTimes(Clock::time_point start) : mStart(start) {}

    // One tick of `tickUs` (`cpuUs` of CPU time) on the screen `sceneId` (-1 when there is none
    // yet), whose frame showed the view of the screen `shownId` (-1 for none: only what stands
    // over the screens, such as the hourglass).
    void Add(int32_t sceneId, int32_t shownId, int64_t tickUs, int64_t cpuUs, bool rendered,
             Clock::time_point end);
    // Package loads served in that tick: `bytes` of the game library in `us` microseconds.
    void AddLoads(int32_t sceneId, int64_t bytes, int64_t us);
    // The time from the start to the first drawn tick that showed the main menu, -1 while there
    // is none.
    int64_t GetBootUs() const { return mBootUs; }
    const std::vector<int64_t>* TicksOf(int32_t sceneId) const;
    // The table, one line per screen in the order the screens first came.
    void Print(std::FILE* out) const;
    // Forgets the ticks and loads counted so far (not the start-up's time), so that the next
    // table tells only of the ticks from now on.
    void Restart();

    // The name of a screen in the table ("" for one without a name here).
    static const char* NameOf(int32_t sceneId);

private:
    Clock::time_point mStart;
    int64_t mBootUs = -1;
    std::vector<int32_t> mOrder;
    std::map<int32_t, std::vector<int64_t>> mTicks;
    std::map<int32_t, int64_t> mLongestCpu;
    std::map<int32_t, int64_t> mDrawn;
    std::map<int32_t, int64_t> mLoadedBytes;
    std::map<int32_t, int64_t> mLoadUs;
};

// Percentile p (0-100) of sorted values by the nearest rank; 0 for none.
int64_t NearestRank(const std::vector<int64_t>& sorted, double p);
