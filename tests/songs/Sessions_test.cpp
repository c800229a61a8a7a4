// The seven session kinds: one parametrised test over kind x operation for what every kind
// answers, the fans tables of the online and tour results, the private party's players, the
// live band's rules over a band state driven by the test, the session manager and the session
// records through a real save segment.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/String.h"
#include "songs/BandState.h"
#include "songs/CircuitSession.h"
#include "songs/FileSegmentStream.h"
#include "songs/InviteSession.h"
#include "songs/LeaderboardSession.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/PrivatePartySession.h"
#include "songs/SessionFactory.h"
#include "songs/SessionManager.h"
#include "songs/TWFacade.h"

namespace {

// A band of four slots as the local network would keep it: who is there, who is connected,
// this device's slot, each slot's instrument and difficulty. Installed while it lives.
class TestBand : public BandState {
public:
    // A slot that does not exist answers -1 for instrument and difficulty through the getters
    // below.
    struct Slot {
        bool exists = false;
        bool connected = false;
        int32_t instrument = -1;
        int32_t difficulty = -1;
    };

    // Installing in the constructor and removing in the destructor means sessions see each band
    // only while it lives, and code run without one sees no band.
    TestBand() { BandState::Install(this); }
    ~TestBand() override { BandState::Install(nullptr); }

    void Join(int32_t slot, int32_t instrument, int32_t difficulty) {
        // Joining marks the slot present and connected; tests clear `connected` or `exists`
        // afterwards to model a player leaving.
        slots[slot] = {true, true, instrument, difficulty};
    }

    int32_t GetPlayerIdLocal() const override { return local; }
    // Slot 0 is the leader; a device with no slot (local -1) is not.
    bool IsLocalPlayerLeader() const override { return local == 0; }
    // Out-of-range slots, such as -1 or 4, exist nowhere.
    bool Exists(TWTypes::Player p) const override { return Valid(p) && slots[p].exists; }
    bool IsConnected(TWTypes::Player p) const override { return Valid(p) && slots[p].connected; }
    int32_t GetPlayerCount() const override {
        int32_t n = 0;
        for (const Slot& s : slots) {
            n += s.exists ? 1 : 0;
        }
        return n;
    }
    int32_t GetInstrument(TWTypes::Player p) const override {
        return Exists(p) ? slots[p].instrument : -1;
    }
    int32_t GetDifficulty(TWTypes::Player p) const override {
        return Exists(p) ? slots[p].difficulty : -1;
    }
    int32_t GetInstrumentLocal() const override { return GetInstrument(local); }
    int32_t GetDifficultyLocal() const override { return GetDifficulty(local); }
    int32_t GetDifficultyOfInstrument(int32_t instrument) const override {
        const int32_t p = GetPlayerIdOfInstrument(instrument);
        // Nobody on the instrument gives difficulty 0, not -1.
        return p >= 0 ? slots[p].difficulty : 0;
    }
    int32_t GetPlayerIdOfInstrument(int32_t instrument) const override {
        // The first occupied slot playing the instrument wins.
        for (int32_t p = 0; p < 4; ++p) {
            if (slots[p].exists && slots[p].instrument == instrument) {
                return p;
            }
        }
        return -1;
    }
    // Counts calls, so a test can see that resetting the session cleared the band's data.
    void ClearGameData() override { ++cleared; }
    // Records each song this device sent as chosen.
    void OnMenuSongListReadyLocal(TWTypes::SongId song) override { sent.push_back(song); }

