/*
 * Maps menu commands and keys to game identifiers, formats score captions, computes star
 * thresholds and a chart's base score, and fills leaderboard boards from server replies. Every
 * function is static and keeps no state of its own. On the leaderboard path, ReadLeaderReply
 * checks the reply header, then passes each item to AddLeader. AddLeader splits the item with
 * SplitItem and, on the friends board, slots the player's own row in with AppendOwnEntry. Score
 * strings must go through ClearScoreCaption before BuildScoreCaption, because the builder writes
 * no terminating zero.
 */
#include "game/TWUtils.h"

#include <algorithm>
#include <vector>

#include "game/ApplicationLanguage.h"
#include "game/CommandIds.h"
#include "game/Constants.h"
#include "game/DRXDecoder.h"
#include "game/LeaderboardResult.h"
#include "game/Utilities.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/SongManager.h"
#include "songs/TWTypes.h"
#include "songs/texts/MenuText.h"

namespace {

// Star ratios outside live multiplayer, by star 1-5: bass, then every other instrument.
constexpr int32_t kBassRatio[5] = {21, 50, 90, 277, 462};
constexpr int32_t kRatio[5] = {21, 46, 77, 185, 308};
// Live multiplayer, by player count 2-4 and star 1-5: without a bass player, with one.
constexpr int32_t kBandRatio[3][5] = {
    {25, 54, 91, 218, 364}, {29, 63, 105, 252, 420}, {35, 80, 134, 321, 535}};
// Rows are indexed by playerCount - 2; the four-player rows are equal in both tables, so a bass
// player changes nothing for a band of four.
constexpr int32_t kBandBassRatio[3][5] = {
    {25, 60, 99, 273, 455}, {29, 63, 105, 294, 490}, {35, 80, 134, 321, 535}};

// Spanish returns 0, which BuildScoreCaption takes as no grouping at all, so 1234567 stays
// "1234567".
char16_t Separator(VnLang::Type language) {
    switch (language) {
    case VnLang::kGerman:
    case VnLang::kItalian:
        return u'.';
    case VnLang::kFrench:
        return u' ';
    case VnLang::kSpanish:
        return 0;
    default:
        return u',';
    }
}

// Clamps only from above: a 64-bit sum larger than INT32_MAX becomes INT32_MAX, and smaller values
// pass unchanged.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

// The parts of a reply item split at its first and second "~"; missing parts are empty.
void SplitItem(const String& item, String& userId, String& score, String& rank) {
    // The second delimiter is searched for only after a first one is found; "abc~120~3" gives
    // first 3 and second 7, so userId "abc", score "120" (length 7 - 3 - 1) and rank "3".
    const int32_t first = item.FindChar(DRX::kObjectDelimiter, 0);
    const int32_t second = first >= 0 ? item.FindChar(DRX::kObjectDelimiter, first + 1) : -1;
    if (first < 0) {
        userId.Assign(item);
        score.Assign(u"");
        rank.Assign(u"");
        return;
    }
    userId.Assign(item.Substring(0, first));
    if (second < 0) {
        score.Assign(item.Substring(first + 1, -1));
        rank.Assign(u"");
    } else {
        score.Assign(item.Substring(first + 1, second - first - 1));
        rank.Assign(item.Substring(second + 1, -1));
    }
}

// Appends the player's own entry to the friends board and records its position.
void AppendOwnEntry(LeaderboardResult& store, const String& myUserId) {
    // The rank is the count before adding plus one; playerFriendRank then equals the new count,
    // and being non-zero it stops any further placement of the own entry.
    store.friendLeaders.Add(new LeaderboardLeader(
        myUserId, String(static_cast<int>(store.playerScore)), store.friendLeaders.GetCount() + 1));
    store.playerFriendRank = store.friendLeaders.GetCount();
}

} // namespace

