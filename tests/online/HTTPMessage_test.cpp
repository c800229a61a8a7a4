// One social-network request against the scripted server on 127.0.0.1: how replies are
// handed over, the 500 ms cap on a tick, the silent reconnect and the report of the second
// failure, non-2xx statuses, the body cap, and a cancel that silences everything.
#include "online/HTTPMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

struct Outcome : HTTPRequestListener {
    std::string kind; // "text", "binary", "failed"
    std::string text;
    std::vector<signed char> bytes;
    int error = -1;
    int calls = 0;
    void AnswerReceived(HTTPMessage*, const String& answer) override {
        kind = "text";
        text = test::Bytes(answer);
        ++calls;
    }
    void AnswerReceivedBinary(HTTPMessage*, const Array<signed char>* body) override {
        kind = "binary";
        bytes.assign(body->GetData(), body->GetData() + body->GetCount());
        ++calls;
    }
    void RequestFailed(HTTPMessage*, HTTPErrorType type) override {
        kind = "failed";
        error = type;
        ++calls;
    }
};

class HTTPMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(readThread.Started());
        SetGlobalTime(&root);
    }
    void TearDown() override { SetGlobalTime(nullptr); }
    std::unique_ptr<HTTPMessage> Start(const std::string& path, bool binary = false,
                                       HTTPMessage::MessageType type = 0) {
        return std::make_unique<HTTPMessage>(&outcome, type, test::Latin1(server.Url(path)), false,
                                             false, true, binary, false, false);
    }
    bool RunUntilAnswered() {
        return test::PumpUntil([&] {
            root.OnTime(0, 15);
            return outcome.calls > 0;
        });
    }

    test::ReadThreadScope readThread;
    test::ScriptedHTTPServer server;
    TimeSystem root;
    Outcome outcome;
};

TEST_F(HTTPMessageTest, RepliesAsTextOrBytes) {
    struct Case {
        const char* name;
        std::string body;
        bool binary;
        const char* kind;
        std::string expected;
    } cases[] = {
        {"text", "<a>\xc3\xa9</a>", false, "text", "<a>\xe9</a>"},
        {"empty text", "", false, "text", ""},
        {"cut at a zero byte", std::string("ab\0cd", 5), false, "text", "ab"},
        {"empty binary", "", true, "binary", std::string(1, '\0')},
        {"binary", std::string("\xff\0\x01", 3), true, "binary", std::string("\xff\0\x01\0", 4)},
        {"large text drained", test::Letters(300000), false, "text", test::Letters(300000)},
    };
    for (const Case& c : cases) {
        outcome = Outcome();
        server.Route("/r", test::ScriptedReply::Text(c.body));
        auto message = Start("/r", c.binary);
        ASSERT_TRUE(RunUntilAnswered()) << c.name;
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(c.binary ? std::string(outcome.bytes.begin(), outcome.bytes.end()) : outcome.text,
                  c.expected)
            << c.name;
        EXPECT_FALSE(message->IsRegisteredInGlobalTime());
    }
}

// Statuses outside 200-299 and broken replies fail through the reconnect rule: asked twice,
// then reported as a connection failure; a message of type 16 reports the first failure.
TEST_F(HTTPMessageTest, FailuresReconnectOnceThenReport) {
    struct Case {
        const char* name;
        test::ScriptedReply reply;
        HTTPMessage::MessageType type;
        size_t requests;
    } cases[] = {
        {"not found", test::ScriptedReply::Text("gone", 404), 0, 2},
        {"server error", test::ScriptedReply::Text("oops", 500), 0, 2},
        {"redirect not followed", {.status = 302, .headers = {{"Location", "/r"}}}, 0, 2},
        {"closed mid-reply", {.body = test::Letters(4000), .closeAfter = 100}, 0, 2},
        {"no reconnect for 16", test::ScriptedReply::Text("x", 500), 16, 1},
    };
    for (const Case& c : cases) {
        outcome = Outcome();
        test::ScriptedHTTPServer local;
        local.Route("/f", c.reply);
        const size_t before = local.RequestCount();
        auto message =
            std::make_unique<HTTPMessage>(&outcome, c.type, test::Latin1(local.Url("/f")), false,
                                          false, true, false, false, false);
        ASSERT_TRUE(RunUntilAnswered()) << c.name;
        EXPECT_EQ(outcome.kind, "failed") << c.name;
        EXPECT_EQ(outcome.error, HTTPRequestListener::kConnectionFailed) << c.name;
        EXPECT_EQ(local.RequestCount() - before, c.requests) << c.name;
    }
}