    Slot slots[4];
    // -1 means this device holds no slot.
    int32_t local = -1;
    int32_t cleared = 0;
    std::vector<TWTypes::SongId> sent;

private:
    static bool Valid(int32_t p) { return p >= 0 && p < 4; }
};

// --- Kind x operation ------------------------------------------------------------------------

enum Kind : int32_t { QP, T, OJ, IN, PP, LB, ML, kKinds };

// The operations the table asks of every kind; Answer turns each into an int.
enum class Op {
    kVenue,             // 9 stands for "a venue from 0 to 2"
    kSuccessWhenPassed, // own score filled and passed
    kOverWhenFresh,
    kOverWhenFilled,
    kClearScoreEmpties,
    kResultCommand,
    kMaskAfterReset, // SetAvailableInstruments(4), Reset
    kSongAfterReset,
    kInstrumentSet, // SetInstrument(2)
    kValidates,
    kStudio,
    kMysteryWhenFresh,
    kReturnToCityText,
    kQuickplay,
    kCircuit,
    kLive,
    kSubmitCommand, // -1 for the kinds that have none
};

struct Row {
    Op op;
    const char* name;
    // One expected answer per kind, indexed by Kind. The test also checks that a created session
    // reports its kind, so Kind follows the session type values.
    int32_t expected[kKinds]; // QP, T, OJ, IN, PP, LB, ML
};

// In the live band, this device is slot 0 on guitar (easy) and slot 1 plays drums: the mask
// is 15 less drums, the local instrument the band's guitar.
const Row kRows[] = {
    {Op::kVenue, "venue", {9, 2, 9, 9, 9, -1, 1}},
    {Op::kSuccessWhenPassed, "success", {1, 1, 1, 1, 1, 0, 1}},
    {Op::kOverWhenFresh, "over fresh", {0, 0, 0, 0, 0, 0, 0}},
    {Op::kOverWhenFilled, "over filled", {1, 1, 1, 1, 1, 0, 0}},
    {Op::kClearScoreEmpties, "clear score", {1, 1, 1, 1, 1, 0, 1}},
    {Op::kResultCommand, "result command", {85, 84, 86, 86, 86, 0, 87}},
    {Op::kMaskAfterReset, "mask after reset", {4, 4, 4, 4, 4, 4, 13}},
    {Op::kSongAfterReset, "song after reset", {-1, -1, -1, -1, -1, -1, -1}},
    {Op::kInstrumentSet, "instrument set", {2, 2, 2, 2, 2, 2, 0}},
    {Op::kValidates, "validates", {0, 0, 0, 1, 0, 0, 0}},
    {Op::kStudio, "studio", {0, 0, 1, 1, 1, 0, 0}},
    {Op::kMysteryWhenFresh, "mystery", {0, 0, 0, 0, 0, 0, 0}},
    {Op::kReturnToCityText, "return text", {0, 1, 0, 0, 0, 0, 0}},
    {Op::kQuickplay, "quick play", {1, 0, 0, 0, 0, 0, 0}},
    {Op::kCircuit, "circuit", {0, 1, 0, 0, 0, 0, 0}},
    {Op::kLive, "live", {0, 0, 0, 0, 0, 0, 1}},
    {Op::kSubmitCommand, "submit command", {-1, -1, 180, 199, 189, -1, -1}},
};

// Runs one operation on a fresh session of the tested kind and returns its answer as an int, so
// every cell of kRows is one comparison.
int32_t Answer(TWSession& s, Op op) {
    switch (op) {
    case Op::kVenue: {
        // Only a tour gets a venue set; the others are asked for theirs untouched.
        if (auto* tour = dynamic_cast<CircuitSession*>(&s)) {
            tour->SetVenue(2);
        }
        const int32_t venue = s.GetVenue();
        // Kinds other than tour and live whose venue falls in 0 to 2 answer 9, so a random venue
        // matches the row whatever was drawn. The live band's 1 and the leaderboard's -1 come back
        // as they are.
        const bool random =
            s.GetSessionType() != T && venue >= 0 && venue <= 2 && s.GetSessionType() != ML;
        return random ? 9 : venue;
    }
    case Op::kSuccessWhenPassed:
        // Points 10 make the score filled before it is marked passed; the leaderboard kind still
        // answers 0.
        s.GetScore()->SetPoints(10);
        s.GetScore()->SetSongSucceeded(true);
        return s.IsSuccess();
    case Op::kOverWhenFresh:
        return s.IsGameplayOver();
    // Points 0 count as filled; an empty score holds -1.
    case Op::kOverWhenFilled:
        // In the band, slot 1 is still playing.
        s.GetScore()->SetPoints(0);
        return s.IsGameplayOver();
    case Op::kClearScoreEmpties:
        s.GetScore()->SetPoints(5);
        s.ClearScore();
        // -1 points is what an emptied score holds.
        return s.GetScore()->GetPoints() == -1;
    case Op::kResultCommand:
        return s.GetResultScreenCommand();
    case Op::kMaskAfterReset:
        // For every kind but the live band, the mask set before Reset survives it; the live band
        // computes its mask from the band state instead.
        s.SetAvailableInstruments(4);
        s.Reset();
        return s.GetAvailableInstruments();
    case Op::kSongAfterReset:
        s.SetSongId(7);
        s.Reset();
        return s.GetSongId();
    case Op::kInstrumentSet:
        // The live band ignores the set and answers the band's instrument for this device.
        s.SetInstrument(2);
        return s.GetInstrumentLocal();
    case Op::kValidates:
        return s.MustValidateInstrument();
    case Op::kStudio:
        return s.AllowsReturningToStudio();
    case Op::kMysteryWhenFresh:
        return s.IsSongAMystery();
    case Op::kReturnToCityText: {
        // The caller owns the returned string; only the tour kind returns one.
        std::unique_ptr<String> text(s.GetReturnToCityString());
        return text != nullptr;
    }
    case Op::kQuickplay:
        return s.IsQuickplaySession();
    case Op::kCircuit:
        return s.IsCircuitSession();
    case Op::kLive:
        return s.IsMultiplayerLiveSession();
    case Op::kSubmitCommand: {
        // The cast succeeds for the open jam, invite and party kinds, whose rows give a command;
        // the rest answer -1.
        auto* online = dynamic_cast<OpenJamSession*>(&s);
        return online != nullptr ? online->GetSubmitTrackSelectionCommand() : -1;
    }
    }
    // Reached only by an operation the switch does not list; -100 matches no row.
    return -100;
}

class SessionKindOperation : public ::testing::TestWithParam<std::tuple<int32_t, size_t>> {};

TEST_P(SessionKindOperation, AnswersAsItsKindDoes) {
    const auto [kind, rowIndex] = GetParam();
    const Row& row = kRows[rowIndex];
    // The band lives for the whole test, so the live kind sees it while answering.
    TestBand band;
    band.local = 0;
    band.Join(0, TWTypes::kGuitar, TWTypes::kEasy);
    band.Join(1, TWTypes::kDrums, TWTypes::kHard);
    // The factory returns an owned session for a known kind, and null otherwise.
    std::unique_ptr<TWSession> session(SessionFactory::Create(kind));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetSessionType(), kind);
    EXPECT_EQ(Answer(*session, row.op), row.expected[kind]) << row.name;
}

