/*
 * Builds the derived data of a decoded chart and answers the game's time queries. PostBuildProcess
 * must run after the decoder has added every event: it adjusts slow tempos, counts gems per
 * phrase, solo and lane, measures each tempo segment in beats and builds a sorted Index per event
 * array. Each query takes the binary-search path only while Usable finds its Index valid and its
 * count matching the array, and walks the array otherwise. Reset clears events and indexes
 * together.
 */
#include "songs/SongData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// floor(value) as an integer, saturated to the 32-bit range (NaN gives 0).
int32_t FloorToInt(double value) {
    // NaN fails value == value and gives 0, since converting it to an integer is undefined.
    if (!(value == value)) {
        return 0;
    }
    const double floored = std::floor(value);
    // Converting a double outside the 32-bit range is undefined, so both ends are clamped first:
    // 3e9 gives INT32_MAX, and so does the infinite quarter note of a zero BPM.
    if (floored >= 2147483647.0) {
        return INT32_MAX;
    }
    if (floored <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(floored);
}

} // namespace

SongData::SongData() = default;

SongData::~SongData() {
    Reset();
}

void SongData::SetupSongData(int32_t instrument, int32_t difficulty) {
    // PostBuildProcess compares this channel with kVocalsChannel to skip lane counting; an unknown
    // instrument gets -1 and still has its lanes counted. The difficulty is stored unchecked.
    switch (instrument) {
    case TWTypes::kGuitar:
        mMidiChannel = kGuitarChannel;
        break;
    case TWTypes::kBass:
        mMidiChannel = kBassChannel;
        break;
    case TWTypes::kDrums:
        mMidiChannel = kDrumsChannel;
        break;
    case TWTypes::kVocals:
        mMidiChannel = kVocalsChannel;
        break;
    default:
        mMidiChannel = -1;
        break;
    }
    mDifficulty = difficulty;
}

void SongData::Reset() {
    mGems.FreeMemory();
    mOverdrives.FreeMemory();
    mSolos.FreeMemory();
    mForceHoPo.FreeMemory();
    mForceNoHoPo.FreeMemory();
    mBackgrounds.FreeMemory();
    mTempos.FreeMemory();
    mTimeSignatures.FreeMemory();
    // Lane counts are zeroed because PostBuildProcess adds to them.
    for (int32_t& count : mLaneGemCounts) {
        count = 0;
    }
    mTimeDiv = 0;
    mDuration = 0;
    // Indexes are cleared with their arrays: a refilled array that reached the old count would
    // otherwise pass Usable and be searched with stale starts.
    for (Index* index : {&mOverdriveIndex, &mSoloIndex, &mForceHoPoIndex, &mForceNoHoPoIndex,
                         &mBackgroundIndex, &mTempoIndex, &mTimeSignatureIndex}) {
        *index = Index();
    }
}

void SongData::AdjustTempos() {
    const int32_t count = mTempos.GetCount();
    if (count == 0) {
        return;
    }
    // The average is a float mean of every BPM: tempos 120 and 70 average 95, below 99, so
    // AdjustTempo runs on both; 120 and 80 average 100 and nothing changes.
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        sum += mTempos.GetAt(i)->GetBPM().ToFloat();
    }
    const float average = sum / static_cast<float>(count);
    if (average < kSlowAverageBPM) {
        for (int32_t i = 0; i < count; ++i) {
            mTempos.GetAt(i)->AdjustTempo();
        }
    }
}

template <class T> void SongData::CountGemsInside(const TWArray<T>& intervals) const {
    // Every gem start in order once; each interval then counts the starts between its ends
    // by two binary searches, whatever the order of the gems or the intervals.
    std::vector<int32_t> starts(static_cast<size_t>(mGems.GetCount()));
    for (int32_t g = 0; g < mGems.GetCount(); ++g) {
        starts[static_cast<size_t>(g)] = mGems.GetAt(g)->GetStartTime();
    }
    std::sort(starts.begin(), starts.end());
    for (int32_t i = 0; i < intervals.GetCount(); ++i) {
        T* interval = intervals.GetAt(i);
        const int32_t first = interval->GetStartTime();
        const int32_t last = interval->GetEndTime();
        int32_t inside = 0;
        // Both ends are inclusive: starts 100, 200, 200, 300 and the interval 200..300 give
        // upper_bound 4 minus lower_bound 1, so 3 gems; an interval ending before it starts gets
        // 0.
        if (first <= last) {
            inside = static_cast<int32_t>(std::upper_bound(starts.begin(), starts.end(), last) -
                                          std::lower_bound(starts.begin(), starts.end(), first));
        }
        interval->SetGemsCount(inside);
    }
}

