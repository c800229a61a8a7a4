#pragma once

#include <cstdint>

#include "framework/Lang.h"
#include "framework/String.h"
#include "songs/SongSort.h"

class CircuitCity;
class CircuitContext;
class DRXDecoder;
class LeaderboardResult;

// What the base score needs of a chart: its instrument, its gems (start and length in
// milliseconds; a vocal clap has length 0) and its note lengths at a time.
class BaseScoreChart {
public:
    virtual ~BaseScoreChart() = default;
    virtual int32_t GetInstrument() const = 0;
    virtual int32_t GetGemCount() const = 0;
    virtual int32_t GetGemStartTime(int32_t index) const = 0;
    virtual int32_t GetGemLength(int32_t index) const = 0;
    virtual bool IsVocalClap(int32_t index) const = 0;
    virtual int32_t Get16thNoteDuration(int32_t timeMs) const = 0;
    virtual int32_t Get8thNoteDuration(int32_t timeMs) const = 0;
};

// Static functions turning the game's identifiers into one another and into texts, the star
// thresholds and base score of the scoring, the song sort, and the decoders of the game
// server's leaderboard replies. No state; main thread only.
//
// Captions: a score caption is written into a cleared buffer and never passes its capacity
// (kScoreCaptionCapacity units hold every 32-bit value with separators in every language).
// Texts that depend on the language take it as an argument or use the application language.
// Leaderboard replies are outside bytes: the decoders stop at the first value of the wrong
// type, a negative count or a count larger than the reply holds, and answer false, keeping
// what was stored so far; an item without "~" gives empty parts; numbers never overflow.
class TWUtils {
public:
    enum SortByCategory : int32_t {
        kSortByTitle = SongSort::kByTitle,
        kSortByDifficulty = SongSort::kByDifficulty,
    };
    // Room for the caption of any 32-bit value (13 units with separators) and its end.
    static constexpr int32_t kScoreCaptionCapacity = 16;
    // The score of an empty friends board's last entry.
    static constexpr int32_t kNoFriendScore = 9999999;

    // The band of a live multiplayer session: players (2 to 4) and whether one plays bass.
    struct LiveBand {
        int32_t playerCount;
        bool hasBass;
    };

    // Command to session type (-1 for other commands), instrument, difficulty.
    static int32_t GetSessionTypeFromCommand(int32_t command);
    static int32_t GetInstrumentFromCommand(int32_t command);
    static int32_t GetDifficultyFromCommand(int32_t command);
    // Key to lane: 0 and 4 lane 0; the digit keys by column (1, 4, 7 lane 1; 2, 5, 8 lane 2;
    // 3, 6, 9 lane 3); the lane touches 8, 9 and 10 fall in those columns; else -1.
    static int GetLaneIndexFromKey(int32_t key);
    // The share of the base score, in percent, that a star needs: by instrument outside live
    // multiplayer (band null), by the band otherwise. -1 for a star outside 1 to 5 or a band
    // outside 2 to 4 players.
    static int32_t GetRequiredRatio(int32_t star, int32_t instrument,
                                    const LiveBand* band = nullptr);
    // Whether points reach a ratio of the base score (points x 100 >= ratio x base), computed
    // without overflow or division; a base score of 0 or less, or a ratio below 0, reaches
    // nothing.
    static bool HasReachedRatio(int32_t points, int32_t ratio, int32_t baseScore);

    // For (high, low, value): min(value, high), then raised to low (low when they cross).
    static int Bound(int high, int low, int value);

    // Zeroes count units.
    static void ClearScoreCaption(char16_t* buffer, int32_t count);
    // Writes the caption of a value into a cleared buffer of capacity units: "0" for 0,
    // nothing for a negative value, else the digits grouped by three with the language's
    // separator ("." German and Italian, " " French, none Spanish, "," otherwise). A caption
    // that would not leave room for the terminating zero is not written. Returns the units
    // written.
    static int32_t BuildScoreCaption(char16_t* buffer, int32_t value, int32_t capacity,
                                     VnLang::Type language);
    static String GetScoreString(int32_t value, VnLang::Type language);
    static String GetScoreString(int32_t value);
    // " %" in French, "%" otherwise.
    static String GetPercentSymbol(VnLang::Type language);
    static String GetPercentSymbol();

