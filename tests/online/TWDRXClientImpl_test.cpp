// The game-server client against the fake game server on a manual clock: the counter, the
// outcomes it hands on (the handler's result, 163 to 168), one request pending with one
// follow-up held, retry and cancel, its configuration, and https with a certificate made
// for the run.
#include "online/TWDRXClientImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "online/BaseDRXHandler.h"
#include "online/DRXDataResponse.h"
#include "services/IPhoneHTTPSocket.h"
#include "tests/support/GameClientRig.h"

namespace {

using Outcome = TWDRXClientImpl::Outcome;
using test::ScriptedReply;

// Answers 1000 + the kind it was made for, whatever the reply (an "ERROR" reply still 168).
struct KindHandler : BaseDRXHandler {
    // The handler's result is 1000 plus the kind it was made for. In the command lists, 1017
    // therefore marks a reply processed by a kind-17 handler, and 1014 one processed by a kind-14
    // handler.
    explicit KindHandler(int32_t kind) : kind(kind) {}
    int32_t Process(const DRXDataResponse&) override { return 1000 + kind; }
    int32_t kind;
};

String Params(const char16_t* text) {
    return String(text);
}

// SetUp stops the test unless the fake server is running and the rig's read thread has started. It
// then installs a handler factory that counts every handler it makes.
class TWDRXClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        ASSERT_TRUE(mRig.ReadThreadStarted());
        mRig.client->SetHandlerFactory([this](int32_t kind) {
            ++mHandlersMade;
            return new KindHandler(kind);
        });
    }

    // Every request carries the parameters "42|" and 30000 for both numeric arguments. A
    // requestCommand of 0 posts nothing when the request is sent, while a nonzero one (208 here)
    // is posted first.
    Outcome Send(DRXRequest::Request kind, int32_t requestCommand = 0) {
        return mRig.client->Process(kind, Params(u"42|"), 30000, 30000, requestCommand);
    }

    // Each server call contributes its counter. A nonempty problem, tagged with the raw call line,
    // means the fake server could not accept the request as sent.
    std::vector<int64_t> Counters() const {
        std::vector<int64_t> counters;
        for (const auto& call : mServer.Calls()) {
            EXPECT_EQ(call.problem, "") << call.line;
            counters.push_back(call.counter);
        }
        return counters;
    }

    test::FakeGameServer mServer;
    test::GameClientRig mRig{mServer};
    int mHandlersMade = 0;
};

// Traced: the first send posts 208 and its reply 1017 under counter 0. The retry resends with
// counter 0 again and is flagged as a retry. The next two sends use counters 1 and 2, and the
// switch to postSongScore yields 1014.
TEST_F(TWDRXClientTest, CounterRisesAndARetryReusesIt) {
    ASSERT_EQ(Send(DRXRequest::kGetSocialFansRanking, 208), Outcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(2));
    ASSERT_TRUE(mRig.client->Retry());
    ASSERT_TRUE(mRig.TickUntilCommands(3));
    ASSERT_EQ(Send(DRXRequest::kGetSocialFansRanking), Outcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(4));
    ASSERT_EQ(Send(DRXRequest::kPostSongScore), Outcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(5));
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{208, 1017, 1017, 1017, 1014}));
    EXPECT_EQ(Counters(), (std::vector<int64_t>{0, 0, 1, 2}));
    EXPECT_TRUE(mServer.Calls()[1].retry);
    // One handler per change of kind; a retry and a request of the same kind reuse it.
    EXPECT_EQ(mHandlersMade, 2);
    EXPECT_EQ(mRig.client->GetPreviousRequest(), DRXRequest::kPostSongScore);
}

