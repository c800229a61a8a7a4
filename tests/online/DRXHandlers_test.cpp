// The reply handlers against the fake game server: for each request kind, the reply the
// server gives, the command the client hands on and what the reply changed in the game's
// records (profile, inbox, leaderboard store, sessions, social-network friends), with the
// error replies, the replies that cannot be read and the edge rows of the handlers.
#include "online/DRXHandlers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/CommandIds.h"
#include "game/DRXDecoder.h"
#include "game/LeaderboardResult.h"
#include "online/CircuitInboxMessageExtractor.h"
#include "online/DRXDataResponse.h"
#include "online/DRXHandlerFactory.h"
#include "online/DRXRequest.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "tests/support/GameClientRig.h"
#include "tests/support/OnlineRecords.h"

namespace {

using test::Bytes;
using test::DRXError;
using test::DRXErrorExt;
using test::DRXValues;
using test::DRXVoid;
using test::Latin1;

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        ASSERT_TRUE(mRig.ReadThreadStarted());
        mRecords.profile.SetAccountId(Latin1("42"));
    }

    // Sends one request of the kind, the server answering `body`; the command handed on.
    int32_t Reply(DRXRequest::Request kind, const std::string& body) {
        mServer.Answer(Bytes(DRXRequest::GetMethodNameFromRequest(kind)), body);
        const size_t before = mRig.Commands().size();
        EXPECT_EQ(mRig.client->Process(kind, Latin1("42|"), 30000, 30000),
                  TWDRXClientImpl::Outcome::kSent);
        if (!mRig.TickUntilCommands(before + 1)) {
            ADD_FAILURE() << "no outcome";
            return -1;
        }
        return mRig.Commands()[before];
    }
    // Every request ended (follow-ups included).
    bool Idle() {
        return mRig.TickUntil([&] { return !mRig.client->IsPending(); });
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const auto& call : mServer.Calls()) {
            methods.push_back(call.method + (call.params.empty() ? "" : " " + call.params));
        }
        return methods;
    }

    test::FakeGameServer mServer;
    test::GameClientRig mRig{mServer};
    test::OnlineRecords mRecords;
};

TEST_F(HandlerTest, ConfirmationsErrorsAndSimpleReplies) {
    using R = DRXRequest;
    const struct {
        const char* name;
        R::Request kind;
        std::string body;
        int32_t command;
    } cases[] = {
        {"open jam score", R::kPostOpenScoreSocial, DRXVoid("postOpenScoreSocial"), 181},
        {"open jam score, another method", R::kPostOpenScoreSocial, DRXVoid("postSongScore"), 168},
        {"party created", R::kCreatePartySocial, DRXVoid("createPartySocial"), 190},
        {"party created, not VOID", R::kCreatePartySocial,
         DRXValues().Str("createPartySocial").Text(), 168},
        {"party score", R::kPostPartyScore, DRXVoid("postPartyScore"), 200},
        {"messages deleted", R::kDeleteMsg, DRXVoid("deleteMsg"), 197},
        {"inbox cleared", R::kDeleteAllMsg, DRXVoid("deleteMsg"), 192},
        {"inbox cleared, named as sent", R::kDeleteAllMsg, DRXVoid("deleteAllMsg"), 168},
        {"song score", R::kPostSongScore, DRXVoid("postSongScore"), 203},
        {"song score, method in another case", R::kPostSongScore, DRXVoid("POSTSONGSCORE"), 168},
        {"marked read", R::kMarkReadMessagesSocial, DRXVoid("markReadMessagesSocial"), 214},
        {"marked read, another method", R::kMarkReadMessagesSocial, DRXVoid("deleteMsg"), 168},
        {"device report true", R::kMtxUpdate, DRXValues().Bool(true).Text(), 215},
        {"device report false", R::kMtxUpdate2, DRXValues().Bool(false).Text(), 216},
        {"device report unreadable", R::kMtxUpdate2, DRXValues().Int(1).Text(), 216},
        {"device report ERROR_EXT", R::kMtxUpdate2, DRXErrorExt(-1061, "x"), 168},
        {"ERROR to a login", R::kLoginFacebook, DRXError(), 168},
        {"ERROR_EXT to a login", R::kLoginFacebook, DRXErrorExt(-1061, "no"), 168},
        {"ERROR_EXT to a lookup", R::kLookupFriends, DRXErrorExt(3, "no"), 168},
        {"ERROR_EXT to a registration", R::kRegisterFacebook, DRXErrorExt(3, "no"), 168},
        {"ERROR_EXT -1061 to an inbox request", R::kGetMessagesSocial, DRXErrorExt(-1061, "x"),
         168},
        {"ERROR to a confirmation", R::kDeleteMsg, DRXError(), 168},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reply(c.kind, c.body), c.command) << c.name;
    }
    // A kind without a reader of its own: every reply is 168.
    std::unique_ptr<IDRXHandler> none(DRXHandlerFactory::Create(8));
    EXPECT_EQ(none->Handle(DRXDataResponse(Latin1("1|VOID|x"))), 168);
}