template <class T> void SongData::BuildIndex(const TWArray<T>& events, Index& index) {
    index = Index();
    const int32_t count = events.GetCount();
    index.starts.reserve(static_cast<size_t>(count));
    index.latestEnds.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Event* event = events.GetAt(i);
        const int32_t start = event->GetStartTime();
        // Equal starts are accepted; a start earlier than the one before leaves the index empty
        // and invalid, so queries on that array walk it instead.
        if (i > 0 && start < index.starts.back()) {
            index = Index();
            return;
        }
        index.starts.push_back(start);
        // latestEnds is a running maximum and so never decreases, which FirstContaining's binary
        // search needs: ends 500, 300, 800 give 500, 500, 800.
        index.latestEnds.push_back(i > 0 ? std::max(index.latestEnds.back(), event->GetEndTime())
                                         : event->GetEndTime());
    }
    // count ties the index to the array's size at build time, which Usable checks.
    index.count = count;
    index.valid = true;
}

void SongData::PostBuildProcess() {
    // Tempos are adjusted first because the beat counts below divide by the adjusted BPM; the
    // overdrive and solo counts need every gem already added.
    AdjustTempos();
    CountGemsInside(mOverdrives);
    CountGemsInside(mSolos);
    const int32_t gems = mGems.GetCount();
    // Vocal parts get no lane counts; gem values outside 0..3 are not counted, and counts add to
    // what construction or Reset left.
    if (mMidiChannel != kVocalsChannel) {
        for (int32_t g = 0; g < gems; ++g) {
            const int32_t lane = mGems.GetAt(g)->GetValue();
            if (lane >= 0 && lane < 4) {
                ++mLaneGemCounts[lane];
            }
        }
    }
    const int32_t tempos = mTempos.GetCount();
    for (int32_t i = 0; i < tempos; ++i) {
        TempoEvent* tempo = mTempos.GetAt(i);
        // A segment runs to the next tempo's start, the last one to mDuration, and the 64-bit
        // difference cannot overflow. At 120 BPM a quarter is 500 ms, so a 2000 ms segment has 4
        // beats; a segment of zero or negative length keeps the beat count it had.
        const int32_t end = i + 1 < tempos ? mTempos.GetAt(i + 1)->GetStartTime() : mDuration;
        const int64_t length = static_cast<int64_t>(end) - tempo->GetStartTime();
        if (length > 0) {
            const float quarter = (60.0f / tempo->GetBPM().ToFloat()) * 1000.0f;
            tempo->SetBeatCount(VnFixed::FromFloat(static_cast<float>(length) / quarter));
        }
    }
    // The indexes come after the counts; an array added to after this no longer matches its index
    // count and is walked.
    BuildIndex(mOverdrives, mOverdriveIndex);
    BuildIndex(mSolos, mSoloIndex);
    BuildIndex(mForceHoPo, mForceHoPoIndex);
    BuildIndex(mForceNoHoPo, mForceNoHoPoIndex);
    BuildIndex(mBackgrounds, mBackgroundIndex);
    BuildIndex(mTimeSignatures, mTimeSignatureIndex);
    BuildIndex(mTempos, mTempoIndex);
    // beatsBefore is a prefix sum kept only with a valid tempo index: beat counts 4, 8, 2 give 0,
    // 4, 12.
    if (mTempoIndex.valid) {
        mTempoIndex.beatsBefore.reserve(static_cast<size_t>(tempos));
        float beats = 0.0f;
        for (int32_t i = 0; i < tempos; ++i) {
            mTempoIndex.beatsBefore.push_back(beats);
            beats += mTempos.GetAt(i)->GetBeatCount().ToFloat();
        }
    }
}

