#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class GameplayEventSender;

// The local player's score during a song: points, the current and longest streak of gem
// hits, the base multiplier that grows by one every ten hits in a row (up to the
// instrument's maximum), the overdrive multiplier, the stars earned against the song's base
// score and the progress towards the next one, and whether the band won a unison bonus.
// Every visible change is posted as a gameplay message through the event sender (score 20,
// multiplier 21, 23, 24, 28, 29, 31, streak 25, 26, stars 33, 34, overdrive resumed 30).
//
// A gem scores 25 and a sustain tick 3, times both multipliers. The multiplier shown is
// base x overdrive, or the base alone in a live band (the band's display shows the
// overdrive part there); a live band's points, base score, overdrive multiplier and star
// table are the band's.
//
// Degenerate charts never divide by zero: a base score of 0 (a chart without gems), a star
// that needs no more than the last one, or a band whose star table has no entry earns no
// star and sends no progress; success percentages of a chart with no gems or no base score
// are 0. Points and thresholds are computed in 64 bits. Main thread only.
class HitListener {
public:
    HitListener(GameplayEventSender& sender, TWTypes::Difficulty difficulty, int32_t baseScore);
    virtual ~HitListener() = default;
    HitListener(const HitListener&) = delete;
    HitListener& operator=(const HitListener&) = delete;

    virtual int32_t GetSuccessHitCount() const = 0;
    // 100 x (25 x gem hits + 3 x sustain ticks) / base score.
    virtual int32_t GetSongSuccessPercent() const = 0;
    // Gem hits x 100 / gem count.
    virtual int32_t GetGemSuccessPercent(int32_t gemCount) const = 0;
    virtual int32_t GetMaxMultiplier() const = 0;
    // The score a star count needs, in percent of the base score (-1: none).
    virtual int32_t GetRequiredRatio(TWTypes::ScoreStar star) const = 0;

    // One scored event of an instrument's player.
    void Update(TWTypes::Instruments instrument, TWTypes::Hit hit);
    void UpdateStars(int32_t points);
    void UpdateConsecutiveHits(TWTypes::Hit hit);
    void UpdateMultiplicator(TWTypes::Hit hit);
    // An instrument entered or left overdrive.
    void OnOverdrive(TWTypes::Instruments instrument, bool on);
    void OnSoloOver(TWTypes::Instruments instrument, int32_t bonus);
    // Sends the whole display state again after a pause.
    void OnResume(TWTypes::Instruments instrument);
    void OnUnisonBonusSucceed() { mUnisonBonusSucceeded = true; }
    bool IsUnisonBonusSucceeded() const { return mUnisonBonusSucceeded; }
    // Streaks, multipliers, points, stars and hit counts back to the start (the last star
    // threshold and the unison flag stay).
    void Reset();

    int32_t GetBaseMultiplier() const { return mBaseMultiplier; }
    int32_t GetOverdriveMultiplier() const { return mOverdriveMultiplier; }
    int32_t GetMaxOverdriveMultiplier() const { return mMaxOverdriveMultiplier; }
    bool IsInOverdrive() const { return mOverdriveMultiplier > 1; }
    TWTypes::ScoreStar GetStars() const { return mStars; }
    int32_t GetMaxConsecutiveHits() const { return mLongestStreak; }
    int32_t GetCurrentConsecutiveHits() const { return mCurrentStreak; }
    // The player's points, the band's in a live band.
    int32_t GetPoints() const;
    int32_t GetOwnPoints() const { return mPoints; }
    int32_t GetHitCount(TWTypes::Hit hit) const;
    int32_t GetBaseScore() const { return mBaseScore; }
    TWTypes::Difficulty GetDifficulty() const { return mDifficulty; }
    // The multiplier shown for the present state.
    int32_t GetShownMultiplier() const;

protected:
    // The shared rules of the four instruments.
    int32_t GemHitCount() const { return mHitCounts[TWTypes::kHitGem]; }
    int32_t SongSuccessPercent() const;
    int32_t GemSuccessPercent(int32_t gemCount) const;
    // The instrument's ratio alone, or the band's table in a live band.
    static int32_t RequiredRatio(TWTypes::ScoreStar star, TWTypes::Instruments instrument);

private:
    static constexpr int32_t kGemPoints = 25;
    static constexpr int32_t kSustainPoints = 3;

    void Send(TWTypes::TWApplicationMessage id, int32_t parameter);
    void SendScore(TWTypes::Instruments instrument);
    void SendStreakLight();
    static bool IsLocalInstrument(TWTypes::Instruments instrument);

    TWTypes::Difficulty mDifficulty;
    int32_t mHitCounts[4] = {};
    int32_t mBaseScore;
    GameplayEventSender* mSender;
    int32_t mLongestStreak = 0;
    int32_t mCurrentStreak = 0;
    int32_t mOverdriveMultiplier = 1;
    int32_t mMaxOverdriveMultiplier = 1;
    int32_t mBaseMultiplier = 1;
    int32_t mPoints = 0;
    // Points x 100 of the last star earned.
    int64_t mLastStarThreshold = 0;
    TWTypes::ScoreStar mStars = 0;
    bool mUnisonBonusSucceeded = false;
};