    // Menu texts (owned by the menu text package; null while it is not loaded).
    static String* GetInstrumentString(int32_t instrument);        // text 245 + instrument
    static String* GetDifficultyString(int32_t difficulty);        // text 210 + difficulty
    static String* GetObsessionLevelString(int32_t ranking);       // text 249 + ranking
    static String* GetInstrumentIcon(int32_t instrument);          // 118-121; null otherwise
    static String* GetTAFInstrumentString(int32_t instrument);     // text 171 + instrument
    static String* GetTAFInstrumentIconString(int32_t instrument); // text 309 + instrument
    // Append a name to a text: plain, or highlighted as "\n<1>" NAME "</>\n" (upper case, in
    // the text's font 1). Names: menu texts 64 + city, 193 + 2 reward, 20 + 2 achievement;
    // nothing for a city, reward or achievement outside its range.
    static void UpdateCityName(int32_t city, String& text, bool highlighted);
    static void UpdateProgressionName(int32_t reward, String& text, bool highlighted);
    static void UpdateAchievementName(int32_t achievement, String& text, bool highlighted);

    // The solo tour: a normal gig's song locked while the gig is not open (of a city, or of
    // every city), and the fans earned on every gig on the four instruments.
    static void UpdateSongStatus(const CircuitCity& city);
    static void UpdateSongStatus(const CircuitContext& context);
    static int32_t GetTotalFans(const CircuitContext& context);

    // The chart's unmultiplied maximum score: the vocal rule for vocals, else the note rule.
    // A gem scores 25; a long note adds 3 per sixteenth beyond its first eighth (rounded), a
    // long vocal cue 3 per sixteenth. A note length of 0 adds nothing; saturates at 2^31 - 1.
    static int32_t GetBaseScore(const BaseScoreChart& chart);
    static int32_t GetNoteBaseScore(const BaseScoreChart& chart);
    static int32_t GetVocalsBaseScore(const BaseScoreChart& chart);

    // Sorts song ids in place, ascending, with the exchange sort of the song lists: for each
    // position i, each later j, the ids swap when the song at i comes after the song at j.
    // By title, code unit by code unit as unsigned numbers, a title that is a prefix of the
    // other counting as equal (not a strict weak ordering: no library sort may be used); by
    // difficulty level, the greater level comes after. Another category changes nothing.
    static void BubbleSortSong(int32_t* songIds, int32_t count, int32_t category,
                               const SongSortKeys& keys);
    // Every song pack of the catalogue leaves the store order (index -1); nothing without a
    // catalogue.
    static void ResetSongPackOrderedIdxInStore();

    // Fill a board of the store from a ranking reply (friends: the friends board). A song
    // reply leads with two byte values. myUserId is the player's social-network id, used for
    // the player's own entry on the friends board, placed once: after every friend with the
    // same score and before the first lower one; appended at the end only when no friend
    // scored lower and the player is ranked.
    // What a ranking reply gave: a board read, a reply not in the ranking's form, or one that
    // announces more rows than a board holds (LeaderboardResult::kMaxLeaders, one fewer on the
    // friends board, which also takes the player's own entry); a refused reply leaves the
    // board it was for empty, with none of its rows read.
    enum class LeaderReply { kRead, kUnreadable, kTooLong };
    static LeaderReply ReadLeaderReply(DRXDecoder& decoder, bool friends, bool songReply,
                                       LeaderboardResult& store, const String& myUserId);
    static bool DecodeOnlineFansLeaderResponse(DRXDecoder& decoder, bool friends,
                                               LeaderboardResult& store, const String& myUserId);
    static bool DecodeSongScoreLeaderResponse(DRXDecoder& decoder, bool friends,
                                              LeaderboardResult& store, const String& myUserId);
    // Adds one reply item, "user id~score~rank".
    static void AddLeader(LeaderboardResult& store, const String& item, bool friends,
                          const String& myUserId);

private:
    static bool DecodeLeaderResponse(DRXDecoder& decoder, bool friends, bool songReply,
                                     LeaderboardResult& store, const String& myUserId);
};
