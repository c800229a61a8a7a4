#pragma once

#include <cstdint>
#include <vector>

#include "framework/FixedPoint.h"
#include "songs/Event.h"
#include "songs/TWArray.h"
#include "songs/TWTypes.h"

// The decoded chart of one song for one instrument and one difficulty: the gems, overdrive
// phrases, solos, forced and forbidden hammer-on intervals, venue background changes, the
// tempo map and the time signatures, every time in ms from the start of the song. The game
// scene creates one, chooses the part (SetupSongData), has the MIDI decoder fill it and
// then queries it every frame. It owns every event it is given and deletes them in Reset.
//
// The element "in force" at t (tempos, time signatures, backgrounds): walking from the
// second element, the one just before the first element starting after t; the last one
// when none starts after t; so the first is in force even before its own start. Queries on
// an empty array answer 0 (or -1 for indexes and times that name no element) and never fail.
//
// Note lengths come from the BPM in force (after PostBuildProcess's doubling of slow
// charts) in single precision: (60 / BPM) x 1000, halved or quartered in double precision
// for eighths and sixteenths, then floored. Main thread only.
//
// PostBuildProcess also indexes every array whose starts run in time order (as the decoder
// adds them): the queries then search in log time, so a chart of any size is processed and
// played in time proportional to its events. An array changed since, or out of order, is
// walked as described above, with the same answers.
class SongData {
public:
    enum TimeSignature : int32_t { kNumerator = 0, kDenominator = 1 };
    // The MIDI channel of each part.
    static constexpr int32_t kDrumsChannel = 0;
    static constexpr int32_t kBassChannel = 1;
    static constexpr int32_t kGuitarChannel = 2;
    static constexpr int32_t kVocalsChannel = 3;
    // Charts whose average tempo is below this have every tempo doubled.
    static constexpr float kSlowAverageBPM = 99.0f;

    SongData();
    virtual ~SongData();
    SongData(const SongData&) = delete;
    SongData& operator=(const SongData&) = delete;

    // The part's MIDI channel from the instrument (guitar 2, bass 1, drums 0, vocals 3,
    // -1 otherwise) and the difficulty.
    void SetupSongData(int32_t instrument, int32_t difficulty);
    // Deletes every event (the arrays keep their room) and zeroes the lane counts, the time
    // division and the duration; channel, difficulty and sync time stay.
    void Reset();
    void OnDelete() { Reset(); }

    void SetTimeDiv(int32_t ticksPerQuarter) { mTimeDiv = ticksPerQuarter; }
    int32_t GetTimeDiv() const { return mTimeDiv; }
    void SetDuration(int32_t ms) { mDuration = ms; }
    void SetHighwayAnimSyncTime(int32_t ms) { mHighwayAnimSyncTime = ms; }
    int32_t GetMidiChannel() const { return mMidiChannel; }
    int32_t GetDifficulty() const { return mDifficulty; }

    void AddGem(GemEvent* gem) { mGems.Add(gem); }
    void AddOverdriveInterval(OverdriveEvent* event) { mOverdrives.Add(event); }
    void AddSoloInterval(SoloEvent* event) { mSolos.Add(event); }
    void AddForceHoPoInterval(Event* event) { mForceHoPo.Add(event); }
    void AddForceNoHoPoInterval(Event* event) { mForceNoHoPo.Add(event); }
    void AddBackgroundEvent(BackgroundEvent* event) { mBackgrounds.Add(event); }
    void AddTempo(TempoEvent* event) { mTempos.Add(event); }
    void AddTimeSignature(TimeSignatureEvent* event) { mTimeSignatures.Add(event); }

    // The derived values: tempo doubling, gems per overdrive phrase and solo, gems per lane,
    // beats per tempo segment.
    void PostBuildProcess();

    int32_t GetDuration() const { return mDuration; }
    int32_t GetGemCount() const { return mGems.GetCount(); }
    const TWArray<GemEvent>& GetGemsArray() const { return mGems; }
    // The gem at an index below the count (an instrument gem on an instrument part).
    InstrumentGemEvent* GetInstrumentGemEvent(int32_t index) const;
    // The gem count of a lane 0..3; 0 otherwise.
    int32_t GetLaneGemsCount(int32_t lane) const;
    const TWArray<TempoEvent>& GetTemposArray() const { return mTempos; }
    const TWArray<OverdriveEvent>& GetOverdriveArray() const { return mOverdrives; }
    const TWArray<SoloEvent>& GetSoloArray() const { return mSolos; }
    const TWArray<Event>& GetForceHoPoArray() const { return mForceHoPo; }
    const TWArray<Event>& GetForceNoHoPoArray() const { return mForceNoHoPo; }
    const TWArray<BackgroundEvent>& GetBackgroundArray() const { return mBackgrounds; }
    const TWArray<TimeSignatureEvent>& GetTimeSignatureArray() const { return mTimeSignatures; }
    // The sync time, or the first gem's start when the chart has none (-1 without gems).
    int32_t GetHighwayAnimSyncTime() const;

