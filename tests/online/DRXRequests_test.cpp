// The game-server request senders against the fake game server: the exact request line of
// every sender as the server decodes it, the strict encoding of its URI, the counter rising
// from request to request, outside text unable to move a field, and the request command
// posted for the requests that show a waiting popup.
#include "online/DRXRequests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "songs/LeaderboardSession.h"
#include "tests/support/GameClientRig.h"

namespace {

using test::GameServerCall;

// Builds a String from UTF-8 bytes, so literals such as "Zoë" hold the non-ASCII character rather
// than its separate bytes.
String S(const char* utf8) {
    return String::DecodeUTF8(utf8);
}

// GetUtf8EncodedDataSize counts the terminating zero, so the buffer is sized to hold it and the
// zero is popped after conversion, leaving the bare UTF-8 bytes for comparison with the server's
// decoded line.
std::string Utf8(const String& text) {
    std::string bytes(static_cast<size_t>(String::GetUtf8EncodedDataSize(text.GetData())), '\0');
    String::ConvertCharToUtf8(text.GetData(), reinterpret_cast<signed char*>(bytes.data()));
    bytes.pop_back(); // the terminating zero
    return bytes;
}

// The player is the rig's profile: account 42, named "Ana|Bo" (a "|" in a name cannot add
// a field).
DRXScorePost Post(int32_t packSellId) {
    // Account and name are not in the post: the senders take them from the profile, which is why
    // the score lines start with "42|AnaBo|". Title and band go out as one "Hit#The Band" field.
    DRXScorePost post;
    post.title = S("Hit");
    post.band = S("The Band");
    post.packSellId = packSellId;
    post.songId = 7;
    post.instrument = 2;
    post.score = 12345;
    post.fans = 30;
    return post;
}

class DRXRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        ASSERT_TRUE(mRig.ReadThreadStarted());
    }

    test::FakeGameServer mServer;
    // The configuration line sets the sellable entity id that the content-update senders write
    // after the account, 900 in their expected lines.
    test::GameClientRig mRig{mServer, "MT_SellableEntityId 900\n"};
};