// Time counts from the start or the reconnect, a tick at most 500 ms; a reply cut by the
// time-out is asked afresh and only the second, complete one is delivered.
TEST_F(HTTPMessageTest, TimeOutCountsCappedTicksAndStartsAfresh) {
    server.Route("/slow", {.body = "first-part|rest", .stallAfter = 6});
    auto message = Start("/slow");
    ASSERT_TRUE(server.WaitForRequests(1));
    for (int i = 0; i < 29; ++i) {
        root.OnTime(0, 2000);
    }
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(server.RequestCount(), 1u);
    server.Route("/slow", test::ScriptedReply::Text("second"));
    root.OnTime(0, 2000); // 15000 ms: the reconnect
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(outcome.kind, "text");
    EXPECT_EQ(outcome.text, "second");
    EXPECT_EQ(server.RequestCount(), 2u);
    server.Release();
}

TEST_F(HTTPMessageTest, BodyBeyondTheCapFails) {
    server.Route("/big", test::ScriptedReply::Text(test::PatternBytes(5000)));
    auto message = Start("/big", true);
    message->SetMaxBodySize(4096);
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(outcome.kind, "failed");
    EXPECT_EQ(server.RequestCount(), 2u);
}

// Without a cap of its own a reply is held to the default one: a text announced beyond it
// fails before its body (the server holds the rest back and is never released), one without a
// length as soon as it passes the cap, each after its one reconnect; a text of exactly the
// cap arrives whole.
TEST_F(HTTPMessageTest, RepliesAreHeldToTheDefaultCap) {
    const size_t cap = HTTPMessage::kDefaultMaxBody;
    const std::string tooBig = test::Letters(cap + 1);
    const struct {
        const char* name;
        test::ScriptedReply reply;
    } cases[] = {
        {"announced", test::ScriptedReply{.body = tooBig, .stallAfter = 1000}},
        {"chunked", test::ScriptedReply{.body = tooBig,
                                        .framing = test::ScriptedReply::Framing::kChunked,
                                        .stallAfter = cap + 1}},
    };
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = Outcome();
        server.Route("/big", c.reply);
        auto message = Start("/big");
        ASSERT_TRUE(RunUntilAnswered());
        EXPECT_EQ(outcome.kind, "failed");
        EXPECT_EQ(outcome.error, HTTPRequestListener::kConnectionFailed);
        requests += 2;
        EXPECT_EQ(server.RequestCount(), requests);
    }
    outcome = Outcome();
    const std::string fits = test::Letters(cap);
    server.Route("/fits", test::ScriptedReply::Text(fits));
    auto message = Start("/fits");
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(outcome.kind, "text");
    EXPECT_EQ(outcome.text, fits);
    server.Release();
}

TEST_F(HTTPMessageTest, CancelSilencesAWholeReply) {
    server.Route("/done", test::ScriptedReply::Text("complete"));
    auto message = Start("/done");
    ASSERT_TRUE(server.WaitForRequests(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the reply arrive
    message->CancelRequest();
    for (int i = 0; i < 50; ++i) {
        root.OnTime(0, 15);
    }
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_FALSE(message->IsRegisteredInGlobalTime());
}

} // namespace