// The party replies: the instrument chosen in an invited party, the answer to an invitation
// and the names confirmed for a private party, with what each leaves in the sessions.
TEST_F(HandlerTest, PartyRepliesChangeTheSessions) {
    using R = DRXRequest;
    TWFacade facade;
    const auto session = [&](int32_t type) -> TWSession& {
        facade.SetCurrentSession(type);
        return *facade.GetCurrentSession();
    };
    // "type instrument mask" of the current session.
    const auto state = [&] {
        const TWSession* s = facade.GetCurrentSession();
        return std::to_string(s->GetSessionType()) + " " + std::to_string(s->GetInstrumentLocal()) +
               " " + std::to_string(s->GetAvailableInstruments());
    };
    const struct {
        const char* name;
        int32_t current; // the session current before the reply
        R::Request kind;
        std::string body;
        int32_t command;
        std::string after;
    } cases[] = {
        {"instrument valid", 3, R::kSelectInstrument, DRXValues().Int(0).Text(), 187, "3 2 15"},
        {"instrument taken", 3, R::kSelectInstrument, DRXValues().Int(6).Text(), 188, "3 -1 6"},
        {"instrument reply unreadable", 3, R::kSelectInstrument, DRXValues().Str("6").Text(), 168,
         "3 2 15"},
        {"invitation declined", 0, R::kInviteReply, DRXValues().Int(0).Text(), 195, "0 2 15"},
        {"invitation accepted", 0, R::kInviteReply, DRXValues().Int(5).Text(), 194, "3 2 5"},
        {"mask out of range", 0, R::kInviteReply, DRXValues().Int(16).Text(), 168, "0 2 15"},
        {"negative mask", 0, R::kInviteReply, DRXValues().Int(-1).Text(), 168, "0 2 15"},
        {"a name outside a private party", 3, R::kValidateName,
         DRXValues().Str("acc1").Str("Bea").Text(), 168, "3 2 15"},
    };
    for (const auto& c : cases) {
        for (int32_t type : {0, 3}) {
            session(type).Reset(); // keeps the free-instrument mask
            session(type).SetAvailableInstruments(AvailableInstrument::kAll);
            session(type).SetInstrument(2);
        }
        session(c.current);
        EXPECT_EQ(Reply(c.kind, c.body), c.command) << c.name;
        EXPECT_EQ(state(), c.after) << c.name;
    }

    // Names for a private party: the first of a new party is the last to check; with three
    // invited, more remain; an unknown user is 185; the four slots are never passed.
    auto& party = static_cast<PrivatePartySession&>(session(TWTypes::kPrivateParty));
    const std::string bea = DRXValues().Str("acc1").Str("Bea").Text();
    EXPECT_EQ(Reply(R::kValidateName, bea), 184);
    EXPECT_EQ(Bytes(party.GetPlayerName(0)) + "/" + Bytes(party.GetPlayerId(0)), "Bea/acc1");
    EXPECT_EQ(party.GetPlayerCount(), 1);
    EXPECT_EQ(party.GetInvitedPlayerCount(), 0); // the size the creator chose stays
    party.Reset();
    party.SetInvitedPlayerCount(3);
    EXPECT_EQ(Reply(R::kValidateName, bea), 183);
    EXPECT_EQ(Reply(R::kValidateName, DRXErrorExt(-1061, "no such user")), 185);
    EXPECT_EQ(Reply(R::kValidateName, DRXErrorExt(-1012, "no such user")), 185);
    EXPECT_EQ(Reply(R::kValidateName, DRXErrorExt(5, "busy")), 168);
    EXPECT_EQ(Reply(R::kValidateName, DRXValues().Str("acc9").Int(1).Text()), 168);
    EXPECT_EQ(party.GetPlayerCount(), 1);
    for (const char* id : {"acc2", "acc3", "acc4", "acc5"}) {
        Reply(R::kValidateName, DRXValues().Str(id).Str("Cid").Text());
    }
    EXPECT_EQ(party.GetPlayerCount(), 4);
    EXPECT_EQ(Bytes(party.GetPlayerId(3)), "acc4");
    EXPECT_EQ(Bytes(party.GetPlayerId(4)), "");
}

