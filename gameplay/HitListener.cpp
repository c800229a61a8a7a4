/*
 * Counts hits, builds the score, the streak, the base and overdrive multipliers and star progress
 * for one player. Each change is posted through the shared event sender. Update is the entry point
 * for each hit: it adds points and then runs the streak update before the multiplier update. In a
 * live band the points, song base score, overdrive multiplier and star ratios are read from the
 * band's game state. OnResume re-posts the whole state after a pause, and Reset clears it for a
 * new song.
 */
#include "gameplay/HitListener.h"

#include <limits>

#include "game/TWNetworkGameState.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"

namespace {

// The sum is formed in 64 bits and clamped to the int32 range, so a large multiplied gain or bonus
// stops at the limit instead of wrapping.
int32_t SaturatedAdd(int32_t a, int64_t b) {
    const int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

} // namespace

HitListener::HitListener(GameplayEventSender& sender, TWTypes::Difficulty difficulty,
                         int32_t baseScore)
    : mDifficulty(difficulty), mBaseScore(baseScore), mSender(&sender) {}

void HitListener::Send(TWTypes::TWApplicationMessage id, int32_t parameter) {
    mSender->SendMessage(id, parameter);
}

void HitListener::SendScore(TWTypes::Instruments instrument) {
    Send(TWTypes::kMsgScoreChanged, Utilities::InstrumentMerge(mPoints, instrument));
}

bool HitListener::IsLocalInstrument(TWTypes::Instruments instrument) {
    return instrument == GameplayContext::GetLocalInstrument();
}

int32_t HitListener::GetHitCount(TWTypes::Hit hit) const {
    // The unsigned cast turns a negative hit value into a large one, so only hits 0 to 3 index the
    // table.
    return static_cast<uint32_t>(hit) < 4 ? mHitCounts[hit] : 0;
}

int32_t HitListener::GetShownMultiplier() const {
    // A live band shows only the base multiplier, while points still use both multipliers.
    return GameplayContext::IsLiveSession() ? mBaseMultiplier
                                            : mBaseMultiplier * mOverdriveMultiplier;
}

int32_t HitListener::GetPoints() const {
    // In a live band the band's total is reported instead of this player's own points.
    if (const TWNetworkGameState* band = GameplayContext::GetLiveBand()) {
        return band->GetPoints();
    }
    return mPoints;
}

void HitListener::Update(TWTypes::Instruments instrument, TWTypes::Hit hit) {
    // Hits outside 0 to 3 are ignored entirely and are neither counted nor scored.
    if (static_cast<uint32_t>(hit) >= 4) {
        return;
    }
    ++mHitCounts[hit];
    if (hit == TWTypes::kHitGem || hit == TWTypes::kSustainTick) {
        const int32_t points = hit == TWTypes::kHitGem ? kGemPoints : kSustainPoints;
        // For example, a gem at base multiplier 3 with overdrive 2 adds 6 times kGemPoints; the
        // product is computed in 64 bits before the saturating add.
        mPoints = SaturatedAdd(mPoints, int64_t{points} * mOverdriveMultiplier * mBaseMultiplier);
        SendScore(instrument);
    }
    // Order matters here: the streak is raised or cleared first, so the tenth consecutive hit
    // already sees a streak of 10 when the multiplier is updated.
    UpdateConsecutiveHits(hit);
    UpdateMultiplicator(hit);
}

void HitListener::SendStreakLight() {
    // The light shows the position within the current run of ten: a streak of 23 lights 2, and a
    // streak of 20 lights 9, which is the last light.
    const int32_t light = mCurrentStreak % 10 == 0 ? 9 : mCurrentStreak % 10 - 1;
    Send(TWTypes::kMsgStreakDigit, light);
}

void HitListener::UpdateConsecutiveHits(TWTypes::Hit hit) {
    if (TWTypes::IsSuccessHitGem(hit)) {
        ++mCurrentStreak;
        SendStreakLight();
        if (mCurrentStreak > mLongestStreak) {
            mLongestStreak = mCurrentStreak;
            Send(TWTypes::kMsgMaxStreakChanged, mLongestStreak);
        }
    } else if (TWTypes::IsFailHitGem(hit)) {
        mCurrentStreak = 0;
    }
}

void HitListener::UpdateMultiplicator(TWTypes::Hit hit) {
    if (TWTypes::IsFailHitGem(hit)) {
        mBaseMultiplier = 1;
        Send(TWTypes::kMsgMultiplierReset, GetShownMultiplier());
        return;
    }
    // The multiplier only rises on a successful gem that completes a multiple of ten in the
    // streak.
    if (!TWTypes::IsSuccessHitGem(hit) || mCurrentStreak % 10 != 0) {
        return;
    }
    const int32_t max = GetMaxMultiplier();
    // The multiplier rises by one and is capped at the maximum. With a maximum of 4, base 3 at
    // streak 30 becomes 4 and posts the maximum-reached message; base 4 at streak 40 stays put and
    // nothing is sent.
    const int32_t next = mBaseMultiplier + 1 < max ? mBaseMultiplier + 1 : max;
    if (next == mBaseMultiplier) {
        return;
    }
    mBaseMultiplier = next;
    Send(next == max ? TWTypes::kMsgMaxMultiplierReached : TWTypes::kMsgMultiplierIncreased,
         GetShownMultiplier());
}

void HitListener::UpdateStars(int32_t points) {
    // Only the next star is tested on each call, so a big jump in points gains at most one star
    // per call.
    if (mStars >= TWTypes::kMaxStars) {
        return;
    }
    const TWTypes::ScoreStar next = TWTypes::GetNextStar(mStars);
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    const int64_t base = band != nullptr ? band->GetSongBaseScore() : mBaseScore;
    const int32_t ratio = GetRequiredRatio(next);
    // No base score or no entry in the star table: nothing can be earned.
    if (base <= 0 || ratio < 0) {
        return;
    }
    // Both sides are scaled by 100 so the comparison stays in integers. With a ratio of 150 and a
    // base of 1000, 1500 points give 150000 against 150000, and the star is gained.
    const int64_t required = int64_t{ratio} * base;
    const int64_t scored = int64_t{points} * 100;
    if (scored >= required) {
        mStars = next;
        mLastStarThreshold = required;
        Send(TWTypes::kMsgStarGained, next);
        return;
    }
    // A star needing no more than the last one has no progress to show.
    if (required <= mLastStarThreshold) {
        return;
    }
    // Progress is counted in tenths of the way from the last threshold to the next one. With
    // thresholds of 100000 and 150000 and 1300 points, this gives 30000 × 10 / 50000 = 6. A value
    // below 1, including a negative one, is not sent.
    const int64_t tenths = (scored - mLastStarThreshold) * 10 / (required - mLastStarThreshold);
    if (tenths >= 1 && tenths <= 10) {
        Send(TWTypes::kMsgStarProgress, static_cast<int32_t>(tenths));
    }
}

void HitListener::OnOverdrive(TWTypes::Instruments instrument, bool on) {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (on) {
        // Outside a band, overdrive doubles the score; the highest multiplier seen is kept.
        mOverdriveMultiplier = band != nullptr ? band->GetOverdriveMultiplier() : 2;
        if (mOverdriveMultiplier > mMaxOverdriveMultiplier) {
            mMaxOverdriveMultiplier = mOverdriveMultiplier;
        }
    } else {
        mOverdriveMultiplier = band != nullptr ? band->GetOverdriveMultiplier() : 1;
    }
    // The multiplier changes for any instrument, but only the local instrument's change is shown.
    if (IsLocalInstrument(instrument)) {
        Send(on ? TWTypes::kMsgOverdriveMultiplierOn : TWTypes::kMsgOverdriveMultiplierOff,
             GetShownMultiplier());
    }
}

void HitListener::OnSoloOver(TWTypes::Instruments instrument, int32_t bonus) {
    // A solo bonus is added as it is, with no multiplier applied.
    mPoints = SaturatedAdd(mPoints, bonus);
    SendScore(instrument);
}

void HitListener::OnResume(TWTypes::Instruments instrument) {
    // After a resume, the score, stars, multiplier, streak light and overdrive are all posted
    // again so the display matches the kept state.
    SendScore(instrument);
    UpdateStars(GetPoints());
    if (mBaseMultiplier > 1) {
        if (mBaseMultiplier == GetMaxMultiplier()) {
            Send(TWTypes::kMsgStreakDigit, 9);
            Send(TWTypes::kMsgMaxMultiplierReached, GetShownMultiplier());
        } else {
            Send(TWTypes::kMsgMultiplierIncreased, GetShownMultiplier());
        }
    }
    if (mCurrentStreak > 0) {
        SendStreakLight();
    }
    if (mCurrentStreak > mLongestStreak) {
        mLongestStreak = mCurrentStreak;
        Send(TWTypes::kMsgMaxStreakChanged, mLongestStreak);
    }
    if (mOverdriveMultiplier == 2) {
        Send(TWTypes::kMsgOverdriveResumed, instrument);
    }
    Send(TWTypes::kMsgMultiplierRestored, GetShownMultiplier());
}

void HitListener::Reset() {
    mCurrentStreak = 0;
    mLongestStreak = 0;
    mBaseMultiplier = 1;
    mPoints = 0;
    mOverdriveMultiplier = 1;
    mMaxOverdriveMultiplier = 1;
    mStars = 0;
    for (int32_t& count : mHitCounts) {
        count = 0;
    }
}

int32_t HitListener::SongSuccessPercent() const {
    if (mBaseScore <= 0) {
        return 0;
    }
    const int64_t scored = int64_t{kGemPoints} * mHitCounts[TWTypes::kHitGem] +
                           int64_t{kSustainPoints} * mHitCounts[TWTypes::kSustainTick];
    // Only unmultiplied gem and sustain points are counted here. For example, hits worth 1000 base
    // points on a base score of 2000 give 50.
    return static_cast<int32_t>(scored * 100 / mBaseScore);
}

int32_t HitListener::GemSuccessPercent(int32_t gemCount) const {
    if (gemCount <= 0) {
        return 0;
    }
    // The result is truncated: 45 gems hit out of 60 gives 75.
    return static_cast<int32_t>(int64_t{GemHitCount()} * 100 / gemCount);
}

int32_t HitListener::RequiredRatio(TWTypes::ScoreStar star, TWTypes::Instruments instrument) {
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (band == nullptr) {
        return TWUtils::GetRequiredRatio(star, instrument);
    }
    // A live band's star ratio also depends on its player count and on whether bass is assigned.
    const TWUtils::LiveBand live = {band->GetPlayerCount(),
                                    band->IsInstrumentAssigned(TWTypes::kBass)};
    return TWUtils::GetRequiredRatio(star, instrument, &live);
}