// Names each test kind_row, with spaces replaced because gtest parameter names may only hold
// letters, digits and underscores.
std::string Name(const ::testing::TestParamInfo<std::tuple<int32_t, size_t>>& info) {
    static const char* const kinds[] = {"QuickPlay", "Tour",  "OpenJam", "Invite",
                                        "Party",     "Board", "Live"};
    std::string op = kRows[std::get<1>(info.param)].name;
    for (char& c : op) {
        c = c == ' ' ? '_' : c;
    }
    return std::string(kinds[std::get<0>(info.param)]) + "_" + op;
}

// Every kind is paired with every row: 7 kinds by 17 rows give 119 tests.
INSTANTIATE_TEST_SUITE_P(Table, SessionKindOperation,
                         ::testing::Combine(::testing::Range<int32_t>(0, kKinds),
                                            ::testing::Range<size_t>(0, sizeof(kRows) /
                                                                            sizeof(kRows[0]))),
                         Name);

// --- Fans -------------------------------------------------------------------------------------

TEST(SessionFans, OnlineAndTourResultsEarnTheirTables) {
    // Stars 0 to 5 by easy, medium, hard; stars 0 (and an empty score) earn nothing.
    const int32_t online[6][3] = {{0, 0, 0},    {27, 40, 54},  {37, 55, 74},
                                  {49, 73, 98}, {63, 94, 126}, {81, 121, 162}};
    // Tour results earn fewer fans than online ones at every star count from 1 and every
    // difficulty.
    const int32_t tour[6][3] = {{0, 0, 0},    {21, 31, 42},  {31, 46, 62},
                                {43, 64, 86}, {57, 85, 114}, {75, 112, 150}};
    OpenJamSession jam;
    InviteSession invite;
    PrivatePartySession party;
    CircuitSession gig;
    for (int32_t stars = 0; stars <= 5; ++stars) {
        for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
            SCOPED_TRACE(testing::Message() << stars << " stars, difficulty " << difficulty);
            // All four kinds derive from QuickPlaySession, so one loop sets the difficulty and
            // stars of each.
            for (QuickPlaySession* s :
                 std::initializer_list<QuickPlaySession*>{&jam, &invite, &party, &gig}) {
                s->SetDifficulty(difficulty);
                s->GetScore()->SetStars(stars);
            }
            EXPECT_EQ(jam.GetFans(), online[stars][difficulty]);
            EXPECT_EQ(invite.GetFans(), online[stars][difficulty]);
            EXPECT_EQ(party.GetFans(), online[stars][difficulty]);
            EXPECT_EQ(gig.GetFans(), tour[stars][difficulty]);
        }
    }
    jam.ClearScore();
    EXPECT_EQ(jam.GetFans(), 0); // an empty score: -1 stars
    // Stars beyond 5, past the table, also earn nothing.
    jam.GetScore()->SetStars(6);
    EXPECT_EQ(jam.GetFans(), 0);
}

