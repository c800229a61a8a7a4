/*
 * Exercises the decoding of pipe-delimited server replies into leaderboard stores. Reply turns raw
 * bytes into a String, DRXDecoder splits it into typed tokens, and the TWUtils readers take a
 * header of player score and rank followed by an ARRAY of "user~score~rank" items. Those items
 * fill either the players board (leaders) or the friends board (friendLeaders) of a
 * LeaderboardResult. Board flattens a board into Entry values so that whole boards compare in one
 * EXPECT_EQ. The tests cover type words, where the player lands on the friends board, malformed
 * and oversized replies, item splitting and resetting the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/String.h"
#include "framework/StringUtils.h"
#include "game/DRXDecoder.h"
#include "game/LeaderboardResult.h"
#include "game/TWUtils.h"

namespace {

// The std::u16string pointer constructor copies up to the first zero unit, so this yields the
// String's text for gtest to compare and print.
std::u16string U16(const String& s) {
    return std::u16string(s.GetData());
}

// A reply's parameters as the client hands them on: one UTF-16 unit per received byte.
String Reply(const std::string& bytes) {
    return StringUtils::CreateFromANSIString(reinterpret_cast<const signed char*>(bytes.data()),
                                             static_cast<int32_t>(bytes.size()), 0);
}

// Plain values of one row; the defaulted operator== lets whole vectors of entries be compared at
// once.
struct Entry {
    std::u16string userId;
    std::u16string score;
    int32_t rank;
    bool operator==(const Entry&) const = default;
};

// Copies rows in board order, dereferencing each stored pointer; an empty board gives an empty
// vector.
std::vector<Entry> Board(const TWArray<LeaderboardLeader>& board) {
    std::vector<Entry> entries;
    for (int32_t i = 0; i < board.GetCount(); ++i) {
        entries.push_back({U16(board[i]->userId), U16(board[i]->score), board[i]->rank});
    }
    return entries;
}

TEST(DRXDecoder, ReadsTypedValuesBetweenDelimiters) {
    DRXDecoder d;
    d.Decode(Reply("|BOOLEAN|TRUE|STRING||INTEGER|-42|BYTE|200|BYTE|-3|OBJECT|a~b||STRING|x"),
             DRXDecoder::kPrimitive);
    EXPECT_EQ(d.GetNextType(), DRX::kBoolean);
    EXPECT_TRUE(d.ReadBool());
    EXPECT_EQ(d.GetNextType(), DRX::kString);
    // The empty value keeps its place: the next type word follows it.
    EXPECT_EQ(U16(d.ReadString()), u"");
    EXPECT_EQ(d.GetNextType(), DRX::kInteger);
    EXPECT_EQ(d.ReadInt(), -42);
    EXPECT_EQ(d.GetNextType(), DRX::kByte);
    // 200 does not fit a signed byte and comes back as 200 − 256 = −56.
    EXPECT_EQ(d.ReadByte(), -56);
    EXPECT_EQ(d.GetNextType(), DRX::kByte);
    EXPECT_EQ(d.ReadByte(), -3);
    EXPECT_EQ(d.GetNextType(), DRX::kObject);
    DRXDecoder object;
    // ReadObject hands back the object's raw text "a~b", which a second decoder in kObject mode
    // splits at '~'.
    object.Decode(d.ReadObject(), DRXDecoder::kObject);
    EXPECT_EQ(U16(object.ReadString()), u"a");
    EXPECT_EQ(U16(object.ReadString()), u"b");
    // The empty field after the object is a token of its own, not a type word.
    EXPECT_EQ(d.GetNextType(), -1);
    // The -1 read consumed the empty token, so the following type word is still found.
    EXPECT_EQ(d.GetNextType(), DRX::kString);
    EXPECT_EQ(U16(d.ReadString()), u"x");
    // Used up: empty tokens.
    EXPECT_FALSE(d.HasMoreTokens());
    EXPECT_EQ(d.GetNextType(), -1);
    // Typed reads on an exhausted decoder fall back to an empty string, 0 and false rather than
    // failing.
    EXPECT_EQ(U16(d.ReadString()), u"");
    EXPECT_EQ(d.ReadInt(), 0);
    EXPECT_FALSE(d.ReadBool());
}

TEST(DRXDecoder, TypeWordsMatchExactly) {
    // Codes 0 to 9 in table order; a word matches only exactly, so a case difference, a longer
    // word or an empty token gives -1.
    const std::pair<const char*, int32_t> words[] = {
        {"STRING", 0},  {"BYTE", 1},     {"INTEGER", 2}, {"BOOLEAN", 3},   {"ARRAY", 4},
        {"OBJECT", 5},  {"TWMSG", 6},    {"ERROR", 7},   {"ERROR_EXT", 8}, {"VOID", 9},
        {"string", -1}, {"STRINGS", -1}, {"", -1},
    };
    for (const auto& [word, type] : words) {
        DRXDecoder d;
        d.Decode(Reply(word), DRXDecoder::kPrimitive);
        EXPECT_EQ(d.GetNextType(), type) << word;
        if (type >= 0) {
            // For every known word the code maps back to the same text.
            EXPECT_EQ(U16(DRX::GetTypeString(type)), U16(Reply(word)));
        }
    }
    // Code 12 still yields the text "ERROR", while ToType accepts 9 but rejects 10.
    EXPECT_EQ(U16(DRX::GetTypeString(12)), u"ERROR");
    EXPECT_EQ(DRX::ToType(10), -1);
    EXPECT_EQ(DRX::ToType(9), 9);
    DRXDecoder song;
    // kSongTitleBand mode splits at '#' with no type words, so the parts are read directly with
    // ReadString.
    song.Decode(Reply("Title#Band"), DRXDecoder::kSongTitleBand);
    EXPECT_EQ(U16(song.ReadString()), u"Title");
    EXPECT_EQ(U16(song.ReadString()), u"Band");
}

// Replies of the two ranking kinds, decoded into a store.
struct Decoded {
    // ok stays false until a decode reports success.
    LeaderboardResult store;
    bool ok = false;
};

// song selects the song-score reader, which expects two BYTE tokens before the header; friends
// selects the board the rows go to. The reader's result is kept in ok.
void Decode(Decoded& d, const std::string& reply, bool friends, bool song = false) {
    DRXDecoder decoder;
    decoder.Decode(Reply(reply), DRXDecoder::kPrimitive);
    // The user id given to the player's own row when it joins the friends board.
    const String me(u"me");
    d.ok = song ? TWUtils::DecodeSongScoreLeaderResponse(decoder, friends, d.store, me)
                : TWUtils::DecodeOnlineFansLeaderResponse(decoder, friends, d.store, me);
}

// Builds a fans reply whose announced count is independent of the items, so a count can disagree
// with the rows sent. Fans(500, 7, "|u1~1000~1", 1) gives
// "|STRING|x|INTEGER|500|INTEGER|7|ARRAY|STRING|1|u1~1000~1".
std::string Fans(int score, int rank, const std::string& items, int count) {
    return "|STRING|x|INTEGER|" + std::to_string(score) + "|INTEGER|" + std::to_string(rank) +
           "|ARRAY|STRING|" + std::to_string(count) + items;
}

TEST(Leaderboard, PlayersBoardKeepsTheServersRanks) {
    Decoded d;
    // Ranks 1, 2 and 35 come straight from the items; the players board does not renumber them.
    Decode(d, Fans(500, 7, "|u1~1000~1|u2~400~2|u3~300~35", 3), false);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(Board(d.store.leaders),
              (std::vector<Entry>{{u"u1", u"1000", 1}, {u"u2", u"400", 2}, {u"u3", u"300", 35}}));
    // The header's score and rank are stored for the player.
    EXPECT_EQ(d.store.playerScore, 500);
    EXPECT_EQ(d.store.playerRank, 7);
    // The closing step runs for both boards: the ranked player joins the friends board.
    EXPECT_EQ(Board(d.store.friendLeaders), (std::vector<Entry>{{u"me", u"500", 1}}));
    EXPECT_EQ(d.store.playerFriendRank, 1);
}

TEST(Leaderboard, FriendsBoardPlacesThePlayer) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<Entry> board;
        int32_t friendRank;
    };
    // The friends board renumbers ranks by position. The player goes in front of the first friend
    // with a strictly lower score, so after any equal scores. If no friend scores lower, the
    // player is appended only when ranked (rank other than 0). An unranked player equal to the
    // last friend, or facing an empty reply, is left off and keeps friend rank 0.
    const Case cases[] = {
        {"inserted among friends",
         Fans(500, 9, "|a~1000~8|b~400~20|c~300~30", 3),
         {{u"a", u"1000", 1}, {u"me", u"500", 2}, {u"b", u"400", 3}, {u"c", u"300", 4}},
         2},
        {"appended after friends scoring above",
         Fans(500, 9, "|a~1000~1|b~900~2", 2),
         {{u"a", u"1000", 1}, {u"b", u"900", 2}, {u"me", u"500", 3}},
         3},
        {"after a friend with an equal score",
         Fans(500, 9, "|a~1000~1|b~500~2|c~300~3", 3),
         {{u"a", u"1000", 1}, {u"b", u"500", 2}, {u"me", u"500", 3}, {u"c", u"300", 4}},
         3},
        {"after every friend with an equal score",
         Fans(500, 9, "|a~500~1|b~500~2|c~499~3", 3),
         {{u"a", u"500", 1}, {u"b", u"500", 2}, {u"me", u"500", 3}, {u"c", u"499", 4}},
         3},
        {"unranked player placed by the score",
         Fans(500, 0, "|a~1000~1|b~500~2|c~300~3", 3),
         {{u"a", u"1000", 1}, {u"b", u"500", 2}, {u"me", u"500", 3}, {u"c", u"300", 4}},
         3},
        {"equal to the last friend, ranked",
         Fans(500, 9, "|a~1000~1|b~500~2", 2),
         {{u"a", u"1000", 1}, {u"b", u"500", 2}, {u"me", u"500", 3}},
         3},
        {"equal to the last friend, unranked",
         Fans(500, 0, "|a~1000~1|b~500~2", 2),
         {{u"a", u"1000", 1}, {u"b", u"500", 2}},
         0},
        {"placed once before several lower friends",
         Fans(500, 9, "|a~400~1|b~300~2", 2),
         {{u"me", u"500", 1}, {u"a", u"400", 2}, {u"b", u"300", 3}},
         1},
        {"unranked but inserted",
         Fans(500, 0, "|a~100~1", 1),
         {{u"me", u"500", 1}, {u"a", u"100", 2}},
         1},
        {"empty reply, ranked player", Fans(500, 3, "", 0), {{u"me", u"500", 1}}, 1},
        {"empty reply, unranked player", Fans(500, 0, "", 0), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        Decode(d, c.reply, true);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(Board(d.store.friendLeaders), c.board);
        EXPECT_EQ(d.store.playerFriendRank, c.friendRank);
        // A friends reply writes nothing to the players board.
        EXPECT_EQ(d.store.leaders.GetCount(), 0);
    }
}

TEST(Leaderboard, SongRepliesLeadWithTwoBytes) {
    Decoded d;
    // Two leading BYTE tokens come before the usual fans header.
    Decode(d, "|BYTE|12|BYTE|2" + Fans(70, 4, "|a~80~1", 1), false, true);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(Board(d.store.leaders), (std::vector<Entry>{{u"a", u"80", 1}}));
    EXPECT_EQ(d.store.playerScore, 70);
    Decoded fans;
    Decode(fans, "|BYTE|12|BYTE|2" + Fans(70, 4, "|a~80~1", 1), false, false);
    EXPECT_FALSE(fans.ok); // a fans reply has no leading bytes
}

// Malformed replies stop at once with false; what was stored so far stays; nothing hangs.
TEST(Leaderboard, MalformedRepliesFailCleanly) {
    struct Case {
        const char* name;
        std::string reply;
        bool song;
        int32_t leaders;
        int32_t score;
    };
    // score shows how far reading got: it is 0 when the failure comes before the header's score
    // and 5 once that score has been stored. leaders stays 0 in every case.
    const Case cases[] = {
        {"wrong type first", "|INTEGER|1" + Fans(5, 1, "|a~1~1", 1), false, 0, 0},
        {"song reply without its bytes", Fans(5, 1, "|a~1~1", 1), true, 0, 0},
        {"text where the rank goes", "|STRING|x|INTEGER|5|STRING|1|ARRAY|STRING|1|a~1~1", false, 0,
         5},
        {"array of integers", "|STRING|x|INTEGER|5|INTEGER|1|ARRAY|INTEGER|1|a~1~1", false, 0, 5},
        {"negative count", Fans(5, 1, "|a~1~1", -3), false, 0, 5},
        // Counts beyond what a board holds are refused before any row is read.
        {"huge count", Fans(5, 1, "|a~1~1|b~2~2", 2000000000), false, 0, 5},
        {"count beyond the 32-bit range",
         "|STRING|x|INTEGER|5|INTEGER|1|ARRAY|STRING|99999999999999|a~1~1", false, 0, 5},
        {"cut after the count", Fans(5, 1, "", 4), false, 0, 5},
        {"empty reply", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        Decode(d, c.reply, false, c.song);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.store.leaders.GetCount(), c.leaders);
        EXPECT_EQ(d.store.playerScore, c.score);
        EXPECT_EQ(d.store.friendLeaders.GetCount(), 0); // no closing step after a failure
    }
}

// Rows "u<i>~<score>~<i + 1>", as many as given.
std::string Rows(int32_t count) {
    std::string items;
    for (int32_t i = 0; i < count; ++i) {
        // Scores fall from 100000, so every row outranks a player scoring 5; Rows(2) gives
        // "|u0~100000~1|u1~99999~2".
        items += "|u" + std::to_string(i) + "~" + std::to_string(100000 - i) + "~" +
                 std::to_string(i + 1);
    }
    return items;
}

// A board holds as many rows as its screen can place (the friends board one fewer, for the
// player's own entry): a ranking that announces more is refused as too long, whatever it
// carries, with none of its rows read; one that fits is read whole.
TEST(Leaderboard, RankingsLongerThanABoardHoldsAreRefusedBeforeAnyRowIsRead) {
    constexpr int32_t kMax = LeaderboardResult::kMaxLeaders;
    // Together these two checks make kMax the largest count whose rows, kRowHeight each, fit
    // within 32767, the largest signed 16-bit value.
    static_assert(kMax * LeaderboardResult::kRowHeight <= 32767);
    static_assert((kMax + 1) * LeaderboardResult::kRowHeight > 32767);
    using Outcome = TWUtils::LeaderReply;
    struct Case {
        const char* name;
        bool friends;
        int32_t announced;
        int32_t carried;
        Outcome outcome;
        int32_t rows; // on the board the reply was for
    };
    const Case cases[] = {
        {"players board, as many as it holds", false, kMax, kMax, Outcome::kRead, kMax},
        {"players board, one more", false, kMax + 1, kMax + 1, Outcome::kTooLong, 0},
        {"players board, 100,000 rows", false, 100000, 100000, Outcome::kTooLong, 0},
        {"players board, 100,000 announced, three sent", false, 100000, 3, Outcome::kTooLong, 0},
        {"friends board, one fewer and the player", true, kMax - 1, kMax - 1, Outcome::kRead, kMax},
        {"friends board, as many as the players board", true, kMax, kMax, Outcome::kTooLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRXDecoder decoder;
        decoder.Decode(Reply(Fans(5, 9, Rows(c.carried), c.announced)), DRXDecoder::kPrimitive);
        LeaderboardResult store;
        // ReadLeaderReply reports an outcome rather than a bool, which separates a reply refused
        // as too long from one that was read.
        EXPECT_EQ(TWUtils::ReadLeaderReply(decoder, c.friends, false, store, String(u"me")),
                  c.outcome);
        EXPECT_EQ((c.friends ? store.friendLeaders : store.leaders).GetCount(), c.rows);
    }
}

TEST(Leaderboard, ItemsWithoutSeparatorsGiveEmptyParts) {
    struct Case {
        std::string item;
        Entry entry;
    };
    // An item splits at its first two '~': missing parts come out empty and a missing rank comes
    // out as 0.
    const Case cases[] = {
        {"alice", {u"alice", u"", 0}},
        {"bob~12", {u"bob", u"12", 0}},
        {"~~", {u"", u"", 0}},
        {"c~7~2~3", {u"c", u"7", 203}}, // the rank text runs to the end
        {"d~99999999999~1", {u"d", u"99999999999", 1}},
    };
    for (const Case& c : cases) {
        LeaderboardResult store;
        // AddLeader takes the text of one item; with false it goes to the players board.
        TWUtils::AddLeader(store, Reply(c.item), false, String(u"me"));
        ASSERT_EQ(store.leaders.GetCount(), 1);
        EXPECT_EQ(Board(store.leaders)[0], c.entry) << c.item;
    }
    // A score beyond 32 bits compares as the largest score, not as a wrapped one.
    LeaderboardResult store;
    store.playerScore = 500;
    // On a friends board the player is placed as rows arrive. d's score counts as above 500 and
    // e's 10 is below it, so the player lands between them, with ranks renumbered 1 to 3.
    TWUtils::AddLeader(store, Reply("d~99999999999~1"), true, String(u"me"));
    TWUtils::AddLeader(store, Reply("e~10~2"), true, String(u"me"));
    EXPECT_EQ(
        Board(store.friendLeaders),
        (std::vector<Entry>{{u"d", u"99999999999", 1}, {u"me", u"500", 2}, {u"e", u"10", 3}}));
}

TEST(LeaderboardResult, ResetAndTheIndexOperations) {
    LeaderboardResult store;
    // A new store starts with songId and instrument at -1.
    EXPECT_EQ(store.songId, -1);
    EXPECT_EQ(store.instrument, -1);
    EXPECT_FALSE(store.isSongLeaderboard);
    store.songId = 4;
    store.isSongLeaderboard = true;
    store.playerRank = 2;
    store.leaders.Add(new LeaderboardLeader(String(u"u"), String(u"1"), 1));
    store.friendLeaders.Add(new LeaderboardLeader(String(u"f"), String(u"2"), 1));
    store.SetLeaderUsername(0, String(u"Una"));
    store.ValidateLeader(0);
    store.SetFriendLeaderUsername(0, String(u"Fay"));
    // Indices 5 and -1 are out of range and change nothing, as the expectations below show.
    store.SetLeaderUsername(5, String(u"ignored"));
    store.ValidateLeader(-1);
    EXPECT_EQ(U16(store.leaders[0]->username), u"Una");
    EXPECT_TRUE(store.leaders[0]->validated);
    EXPECT_EQ(U16(store.friendLeaders[0]->username), u"Fay");

    // ResetLeaders empties only the players board; the friends board, song id and player rank
    // stay.
    store.ResetLeaders();
    EXPECT_EQ(store.leaders.GetCount(), 0);
    EXPECT_EQ(store.friendLeaders.GetCount(), 1);
    EXPECT_EQ(store.songId, 4);
    EXPECT_EQ(store.playerRank, 2);
    // Reset clears both boards and puts the fields back to their starting values.
    store.Reset();
    EXPECT_EQ(store.friendLeaders.GetCount(), 0);
    EXPECT_EQ(store.songId, -1);
    EXPECT_FALSE(store.isSongLeaderboard);
    EXPECT_EQ(store.playerRank, 0);
}

} // namespace