// Each case sends once through the real client and compares the decoded line; the counter starts
// at 0 and rises by one per request, so the cases must run in this order for their expected
// counters to hold.
TEST_F(DRXRequestsTest, EverySenderWritesItsLineExactly) {
    const String ids[] = {S("m1"), S("m2")};
    const std::string device = Utf8(VnDeviceImplementor::GetUniqueDeviceID());
    struct Case {
        const char* name;
        std::function<DRXOutcome()> send;
        std::string method;
        std::string params;
        int32_t requestCommand; // 0: none
    };
    const Case cases[] = {
        {"login", [] { return LoginRequest::Send(S("fb|77")); }, "loginFacebook", "fb77", 0},
        {"registration", [] { return RegistrationRequest::Send(S("fb77")); }, "registerFacebook",
         "fb77", 0},
        {"friends lookup",
         [] {
             return LookupFriendsRequest::Send({S("11"), S("2|2"), S("3, 3"), S("4:4")});
         },
         "lookupFriends", "STRING, 11, 22, 33, 44", 0},
        {"open jam score, built-in pack", [] { return OJPostScoreRequest::Send(Post(-1)); },
         "postOpenScoreSocial", "42|AnaBo|Hit#The Band|-1|7|2|12345|30|", 180},
        {"private party of three",
         [] {
             // Each invitee goes out as name:id with the list delimiters stripped from both parts:
             // "D:i" and "1|02" become "Di:102"; with no invitees the list is the bare STRING.
             return PPCreateRequest::Send(
                 Post(5), {{S("Cy"), S("101")}, {S("D:i"), S("1|02")}, {S("E, f"), S("103")}});
         },
         "createPartySocial", "42|AnaBo|Hit#The Band|5|7|2|12345|30|STRING, Cy:101, Di:102, Ef:103",
         189},
        {"private party alone", [] { return PPCreateRequest::Send(Post(5), {}); },
         "createPartySocial", "42|AnaBo|Hit#The Band|5|7|2|12345|30|STRING", 189},
        {"instrument", [] { return PPInviteInstrumentSelect::Send(S("p9"), 3); },
         "selectInstrument", "42|p9|3", 186},
        {"party score",
         [&] {
             // The name is set inside the lambda, so the line shows "ë" as its UTF-8 bytes;
             // negative numbers such as -4 are written with their sign.
             mRig.profile.userName = S("Zoë");
             return PPInviteSubmitTrackRequest::Send(S("p9"), 900, -4);
         },
         "postPartyScore", "42|Zo\xc3\xab|p9|900|-4", 199},
        {"messages", [] { return InboxGetMessages::Send(S("42")); }, "getMessagesSocial", "42",
         172},
        {"clear one", [&] { return InboxClearMessages::Send(ids, 1); }, "deleteMsg",
         "42|STRING, m1", 191},
        {"delete one", [&] { return InboxDeleteMessages::Send(ids, 1); }, "deleteMsg",
         "42|STRING, m1", 196},
        {"delete two", [&] { return InboxDeleteMessages::Send(ids, 2); }, "deleteMsg",
         "42|STRING, m1, m2", 196},
        {"invitation declined", [] { return InboxInvitationReply::Send(S("m3"), S("p9"), false); },
         "inviteReply", "42|m3|p9|false", 193},
        {"invitation accepted", [] { return InboxInvitationReply::Send(S("m3"), S("p9"), true); },
         "inviteReply", "42|m3|p9|true", 193},
        {"song score",
         [&] {
             LeaderboardSession session;
             session.SetSongId(7);
             session.SetInstrument(1);
             session.GetScore()->SetPoints(5000);
             return LeaderboardPostScoreRequest::Send(session);
         },
         "postSongScore", "42|7|1|5000|", 202},
        {"song board", [] { return LeaderboardScoreBySongRequest::Send(7, 1); },
         "getSocialSongRanking", "42|7|1|", 204},
        {"friends song board",
         [] {
             return LeaderboardFriendsScoreBySongRequest::Send(7, 1, {S("a"), S("b|")});
         },
         "getFriendsSocialSongRanking", "42|7|1|STRING, a, b", 206},
        {"fans board", [] { return LeaderboardOnlineFansRequest::Send(); }, "getSocialFansRanking",
         "42|", 208},
        {"friends fans board", [] { return LeaderboardFriendsOnlineFansRequest::Send({S("a")}); },
         "getFriendsSocialFansRanking", "42|STRING, a", 0},
        {"name filter",
         [] {
             // The name filter's first field is the language code given, not the account id.
             return LeaderboardFilterUsernamesRequest::Send(S("EN"), {S("Ana"), S("B|o, x")});
         },
         "filterNames", "EN|STRING, Ana, Box", 0},
        {"mark read", [] { return InboxMarkReadMessages::Send(S("m4")); }, "markReadMessagesSocial",
         "42|STRING, m4", 0},
        {"content update", [] { return MtxUpdateRequest::Send(S("<ab12>")); }, "mtxUpdate",
         "42|900|" + device + "|ab12", 0},
        {"content update without token", [] { return MtxUpdate2Request::Send(); }, "mtxUpdate2",
         "42|900", 0},
    };
    int64_t counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = mRig.Commands().size();
        ASSERT_EQ(c.send(), DRXOutcome::kSent);
        // The request command, then the reply's result.
        const size_t expected = before + (c.requestCommand != 0 ? 2 : 1);
        ASSERT_TRUE(mRig.TickUntilCommands(expected));
        if (c.requestCommand != 0) {
            EXPECT_EQ(mRig.Commands()[before], c.requestCommand);
        }
        // One call per sender: the call count tracking the counter shows that no sender made a
        // second request or a retry.
        ASSERT_EQ(mServer.CallCount(), static_cast<size_t>(counter + 1));
        const GameServerCall call = mServer.Calls().back();
        EXPECT_EQ(call.problem, "");
        // The three codes are P, Q and R in every line, and the parameters follow the method with
        // no trailing bar added by the line builder.
        EXPECT_EQ(call.line, std::to_string(counter) + "|P|Q|R|" + c.method + "|" + c.params);
        EXPECT_EQ(call.counter, counter);
        ++counter;
    }
}

