/*
 * Keeps the lifetime results in fixed arrays indexed by song, instrument and difficulty, raised by
 * the update calls and read by the profile screens. Every query and update checks its index first
 * and answers a neutral value when it is out of range. Write and Read walk the arrays in one fixed
 * order, which is the segment layout, so their loops must change together. The best score's title
 * and the tour figures come from the profile context, the achievement count from the rewards
 * instance.
 */
#include "game/Statistics.h"

#include "game/Rewards.h"
#include "game/Utilities.h"
#include "game/popups/ProfileContext.h"
#include "songs/FileSegmentStream.h"

namespace {

// The first index of the largest count, -1 when that count is 0.
int32_t MostCounted(const int32_t* counts, int count) {
    // Utilities::FindMaxValueIndex picks the index; a table whose largest count is 0 gives -1,
    // e.g. {0, 3, 1} gives 1 and {0, 0, 0} gives -1.
    const int index = Utilities::FindMaxValueIndex(counts, count);
    return counts[index] != 0 ? index : -1;
}

} // namespace

Statistics::Statistics() {
    // The arrays have no initialisers, so Reset fills them; Read keeps these values when the
    // segment is invalid.
    Reset();
}

void Statistics::Reset() {
    for (int32_t s = 0; s < TWTypes::kSongCount; ++s) {
        for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
            mBestScores[s][i] = 0;
        }
        mBestStars[s] = 0;
        mBestSongScores[s] = 0;
    }
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mLongestStreaks[i] = 0;
        mInstrumentCounts[i] = 0;
    }
    for (int32_t d = 0; d < TWTypes::kDifficultyCount; ++d) {
        mDifficultyCounts[d] = 0;
    }
    mBestScoreTitle = String();
}

int32_t Statistics::GetBestScore(TWTypes::SongId song, int32_t instrument) const {
    return TWTypes::IsValidSong(song) && TWTypes::IsValidInstrument(instrument)
               ? mBestScores[song][instrument]
               : 0;
}

int32_t Statistics::GetBestScoreOnSong(TWTypes::SongId song) const {
    return TWTypes::IsValidSong(song) ? mBestSongScores[song] : 0;
}

TWTypes::ScoreStar Statistics::GetBestScoreStarsOnSong(TWTypes::SongId song) const {
    return TWTypes::IsValidSong(song) ? mBestStars[song] : 0;
}

int32_t Statistics::GetLongestNoteStreak(int32_t instrument) const {
    return TWTypes::IsValidInstrument(instrument) ? mLongestStreaks[instrument] : 0;
}

int32_t Statistics::GetInstrumentPlayCount(int32_t instrument) const {
    return TWTypes::IsValidInstrument(instrument) ? mInstrumentCounts[instrument] : 0;
}

int32_t Statistics::GetDifficultyChoiceCount(int32_t difficulty) const {
    return TWTypes::IsValidDifficulty(difficulty) ? mDifficultyCounts[difficulty] : 0;
}

void Statistics::IncreaseFavoriteInstrumentCount(int32_t instrument) {
    if (TWTypes::IsValidInstrument(instrument)) {
        ++mInstrumentCounts[instrument];
    }
}

void Statistics::IncreaseDifficultyChoiceCount(int32_t difficulty) {
    if (TWTypes::IsValidDifficulty(difficulty)) {
        ++mDifficultyCounts[difficulty];
    }
}

bool Statistics::UpdateBestScore(int32_t score, TWTypes::SongId song, int32_t instrument,
                                 TWTypes::ScoreStar stars) {
    // A score equal to the stored best returns false, so replaying for the same score leaves stars
    // and title alone.
    if (!TWTypes::IsValidSong(song) || !TWTypes::IsValidInstrument(instrument) ||
        mBestScores[song][instrument] >= score) {
        return false;
    }
    mBestScores[song][instrument] = score;
    // The song's best is the maximum over its instruments, so only a higher score replaces it and
    // its stars.
    if (score > mBestSongScores[song]) {
        mBestSongScores[song] = score;
        mBestStars[song] = stars;
    }
    // Scans the whole table after storing, so the title changes whenever this score equals the
    // highest of all, ties included: two pairs at 9000 leave the title of whichever was updated
    // last.
    int32_t highest = 0;
    for (const auto& scores : mBestScores) {
        for (const int32_t each : scores) {
            highest = each > highest ? each : highest;
        }
    }
    if (highest == score) {
        String title;
        String band;
        if (ProfileContext::Get()->GetSongTitle(song, title, band)) {
            mBestScoreTitle = title + u" - " + band;
        } else {
            mBestScoreTitle = String();
        }
    }
    return true;
}