// --- Private party ----------------------------------------------------------------------------

TEST(PrivateParty, PlayersAreAddedInOrderUpToFourAndResetStartsAgain) {
    PrivatePartySession party;
    // Adding succeeds while there is room, and players keep the order they were added in.
    EXPECT_TRUE(party.AddPlayerInfo(String(u"Ana"), String(u"a1")));
    EXPECT_TRUE(party.AddPlayerInfo(String(u"Ben"), String(u"b2")));
    EXPECT_EQ(party.GetPlayerCount(), 2);
    EXPECT_TRUE(party.GetPlayerName(1) == String(u"Ben"));
    EXPECT_TRUE(party.GetPlayerId(1) == String(u"b2"));
    // Reset empties the list, so the next player is again player 0.
    party.Reset();
    EXPECT_EQ(party.GetPlayerCount(), 0);
    EXPECT_TRUE(party.AddPlayerInfo(String(u"Cem"), String(u"c3")));
    EXPECT_TRUE(party.GetPlayerName(0) == String(u"Cem"));

    // A fifth invitee (from a server's answer as from the friends list) is refused.
    for (const char16_t* name : {u"D", u"E", u"F"}) {
        EXPECT_TRUE(party.AddPlayerInfo(String(name), String(name)));
    }
    EXPECT_FALSE(party.AddPlayerInfo(String(u"G"), String(u"g")));
    EXPECT_EQ(party.GetPlayerCount(), 4);
    EXPECT_TRUE(party.GetPlayerName(3) == String(u"F"));
    // An index past the players, or below 0, gives an empty string.
    EXPECT_TRUE(party.GetPlayerName(4) == String());
    EXPECT_TRUE(party.GetPlayerId(-1) == String());
}

// A private party record with `stored` in its count byte and `written` players, then the
// session's three bytes (song 9, instrument 1, difficulty 2).
std::unique_ptr<FileSegmentStream> PartyRecord(int8_t stored, int written) {
    // A 1024-byte segment, more than the largest record written here.
    auto segment = std::make_unique<FileSegmentStream>(1024);
    segment->SetMode(FileSegmentStream::kWrite);
    segment->WriteByte(stored);
    for (int i = 0; i < written; ++i) {
        // Names are 100 + i and ids 200 + i, each padded to 15.
        segment->WritePaddedString(String(static_cast<int>(100 + i)), 15);
        segment->WritePaddedString(String(static_cast<int>(200 + i)), 15);
    }
    segment->WriteByte(9);
    segment->WriteByte(1);
    segment->WriteByte(2);
    // Read ignores a segment without valid data, as the records test shows.
    segment->SetValidDataFlag(true);
    segment->SetMode(FileSegmentStream::kRead);
    return segment;
}

TEST(PrivateParty, StoredCountsAboveFourKeepFourAndStepOverTheRest) {
    struct Case {
        int8_t stored;
        int written;
        int32_t count;
    } const cases[] = {{2, 2, 2}, {4, 4, 4}, {6, 6, 4}, {0, 0, 0}, {-3, 0, 0}};
    // A stored count of 6 keeps four players and steps over the other two, so the session's bytes
    // still read as song 9; a negative count reads none.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        PrivatePartySession party;
        party.Read(*PartyRecord(c.stored, c.written));
        EXPECT_EQ(party.GetPlayerCount(), c.count);
        if (c.count > 0) {
            // The last kept name is 99 + count, the name written for player count − 1: 103 when
            // four are kept.
            EXPECT_TRUE(party.GetPlayerName(c.count - 1) == String(99 + c.count));
            // Ids start at 200 for player 0 in every case that keeps one.
            EXPECT_TRUE(party.GetPlayerId(0) == String(200));
        }
        // The session's own bytes come after every stored player.
        EXPECT_EQ(party.GetSongId(), 9);
        EXPECT_EQ(party.GetInstrumentLocal(), 1);
        EXPECT_EQ(party.GetDifficultyLocal(), 2);
        // The next player goes after those kept, or is refused.
        EXPECT_EQ(party.AddPlayerInfo(String(u"n"), String(u"n")), c.count < 4);
    }
    // A count byte larger than the segment holds reads what is there and nothing beyond.
    PrivatePartySession party;
    // Three players are written, but the count byte claims 127.
    party.Read(*PartyRecord(127, 3));
    EXPECT_EQ(party.GetPlayerCount(), 4);
}