TEST_F(HandlerTest, LoginFillsTheProfile) {
    NetworkProfileImpl& profile = mRecords.profile;
    const auto login = [&](const std::string& account, int total, int invitations) {
        std::vector<std::string> ids(static_cast<size_t>(invitations), "inv");
        return Reply(DRXRequest::kLoginFacebook,
                     DRXValues().Str(account).Str("unused").Int(total).Array("STRING", ids).Text());
    };
    profile.LogOut();
    profile.SetTotalFans(100);
    profile.SetLastLoginAccountId(Latin1("acc7"));

    // The last-login account: 20 fans gained and 2 invitations.
    EXPECT_EQ(login("acc7", 120, 2), 177);
    EXPECT_TRUE(profile.IsLoggedIn());
    EXPECT_EQ(Bytes(profile.GetAccountId()), "acc7");
    EXPECT_EQ(Bytes(profile.GetUserName()), "Ann") << "the social network's name";
    EXPECT_EQ(profile.GetFansGained(), 20);
    EXPECT_EQ(profile.GetTotalFans(), 120);
    EXPECT_EQ(profile.GetNewInviteMsgCount(), 2);

    // Another account: no fans gained, the account becomes the last login.
    EXPECT_EQ(login("acc8", 500, 2), 179);
    EXPECT_EQ(profile.GetFansGained(), 0);
    EXPECT_EQ(Bytes(profile.GetLastLoginAccountId()), "acc8");
    EXPECT_EQ(profile.GetTotalFans(), 500);

    EXPECT_EQ(login("acc8", 501, 0), 178);
    EXPECT_EQ(profile.GetFansGained(), 1);
    EXPECT_EQ(login("acc8", 501, 0), 176) << "no gain, no invitation";
    EXPECT_EQ(login("acc8", 400, 0), 176) << "fans lost";
    EXPECT_EQ(profile.GetFansGained(), -101);

    // Replies that break off write nothing.
    profile.LogOut();
    const struct {
        const char* name;
        std::string body;
    } broken[] = {
        {"after the total fans", DRXValues().Str("acc9").Str("x").Int(9).Text()},
        {"a short invitation list",
         DRXValues().Str("acc9").Str("x").Int(9).Text() + "|ARRAY|STRING|3|a|b"},
        {"the fans not an integer", DRXValues().Str("acc9").Str("x").Str("9").Text()},
        {"an empty account", DRXValues().Str("").Str("x").Int(9).Array("STRING", {}).Text()},
        {"a negative invitation count",
         DRXValues().Str("acc9").Str("x").Int(9).Text() + "|ARRAY|STRING|-3"},
    };
    for (const auto& b : broken) {
        EXPECT_EQ(Reply(DRXRequest::kLoginFacebook, b.body), 168) << b.name;
        EXPECT_FALSE(profile.IsLoggedIn()) << b.name;
        EXPECT_EQ(profile.GetTotalFans(), 400) << b.name;
    }
}

