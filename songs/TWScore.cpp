/*
 * Holds one player's song result, copies it field by field, and moves it to and from the 20-byte
 * wire record through WireBytes, each call taking a position and returning the next. Read stages
 * every field in locals and stores them only after the whole record has been read.
 */
#include "songs/TWScore.h"

#include "songs/wire/WireBytes.h"

// Points, accuracy, streak, stars and difficulty use -1 for unfilled; overdrive time and
// completion start at 0, so UpdateOverdriveTime raises from 0.
void TWScore::Reset() {
    mPoints = -1;
    mGemSuccessPercent = -1;
    mMaxStreak = -1;
    mStars = -1;
    mDifficulty = -1;
    mComeBackFromRed = false;
    mOverdriveOverload = false;
    mBandSavior = false;
    mInUnison = false;
    mFlawlessTeamwork = false;
    mOverdriveTime = 0;
    mSongSucceeded = false;
    mCompletePercent = 0;
}

void TWScore::Assign(const TWScore& other) {
    mPoints = other.mPoints;
    mGemSuccessPercent = other.mGemSuccessPercent;
    mMaxStreak = other.mMaxStreak;
    mStars = other.mStars;
    mDifficulty = other.mDifficulty;
    mComeBackFromRed = other.mComeBackFromRed;
    mOverdriveOverload = other.mOverdriveOverload;
    mBandSavior = other.mBandSavior;
    mInUnison = other.mInUnison;
    mFlawlessTeamwork = other.mFlawlessTeamwork;
    mOverdriveTime = other.mOverdriveTime;
    mSongSucceeded = other.mSongSucceeded;
    mCompletePercent = other.mCompletePercent;
}

// Keeps the maximum: after 1200 and then 800, the time stays 1200; a negative value never replaces
// the reset 0.
void TWScore::UpdateOverdriveTime(int32_t ms) {
    if (ms > mOverdriveTime) {
        mOverdriveTime = ms;
    }
}

// The field order fixes the offsets: the 4-byte points move pos from 0 to 4, the percent byte to
// 5, the short streak to 7, and so on up to 20.
int TWScore::Write(int8_t* buffer, int offset) const {
    int pos = WireBytes::WriteLong(buffer, offset, mPoints);
    pos = WireBytes::WriteByte(buffer, pos, mGemSuccessPercent);
    pos = WireBytes::WriteShort(buffer, pos, mMaxStreak);
    pos = WireBytes::WriteByte(buffer, pos, mStars);
    pos = WireBytes::WriteByte(buffer, pos, mDifficulty);
    pos = WireBytes::WriteBool(buffer, pos, mComeBackFromRed);
    pos = WireBytes::WriteBool(buffer, pos, mOverdriveOverload);
    pos = WireBytes::WriteBool(buffer, pos, mBandSavior);
    pos = WireBytes::WriteBool(buffer, pos, mInUnison);
    pos = WireBytes::WriteBool(buffer, pos, mFlawlessTeamwork);
    pos = WireBytes::WriteLong(buffer, pos, mOverdriveTime);
    pos = WireBytes::WriteBool(buffer, pos, mSongSucceeded);
    return WireBytes::WriteByte(buffer, pos, mCompletePercent);
}

int TWScore::Read(const int8_t* buffer, int offset, int end) {
    // Read into a zeroed copy first: a short record leaves this score untouched.
    int32_t points = 0;
    int8_t percent = 0;
    int16_t streak = 0;
    int8_t stars = 0;
    int8_t difficulty = 0;
    bool flags[5] = {};
    int32_t overdrive = 0;
    bool succeeded = false;
    int8_t complete = 0;
    int pos = WireBytes::ReadLong(buffer, offset, end, points);
    pos = WireBytes::ReadByte(buffer, pos, end, percent);
    pos = WireBytes::ReadShort(buffer, pos, end, streak);
    pos = WireBytes::ReadByte(buffer, pos, end, stars);
    pos = WireBytes::ReadByte(buffer, pos, end, difficulty);
    for (bool& flag : flags) {
        pos = WireBytes::ReadBool(buffer, pos, end, flag);
    }
    pos = WireBytes::ReadLong(buffer, pos, end, overdrive);
    pos = WireBytes::ReadBool(buffer, pos, end, succeeded);
    pos = WireBytes::ReadByte(buffer, pos, end, complete);
    // Only the final position is tested, and nothing has been stored yet, so on failure the score
    // keeps its previous values.
    if (pos == WireBytes::kFailed) {
        return WireBytes::kFailed;
    }
    // Narrow fields land in the low end of zeroed fields: they come back unsigned.
    mPoints = points;
    // A gem percent of 200 is read back as the byte -56; the unsigned cast restores 200, just as a
    // streak short of -25536 becomes 40000.
    mGemSuccessPercent = static_cast<uint8_t>(percent);
    mMaxStreak = static_cast<uint16_t>(streak);
    mStars = static_cast<uint8_t>(stars);
    mDifficulty = static_cast<uint8_t>(difficulty);
    mComeBackFromRed = flags[0];
    mOverdriveOverload = flags[1];
    mBandSavior = flags[2];
    mInUnison = flags[3];
    mFlawlessTeamwork = flags[4];
    mOverdriveTime = overdrive;
    mSongSucceeded = succeeded;
    mCompletePercent = static_cast<uint8_t>(complete);
    return pos;
}