// --- Live band --------------------------------------------------------------------------------

class LiveBand : public ::testing::Test {
protected:
    // Declared before the session, so the band is installed before the session is built and
    // removed only after the session is destroyed.
    TestBand band;
    MultiplayerLiveSession live;
};

TEST_F(LiveBand, InstrumentsTakenByTheOthersAreNotOffered) {
    band.local = 0;
    band.Join(0, TWTypes::kGuitar, TWTypes::kMedium);
    band.Join(1, TWTypes::kDrums, TWTypes::kHard);
    EXPECT_EQ(live.GetAvailableInstruments(), 13); // 15 less drums; guitar stays this device's
    band.Join(2, TWTypes::kVocals, TWTypes::kEasy);
    // Vocals in slot 2 are taken as well.
    EXPECT_EQ(live.GetAvailableInstruments(), 5);
    EXPECT_EQ(live.GetPlayerCount(), 3);
    // GetPlayer maps an instrument to the slot playing it, or -1 when nobody does.
    EXPECT_EQ(live.GetPlayer(TWTypes::kVocals), 2);
    EXPECT_EQ(live.GetPlayer(TWTypes::kBass), -1);
    EXPECT_EQ(live.GetInstrument(1), TWTypes::kDrums);
    EXPECT_EQ(live.GetDifficulty(1), TWTypes::kHard);
    EXPECT_EQ(live.GetDifficulty(TWTypes::kDrums), TWTypes::kHard);
    EXPECT_EQ(live.GetDifficulty(TWTypes::kBass), 0); // nobody plays it
    // An empty slot has no instrument.
    EXPECT_EQ(live.GetInstrument(3), -1);
    EXPECT_EQ(live.GetInstrumentLocal(), TWTypes::kGuitar);
    EXPECT_EQ(live.GetDifficultyLocal(), TWTypes::kMedium);
    live.SetInstrument(TWTypes::kBass); // the band's choices travel through the band state
    live.SetDifficulty(TWTypes::kHard);
    EXPECT_EQ(live.GetInstrumentLocal(), TWTypes::kGuitar);
    EXPECT_EQ(live.GetDifficultyLocal(), TWTypes::kMedium);
    EXPECT_EQ(live.GetVenue(), 1);
    // The live band's venue stays 1 across calls.
    EXPECT_EQ(live.GetVenue(), 1);
}

TEST_F(LiveBand, TheGameIsOverWhenEveryConnectedPlayerHasAScore) {
    band.local = 0;
    band.Join(0, TWTypes::kGuitar, 0);
    band.Join(1, TWTypes::kBass, 0);
    live.GetScore(0)->SetPoints(1200);
    // Slot 1 is connected and has not scored yet.
    EXPECT_FALSE(live.IsGameplayOver());
    band.slots[1].connected = false;
    // A disconnected player is not waited for.
    EXPECT_TRUE(live.IsGameplayOver());
    band.slots[1].connected = true;
    // Once slot 1 scores, even with 0 points, every connected player has a score.
    live.GetScore(1)->SetPoints(0);
    EXPECT_TRUE(live.IsGameplayOver());
    // Nobody connected: nothing to wait for.
    TestBand::Slot empty;
    std::fill(std::begin(band.slots), std::end(band.slots), empty);
    live.ClearScore();
    EXPECT_TRUE(live.IsGameplayOver());
}

TEST_F(LiveBand, AnyPresentPlayerWhoPassedMakesTheBandSucceed) {
    band.local = 0;
    band.Join(0, TWTypes::kGuitar, 0);
    band.Join(2, TWTypes::kDrums, 0);
    live.GetScore(0)->SetSongSucceeded(false);
    // A present player who failed does not make the band succeed.
    EXPECT_FALSE(live.IsSuccess());
    live.GetScore(3)->SetSongSucceeded(true); // slot 3 is empty: not counted
    EXPECT_FALSE(live.IsSuccess());
    live.GetScore(2)->SetSongSucceeded(true);
    // One present player who passed is enough, whatever slot 0 did.
    EXPECT_TRUE(live.IsSuccess());
}