InstrumentGemEvent* SongData::GetInstrumentGemEvent(int32_t index) const {
    if (index < 0 || index >= mGems.GetCount()) {
        return nullptr;
    }
    return dynamic_cast<InstrumentGemEvent*>(mGems.GetAt(index));
}

int32_t SongData::GetLaneGemsCount(int32_t lane) const {
    return lane >= 0 && lane < 4 ? mLaneGemCounts[lane] : 0;
}

int32_t SongData::GetHighwayAnimSyncTime() const {
    if (mHighwayAnimSyncTime != -1) {
        return mHighwayAnimSyncTime;
    }
    return mGems.GetCount() > 0 ? mGems.GetAt(0)->GetStartTime() : -1;
}

template <class T>
int32_t SongData::IndexInForce(const TWArray<T>& events, const Index& index, int32_t time) {
    const int32_t count = events.GetCount();
    // A single element needs no search: the loop below skips it and returns 0.
    if (count > 1 && Usable(events, index)) {
        // Searching from the second start puts element 0 in force even before its own start:
        // starts 0, 1000, 3000 give 1 for t = 1000 (the first start after t is at index 2) and 0
        // for t = -50. With equal starts the later one wins.
        const auto after = std::upper_bound(index.starts.begin() + 1, index.starts.end(), time);
        return static_cast<int32_t>(after - index.starts.begin()) - 1;
    }
    for (int32_t i = 1; i < count; ++i) {
        if (events.GetAt(i)->GetStartTime() > time) {
            return i - 1;
        }
    }
    // No element starts after t, so the last is in force; an empty array gives -1.
    return count - 1;
}

template <class T>
int32_t SongData::FirstContaining(const TWArray<T>& intervals, const Index& index, int32_t time) {
    if (Usable(intervals, index)) {
        // Before the first element whose latest end reaches t every interval ends earlier;
        // from it on every one starts no earlier than it does, and it holds t if any does.
        const auto reach = std::lower_bound(index.latestEnds.begin(), index.latestEnds.end(), time);
        // Example: starts 0, 100, 400 with ends 200, 150, 500 give latest ends 200, 200, 500; t =
        // 120 lands on 0, which has started, and t = 300 lands on 2, which starts at 400, so -1.
        const auto i = static_cast<size_t>(reach - index.latestEnds.begin());
        return i < index.starts.size() && index.starts[i] <= time ? static_cast<int32_t>(i) : -1;
    }
    for (int32_t i = 0; i < intervals.GetCount(); ++i) {
        if (intervals.GetAt(i)->IsInInterval(time)) {
            return i;
        }
    }
    return -1;
}

template <class T>
bool SongData::StartsInAny(const TWArray<T>& intervals, const Index& index, const Event* event) {
    // Only the event's start is tested: an event that begins before an interval and runs into it
    // is not inside.
    return event != nullptr && FirstContaining(intervals, index, event->GetStartTime()) >= 0;
}

int32_t SongData::GetHighwaySegment(int32_t time, float* beatsBefore) const {
    const int32_t n = mTempos.GetCount();
    int32_t segment = 0;
    float beats = 0.0f;
    if (n > 1 && Usable(mTempos, mTempoIndex) && !mTempoIndex.beatsBefore.empty()) {
        // lower_bound treats a start equal to t as the next segment's start, unlike IndexInForce:
        // with starts 0, 1000, 3000, t = 1000 gives segment 0 with 0 beats before, while the tempo
        // in force is 1.
        const auto at =
            std::lower_bound(mTempoIndex.starts.begin() + 1, mTempoIndex.starts.end(), time);
        segment = static_cast<int32_t>(at - mTempoIndex.starts.begin()) - 1;
        beats = mTempoIndex.beatsBefore[static_cast<size_t>(segment)];
    } else {
        // The walk adds each passed segment's beats before moving on; when no later tempo starts
        // at or after t the last segment is taken with the beats of all before it. With one tempo
        // the loop does not run: segment 0, 0 beats.
        for (int32_t i = 1; i < n; ++i) {
            if (mTempos[i]->GetStartTime() >= time) {
                segment = i - 1;
                break;
            }
            beats += mTempos[i - 1]->GetBeatCount().ToFloat();
            if (i == n - 1) {
                segment = n - 1;
            }
        }
    }
    if (beatsBefore != nullptr) {
        *beatsBefore = beats;
    }
    return segment;
}