// The account's id or the registration's own confirmation asks for the player's own
// information; any other reply is not the registration's and ends the login (168).
TEST_F(HandlerTest, RegistrationAsksForThePlayersOwnInformation) {
    const std::string good[] = {DRXValues().Str("acc").Str("x").Text(),
                                DRXValues().Str("acc").Text(), DRXVoid("registerFacebook")};
    for (const std::string& body : good) {
        EXPECT_EQ(Reply(DRXRequest::kRegisterFacebook, body), 0) << body;
    }
    EXPECT_EQ(mRecords.social.requests, (std::vector<int32_t>{233, 233, 233}));
    const std::string broken[] = {
        DRXVoid("x"), "junk",    DRXValues().Str("").Text(), DRXValues().Int(5).Str("acc").Text(),
        "",           DRXError()};
    for (const std::string& body : broken) {
        EXPECT_EQ(Reply(DRXRequest::kRegisterFacebook, body), 168) << body;
    }
    EXPECT_EQ(mRecords.social.requests.size(), 3u);
}

TEST_F(HandlerTest, FriendsLookupMarksTheFriendsWithAnAccount) {
    const std::string batch =
        DRXValues().Array("STRING", {"f1~acc1", "f2~UNKNOWN", "f3~", "f4~acc4"}).Text();
    EXPECT_EQ(Reply(DRXRequest::kLookupFriends, batch), 240);
    EXPECT_EQ(mRecords.social.usingTheGame, (std::vector<std::string>{"f1", "f4"}));
    EXPECT_EQ(mRecords.social.accounts,
              (std::map<std::string, std::string>{{"f1", "acc1"}, {"f4", "acc4"}}));

    mRecords.social.lookedUpAll = false;
    EXPECT_EQ(Reply(DRXRequest::kLookupFriends, DRXValues().Array("STRING", {"f5~UNKNOWN"}).Text()),
              250)
        << "more batches to go";
    EXPECT_EQ(Reply(DRXRequest::kLookupFriends, "nonsense"), 250) << "unreadable: still going";
    mRecords.social.lookedUpAll = true;
    EXPECT_EQ(Reply(DRXRequest::kLookupFriends, "nonsense"), 240);
    EXPECT_EQ(mRecords.social.usingTheGame.size(), 2u);
}

TEST_F(HandlerTest, RankingsGoToTheLeaderboardStore) {
    LeaderboardResult& store = mRecords.leaderboard;
    const std::string song = DRXValues()
                                 .Byte(7)
                                 .Byte(1)
                                 .Str("")
                                 .Int(900)
                                 .Int(3)
                                 .Array("STRING", {"u1~1000~1", "u2~950~2"})
                                 .Text();
    EXPECT_EQ(Reply(DRXRequest::kGetSocialSongRanking, song), 205);
    ASSERT_EQ(store.leaders.GetCount(), 2);
    EXPECT_EQ(Bytes(store.leaders[1]->userId), "u2");
    EXPECT_EQ(store.playerRank, 3);
    EXPECT_EQ(Reply(DRXRequest::kGetFriendsSocialSongRanking, song), 207);
    EXPECT_GT(store.friendLeaders.GetCount(), 0);

    const std::string fans = DRXValues().Str("").Int(40).Int(0).Array("STRING", {"u3~80~1"}).Text();
    EXPECT_EQ(Reply(DRXRequest::kGetSocialFansRanking, fans), 209);
    ASSERT_EQ(store.leaders.GetCount(), 1);
    EXPECT_EQ(Bytes(store.leaders[0]->score), "80");
    EXPECT_EQ(Reply(DRXRequest::kGetFriendsSocialFansRanking, fans), 211);
    EXPECT_EQ(Reply(DRXRequest::kGetSocialSongRanking, fans), 168) << "no song bytes";
    EXPECT_EQ(Reply(DRXRequest::kGetSocialFansRanking, DRXValues().Str("").Int(1).Text()), 168);
}