// How far the band got is the furthest filled score of an occupied slot, in whichever slot it
// stands: a bandmate who left sent no score (points -1, completion 0) and pulls nothing down.
TEST_F(LiveBand, TheBandsCompletionIsTheFurthestFilledScoreOfAnOccupiedSlot) {
    // Marks a slot whose score is left empty, with points -1, like a player who left.
    constexpr int32_t kEmpty = -1;
    struct Case {
        const char* name;
        int32_t percent[4]; // the completion of each slot's score; kEmpty: not filled
        int32_t expected;
    } const cases[] = {
        {"every score filled", {17, 18, 17, 16}, 18},
        {"the last slot's player left", {17, 18, 17, kEmpty}, 18},
        {"the first slot's player left", {kEmpty, 17, 16, 17}, 17},
        {"only this device is left", {kEmpty, 21, kEmpty, kEmpty}, 21},
        {"a passed band", {100, 100, 100, kEmpty}, 100},
        {"a faulty peer's completion beyond the song", {17, 255, 101, kEmpty}, 17},
        {"nobody filled", {kEmpty, kEmpty, kEmpty, kEmpty}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live.ClearScore();
        for (int32_t p = 0; p < 4; ++p) {
            // Each slot joins playing the instrument numbered like itself, then scores with points
            // 1000 + p so that the score counts as filled.
            band.Join(p, p, TWTypes::kEasy);
            if (c.percent[p] != kEmpty) {
                live.GetScore(p)->SetPoints(1000 + p);
                live.GetScore(p)->SetSongDurationCompletePercent(c.percent[p]);
            }
        }
        // In the faulty-peer case, 255 and 101 exceed 100 and are passed over, leaving 17; with
        // nobody filled the answer is 0.
        EXPECT_EQ(live.GetBandCompletePercent(), c.expected);
    }
    // A score left in a slot nobody holds is not the band's.
    live.ClearScore();
    // Slot 3 is left, so its 90 is not counted and slot 1's 30 wins.
    band.slots[3].exists = false;
    live.GetScore(3)->SetPoints(500);
    live.GetScore(3)->SetSongDurationCompletePercent(90);
    live.GetScore(1)->SetPoints(500);
    live.GetScore(1)->SetSongDurationCompletePercent(30);
    EXPECT_EQ(live.GetBandCompletePercent(), 30);
}

TEST_F(LiveBand, ScoresBelongToSlotsAndADeviceWithoutASlotHasNone) {
    EXPECT_EQ(live.GetScore(), nullptr); // no slot: nothing at index -1
    EXPECT_EQ(live.GetScore(4), nullptr);
    EXPECT_EQ(live.GetScore(-1), nullptr);
    // Once this device holds slot 2, the score without an index is that slot's.
    band.local = 2;
    band.Join(2, TWTypes::kVocals, 0);
    ASSERT_NE(live.GetScore(), nullptr);
    EXPECT_EQ(live.GetScore(), live.GetScore(2));
    for (int32_t p = 0; p < 4; ++p) {
        live.GetScore(p)->SetPoints(100 + p);
    }
    // Reset empties the scores of every slot, not only this device's.
    live.Reset();
    for (int32_t p = 0; p < 4; ++p) {
        EXPECT_EQ(live.GetScore(p)->GetPoints(), -1);
    }
    EXPECT_EQ(band.cleared, 1); // the band's game data went with the scores
}

TEST_F(LiveBand, OnlyTheLeaderSendsTheChosenSong) {
    band.local = 1;
    // A device that is not the leader keeps the song but sends nothing.
    live.SetSongId(17);
    EXPECT_EQ(live.GetSongId(), 17);
    EXPECT_TRUE(band.sent.empty());
    band.local = 0;
    // The leader, slot 0, also sends the song to the band.
    live.SetSongId(18);
    EXPECT_EQ(band.sent, std::vector<TWTypes::SongId>{18});
}

TEST(LiveBandWithoutNetwork, AnswersAnEmptyBand) {
    // No TestBand is alive here, so no band is installed.
    MultiplayerLiveSession live;
    EXPECT_EQ(live.GetScore(), nullptr);
    EXPECT_EQ(live.GetInstrumentLocal(), -1);
    EXPECT_EQ(live.GetAvailableInstruments(), 15);
    // With no band nobody is connected, so nothing is awaited; nobody passed either.
    EXPECT_TRUE(live.IsGameplayOver());
    EXPECT_FALSE(live.IsSuccess());
    // These calls are made without a band; they only need to complete.
    live.SetSongId(3);
    live.ClearScore();
}

// --- Manager and records ----------------------------------------------------------------------

TEST(SessionManager, KindsKeepTheirStateWhileOthersAreCurrent) {
    // The manager keeps one session per kind and switches the current one among them.
    SessionManager manager;
    EXPECT_EQ(manager.GetCurrentType(), -1);
    EXPECT_EQ(manager.GetCurrentSession(), nullptr);
    manager.SetCurrentSession(TWTypes::kOpenJam);
    TWSession* jam = manager.GetCurrentSession();
    ASSERT_NE(jam, nullptr);
    jam->SetSongId(44);
    manager.SetCurrentSession(TWTypes::kQuickPlay);
    EXPECT_NE(manager.GetCurrentSession(), jam);
    // Switching back gives the same object, with the song set before.
    manager.SetCurrentSession(TWTypes::kOpenJam);
    EXPECT_EQ(manager.GetCurrentSession(), jam);
    EXPECT_EQ(jam->GetSongId(), 44);
    // -1, 7 and 100 are no kind, so the manager is left with no current session.
    for (int32_t kind : {-1, 7, 100}) {
        manager.SetCurrentSession(kind);
        EXPECT_EQ(manager.GetCurrentType(), -1);
        EXPECT_EQ(manager.GetCurrentSession(), nullptr);
    }
    EXPECT_EQ(SessionFactory::Create(7), nullptr);
    EXPECT_EQ(SessionFactory::Create(-1), nullptr);

    // The facade forwards, and resets only a current kind.
    TWFacade facade;
    // Resetting with no current session does nothing.
    facade.ResetCurrentSession();
    facade.SetCurrentSession(TWTypes::kLeaderboard);
    facade.GetCurrentSession()->SetSongId(5);
    // Resetting clears the current session's song and keeps its kind.
    facade.ResetCurrentSession();
    EXPECT_EQ(facade.GetCurrentSession()->GetSongId(), -1);
    EXPECT_EQ(facade.GetCurrentSessionType(), TWTypes::kLeaderboard);
}

TEST(SessionRecords, KindsPutTheirFieldsInFrontOfTheSessionBytes) {
    FileSegmentStream segment(64);
    segment.SetMode(FileSegmentStream::kWrite);
    CircuitSession gig;
    gig.SetCityId(3);
    gig.SetEventId(2);
    gig.SetVenue(1);
    gig.SetSongId(200);
    gig.SetInstrument(TWTypes::kDrums);
    gig.SetDifficulty(TWTypes::kHard);
    gig.Write(segment);
    EXPECT_TRUE(segment.HasValidData());
    // Circuit fields come first: city 3, event 2, venue 1. Then come song, instrument and
    // difficulty, one byte each.
    EXPECT_EQ(segment.GetCursor(), 6);
    const int8_t expected[] = {3, 2, 1, static_cast<int8_t>(200), 2, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(segment.GetBody()[i], expected[i]) << i;
    }

    // Switching to read mode lets the same segment be read back.
    segment.SetMode(FileSegmentStream::kRead);
    CircuitSession back;
    back.Read(segment);
    EXPECT_EQ(back.GetCityId(), 3);
    EXPECT_EQ(back.GetEventId(), 2);
    EXPECT_EQ(back.GetVenue(), 1);
    // Song 200 is stored as one byte and read back signed: 200 − 256 = −56.
    EXPECT_EQ(back.GetSongId(), -56); // the session's bytes are signed
    EXPECT_EQ(back.GetInstrumentLocal(), TWTypes::kDrums);

    // A segment that is not valid leaves the session as it was.
    FileSegmentStream blank(64);
    QuickPlaySession quick;
    quick.SetSongId(12);
    quick.Read(blank);
    EXPECT_EQ(quick.GetSongId(), 12);
    // Reset puts the tour's city and venue back to -1.
    gig.Reset();
    EXPECT_EQ(gig.GetCityId(), -1);
    EXPECT_EQ(gig.GetVenue(), -1);
}

} // namespace