bool Statistics::UpdateLongestNoteStreak(int32_t streak, int32_t instrument) {
    if (!TWTypes::IsValidInstrument(instrument) || streak <= mLongestStreaks[instrument]) {
        return false;
    }
    mLongestStreaks[instrument] = streak;
    return true;
}

int32_t Statistics::GetBestInstrumentForSong(TWTypes::SongId song) const {
    if (!TWTypes::IsValidSong(song)) {
        return -1;
    }
    int32_t best = -1;
    // The threshold starts at 0 and the test is strict, so zero scores choose nothing and ties
    // keep the lower instrument: {0, 500, 500, 0} gives 1.
    int32_t threshold = 0;
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        if (mBestScores[song][i] > threshold) {
            threshold = mBestScores[song][i];
            best = i;
        }
    }
    return best;
}

TWTypes::SongId Statistics::GetBestSong() const {
    TWTypes::SongId best = -1;
    // Same strict scan over every pair, so the earliest song keeps a tied top score.
    int32_t threshold = 0;
    for (int32_t s = 0; s < TWTypes::kSongCount; ++s) {
        for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
            if (mBestScores[s][i] > threshold) {
                threshold = mBestScores[s][i];
                best = s;
            }
        }
    }
    return best;
}

int32_t Statistics::GetFavoriteInstrument() const {
    return MostCounted(mInstrumentCounts, TWTypes::kInstrumentCount);
}

int32_t Statistics::GetAverageDifficulty() const {
    return MostCounted(mDifficultyCounts, TWTypes::kDifficultyCount);
}

TWTypes::Ranking Statistics::GetObsessionLevel() const {
    int32_t scored = 0;
    for (const auto& scores : mBestScores) {
        for (const int32_t each : scores) {
            scored += each > 0 ? 1 : 0;
        }
    }
    // Counts scored pairs, not points: 40 pairs with any score give 3, 150 give 1.
    if (scored >= 300) {
        return 0;
    }
    if (scored >= 150) {
        return 1;
    }
    if (scored >= 75) {
        return 2;
    }
    if (scored >= 30) {
        return 3;
    }
    return scored >= 1 ? 4 : -1;
}

int32_t Statistics::GetCircuitCompletionRatio() const {
    const ProfileContext& context = *ProfileContext::Get();
    const int32_t events = context.GetEventCount();
    if (events <= 0) {
        return 0;
    }
    // The product is formed in 64 bits so a large completed count times 100 cannot wrap; 7 of 20
    // events gives 700 / 20 = 35, truncated.
    return static_cast<int32_t>(static_cast<int64_t>(context.GetCompletedEventCount()) * 100 /
                                events);
}

int32_t Statistics::GetCompletedAchievementCount() const {
    const Rewards* rewards = Rewards::Get();
    return rewards != nullptr ? rewards->GetCompletedAchievementCount() : 0;
}

void Statistics::Write(FileSegmentStream* segment) const {
    for (int32_t s = 0; s < TWTypes::kSongCount; ++s) {
        for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
            segment->WriteLong(mBestScores[s][i]);
        }
        segment->WriteLong(mBestSongScores[s]);
        segment->WriteByte(static_cast<int8_t>(mBestStars[s]));
    }
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        segment->WriteLong(mLongestStreaks[i]);
        segment->WriteLong(mInstrumentCounts[i]);
    }
    for (int32_t d = 0; d < TWTypes::kDifficultyCount; ++d) {
        segment->WriteLong(mDifficultyCounts[d]);
    }
    segment->WritePaddedString(mBestScoreTitle, kTitleCapacity);
    // Marked valid only after every field is written; Read skips a segment without this mark.
    segment->SetValidDataFlag(true);
}

void Statistics::Read(FileSegmentStream* segment) {
    // An invalid segment leaves the current values, which on a fresh instance are the Reset
    // defaults.
    if (!segment->HasValidData()) {
        return;
    }
    for (int32_t s = 0; s < TWTypes::kSongCount; ++s) {
        for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
            mBestScores[s][i] = segment->ReadLong();
        }
        mBestSongScores[s] = segment->ReadLong();
        const int8_t stars = segment->ReadByte();
        // Stars outside 0 to kMaxStars read as 0; scores and counts are taken as stored.
        mBestStars[s] = stars >= 0 && stars <= TWTypes::kMaxStars ? stars : 0;
    }
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mLongestStreaks[i] = segment->ReadLong();
        mInstrumentCounts[i] = segment->ReadLong();
    }
    for (int32_t d = 0; d < TWTypes::kDifficultyCount; ++d) {
        mDifficultyCounts[d] = segment->ReadLong();
    }
    // Same capacity as Write, so the title field spans the same bytes in both directions.
    mBestScoreTitle = segment->ReadPaddedString(kTitleCapacity);
}
