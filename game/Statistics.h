#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"
#include "songs/TWTypes.h"

class FileSegmentStream;

// The player's lifetime results, kept in save segment 1 (6028 bytes, big-endian):
//   21 x song (0-255): best score on guitar, bass, drums, vocals, the song's best (longs),
//   its stars (byte); 5376: per instrument the longest note streak and the play count
//   (longs); 5408: choice counts of easy, medium, hard (longs); 5420: the best score title,
//   a padded string of capacity 300 ("title - band").
//
// Queries and updates take song ids, instruments and difficulties from callers and answer
// 0 (or false, or nothing) for a value outside its range instead of using it as an index.
// Reading keeps what the file says except a star count outside 0-5, which reads as 0, and a
// title longer than its capacity, which is cut. Titles come from the catalogue through the
// profile context. The one live instance is reached through Get(). Main thread only.
class Statistics : public SingleInstance<Statistics> {
public:
    static constexpr int32_t kTitleCapacity = 300;
    static constexpr int32_t kSongRecordSize = 21;

    Statistics();
    virtual ~Statistics() = default;

    int32_t GetBestScore(TWTypes::SongId song, int32_t instrument) const;
    int32_t GetBestScoreOnSong(TWTypes::SongId song) const;
    TWTypes::ScoreStar GetBestScoreStarsOnSong(TWTypes::SongId song) const;
    int32_t GetLongestNoteStreak(int32_t instrument) const;
    int32_t GetInstrumentPlayCount(int32_t instrument) const;
    int32_t GetDifficultyChoiceCount(int32_t difficulty) const;
    const String& GetBestScoreSongNameAndBandName() const { return mBestScoreTitle; }

    void IncreaseFavoriteInstrumentCount(int32_t instrument);
    void IncreaseDifficultyChoiceCount(int32_t difficulty);
    // True when the score beats the stored best of the song on that instrument; it is then
    // stored, and when it also beats the song's best, it becomes the song's best with its
    // stars. When it is the highest best of all, the title becomes the song's "title - band".
    bool UpdateBestScore(int32_t score, TWTypes::SongId song, int32_t instrument,
                         TWTypes::ScoreStar stars);
    // True when the streak is longer than the stored one, which it then replaces.
    bool UpdateLongestNoteStreak(int32_t streak, int32_t instrument);

    // The instrument with the highest best score on the song (ties to the lower one), -1
    // when no score is above 0.
    int32_t GetBestInstrumentForSong(TWTypes::SongId song) const;
    // The song with the highest single best score, -1 when none is above 0.
    TWTypes::SongId GetBestSong() const;
    // The most played instrument (the first on ties), -1 when never played.
    int32_t GetFavoriteInstrument() const;
    // The most chosen difficulty (the first on ties), -1 when never chosen.
    int32_t GetAverageDifficulty() const;
    // From the count n of scored (song, instrument) pairs: 0 for n >= 300, 1 for >= 150,
    // 2 for >= 75, 3 for >= 30, 4 for 1 to 29, -1 for none.
    TWTypes::Ranking GetObsessionLevel() const;
    // Completed tour events x 100 / all tour events; 0 without events.
    int32_t GetCircuitCompletionRatio() const;
    int32_t GetCompletedAchievementCount() const;

    void Write(FileSegmentStream* segment) const;
    void Read(FileSegmentStream* segment);
    // Every number back to 0; the title empty.
    void Reset();

private:
    int32_t mBestScores[TWTypes::kSongCount][TWTypes::kInstrumentCount];
    TWTypes::ScoreStar mBestStars[TWTypes::kSongCount];
    int32_t mBestSongScores[TWTypes::kSongCount];
    int32_t mLongestStreaks[TWTypes::kInstrumentCount];
    int32_t mInstrumentCounts[TWTypes::kInstrumentCount];
    int32_t mDifficultyCounts[TWTypes::kDifficultyCount];
    String mBestScoreTitle;
};