// Several commands lead to the same session type; any command not listed gives -1, which callers
// must check before using the result as a type.
int32_t TWUtils::GetSessionTypeFromCommand(int32_t command) {
    switch (command) {
    case CommandIds::cmdGotoQuickPlaySession:
        return TWTypes::kQuickPlay;
    case CommandIds::cmdGotoCircuitSession:
    case CommandIds::cmdGotoEventListMenu:
    case CommandIds::cmdGotoEventListMenuFromStudioMenu:
        return TWTypes::kCircuit;
    case CommandIds::cmdGotoOpenJamSession:
        return TWTypes::kOpenJam;
    case CommandIds::cmdGotoInviteSession:
        return TWTypes::kInvite;
    case CommandIds::cmdGotoPrivatePartySession:
    case CommandIds::cmdPopAllAndLaunchReplaySongListMenu:
        return TWTypes::kPrivateParty;
    case CommandIds::cmdGotoLeaderboardSelectSongMenu:
    case CommandIds::cmdPopAllAndGotoLeaderboardForQuickPlay:
    case CommandIds::cmdPopAllAndGotoLeaderboardForSongMenu:
        return TWTypes::kLeaderboard;
    case CommandIds::cmdGotoMenuMultiplayerLiveGameList:
    case CommandIds::cmdGotoMenuMultiplayerLiveLobbyServer:
    case CommandIds::cmdGotoMenuMultiplayerLiveLobbyClient:
        return TWTypes::kMultiplayerLive;
    default:
        return -1;
    }
}

// Any command other than the four instrument selections gives -1, as in the difficulty mapping
// below.
int32_t TWUtils::GetInstrumentFromCommand(int32_t command) {
    switch (command) {
    case CommandIds::cmdSelectGuitarInstrument:
        return TWTypes::kGuitar;
    case CommandIds::cmdSelectBassInstrument:
        return TWTypes::kBass;
    case CommandIds::cmdSelectDrumsInstrument:
        return TWTypes::kDrums;
    case CommandIds::cmdSelectVocalsInstrument:
        return TWTypes::kVocals;
    default:
        return -1;
    }
}

int32_t TWUtils::GetDifficultyFromCommand(int32_t command) {
    switch (command) {
    case CommandIds::cmdSelectEasyDifficulty:
        return TWTypes::kEasy;
    case CommandIds::cmdSelectMediumDifficulty:
        return TWTypes::kMedium;
    case CommandIds::cmdSelectHardDifficulty:
        return TWTypes::kHard;
    default:
        return -1;
    }
}

// Several keys share a lane, e.g. 8, 11 and 14 all give lane 1; any key not listed gives -1.
int TWUtils::GetLaneIndexFromKey(int32_t key) {
    switch (key) {
    case 0:
    case 4:
        return 0;
    case 8:
    case 11:
    case 14:
        return 1;
    case 9:
    case 12:
    case 15:
        return 2;
    case 10:
    case 13:
    case 16:
        return 3;
    default:
        return -1;
    }
}

// The star is checked against kMaxStars before it indexes the rows as star - 1.
int32_t TWUtils::GetRequiredRatio(int32_t star, int32_t instrument, const LiveBand* band) {
    if (star < 1 || star > TWTypes::kMaxStars) {
        return -1;
    }
    if (band == nullptr) {
        // Without a band the instrument picks the table: star 3 on bass gives kBassRatio[2] = 90,
        // on any other instrument kRatio[2] = 77.
        return instrument == TWTypes::kBass ? kBassRatio[star - 1] : kRatio[star - 1];
    }
    if (band->playerCount < 2 || band->playerCount > 4) {
        return -1;
    }
    // A band picks the table by hasBass and the row by playerCount - 2: three players with a
    // bassist at star 4 give kBandBassRatio[1][3] = 294.
    const auto& table = band->hasBass ? kBandBassRatio : kBandRatio;
    return table[band->playerCount - 2][star - 1];
}

