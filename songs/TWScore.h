#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

// One player's result for one song: points, accuracy, streak, stars, difficulty, five band
// achievements, the longest overdrive and how much of the song was played. A score whose
// points are -1 has not been filled; the sessions use exactly that test.
//
// Local bands exchange scores in a 20-byte little-endian form (offsets): points 0 (int32),
// gem success percent 4 (1 byte), max streak 5 (2 bytes), stars 7, difficulty 8 (1 byte
// each), the five flags 9-13 (1 or 0), overdrive time 14 (int32), success 18 (1 or 0),
// completion percent 19 (1 byte). Narrow fields come back unsigned (an empty -1 star count
// arrives as 255, a max streak of 70000 as 4464); points and overdrive time keep their sign.
class TWScore {
public:
    static constexpr int kWireSize = 20;

    TWScore() { Reset(); }
    virtual ~TWScore() = default;

    // Back to the empty score: numbers -1, flags false, overdrive time and completion 0.
    void Reset();
    void Assign(const TWScore& other);

    int32_t GetPoints() const { return mPoints; }
    void SetPoints(int32_t points) { mPoints = points; }
    int32_t GetGemSuccessPercent() const { return mGemSuccessPercent; }
    void SetGemSuccessPercent(int32_t percent) { mGemSuccessPercent = percent; }
    int32_t GetMaxStreak() const { return mMaxStreak; }
    void SetMaxStreak(int32_t streak) { mMaxStreak = streak; }
    TWTypes::ScoreStar GetStars() const { return mStars; }
    void SetStars(TWTypes::ScoreStar stars) { mStars = stars; }
    int32_t GetDifficulty() const { return mDifficulty; }
    void SetDifficulty(int32_t difficulty) { mDifficulty = difficulty; }
    bool IsComeBackFromRedAttained() const { return mComeBackFromRed; }
    void SetComeBackFromRed(bool on) { mComeBackFromRed = on; }
    bool IsOverdriveOverloadAttained() const { return mOverdriveOverload; }
    void SetOverdriveOverload(bool on) { mOverdriveOverload = on; }
    bool IsBandSaviorAttained() const { return mBandSavior; }
    void SetBandSavior(bool on) { mBandSavior = on; }
    bool IsInUnisonAttained() const { return mInUnison; }
    void SetInUnison(bool on) { mInUnison = on; }
    bool IsFlawlessTeamworkAttained() const { return mFlawlessTeamwork; }
    void SetFlawlessTeamwork(bool on) { mFlawlessTeamwork = on; }
    bool IsSongSucceeded() const { return mSongSucceeded; }
    void SetSongSucceeded(bool on) { mSongSucceeded = on; }
    int32_t GetSongDurationCompletePercent() const { return mCompletePercent; }
    void SetSongDurationCompletePercent(int32_t percent) { mCompletePercent = percent; }
    // The longest single overdrive in milliseconds; only ever raised.
    int32_t GetOverdriveTime() const { return mOverdriveTime; }
    void UpdateOverdriveTime(int32_t ms);

    // Writes the 20-byte form at offset and returns offset + 20; a null buffer only measures.
    int Write(int8_t* buffer, int offset) const;
    // Reads the 20-byte form at offset, given the end of the data, into a zeroed score and
    // returns offset + 20. A record cut short by the end (or a failed offset) returns
    // WireBytes::kFailed and leaves the score as it was.
    int Read(const int8_t* buffer, int offset, int end);

private:
    int32_t mPoints;
    int32_t mGemSuccessPercent;
    int32_t mMaxStreak;
    TWTypes::ScoreStar mStars;
    int32_t mDifficulty;
    bool mComeBackFromRed;
    bool mOverdriveOverload;
    bool mBandSavior;
    bool mInUnison;
    bool mFlawlessTeamwork;
    int32_t mOverdriveTime;
    bool mSongSucceeded;
    int32_t mCompletePercent;
};
