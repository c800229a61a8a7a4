#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"

// The events of a decoded chart, every time in milliseconds from the start of the song.
// Each is a heap object owned by the SongData array that holds it.
//
// Event: a start and an end time; GetLength is end - start (0 for a vocal clap) and
// IsInInterval(t) is start <= t <= end, both ends included. GemEvent adds a value (-1 at
// creation): the lane 0..3 of an instrument gem, or the vocal track of a vocal gem (96 a
// clap, 124..127 the four vocal tracks, -1 none). Tempos, time signatures and background
// changes are instants (start = end).
class Event {
public:
    Event(int32_t start, int32_t end) : mStart(start), mEnd(end) {}
    virtual ~Event() = default;
    virtual int32_t GetLength() const { return mEnd - mStart; }
    virtual bool IsInInterval(int32_t time) const { return mStart <= time && time <= mEnd; }

    int32_t GetStartTime() const { return mStart; }
    int32_t GetEndTime() const { return mEnd; }

private:
    int32_t mStart;
    int32_t mEnd;
};

class GemEvent : public Event {
public:
    GemEvent(int32_t start, int32_t end) : Event(start, end) {}
    // The lane of an instrument gem, the track of a vocal gem.
    int32_t GetValue() const { return mValue; }

protected:
    int32_t mValue = -1;
};

class InstrumentGemEvent : public GemEvent {
public:
    InstrumentGemEvent(int32_t lane, int32_t start, int32_t end) : GemEvent(start, end) {
        mValue = lane;
    }
    int32_t GetLane() const { return mValue; }
};

class VocalGemEvent : public GemEvent {
public:
    static constexpr int32_t kClap = 96;

    VocalGemEvent(int32_t track, int32_t start, int32_t end) : GemEvent(start, end) {
        mValue = track;
    }
    // A clap has no length, whatever its end time.
    int32_t GetLength() const override { return IsVocalClap() ? 0 : Event::GetLength(); }
    int32_t GetTrack() const { return mValue; }
    bool IsVocalClap() const { return mValue == kClap; }
};

class TempoEvent : public Event {
public:
    // Microseconds per quarter note (above 0) and the time; BPM = 60,000,000 / microseconds
    // as a float.
    TempoEvent(int32_t microsecondsPerQuarter, int32_t time)
        : Event(time, time),
          mBPM(VnFixed::FromFloat(60000000.0f / static_cast<float>(microsecondsPerQuarter))) {}
    VnFixed GetBPM() const { return mBPM; }
    VnFixed GetBeatCount() const { return mBeatCount; }
    void SetBeatCount(VnFixed count) { mBeatCount = count; }
    // Doubles the BPM.
    void AdjustTempo() { mBPM = mBPM * VnFixed::FromFloat(2.0f); }

private:
    VnFixed mBPM;
    VnFixed mBeatCount = VnFixed::FromFloat(0.0f);
};

class TimeSignatureEvent : public Event {
public:
    TimeSignatureEvent(int32_t time, int32_t numerator, int32_t denominator)
        : Event(time, time), mNumerator(numerator), mDenominator(denominator) {}
    int32_t GetNumerator() const { return mNumerator; }
    int32_t GetDenominator() const { return mDenominator; }

private:
    int32_t mNumerator;
    int32_t mDenominator;
};

// An interval with the number of the chart's gems starting inside it: an overdrive phrase
// or a solo.
class GemIntervalEvent : public Event {
public:
    GemIntervalEvent(int32_t start, int32_t end) : Event(start, end) {}
    void SetGemsCount(int32_t count) { mGemsCount = count; }
    int32_t GetGemsCount() const { return mGemsCount; }

private:
    int32_t mGemsCount = 0;
};

class OverdriveEvent : public GemIntervalEvent {
public:
    OverdriveEvent(int32_t start, int32_t end) : GemIntervalEvent(start, end) {}
};

class SoloEvent : public GemIntervalEvent {
public:
    SoloEvent(int32_t start, int32_t end) : GemIntervalEvent(start, end) {}
};

class BackgroundEvent : public Event {
public:
    BackgroundEvent(int32_t backgroundId, int32_t time)
        : Event(time, time), mBackgroundId(backgroundId) {}
    int32_t GetBackgroundId() const { return mBackgroundId; }

private:
    int32_t mBackgroundId;
};