bool TWUtils::HasReachedRatio(int32_t points, int32_t ratio, int32_t baseScore) {
    if (baseScore <= 0 || ratio < 0) {
        return false;
    }
    // Points x 100 is compared with ratio x base score in 64 bits, so neither product overflows;
    // 4600 points, ratio 46 and base 10000 give 460000 >= 460000, which is reached.
    return int64_t{points} * 100 >= int64_t{ratio} * baseScore;
}

// The upper bound comes first among the parameters; max is applied last, so when low exceeds high
// the result is low.
int TWUtils::Bound(int high, int low, int value) {
    return std::max(std::min(value, high), low);
}

void TWUtils::ClearScoreCaption(char16_t* buffer, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        buffer[i] = 0;
    }
}

int32_t TWUtils::BuildScoreCaption(char16_t* buffer, int32_t value, int32_t capacity,
                                   VnLang::Type language) {
    // A negative value or a null buffer writes nothing and returns 0, leaving the buffer as the
    // caller cleared it.
    if (value < 0 || buffer == nullptr) {
        return 0;
    }
    // Built backwards, least significant digit first, then turned round.
    char16_t units[kScoreCaptionCapacity];
    int32_t count = 0;
    const char16_t separator = Separator(language);
    int32_t digits = 0;
    // A do-while, so 0 still yields the single digit "0". A separator goes in before the 4th, 7th
    // and 10th digits: 1234567 in German collects "765.432.1", count 9, which is reversed to
    // "1.234.567".
    do {
        if (digits > 0 && digits % 3 == 0 && separator != 0) {
            units[count++] = separator;
        }
        units[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
        ++digits;
    } while (value > 0);
    // The capacity is checked only after building into the local array sized
    // kScoreCaptionCapacity. count + 1 keeps room for the terminating zero, and a caption that
    // does not fit returns 0 with nothing copied.
    if (count + 1 > capacity) {
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        buffer[i] = units[count - 1 - i];
    }
    // Only count units are copied; the terminating zero comes from the caller having cleared the
    // buffer.
    return count;
}

String TWUtils::GetScoreString(int32_t value, VnLang::Type language) {
    char16_t buffer[kScoreCaptionCapacity];
    // Clearing first supplies the terminating zero that BuildScoreCaption does not write, and
    // leaves an empty string for a negative value.
    ClearScoreCaption(buffer, kScoreCaptionCapacity);
    BuildScoreCaption(buffer, value, kScoreCaptionCapacity, language);
    return String(buffer);
}

String TWUtils::GetScoreString(int32_t value) {
    return GetScoreString(value, GetApplicationLanguage());
}

String TWUtils::GetPercentSymbol(VnLang::Type language) {
    return String(language == VnLang::kFrench ? u" %" : u"%");
}

String TWUtils::GetPercentSymbol() {
    return GetPercentSymbol(GetApplicationLanguage());
}

// The menu text index is a base plus the instrument, with no range check here, unlike
// GetInstrumentIcon.
String* TWUtils::GetInstrumentString(int32_t instrument) {
    return Utilities::GetMenuString(245 + instrument);
}

String* TWUtils::GetDifficultyString(int32_t difficulty) {
    return Utilities::GetMenuString(210 + difficulty);
}

String* TWUtils::GetObsessionLevelString(int32_t ranking) {
    return Utilities::GetMenuString(249 + ranking);
}

String* TWUtils::GetInstrumentIcon(int32_t instrument) {
    // An invalid instrument returns null before any index is formed.
    if (!TWTypes::IsValidInstrument(instrument)) {
        return nullptr;
    }
    return Utilities::GetMenuString(118 + instrument);
}

String* TWUtils::GetTAFInstrumentString(int32_t instrument) {
    return Utilities::GetMenuString(171 + instrument);
}

String* TWUtils::GetTAFInstrumentIconString(int32_t instrument) {
    return Utilities::GetMenuString(309 + instrument);
}

void TWUtils::UpdateCityName(int32_t city, String& text, bool highlighted) {
    MenuText::AppendCityName(city, text, highlighted);
}

void TWUtils::UpdateProgressionName(int32_t reward, String& text, bool highlighted) {
    MenuText::AppendProgressionName(reward, text, highlighted);
}

void TWUtils::UpdateAchievementName(int32_t achievement, String& text, bool highlighted) {
    MenuText::AppendAchievementName(achievement, text, highlighted);
}

void TWUtils::UpdateSongStatus(const CircuitCity& city) {
    city.UpdateSongStatus();
}

void TWUtils::UpdateSongStatus(const CircuitContext& context) {
    context.UpdateSongStatus();
}

int32_t TWUtils::GetTotalFans(const CircuitContext& context) {
    return context.GetFans();
}

int32_t TWUtils::GetBaseScore(const BaseScoreChart& chart) {
    return chart.GetInstrument() == TWTypes::kVocals ? GetVocalsBaseScore(chart)
                                                     : GetNoteBaseScore(chart);
}

int32_t TWUtils::GetNoteBaseScore(const BaseScoreChart& chart) {
    // The sum is kept in 64 bits and saturated at the end, so a long chart cannot overflow the
    // 32-bit result.
    int64_t score = 0;
    for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
        score += Constants::gemValue;
        const int32_t start = chart.GetGemStartTime(i);
        const int64_t length = chart.GetGemLength(i);
        const int64_t sixteenth = chart.Get16thNoteDuration(start);
        const int64_t eighth = chart.Get8thNoteDuration(start);
        // A sustain counts only when the sixteenth is positive, which also keeps the division
        // safe, and the gem is more than 5 longer than the eighth at its start. The first eighth
        // is taken off and the rest rounded to the nearest sixteenth: length 1000, eighth 250,
        // sixteenth 125 gives (1000 - 250 + 62) / 125 = 6.
        if (sixteenth > 0 && length > eighth + 5) {
            score +=
                Constants::sustain16thNoteValue * ((length - eighth + sixteenth / 2) / sixteenth);
        }
    }
    return Saturate(score);
}