    int32_t GetTempoStartTime(int32_t time) const;
    // -1 for a chart without tempos.
    int32_t GetIndexOfLastTempoEvent(int32_t time) const;
    VnFixed GetBPS(int32_t time) const;
    int32_t Get4thNoteDuration(int32_t time) const;
    int32_t Get8thNoteDuration(int32_t time) const;
    int32_t Get16thNoteDuration(int32_t time) const;
    int32_t GetTimeSignature(TimeSignature which, int32_t time) const;
    int32_t GetBeatsPerMeasure(int32_t time) const { return GetTimeSignature(kNumerator, time); }
    int32_t GetMeasureBeatUnit(int32_t time) const { return GetTimeSignature(kDenominator, time); }
    // -1 without background events.
    int32_t GetCurrentBackground(int32_t time) const;
    // The start of the first background event, in list order, starting after t; -1 if none.
    int32_t GetNextBackgroundEventTime(int32_t time) const;
    // Null for t <= 0; otherwise the first solo containing t, or null.
    SoloEvent* GetSoloEvent(int32_t time) const;
    bool IsInSoloInterval(const GemEvent* gem) const;
    bool IsInOverdriveInterval(const GemEvent* gem) const;
    bool IsInForceHoPoInterval(const Event* event) const;
    bool IsInForceNoHoPoInterval(const Event* event) const;
    // The tempo segment the highway measures t in: the tempo before the first one (from the
    // second) starting at or after t, the last one when none does, 0 without tempos; with
    // the beat counts of the segments before it summed in order.
    int32_t GetHighwaySegment(int32_t time, float* beatsBefore) const;

private:
    // The starts of an array in time order and, for each element, the latest end among it
    // and those before it; valid while the array still holds `count` elements.
    struct Index {
        bool valid = false;
        int32_t count = 0;
        std::vector<int32_t> starts;
        std::vector<int32_t> latestEnds;
        // Beats of the tempo segments before each tempo, summed in order (tempos only).
        std::vector<float> beatsBefore;
    };
    // Index of the element in force at t; -1 for an empty array.
    template <class T>
    static int32_t IndexInForce(const TWArray<T>& events, const Index& index, int32_t time);
    template <class T>
    static bool StartsInAny(const TWArray<T>& intervals, const Index& index, const Event* event);
    // Sets each interval's count of gems starting inside it.
    template <class T> void CountGemsInside(const TWArray<T>& intervals) const;
    // (60 / BPM) x 1000 in single precision, for the tempo in force; 0 without tempos.
    float QuarterNoteMs(int32_t time) const;
    void AdjustTempos();

    template <class T> static void BuildIndex(const TWArray<T>& events, Index& index);
    template <class T> static bool Usable(const TWArray<T>& events, const Index& index) {
        return index.valid && index.count == events.GetCount();
    }
    // The first interval, in list order, containing t; -1 if none.
    template <class T>
    static int32_t FirstContaining(const TWArray<T>& intervals, const Index& index, int32_t time);

    TWArray<GemEvent> mGems;
    int32_t mLaneGemCounts[4] = {};
    TWArray<OverdriveEvent> mOverdrives;
    TWArray<SoloEvent> mSolos;
    TWArray<Event> mForceHoPo;
    TWArray<Event> mForceNoHoPo;
    TWArray<BackgroundEvent> mBackgrounds;
    TWArray<TempoEvent> mTempos;
    TWArray<TimeSignatureEvent> mTimeSignatures;
    int32_t mMidiChannel = kGuitarChannel;
    int32_t mDifficulty = TWTypes::kEasy;
    int32_t mTimeDiv = 0;
    int32_t mDuration = 0;
    int32_t mHighwayAnimSyncTime = -1;
    Index mOverdriveIndex;
    Index mSoloIndex;
    Index mForceHoPoIndex;
    Index mForceNoHoPoIndex;
    Index mBackgroundIndex;
    Index mTempoIndex;
    Index mTimeSignatureIndex;
};