// A ranking of more rows than a board holds is told as such (its own message, no retry), on
// each of the four boards, and leaves the board it was for empty.
TEST_F(HandlerTest, RankingsLongerThanABoardHoldsAreToldAsTooLong) {
    LeaderboardResult& store = mRecords.leaderboard;
    std::vector<std::string> rows;
    for (int32_t i = 0; i <= LeaderboardResult::kMaxLeaders; ++i) {
        rows.push_back("u" + std::to_string(i) + "~" + std::to_string(5000 - i) + "~" +
                       std::to_string(i + 1));
    }
    const std::string fans = DRXValues().Str("").Int(40).Int(9).Array("STRING", rows).Text();
    const std::string song =
        DRXValues().Byte(7).Byte(1).Str("").Int(40).Int(9).Array("STRING", rows).Text();
    const struct {
        DRXRequest::Request kind;
        const std::string& reply;
        const TWArray<LeaderboardLeader>& board;
    } kinds[] = {{DRXRequest::kGetSocialSongRanking, song, store.leaders},
                 {DRXRequest::kGetFriendsSocialSongRanking, song, store.friendLeaders},
                 {DRXRequest::kGetSocialFansRanking, fans, store.leaders},
                 {DRXRequest::kGetFriendsSocialFansRanking, fans, store.friendLeaders}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        EXPECT_EQ(Reply(kind.kind, kind.reply), CommandIds::cmdNetworkLeaderboardTooLong);
        EXPECT_EQ(kind.board.GetCount(), 0);
    }
    // A reply of 100,000 rows (1.8 MB) passes the cap of a ranking reply: it is refused as too
    // long once the cap is passed, the rest of it not read.
    for (int32_t i = LeaderboardResult::kMaxLeaders + 1; i < 100000; ++i) {
        rows.push_back("u" + std::to_string(i) + "~" + std::to_string(5000 - i) + "~" +
                       std::to_string(i + 1));
    }
    const std::string flood = DRXValues().Str("").Int(40).Int(9).Array("STRING", rows).Text();
    ASSERT_GT(flood.size(), static_cast<size_t>(TWDRXClientImpl::kRankingReplyCap) * 10);
    EXPECT_EQ(Reply(DRXRequest::kGetSocialFansRanking, flood),
              CommandIds::cmdNetworkLeaderboardTooLong);
    // Other replies keep the engine's own cap.
    EXPECT_EQ(Reply(DRXRequest::kFilterNames, DRXValues().Array("STRING", rows).Text()), 47);
}

TEST_F(HandlerTest, NameFilterConfirmsTheNamesAsTheyWereSent) {
    LeaderboardResult& store = mRecords.leaderboard;
    const char* names[] = {"Ann, Lee", "Bo", "Cy:1", "Bo", ""};
    for (const char* name : names) {
        store.leaders.Add(new LeaderboardLeader(Latin1("id"), Latin1("1"), 1));
        store.leaders.GetLast()->username = Latin1(name);
    }
    // The names travel without ", " and ":"; the server lets "AnnLee", "Bo" and "" through.
    EXPECT_EQ(
        Reply(DRXRequest::kFilterNames, DRXValues().Array("STRING", {"AnnLee", "Bo", ""}).Text()),
        47);
    std::string confirmed;
    for (int i = 0; i < store.leaders.GetCount(); ++i) {
        confirmed += store.leaders[i]->validated ? "V" : "-";
    }
    EXPECT_EQ(confirmed, "VV-V-") << "an empty name confirms nobody";

    EXPECT_EQ(Reply(DRXRequest::kFilterNames, DRXValues().Array("STRING", {}).Text()), 47);
    EXPECT_EQ(Reply(DRXRequest::kFilterNames, DRXValues().Str("Bo").Text()), 168);
}

