#pragma once

#include <cstdint>

class GameplayEventSender;
class SongData;

// Follows the chart's overdrive phrases as their gems are hit or missed. This form follows
// none: no phrase completes and no gem counts as an overdrive gem. Main thread only.
class OverdriveIntervalMonitor {
public:
    enum OverdriveIntervalEvent : int32_t { kGemHit = 0, kFailed = 1, kGemMissed = 2 };

    OverdriveIntervalMonitor() = default;
    virtual ~OverdriveIntervalMonitor() = default;
    OverdriveIntervalMonitor(const OverdriveIntervalMonitor&) = delete;
    OverdriveIntervalMonitor& operator=(const OverdriveIntervalMonitor&) = delete;

    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    void Initialize(const SongData&) {}
    void MonitorIntervals(int32_t, OverdriveIntervalEvent) {}
    bool IsOverdriveIntervalValid(int32_t) const { return false; }
    void Reset() {}
    void Unload() { mSender = nullptr; }
    void OnDelete() {}

private:
    GameplayEventSender* mSender = nullptr;
};
