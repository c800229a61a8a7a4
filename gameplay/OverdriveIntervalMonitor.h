#pragma once

#include <cstdint>

class GameplayEventSender;
class OverdriveEvent;
class SongData;

// One overdrive phrase of the chart and the player's progress in it: the gems hit so far,
// or -1 once it is broken. Hitting every gem of the phrase completes it.
class OverdriveInterval {
public:
    enum OverdriveIntervalEvent : int32_t { kGemHit = 0, kFailed = 1, kGemMissed = 2 };

    explicit OverdriveInterval(const OverdriveEvent* phrase = nullptr) : mPhrase(phrase) {}
    virtual ~OverdriveInterval() = default;

    void SetPhrase(const OverdriveEvent* phrase) { mPhrase = phrase; }
    void Reset() { mProgress = 0; }
    bool IsInInterval(int32_t time) const;
    bool IsValid() const { return mProgress >= 0; }
    int32_t GetProgress() const { return mProgress; }
    // Nothing once broken or complete. Otherwise, first PhraseStarted (39) at progress 0;
    // a wrong tap, failure, passed or unplayable gem breaks it (PhraseBroken, 40, with the
    // phrase's end time); a hit counts, and the last gem completes it (PhraseCompleted, 41).
    void OnEvent(OverdriveIntervalEvent event, GameplayEventSender* sender);

private:
    const OverdriveEvent* mPhrase;
    int32_t mProgress = 0;
};

// The chart's overdrive phrases (the first 25) and the player's progress in each. Made once
// by Initialize (the phrases live in a fixed table, nothing is allocated during play).
// Main thread only.
class OverdriveIntervalMonitor {
public:
    using OverdriveIntervalEvent = OverdriveInterval::OverdriveIntervalEvent;
    static constexpr OverdriveIntervalEvent kGemHit = OverdriveInterval::kGemHit;
    static constexpr OverdriveIntervalEvent kFailed = OverdriveInterval::kFailed;
    static constexpr OverdriveIntervalEvent kGemMissed = OverdriveInterval::kGemMissed;
    static constexpr int32_t kCapacity = 25;

    OverdriveIntervalMonitor() = default;
    virtual ~OverdriveIntervalMonitor() = default;
    OverdriveIntervalMonitor(const OverdriveIntervalMonitor&) = delete;
    OverdriveIntervalMonitor& operator=(const OverdriveIntervalMonitor&) = delete;

    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    // Only the first call takes the chart's phrases.
    void Initialize(const SongData& chart);
    // The first phrase containing the time receives the event.
    void MonitorIntervals(int32_t time, OverdriveIntervalEvent event);
    // Whether the first phrase containing the time is not broken (false when none does).
    bool IsOverdriveIntervalValid(int32_t time) const;
    void Reset();
    void Unload() { mSender = nullptr; }
    void OnDelete();
    int32_t GetIntervalCount() const { return mCount; }

private:
    const OverdriveInterval* Find(int32_t time) const;

    GameplayEventSender* mSender = nullptr;
    OverdriveInterval mIntervals[kCapacity];
    int32_t mCount = 0;
    bool mInitialized = false;
};