// Connection statuses 2 and 0 both count as unreachable. The request is refused at once with 164,
// nothing stays pending, and the counter is not consumed, so the first request that does go out
// still carries counter 0.
TEST_F(TWDRXClientTest, UnreachableNetworkGives164AndLeavesTheCounter) {
    for (const int32_t status : {2, 0}) {
        SCOPED_TRACE(status);
        mRig.SetConnectionStatus(status);
        EXPECT_EQ(Send(DRXRequest::kGetSocialFansRanking, 208), Outcome::kNotReachable);
        EXPECT_FALSE(mRig.client->IsPending());
    }
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{164, 164})); // no waiting popup
    EXPECT_EQ(mRig.client->GetRequestCounter(), 0);
    mRig.SetConnectionStatus(1);
    ASSERT_EQ(Send(DRXRequest::kGetSocialFansRanking), Outcome::kSent);
    ASSERT_TRUE(mRig.TickUntilCommands(3));
    EXPECT_EQ(Counters(), (std::vector<int64_t>{0}));
}

// The server answers every postSongScore with status 500. The command posted for that failure
// follows the connection status when the failure is handled, not when the request was sent: 0
// gives 166, 1 gives 168 and 2 gives 165.
TEST_F(TWDRXClientTest, AnEngineErrorIsToldByTheConnectionStatus) {
    mServer.Answer("postSongScore", [](const test::GameServerCall&) {
        return ScriptedReply::Text("0|VOID|postSongScore", 500);
    });
    const std::pair<int32_t, int32_t> cases[] = {{0, 166}, {1, 168}, {2, 165}};
    for (const auto& [status, command] : cases) {
        SCOPED_TRACE(status);
        mRig.SetConnectionStatus(1);
        const size_t before = mRig.Commands().size();
        ASSERT_EQ(Send(DRXRequest::kPostSongScore), Outcome::kSent);
        mRig.SetConnectionStatus(status); // the network changes while the request runs
        ASSERT_TRUE(mRig.TickUntilCommands(before + 1));
        EXPECT_EQ(mRig.Commands().back(), command);
        EXPECT_FALSE(mRig.client->IsPending());
        EXPECT_EQ(mRig.client->GetPreviousRequest(), DRXRequest::kPostSongScore);
    }
}

// The server never answers. On the rig's manual clock, exactly 30000 ms of waiting posts nothing,
// and one more millisecond ends the wait with 167.
TEST_F(TWDRXClientTest, ATimeOutGives167) {
    mServer.Answer("getSocialSongRanking",
                   [](const test::GameServerCall&) { return ScriptedReply{.neverAnswer = true}; });
    ASSERT_EQ(Send(DRXRequest::kGetSocialSongRanking, 204), Outcome::kSent);
    ASSERT_TRUE(mRig.TickUntil([&] { return mRig.engine.GetPhase() == HTTPEngine::kReading; }));
    mRig.clock.Advance(30000);
    mRig.TickAWhile(3);
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{204}));
    mRig.clock.Advance(1);
    mRig.TickAWhile(3);
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{204, 167}));
    EXPECT_FALSE(mRig.client->IsPending());
    mServer.Http().Release();
}