int32_t TWUtils::GetVocalsBaseScore(const BaseScoreChart& chart) {
    int64_t score = 0;
    for (int32_t i = 0; i < chart.GetGemCount(); ++i) {
        score += Constants::gemValue;
        const int64_t length = chart.GetGemLength(i);
        const int64_t sixteenth = chart.Get16thNoteDuration(chart.GetGemStartTime(i));
        // Claps never score a sustain. The whole length is counted in sixteenths, truncated, with
        // no eighth taken off: length 1000 and sixteenth 125 give 8.
        if (!chart.IsVocalClap(i) && sixteenth > 0 && length > sixteenth + 5) {
            score += Constants::sustain16thNoteValue * (length / sixteenth);
        }
    }
    return Saturate(score);
}

void TWUtils::BubbleSortSong(int32_t* songIds, int32_t count, int32_t category,
                             const SongSortKeys& keys) {
    SongSort::BubbleSort(songIds, count, category, keys);
}

void TWUtils::ResetSongPackOrderedIdxInStore() {
    // Nothing happens when no song manager exists.
    if (SongManager* manager = SongManager::Get()) {
        manager->ResetSongPackOrderedIdx();
    }
}

bool TWUtils::DecodeOnlineFansLeaderResponse(DRXDecoder& decoder, bool friends,
                                             LeaderboardResult& store, const String& myUserId) {
    return DecodeLeaderResponse(decoder, friends, false, store, myUserId);
}

bool TWUtils::DecodeSongScoreLeaderResponse(DRXDecoder& decoder, bool friends,
                                            LeaderboardResult& store, const String& myUserId) {
    return DecodeLeaderResponse(decoder, friends, true, store, myUserId);
}

bool TWUtils::DecodeLeaderResponse(DRXDecoder& decoder, bool friends, bool songReply,
                                   LeaderboardResult& store, const String& myUserId) {
    // Collapses the three outcomes to a bool: kUnreadable and kTooLong both give false.
    return ReadLeaderReply(decoder, friends, songReply, store, myUserId) == LeaderReply::kRead;
}