// The fans board waits for two commands, 208 and its result, before the profile is changed, so the
// first line keeps account 42; the second shows a space, "/", "#", "~" and "ë" encoded while "-"
// stays.
TEST_F(DRXRequestsTest, TheUriIsTheServletAndTheStrictlyEncodedLine) {
    ASSERT_EQ(LeaderboardOnlineFansRequest::Send(), DRXOutcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(2));
    mRig.profile.accountId = S("4 2");
    mRig.profile.userName = S("Zoë#~");
    ASSERT_EQ(PPInviteSubmitTrackRequest::Send(S("p/9"), 1, -1), DRXOutcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(4));
    const auto calls = mServer.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].target, "/drx/0%7cP%7cQ%7cR%7cgetSocialFansRanking%7c42%7c");
    EXPECT_EQ(calls[1].target,
              "/drx/1%7cP%7cQ%7cR%7cpostPartyScore%7c4%202%7cZo%c3%ab%23%7e%7cp%2f9%7c1%7c-1");
    // Ten fields: counter, three codes, method and the five parameters of a party score, so the
    // changed name and party id added none.
    EXPECT_EQ(calls[1].fields.size(), 10u);
}

// A zero count, a null id list and an empty update token each end in kDropped before anything is
// queued: no command is posted, nothing is pending and the counter stays at 0.
TEST_F(DRXRequestsTest, SendersWithNothingToSendSendNothing) {
    const String id = S("m1");
    EXPECT_EQ(InboxClearMessages::Send(&id, 0), DRXOutcome::kDropped);
    EXPECT_EQ(InboxDeleteMessages::Send(nullptr, 1), DRXOutcome::kDropped);
    EXPECT_EQ(MtxUpdateRequest::Send(String()), DRXOutcome::kDropped);
    EXPECT_TRUE(mRig.Commands().empty());
    EXPECT_FALSE(mRig.client->IsPending());
    EXPECT_EQ(mRig.client->GetRequestCounter(), 0);
}

// Every song ranking request here is answered with ERROR, so each attempt ends in 168.
TEST_F(DRXRequestsTest, RetryResendsTheSameLineAndCancelAbandons) {
    mServer.Answer("getSocialSongRanking", test::DRXError());
    // Nothing to retry yet: nothing is sent and 171 is not posted.
    EXPECT_FALSE(RetryRequest::Send());
    ASSERT_EQ(LeaderboardScoreBySongRequest::Send(7, 1), DRXOutcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(2));
    // The retry posts 171 and sends the stored line again, then ends in 168 like the first
    // attempt.
    ASSERT_TRUE(RetryRequest::Send());
    ASSERT_TRUE(mRig.TickUntilCommands(4));
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{204, 168, 171, 168}));
    ASSERT_EQ(LeaderboardOnlineFansRequest::Send(), DRXOutcome::kSent);
    // Cancelled right after sending: the request command 208 is posted, then 163, and no result
    // command for this request follows.
    CancelRequest::Send();
    mRig.TickAWhile();
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{204, 168, 171, 168, 208, 163}));
    const auto calls = mServer.Calls();
    ASSERT_GE(calls.size(), 2u);
    // The retry reuses the first line, counter included, and the server marks it as a retry.
    EXPECT_EQ(calls[1].line, calls[0].line);
    EXPECT_TRUE(calls[1].retry);
    EXPECT_EQ(calls[1].problem, "");
    EXPECT_FALSE(mRig.client->IsPending());
}

} // namespace
