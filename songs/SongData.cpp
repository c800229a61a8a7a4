#include "songs/SongData.h"

#include <cmath>
#include <cstdint>

namespace {

// floor(value) as an integer, saturated to the 32-bit range (NaN gives 0).
int32_t FloorToInt(double value) {
    if (!(value == value)) {
        return 0;
    }
    const double floored = std::floor(value);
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
    for (int32_t& count : mLaneGemCounts) {
        count = 0;
    }
    mTimeDiv = 0;
    mDuration = 0;
}

void SongData::AdjustTempos() {
    const int32_t count = mTempos.GetCount();
    if (count == 0) {
        return;
    }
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
    for (int32_t i = 0; i < intervals.GetCount(); ++i) {
        T* interval = intervals.GetAt(i);
        int32_t inside = 0;
        for (int32_t g = 0; g < mGems.GetCount(); ++g) {
            inside += interval->IsInInterval(mGems.GetAt(g)->GetStartTime()) ? 1 : 0;
        }
        interval->SetGemsCount(inside);
    }
}

void SongData::PostBuildProcess() {
    AdjustTempos();
    CountGemsInside(mOverdrives);
    CountGemsInside(mSolos);
    const int32_t gems = mGems.GetCount();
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
        const int32_t end = i + 1 < tempos ? mTempos.GetAt(i + 1)->GetStartTime() : mDuration;
        const int64_t length = static_cast<int64_t>(end) - tempo->GetStartTime();
        if (length > 0) {
            const float quarter = (60.0f / tempo->GetBPM().ToFloat()) * 1000.0f;
            tempo->SetBeatCount(VnFixed::FromFloat(static_cast<float>(length) / quarter));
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

template <class T> int32_t SongData::IndexInForce(const TWArray<T>& events, int32_t time) {
    const int32_t count = events.GetCount();
    for (int32_t i = 1; i < count; ++i) {
        if (events.GetAt(i)->GetStartTime() > time) {
            return i - 1;
        }
    }
    return count - 1;
}

template <class T>
bool SongData::StartsInAny(const TWArray<T>& intervals, const Event* event) {
    if (event == nullptr) {
        return false;
    }
    const int32_t start = event->GetStartTime();
    for (int32_t i = 0; i < intervals.GetCount(); ++i) {
        if (intervals.GetAt(i)->IsInInterval(start)) {
            return true;
        }
    }
    return false;
}

int32_t SongData::GetTempoStartTime(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, time);
    return index >= 0 ? mTempos.GetAt(index)->GetStartTime() : 0;
}

int32_t SongData::GetIndexOfLastTempoEvent(int32_t time) const {
    return IndexInForce(mTempos, time);
}

VnFixed SongData::GetBPS(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, time);
    if (index < 0) {
        return VnFixed::FromFloat(0.0f);
    }
    return mTempos.GetAt(index)->GetBPM() / VnFixed::FromFloat(60.0f);
}

float SongData::QuarterNoteMs(int32_t time) const {
    const int32_t index = IndexInForce(mTempos, time);
    if (index < 0) {
        return 0.0f;
    }
    return (60.0f / mTempos.GetAt(index)->GetBPM().ToFloat()) * 1000.0f;
}

int32_t SongData::Get4thNoteDuration(int32_t time) const {
    return FloorToInt(QuarterNoteMs(time));
}

int32_t SongData::Get8thNoteDuration(int32_t time) const {
    return FloorToInt(static_cast<double>(QuarterNoteMs(time)) * 0.5);
}

int32_t SongData::Get16thNoteDuration(int32_t time) const {
    return FloorToInt(static_cast<double>(QuarterNoteMs(time)) * 0.25);
}

int32_t SongData::GetTimeSignature(TimeSignature which, int32_t time) const {
    const int32_t index = IndexInForce(mTimeSignatures, time);
    if (index < 0) {
        return 0;
    }
    const TimeSignatureEvent* signature = mTimeSignatures.GetAt(index);
    return which == kNumerator ? signature->GetNumerator() : signature->GetDenominator();
}

int32_t SongData::GetCurrentBackground(int32_t time) const {
    const int32_t index = IndexInForce(mBackgrounds, time);
    return index >= 0 ? mBackgrounds.GetAt(index)->GetBackgroundId() : -1;
}

int32_t SongData::GetNextBackgroundEventTime(int32_t time) const {
    for (int32_t i = 0; i < mBackgrounds.GetCount(); ++i) {
        if (mBackgrounds.GetAt(i)->GetStartTime() > time) {
            return mBackgrounds.GetAt(i)->GetStartTime();
        }
    }
    return -1;
}

SoloEvent* SongData::GetSoloEvent(int32_t time) const {
    if (time <= 0) {
        return nullptr;
    }
    for (int32_t i = 0; i < mSolos.GetCount(); ++i) {
        if (mSolos.GetAt(i)->IsInInterval(time)) {
            return mSolos.GetAt(i);
        }
    }
    return nullptr;
}

bool SongData::IsInSoloInterval(const GemEvent* gem) const {
    return StartsInAny(mSolos, gem);
}

bool SongData::IsInOverdriveInterval(const GemEvent* gem) const {
    return StartsInAny(mOverdrives, gem);
}

bool SongData::IsInForceHoPoInterval(const Event* event) const {
    return StartsInAny(mForceHoPo, event);
}

bool SongData::IsInForceNoHoPoInterval(const Event* event) const {
    return StartsInAny(mForceNoHoPo, event);
}