TWUtils::LeaderReply TWUtils::ReadLeaderReply(DRXDecoder& decoder, bool friends, bool songReply,
                                              LeaderboardResult& store, const String& myUserId) {
    // The board is emptied before reading, so rows of an earlier reply never mix with this one; a
    // playerFriendRank of 0 marks the own entry as not yet placed.
    if (friends) {
        store.ResetFriendLeaders();
        store.playerFriendRank = 0;
    } else {
        store.ResetLeaders();
    }
    if (songReply) {
        // The song id and the instrument, not used.
        for (int i = 0; i < 2; ++i) {
            if (decoder.GetNextType() != DRX::kByte) {
                return LeaderReply::kUnreadable;
            }
            decoder.ReadByte();
        }
    }
    if (decoder.GetNextType() != DRX::kString) {
        return LeaderReply::kUnreadable;
    }
    // The leading string is read only to advance the decoder.
    decoder.ReadString();
    if (decoder.GetNextType() != DRX::kInteger) {
        return LeaderReply::kUnreadable;
    }
    // AddLeader uses this score to place the own entry; a rank of 0 later keeps the own entry from
    // being appended at the end.
    store.playerScore = decoder.ReadInt();
    if (decoder.GetNextType() != DRX::kInteger) {
        return LeaderReply::kUnreadable;
    }
    store.playerRank = decoder.ReadInt();
    if (decoder.GetNextType() != DRX::kArray || decoder.GetNextType() != DRX::kString) {
        return LeaderReply::kUnreadable;
    }
    const int32_t count = decoder.ReadInt();
    // A negative count is refused before it reaches the bound check.
    if (count < 0) {
        return LeaderReply::kUnreadable;
    }
    // The count is checked before any row is read: a board holds no more rows than its
    // screen can place, and the friends board keeps a row for the player.
    if (count > LeaderboardResult::kMaxLeaders - (friends ? 1 : 0)) {
        return LeaderReply::kTooLong;
    }
    // The count is the server's word: the items are read only as far as the reply holds them.
    for (int32_t i = 0; i < count; ++i) {
        // Stops with kUnreadable when the reply ends early; rows already added stay on the board.
        if (!decoder.HasMoreTokens()) {
            return LeaderReply::kUnreadable;
        }
        AddLeader(store, decoder.ReadString(), friends, myUserId);
    }
    // When no item placed the own entry (no friend scored lower) and the player has a non-zero
    // rank, the entry goes at the end.
    if (store.playerFriendRank == 0 && store.playerRank != 0) {
        AppendOwnEntry(store, myUserId);
    }
    return LeaderReply::kRead;
}

void TWUtils::AddLeader(LeaderboardResult& store, const String& item, bool friends,
                        const String& myUserId) {
    String userId;
    String score;
    String rank;
    // Missing parts stay empty, so an item without "~" yields only a user id.
    SplitItem(item, userId, score, rank);
    if (!friends) {
        // On the global board the rank is the item's third part as sent; on the friends board it
        // is the row's position instead.
        store.leaders.Add(new LeaderboardLeader(userId, score, Utilities::ParseInt(rank)));
        return;
    }
    const LeaderboardLeader* last = store.friendLeaders.GetLast();
    // An empty board compares against kNoFriendScore, so the player goes first when the very first
    // friend scored lower.
    const int32_t lastScore = last != nullptr ? Utilities::ParseInt(last->score) : kNoFriendScore;
    const int32_t own = store.playerScore;
    // The player goes after every friend with the same score and before the first lower one.
    if (store.playerFriendRank == 0 && own <= lastScore && Utilities::ParseInt(score) < own) {
        AppendOwnEntry(store, myUserId);
    }
    store.friendLeaders.Add(
        new LeaderboardLeader(userId, score, store.friendLeaders.GetCount() + 1));
}