// The inbox reply: elements in order, dropped messages deleted on the server in one request.
TEST_F(HandlerTest, InboxReplyRefillsTheInbox) {
    CircuitInboxImpl& inbox = mRecords.inbox;
    const auto element = [](const std::string& id, int type, const std::string& song) {
        if (type == 1) {
            return "1~" + id + "~N~d~Hit#Band~-1~" + song + "~900~9~1~x~f1~2~500";
        }
        return std::to_string(type) + "~" + id + "~N~d~Hit#Band~-1~" + song + "~f2~p9~1~f1";
    };
    const std::string three = DRXValues()
                                  .Array("STRING", {element("m1", 0, "5"), element("m2", 1, "-300"),
                                                    element("m3", 1, "12")})
                                  .Text();
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial, three), 174);
    EXPECT_EQ(inbox.GetInviteMsgCount(), 1);
    EXPECT_EQ(inbox.GetResultsMsgCount(), 1);
    EXPECT_EQ(Bytes(inbox.GetResultsMessage(0)->GetMsgId()), "m3");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Methods().back(), "deleteMsg 42|STRING, m2")
        << "the dropped message's id, sent once the inbox request has ended";
    EXPECT_EQ(mRig.Commands().back(), 197);

    // An unknown type: what came before stays, nothing is deleted.
    const size_t calls = mServer.CallCount();
    const std::string unknown =
        DRXValues()
            .Array("STRING", {element("m4", 0, "5"), element("m5", 5, "5"), element("m6", 0, "-1")})
            .Text();
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial, unknown), 168);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(mServer.CallCount(), calls + 1);
    EXPECT_EQ(inbox.GetTotalMsgCount(), 1);
    EXPECT_EQ(Bytes(inbox.GetInviteMessage(0)->GetMsgId()), "m4");

    // An empty list empties the inbox; a broken one leaves it alone.
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial, DRXValues().Str("x").Text()), 168);
    EXPECT_EQ(inbox.GetTotalMsgCount(), 1);
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial, DRXValues().Array("STRING", {}).Text()), 174);
    EXPECT_EQ(inbox.GetTotalMsgCount(), 0);
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial, "ARRAY|STRING|4|" + element("m7", 0, "5")), 168)
        << "a list shorter than its count";
    EXPECT_EQ(inbox.GetInviteMsgCount(), 1) << "the elements before the end stay";
}

TEST_F(HandlerTest, InboxReplyKeepsAWaitingReadMarkAndSendsIt) {
    // The client busy with a request and a follow-up: the mark of m1 cannot go out.
    ASSERT_EQ(mRig.client->Process(DRXRequest::kGetSocialFansRanking, Latin1("42|"), 30000, 30000),
              TWDRXClientImpl::Outcome::kSent);
    ASSERT_EQ(mRig.client->Process(DRXRequest::kMtxUpdate2, Latin1("42|1"), 30000, 30000),
              TWDRXClientImpl::Outcome::kHeld);
    DRXDecoder decoder;
    decoder.Decode(Latin1("0~m1~N~d~Hit#Band~-1~5~f2~p9~1~f1"), DRXDecoder::kObject);
    CircuitInboxMessage* message = CircuitInboxMessageExtractor::Extract(decoder);
    mRecords.inbox.Receive(message);
    mRecords.profile.SetMsgToRead(message);
    ASSERT_TRUE(mRecords.profile.IsReadMarkWaiting(Latin1("m1")));
    ASSERT_TRUE(Idle());

    // The server still says new; the inbox keeps it read and the mark goes out.
    EXPECT_EQ(Reply(DRXRequest::kGetMessagesSocial,
                    DRXValues().Array("STRING", {"0~m1~N~d~Hit#Band~-1~5~f2~p9~1~f1"}).Text()),
              174);
    ASSERT_EQ(mRecords.inbox.GetInviteMsgCount(), 1);
    EXPECT_TRUE(mRecords.profile.IsMsgRead(mRecords.inbox.GetInviteMessage(0)));
    EXPECT_EQ(mRecords.profile.GetWaitingReadMarkCount(), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Methods().back(), "markReadMessagesSocial 42|STRING, m1");
}

} // namespace