int32_t SongData::GetTempoStartTime(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, mTempoIndex, time);
    return index >= 0 ? mTempos.GetAt(index)->GetStartTime() : 0;
}

int32_t SongData::GetIndexOfLastTempoEvent(int32_t time) const {
    return IndexInForce(mTempos, mTempoIndex, time);
}

VnFixed SongData::GetBPS(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, mTempoIndex, time);
    if (index < 0) {
        return VnFixed::FromFloat(0.0f);
    }
    // BPM over 60 in fixed point: 120 BPM gives 2 beats per second.
    return mTempos.GetAt(index)->GetBPM() / VnFixed::FromFloat(60.0f);
}

float SongData::QuarterNoteMs(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, mTempoIndex, time);
    if (index < 0) {
        return 0.0f;
    }
    return (60.0f / mTempos.GetAt(index)->GetBPM().ToFloat()) * 1000.0f;
}

int32_t SongData::Get4thNoteDuration(int32_t time) const {
    // At 140 BPM the quarter is 428.57 ms, so the fourth, eighth and sixteenth durations are 428,
    // 214 and 107 after flooring.
    return FloorToInt(QuarterNoteMs(time));
}

int32_t SongData::Get8thNoteDuration(int32_t time) const {
    return FloorToInt(static_cast<double>(QuarterNoteMs(time)) * 0.5);
}

int32_t SongData::Get16thNoteDuration(int32_t time) const {
    return FloorToInt(static_cast<double>(QuarterNoteMs(time)) * 0.25);
}

int32_t SongData::GetTimeSignature(TimeSignature which, int32_t time) const {
    const int32_t index = IndexInForce(mTimeSignatures, mTimeSignatureIndex, time);
    if (index < 0) {
        return 0;
    }
    const TimeSignatureEvent* signature = mTimeSignatures.GetAt(index);
    return which == kNumerator ? signature->GetNumerator() : signature->GetDenominator();
}

int32_t SongData::GetCurrentBackground(int32_t time) const {
    const int32_t index = IndexInForce(mBackgrounds, mBackgroundIndex, time);
    return index >= 0 ? mBackgrounds.GetAt(index)->GetBackgroundId() : -1;
}

int32_t SongData::GetNextBackgroundEventTime(int32_t time) const {
    if (Usable(mBackgrounds, mBackgroundIndex)) {
        // The index holds starts in list order, already sorted, so the first start after t there
        // is also the first in list order.
        const auto after =
            std::upper_bound(mBackgroundIndex.starts.begin(), mBackgroundIndex.starts.end(), time);
        return after != mBackgroundIndex.starts.end() ? *after : -1;
    }
    for (int32_t i = 0; i < mBackgrounds.GetCount(); ++i) {
        if (mBackgrounds.GetAt(i)->GetStartTime() > time) {
            return mBackgrounds.GetAt(i)->GetStartTime();
        }
    }
    return -1;
}

SoloEvent* SongData::GetSoloEvent(int32_t time) const {
    // A solo starting at 0 is therefore never returned for t = 0.
    if (time <= 0) {
        return nullptr;
    }
    const int32_t i = FirstContaining(mSolos, mSoloIndex, time);
    return i >= 0 ? mSolos.GetAt(i) : nullptr;
}

bool SongData::IsInSoloInterval(const GemEvent* gem) const {
    return StartsInAny(mSolos, mSoloIndex, gem);
}

bool SongData::IsInOverdriveInterval(const GemEvent* gem) const {
    return StartsInAny(mOverdrives, mOverdriveIndex, gem);
}

bool SongData::IsInForceHoPoInterval(const Event* event) const {
    return StartsInAny(mForceHoPo, mForceHoPoIndex, event);
}

bool SongData::IsInForceNoHoPoInterval(const Event* event) const {
    return StartsInAny(mForceNoHoPo, mForceNoHoPoIndex, event);
}
