// The HTTP request engine against the scripted server, its time-outs on a manual clock:
// which replies are answers and which are errors, time-outs, cancel, a request replacing
// another, and late bytes of an abandoned reply never delivered.
#include "online/HTTPEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "online/IHTTPListener.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

using test::Letters;
using test::ScriptedReply;

struct Recorder : IHTTPListener {
    std::vector<std::string> events;
    std::vector<String> replies;
    std::function<void()> onError;

    void OnError() override {
        events.push_back("error");
        if (onError) {
            onError();
        }
    }
    void OnReceive(String reply) override {
        events.push_back("receive");
        replies.push_back(reply);
    }
    void OnTimeout() override { events.push_back("timeout"); }
};

class HTTPEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mReadThread.Started());
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
        mEngine.SetListener(&mListener);
    }

    VnURL Url(const std::string& path) const {
        VnURL url;
        url.SetProtocol(String(u"http://"));
        url.SetAddress(String(u"127.0.0.1"));
        url.SetPort(String(static_cast<int>(mServer.Port())));
        url.SetURI(String(std::u16string(path.begin(), path.end()).c_str()));
        return url;
    }

    void Get(const std::string& path) {
        VnURL url = Url(path);
        mEngine.Get(url, false);
    }

    // Ticks (the manual clock standing still) until the listener heard something.
    bool TickUntilEvent() {
        const size_t before = mListener.events.size();
        return test::PumpUntil([&] {
            mEngine.Iteration();
            return mListener.events.size() > before;
        });
    }

    // Ticks for a while of real time, giving late bytes every chance to arrive.
    void TickAWhile(int ticks = 40) {
        for (int i = 0; i < ticks; ++i) {
            mEngine.Iteration();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ManualTimeSource mClock{1000};
    test::ReadThreadScope mReadThread;
    test::ScriptedHTTPServer mServer;
    Recorder mListener;
    HTTPEngine mEngine;
};

TEST_F(HTTPEngineTest, OnlyANonEmptyReplyWithA2xxStatusIsAnAnswer) {
    const std::string big = Letters(204801);
    struct Case {
        const char* name;
        ScriptedReply reply;
        const char* event;
        std::string text;
    } const cases[] = {
        {"small", ScriptedReply::Text("1|VOID|deleteMsg"), "receive", "1|VOID|deleteMsg"},
        {"2000 bytes", ScriptedReply::Text(Letters(2000)), "receive", Letters(2000)},
        {"large", ScriptedReply{.body = big, .framing = ScriptedReply::Framing::kChunked},
         "receive", big},
        {"zero byte ends the text", ScriptedReply::Text(std::string("ab\0cd", 5)), "receive", "ab"},
        {"created", ScriptedReply::Text("made", 201), "receive", "made"},
        {"not found", ScriptedReply::Text("missing page", 404), "error", ""},
        {"server error", ScriptedReply::Text("1|VOID|x", 500), "error", ""},
        {"redirect", ScriptedReply{.status = 302, .headers = {{"Location", "/a"}}, .body = "moved"},
         "error", ""},
        {"empty body", ScriptedReply::Text(""), "error", ""},
        {"no content", ScriptedReply::Text("", 204), "error", ""},
        {"cut short", ScriptedReply{.body = Letters(5000), .pieceSize = 500, .closeAfter = 2000},
         "error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mListener.events.clear();
        mListener.replies.clear();
        mServer.Route("/reply", c.reply);
        Get("/reply");
        ASSERT_TRUE(TickUntilEvent());
        TickAWhile(5);
        ASSERT_EQ(mListener.events, std::vector<std::string>{c.event});
        if (mListener.replies.size() == 1) {
            EXPECT_EQ(mListener.replies[0].GetLength(), static_cast<int>(c.text.size()));
            EXPECT_EQ(test::Bytes(mListener.replies[0]), c.text);
        }
        EXPECT_EQ(mEngine.GetPhase(), HTTPEngine::kFinished);
    }
}

TEST_F(HTTPEngineTest, ReplyBytesBecomeLatin1Units) {
    mServer.Route("/latin", ScriptedReply::Text("caf\xe9\xff"));
    Get("/latin");
    ASSERT_TRUE(TickUntilEvent());
    ASSERT_EQ(mListener.replies.size(), 1u);
    const String& reply = mListener.replies[0];
    ASSERT_EQ(reply.GetLength(), 5);
    EXPECT_EQ(reply.GetCharAt(3), u'\u00e9');
    EXPECT_EQ(reply.GetCharAt(4), u'\u00ff');
}

TEST_F(HTTPEngineTest, ConnectionFailuresAreErrors) {
    int freePort = 0;
    {
        test::ScriptedHTTPServer closed;
        freePort = closed.Port();
    }
    struct Case {
        const char* name;
        VnURL url;
    };
    VnURL nobody = Url("/x");
    nobody.SetPort(String(freePort));
    VnURL refused = Url("/a b");
    const Case cases[] = {{"nobody listening", nobody}, {"refused URL", refused}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mListener.events.clear();
        VnURL url = c.url;
        mEngine.Get(url, false);
        ASSERT_TRUE(TickUntilEvent());
        TickAWhile(5);
        EXPECT_EQ(mListener.events, std::vector<std::string>{"error"});
    }
}

TEST_F(HTTPEngineTest, TimeOutsOnTheManualClock) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        int32_t readTimeout;
        size_t bytesBeforeTimeout; // wait for these reply bytes before moving the clock
    } const cases[] = {
        {"never answers", ScriptedReply{.neverAnswer = true}, 30000, 0},
        {"trickles then stalls",
         ScriptedReply{.body = Letters(8000), .pieceSize = 100, .stallAfter = 300}, 30000, 300},
        {"short time-out", ScriptedReply{.neverAnswer = true}, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedHTTPServer server; // a fresh one: Release lets its held replies go
        server.Route("/held", c.reply);
        mListener.events.clear();
        mEngine.SetReadTimeout(c.readTimeout);
        VnURL url = Url("/held");
        url.SetPort(String(static_cast<int>(server.Port())));
        mEngine.Get(url, false);
        mEngine.Iteration(); // the first connected tick starts the read time-out
        ASSERT_TRUE(server.WaitForRequests(1));
        ASSERT_TRUE(test::PumpUntil([&] {
            mEngine.Iteration();
            return static_cast<size_t>(mEngine.GetReceivedSize()) >= c.bytesBeforeTimeout;
        }));

        mClock.Advance(c.readTimeout); // exactly the time-out: not yet over
        mEngine.Iteration();
        EXPECT_TRUE(mListener.events.empty());
        mClock.Advance(1);
        mEngine.Iteration();
        EXPECT_EQ(mListener.events, std::vector<std::string>{"timeout"});
        EXPECT_EQ(mEngine.GetReceivedSize(), 0); // the partial reply is dropped

        // The server now finishes its reply: none of it is ever delivered.
        server.Release();
        TickAWhile();
        EXPECT_EQ(mListener.events, std::vector<std::string>{"timeout"});
    }
    mEngine.SetReadTimeout(HTTPEngine::kDefaultTimeoutMs);
}

TEST_F(HTTPEngineTest, CancelStopsTheRequestSilently) {
    // While idle, nothing happens.
    mEngine.Cancel();
    mEngine.Iteration();
    EXPECT_TRUE(mListener.events.empty());
    EXPECT_EQ(mEngine.GetPhase(), HTTPEngine::kFinished);

    // While reading: no call, and the bytes that had arrived are never delivered.
    mServer.Route("/held", ScriptedReply{.body = Letters(8000), .stallAfter = 1000});
    Get("/held");
    ASSERT_TRUE(test::PumpUntil([&] {
        mEngine.Iteration();
        return mEngine.GetReceivedSize() >= 1000;
    }));
    mEngine.Cancel();
    EXPECT_EQ(mEngine.GetPhase(), HTTPEngine::kFinished);
    mServer.Release();
    TickAWhile();
    mClock.Advance(60000); // and no time-out follows either
    TickAWhile(3);
    EXPECT_TRUE(mListener.events.empty());

    // The engine serves the next request normally.
    mServer.Route("/next", ScriptedReply::Text("next"));
    Get("/next");
    ASSERT_TRUE(TickUntilEvent());
    ASSERT_EQ(mListener.replies.size(), 1u);
    EXPECT_EQ(test::Bytes(mListener.replies[0]), "next");
}

TEST_F(HTTPEngineTest, TwoRequestsInOneTickLeaveOnlyTheSecond) {
    mServer.Route("/first", ScriptedReply::Text("first"));
    mServer.Route("/second", ScriptedReply::Text("second"));
    Get("/first");
    Get("/second");
    ASSERT_TRUE(TickUntilEvent());
    TickAWhile();
    ASSERT_EQ(mListener.events, std::vector<std::string>{"receive"});
    EXPECT_EQ(test::Bytes(mListener.replies[0]), "second");
}

TEST_F(HTTPEngineTest, AListenerMayStartTheNextRequestFromItsCall) {
    mServer.Route("/retry", ScriptedReply::Text("again"));
    mListener.onError = [this] {
        mListener.onError = nullptr;
        Get("/retry");
    };
    Get("/missing");
    ASSERT_TRUE(TickUntilEvent());
    ASSERT_TRUE(TickUntilEvent());
    EXPECT_EQ(mListener.events, (std::vector<std::string>{"error", "receive"}));
    EXPECT_EQ(test::Bytes(mListener.replies[0]), "again");
}

TEST_F(HTTPEngineTest, OneTickDrainsEveryBufferedByte) {
    mServer.Route("/large", ScriptedReply{.body = Letters(204801)});
    Get("/large");
    // Without a tick, the socket's buffer fills until the transfer has to pause.
    ASSERT_TRUE(
        test::PumpUntil([&] { return mEngine.GetSocket().GetImplementor().GetPauseCount() > 0; }));
    mEngine.Iteration();
    // A paused transfer held more than the buffer minus one piece: all of it came out.
    EXPECT_GT(mEngine.GetReceivedSize(), 102400 - 16384);
    ASSERT_TRUE(TickUntilEvent());
    ASSERT_EQ(mListener.replies.size(), 1u);
    EXPECT_EQ(test::Bytes(mListener.replies[0]), Letters(204801));
}

TEST_F(HTTPEngineTest, AReplyReachingTheMaximumSizeIsAnError) {
    mEngine.SetMaximumReplySize(1000);
    mServer.Route("/huge", ScriptedReply::Text(Letters(5000)));
    Get("/huge");
    ASSERT_TRUE(TickUntilEvent());
    EXPECT_EQ(mListener.events, std::vector<std::string>{"error"});
}

// The game server's replies are short texts: a reply of the default maximum size or more is
// an error, refused before its body when its header announces it (the server holds the body
// back and is never released), else as soon as it reaches the maximum. A reply just under it
// is an answer, and the buffer it needed is given back afterwards.
TEST_F(HTTPEngineTest, RepliesAreCappedAndTheirBufferGivenBack) {
    const int32_t maximum = HTTPEngine::kDefaultMaximumReplySize;
    const std::string tooBig = Letters(size_t(maximum) + 1);
    const struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"announced", ScriptedReply{.body = tooBig, .stallAfter = 1000}},
        {"chunked", ScriptedReply{.body = tooBig,
                                  .framing = ScriptedReply::Framing::kChunked,
                                  .stallAfter = size_t(maximum) + 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mListener.events.clear();
        mServer.Route("/huge", c.reply);
        Get("/huge");
        ASSERT_TRUE(TickUntilEvent());
        EXPECT_EQ(mListener.events, std::vector<std::string>{"error"});
        EXPECT_LE(mEngine.GetReplyCapacity(), HTTPEngine::kInitialReplyCapacity);
    }
    mListener.events.clear();
    const std::string fits = Letters(size_t(maximum) - 1);
    mServer.Route("/fits", ScriptedReply{.body = fits});
    Get("/fits");
    ASSERT_TRUE(TickUntilEvent());
    ASSERT_EQ(mListener.events, std::vector<std::string>{"receive"});
    EXPECT_EQ(test::Bytes(mListener.replies[0]), fits);
    EXPECT_LE(mEngine.GetReplyCapacity(), HTTPEngine::kInitialReplyCapacity);
    mServer.Release();
}

TEST(HTTPEngine, GetIsTheLiveEngine) {
    EXPECT_EQ(HTTPEngine::Get(), nullptr);
    {
        HTTPEngine engine;
        EXPECT_EQ(HTTPEngine::Get(), &engine);
        EXPECT_EQ(engine.GetConnectTimeout(), 30000);
        EXPECT_EQ(engine.GetReadTimeout(), 30000);
    }
    EXPECT_EQ(HTTPEngine::Get(), nullptr); // an engine that goes away clears it
}

} // namespace