// A request made while another is pending is held, never posted as sent, and goes out when
// the first has ended; a third is dropped and says so.
TEST_F(TWDRXClientTest, OneFollowUpIsHeldAndSentWhenIdle) {
    // firstResult is what the pending request ends with: 1015 from the kind-15 handler when a
    // reply comes, or 168 when the server returns 503 with an empty body.
    struct Case {
        const char* name;
        ScriptedReply first; // the reply to the pending request
        int32_t firstResult;
    } const cases[] = {
        {"after a reply", ScriptedReply::Text("0|STRING|x"), 1015},
        {"after an error", ScriptedReply::Text("", 503), 168},
    };
    // The counter runs across both cases. Each case adds two calls, and the held request's counter
    // is always one above the first's, so the calls are numbered 0, 1, then 2, 3.
    int64_t counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedReply first = c.first;
        mServer.Answer("getSocialSongRanking",
                       [first](const test::GameServerCall&) { return first; });
        const size_t before = mRig.Commands().size();
        ASSERT_EQ(Send(DRXRequest::kGetSocialSongRanking, 204), Outcome::kSent);
        EXPECT_EQ(Send(DRXRequest::kGetSocialFansRanking, 208), Outcome::kHeld);
        EXPECT_EQ(Send(DRXRequest::kPostSongScore, 202), Outcome::kDropped);
        EXPECT_EQ(mRig.client->Retry(), false); // pending: nothing resent
        // Only 204 has been posted: the held request posts nothing, and neither does the dropped
        // one nor the refused retry.
        EXPECT_EQ(mRig.Commands().size(), before + 1);
        // Four commands are expected: 204, the first request's result, 208 when the held request
        // goes out, and 1017 for its reply. The extra ticks let any stray command appear, so the
        // exact tail check would catch it.
        ASSERT_TRUE(mRig.TickUntilCommands(before + 4));
        mRig.TickAWhile(5);
        const std::vector<int32_t> tail(mRig.Commands().begin() + static_cast<long>(before),
                                        mRig.Commands().end());
        EXPECT_EQ(tail, (std::vector<int32_t>{204, c.firstResult, 208, 1017}));
        const auto calls = mServer.Calls();
        ASSERT_EQ(calls.size(), static_cast<size_t>(counter + 2));
        EXPECT_EQ(calls[counter].method, "getSocialSongRanking");
        EXPECT_EQ(calls[counter + 1].method, "getSocialFansRanking");
        EXPECT_EQ(calls[counter + 1].counter, counter + 1);
        counter += 2;
    }
    EXPECT_FALSE(mRig.client->HasFollowUp());
}

// The first reply stalls partway, so Cancel lands while that request is still pending and the
// second is held. After the server is released, neither the late reply nor the held request may
// produce anything.
TEST_F(TWDRXClientTest, CancelAbandonsThePendingAndTheHeldRequest) {
    mServer.Answer("getSocialSongRanking", [](const test::GameServerCall&) {
        return ScriptedReply{.body = "0|STRING|late", .stallAfter = 4};
    });
    ASSERT_EQ(Send(DRXRequest::kGetSocialSongRanking, 204), Outcome::kSent);
    ASSERT_EQ(Send(DRXRequest::kGetSocialFansRanking, 208), Outcome::kHeld);
    ASSERT_TRUE(mServer.Http().WaitForRequests(1));
    mRig.TickAWhile(5);
    mRig.client->Cancel();
    mServer.Http().Release();
    mRig.TickAWhile();
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{204})); // no late reply, no follow-up
    EXPECT_EQ(mServer.CallCount(), 1u);
    EXPECT_FALSE(mRig.client->IsPending());
    EXPECT_FALSE(mRig.client->HasFollowUp());
    // The cancelled request is the one a retry sends again.
    mServer.Answer("getSocialSongRanking", test::DRXVoid("getSocialSongRanking"));
    ASSERT_TRUE(mRig.client->Retry());
    ASSERT_TRUE(mRig.TickUntilCommands(2));
    EXPECT_EQ(mRig.Commands().back(), 1015);
    // The single stalled call and the retry share counter 0, since a retry sends the same request
    // again.
    EXPECT_EQ(Counters(), (std::vector<int64_t>{0, 0}));
}

// OnReceive is called while nothing is pending. It posts 163 and creates no handler, kNone is
// dropped, and with no earlier request there is nothing for Retry to send.
TEST_F(TWDRXClientTest, AReplyWhileNothingIsPendingGives163) {
    mRig.client->OnReceive(String(u"3|VOID|deleteMsg"));
    EXPECT_EQ(mRig.Commands(), (std::vector<int32_t>{163}));
    EXPECT_EQ(mHandlersMade, 0);
    EXPECT_EQ(Send(DRXRequest::kNone), Outcome::kDropped);
    EXPECT_FALSE(mRig.client->Retry()); // nothing ended yet: the bare address is never sent
    mRig.TickAWhile(3);
    EXPECT_EQ(mServer.CallCount(), 0u);
}

TEST(TWDRXClientConfig, AddressFromTheConfigurationMissingKeysReadNull) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarnwick_drx_config_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Application::SetFolders(folder.c_str(), folder.c_str());
    struct Case {
        const char* name;
        std::string config;
        std::u16string url;
        bool secure;
    } const cases[] = {
        {"complete",
         "DRX_ADDRESS game.example\nDRX_PORT 8080\nDRX_SERVLET_URI /s?l=\nDRX_APPCODE A\n"
         "DRX_CLASSCODE C\nDRX_HARDWAREID H\n",
         u"http://game.example:8080/s?l=0%7cA%7cH%7cC%7cpostSongScore%7cx", false},
        {"no port", "DRX_ADDRESS game.example\nDRX_SERVLET_URI /s/\n",
         u"http://game.example:NULL/s/0%7cNULL%7cNULL%7cNULL%7cpostSongScore%7cx", false},
        {"secure", "DRX_ADDRESS h\nDRX_PORT 1\nDRX_SERVLET_URI /\nDRX_SECURE true\n",
         u"https://h:1/0%7cNULL%7cNULL%7cNULL%7cpostSongScore%7cx", true},
        {"secure off", "DRX_ADDRESS h\nDRX_PORT 1\nDRX_SERVLET_URI /\nDRX_SECURE no\n",
         u"http://h:1/0%7cNULL%7cNULL%7cNULL%7cpostSongScore%7cx", false},
        {"no file", "", u"http://NULL:NULLNULL0%7cNULL%7cNULL%7cNULL%7cpostSongScore%7cx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "config.txt");
        if (!c.config.empty()) {
            std::ofstream(folder / "config.txt") << c.config;
        }
        TWDRXClientImpl client;
        // Both Get functions return the client that was just constructed. Once the last one is
        // destroyed, Get returns nullptr.
        EXPECT_EQ(TWDRXClient::Get(), &client);
        EXPECT_EQ(TWDRXClientImpl::Get(), &client);
        client.UpdateUri(DRXRequest::kPostSongScore, String(u"x"));
        EXPECT_EQ(std::u16string(client.GetServerURL().GetURL().GetData()), c.url);
        EXPECT_EQ(client.IsSecure(), c.secure);
        // UpdateUri wrote counter 0 into the URL and left the counter at 1.
        EXPECT_EQ(client.GetRequestCounter(), 1);
    }
    EXPECT_EQ(TWDRXClient::Get(), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(TWDRXClientTLS, SecureRequestsGoOverHttpsToATrustedPeerOnly) {
    const test::TemporaryCertificate certificate;
    ASSERT_TRUE(certificate.Made()) << certificate.Error();
    test::FakeGameServer server(test::FakeGameServer::Codes(), certificate.Files());
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    test::GameClientRig rig(server);
    ASSERT_TRUE(rig.client->IsSecure());
    rig.client->SetHandlerFactory([](int32_t kind) { return new KindHandler(kind); });

    // With no certificate authority file set, the request fails as an engine error (168) before
    // the server records any call.
    IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
    ASSERT_EQ(rig.client->Process(DRXRequest::kPostSongScore, String(u"1|"), 30000, 30000),
              Outcome::kSent);
    ASSERT_TRUE(rig.TickUntilCommands(1));
    EXPECT_EQ(rig.Commands().back(), 168);
    EXPECT_EQ(server.CallCount(), 0u);

    IPhoneHTTPSocket_SetCertificateAuthorityFile(certificate.Files().certificate.c_str());
    // With the run's own certificate trusted, the retry goes through with the same counter 0 and
    // is handled as 1014.
    ASSERT_TRUE(rig.client->Retry());
    ASSERT_TRUE(rig.TickUntilCommands(2));
    EXPECT_EQ(rig.Commands().back(), 1014);
    ASSERT_EQ(server.CallCount(), 1u);
    EXPECT_EQ(server.Calls()[0].line, "0|P|Q|R|postSongScore|1|");
    EXPECT_EQ(server.Calls()[0].problem, "");

    // The authority file is a process-wide setting, so it is cleared to keep it from reaching
    // later tests.
    IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
}

} // namespace
