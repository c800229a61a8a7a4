// The HTTP client handle and its phone layer against the scripted server on 127.0.0.1:
// methods, header fields and bodies as the server received them, replies of every size
// across the buffer's pauses, broken and held replies, the scheme rule and what is refused.
#include "services/HTTPSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/StringUtils.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnURL.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

using test::Bytes;
using test::Latin1;
using test::PatternBytes;
using test::ScriptedReply;

// Compares bodies by the checksum Memory::CalculateCRC gives over every byte from offset 0, so a
// mismatch in a 200 KB reply shows up as two numbers rather than two bodies in the failure
// message.
uint32_t Crc(const std::string& data) {
    return Memory::CalculateCRC(reinterpret_cast<const signed char*>(data.data()), 0,
                                static_cast<int>(data.size()));
}

// What one Fetch collected: the bytes read, the state once polling stopped, and whether any Recv
// returned -1, which the tests for broken or unreachable replies expect to see.
struct Download {
    std::string body;
    int finalState = -1;
    bool sawMinusOne = false;
};

// Polls the handle as an owner does until the state leaves 2.
Download Fetch(HTTPSocket& socket, int readSize = 4096) {
    // A new result starts with finalState -1 and no failure seen; both are overwritten or set only
    // by the pumping below.
    Download result;
    std::vector<signed char> buffer(static_cast<size_t>(readSize));
    test::PumpUntil([&] {
        // Each pump round drains whatever is buffered while the reply is in progress (state 2), so
        // one round can append several reads before it yields.
        while (socket.GetState() == 2) {
            const int n = socket.Recv(buffer.data(), 0, readSize);
            // A -1 is remembered even though the state is read again below; the cut-short and
            // nobody-listening tests check both the -1 and the final state 3.
            if (n == -1) {
                result.sawMinusOne = true;
            }
            // Zero means nothing is buffered yet and -1 means failure; either way this round ends
            // and the outer condition decides whether pumping goes on.
            if (n <= 0) {
                break;
            }
            result.body.append(reinterpret_cast<const char*>(buffer.data()),
                               static_cast<size_t>(n));
        }
        // Polling stops once the state leaves 2: the tests expect 0 for a reply read to its end
        // and 3 for a failed one.
        return socket.GetState() != 2;
    });
    result.finalState = socket.GetState();
    return result;
}

// Members are built in declaration order, so the read thread exists before the server, and they
// are torn down in reverse; each test gets a fresh server with no routes.
class HTTPSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed start stops the test before any request is made.
        ASSERT_TRUE(mReadThread.Started());
        ASSERT_TRUE(mServer.IsRunning()) << mServer.Error();
    }

    // Turns the server's URL for a target into the client's String form through Latin1.
    String Url(const std::string& target) const { return Latin1(mServer.Url(target)); }

    test::ReadThreadScope mReadThread;
    test::ScriptedHTTPServer mServer;
};

TEST_F(HTTPSocketTest, MethodsCarryHeaderFieldsAndBodyIntact) {
    mServer.Route("/echo", ScriptedReply{.echo = true});
    std::string body = PatternBytes(3000);
    // A zero byte inside the body checks that the body travels by length and is not cut at the
    // first NUL.
    body[10] = 0; // bodies are bytes, not text
    struct Case {
        int method;
        const char* sent;
        bool withBody;
    } const cases[] = {
        {HTTPSocket::kGet, "GET", false},
        {HTTPSocket::kPost, "POST", true},
        {HTTPSocket::kPut, "PUT", true},
        {7, "GET", false}, // any other value is a GET
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        HTTPSocket socket;
        // The int is cast unchanged, so the value 7, which names no method, reaches Init and is
        // sent as a GET.
        socket.Init(Url("/echo?q=1"), static_cast<HTTPSocket::RequestMethod>(c.method), false);
        socket.SetHeaderField(String(u"X-Player"), String(u"Ana | B\u00e9"));
        socket.SetHeaderField(String(u"Content-Type"), String(u"application/octet-stream"));
        // The body is set for every method, but for a GET none is sent: the cases with withBody
        // false expect an empty received body.
        socket.SetBodyContent(reinterpret_cast<const signed char*>(body.data()),
                              static_cast<int>(body.size()));
        ASSERT_EQ(socket.Connect(), 1);
        // Right after a successful Connect the handle is already in progress (state 2).
        EXPECT_EQ(socket.GetState(), 2);
        const Download reply = Fetch(socket);
        EXPECT_EQ(reply.finalState, 0);
        EXPECT_EQ(socket.GetResponseCode(), 200);

        const test::ReceivedRequest received = mServer.Requests().back();
        EXPECT_EQ(received.method, c.sent);
        EXPECT_EQ(received.target, "/echo?q=1");
        EXPECT_EQ(received.Header("X-Player"), "Ana | B\xe9");
        EXPECT_EQ(received.Header("Content-Type"), "application/octet-stream");
        // Even a 3000-byte PUT or POST goes out without an Expect field, so the server never has
        // to answer before it reads the body.
        EXPECT_FALSE(received.HasHeader("Expect"));
        EXPECT_EQ(received.body, c.withBody ? body : "");
        EXPECT_EQ(reply.body, received.raw); // the echo arrived as the server read it
    }
}

TEST_F(HTTPSocketTest, RepliesArriveWholeAcrossBufferPauses) {
    struct Case {
        size_t size;
        ScriptedReply::Framing framing;
        size_t pieceSize;
        int pauseMs;
    } const cases[] = {
        {0, ScriptedReply::Framing::kContentLength, 0, 0},
        {1, ScriptedReply::Framing::kContentLength, 0, 0},
        {102400, ScriptedReply::Framing::kContentLength, 0, 0},
        {204801, ScriptedReply::Framing::kContentLength, 0, 0},
        {0, ScriptedReply::Framing::kChunked, 0, 0},
        {204801, ScriptedReply::Framing::kChunked, 5000, 0},
        {204801, ScriptedReply::Framing::kUntilClose, 0, 0},
        {3000, ScriptedReply::Framing::kContentLength, 100, 1}, // a trickle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " bytes, framing " << static_cast<int>(c.framing));
        // The size seeds the pattern, so each case sends different bytes and a reply from an
        // earlier case cannot pass by accident.
        const std::string body = PatternBytes(c.size, static_cast<uint32_t>(c.size));
        mServer.Route("/data", ScriptedReply{.body = body,
                                             .framing = c.framing,
                                             .pieceSize = c.pieceSize,
                                             .pauseMs = c.pauseMs});
        HTTPSocket socket;
        socket.Init(Url("/data"), HTTPSocket::kGet, false);
        ASSERT_EQ(socket.Connect(), 1);
        // Only a reply larger than the read buffer is made to pause first; the test then waits for
        // a pause before reading, so the resume after a pause is what gets exercised.
        const bool overflows = c.size > IPhoneHTTPSocket::kReadBufferSize;
        if (overflows) {
            // Nothing is read until the buffer is full and the transfer had to pause.
            ASSERT_TRUE(
                test::PumpUntil([&] { return socket.GetImplementor().GetPauseCount() > 0; }));
        }
        // Reads of at most 3000 bytes: the 204801-byte reply needs at least 69 reads, the last of
        // them no more than 801 bytes.
        const Download reply = Fetch(socket, 3000);
        EXPECT_EQ(reply.finalState, 0);
        EXPECT_EQ(socket.GetResponseCode(), 200);
        EXPECT_EQ(reply.body.size(), c.size);
        EXPECT_EQ(Crc(reply.body), Crc(body));
    }
}

TEST_F(HTTPSocketTest, EndIsSeenInTheReadThatEmptiesTheBuffer) {
    mServer.Route("/five", ScriptedReply::Text("12345"));
    HTTPSocket socket;
    socket.Init(Url("/five"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    // Waiting until the server has the request keeps the one-byte polling below from starting
    // before anything was sent.
    ASSERT_TRUE(mServer.WaitForRequests(1));
    signed char byte = 0;
    // One byte at a time: the state stays 2 while any byte waits, and the read that
    // returns the last one ends the reply.
    std::string got;
    ASSERT_TRUE(test::PumpUntil([&] {
        // A Recv of 0 only means the next byte has not arrived; the pump retries until five bytes
        // are in.
        const int n = socket.Recv(&byte, 0, 1);
        if (n == 1) {
            got += static_cast<char>(byte);
        }
        return got.size() == 5;
    }));
    EXPECT_EQ(got, "12345");
    // The state is 0 straight after the fifth byte is returned, with no extra empty read needed to
    // see the end.
    EXPECT_EQ(socket.GetState(), 0);
    EXPECT_EQ(socket.GetResponseCode(), 200);
    // After the end the handle is closed: a further read fails.
    EXPECT_EQ(socket.Recv(&byte, 0, 1), -1);
    EXPECT_EQ(socket.GetState(), 3);
}

// No route serves /nowhere, so the server answers 404 with "not found"; an error status still ends
// in state 0 with its body, and judging the code is the owner's job.
TEST_F(HTTPSocketTest, AnHTTPErrorStatusIsDeliveredWithItsBody) {
    HTTPSocket socket;
    socket.Init(Url("/nowhere"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    const Download reply = Fetch(socket);
    EXPECT_EQ(reply.finalState, 0);
    EXPECT_EQ(reply.body, "not found");
    EXPECT_EQ(socket.GetResponseCode(), 404);
}

// Only one request reaches the server: the 302 comes back as the reply itself, with an empty body,
// and its Location is never requested.
TEST_F(HTTPSocketTest, RedirectsAreNotFollowed) {
    mServer.Route("/moved", ScriptedReply{.status = 302, .headers = {{"Location", "/target"}}});
    mServer.Route("/target", ScriptedReply::Text("followed"));
    HTTPSocket socket;
    socket.Init(Url("/moved"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    const Download reply = Fetch(socket);
    EXPECT_EQ(reply.finalState, 0);
    EXPECT_EQ(socket.GetResponseCode(), 302);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(mServer.RequestCount(), 1u);
}

// closeAfter 0 closes before any body byte; 1000 closes partway through, under both length framing
// and chunked framing.
TEST_F(HTTPSocketTest, AReplyCutShortFails) {
    struct Case {
        ScriptedReply::Framing framing;
        size_t closeAfter;
    } const cases[] = {
        {ScriptedReply::Framing::kContentLength, 0},
        {ScriptedReply::Framing::kContentLength, 1000},
        {ScriptedReply::Framing::kChunked, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAfter);
        mServer.Route("/cut", ScriptedReply{.body = PatternBytes(5000),
                                            .framing = c.framing,
                                            .pieceSize = 500,
                                            .closeAfter = c.closeAfter});
        HTTPSocket socket;
        socket.Init(Url("/cut"), HTTPSocket::kGet, false);
        ASSERT_EQ(socket.Connect(), 1);
        const Download reply = Fetch(socket);
        EXPECT_TRUE(reply.sawMinusOne);
        EXPECT_EQ(reply.finalState, 3);
        // Once the reply has failed, the response code reads -1 even when a status line had
        // already been received.
        EXPECT_EQ(socket.GetResponseCode(), -1);
        EXPECT_LT(reply.body.size(), 5000u);
    }
}

// The reply header fields the content-server client reads (Content-Range, ETag, Last-Modified,
// in any case) are answered by name in any case, while the reply is read and after it ended,
// whole or broken off; no other field is kept, and a value is kept up to its cap. A status
// line begins a new header.
TEST_F(HTTPSocketTest, TheReplyFieldsTheClientReadsAreKept) {
    // The tag is 402 characters long; the expectation keeps only its first kMaxReplyFieldBytes,
    // which is the whole tag whenever the cap is 402 or more.
    const std::string longTag = "\"" + std::string(400, 't') + "\"";
    const struct {
        const char* name;
        size_t closeAfter;
    } cases[] = {{"whole", ScriptedReply::kNever}, {"broken off", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server sends the name in lower case and the test asks for "Content-Range", so
        // lookups ignore case in both directions.
        mServer.Route("/fields", ScriptedReply{.status = 206,
                                               .headers = {{"content-range", "bytes 0-4999/9000"},
                                                           {"ETag", longTag},
                                                           {"Last-Modified", "Tue, 15 Dec 2026"},
                                                           {"X-Other", "not kept"}},
                                               .body = PatternBytes(5000),
                                               .closeAfter = c.closeAfter});
        HTTPSocket socket;
        socket.Init(Url("/fields"), HTTPSocket::kGet, false);
        ASSERT_EQ(socket.Connect(), 1);
        const Download reply = Fetch(socket);
        // The fields are then checked both after a reply that ended (state 0) and after one broken
        // off (state 3).
        EXPECT_EQ(reply.finalState, c.closeAfter == ScriptedReply::kNever ? 0 : 3);
        EXPECT_EQ(Bytes(socket.GetHeader(String(u"Content-Range"))), "bytes 0-4999/9000");
        EXPECT_EQ(Bytes(socket.GetHeader(String(u"etag"))),
                  longTag.substr(0, IPhoneHTTPSocket::kMaxReplyFieldBytes));
        EXPECT_EQ(Bytes(socket.GetHeader(String(u"LAST-MODIFIED"))), "Tue, 15 Dec 2026");
        EXPECT_EQ(Bytes(socket.GetHeader(String(u"X-Other"))), "");
    }
    std::string name;
    std::string value;
    // A status line met while header lines are read is reported as kStatus, which is what makes a
    // new header begin.
    const std::string status = "HTTP/1.1 200 OK\r\n";
    EXPECT_EQ(IPhoneHTTPSocket::ReadHeaderLine(status.data(), status.size(), name, value),
              IPhoneHTTPSocket::HeaderLine::kStatus);
}

TEST_F(HTTPSocketTest, ANeverAnsweringServerLeavesTheRequestWaiting) {
    mServer.Route("/silent", ScriptedReply{.neverAnswer = true});
    HTTPSocket socket;
    socket.Init(Url("/silent"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    ASSERT_TRUE(mServer.WaitForRequests(1));
    signed char buffer[16];
    // Five polls in a row return 0 with the state still 2: the handle never gives up on a silent
    // server by itself.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(socket.Recv(buffer, 0, sizeof buffer), 0);
        EXPECT_EQ(socket.GetState(), 2);
    }
    // The time-out belongs to the owner, which disconnects.
    socket.Disconnect(false);
    // A Disconnect leaves state 0; the next read then fails with -1 and moves the handle to state
    // 3.
    EXPECT_EQ(socket.GetState(), 0);
    EXPECT_EQ(socket.Recv(buffer, 0, sizeof buffer), -1);
    EXPECT_EQ(socket.GetState(), 3);
}

TEST_F(HTTPSocketTest, ADisconnectRightAfterConnectReadsNothing) {
    mServer.Route("/data", ScriptedReply::Text(PatternBytes(1000)));
    HTTPSocket socket;
    socket.Init(Url("/data"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    socket.Disconnect(false);
    EXPECT_EQ(socket.GetState(), 0);
    signed char buffer[64];
    // Every read after an early Disconnect fails the same way, not only the first one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(socket.Recv(buffer, 0, sizeof buffer), -1);
        EXPECT_EQ(socket.GetState(), 3);
    }
    EXPECT_EQ(socket.GetResponseCode(), -1);
}

TEST_F(HTTPSocketTest, ConnectWhileStillRegisteredReturnsZero) {
    mServer.Route("/silent", ScriptedReply{.neverAnswer = true});
    void* handle = IPhoneHTTPSocket_Init(mServer.Url("/silent").c_str(), "GET");
    EXPECT_EQ(IPhoneHTTPSocket_Connect(handle), 1);
    // A second Connect while the first request is still registered is refused with 0, and the
    // first request keeps running: a read still returns 0 and no end is reported.
    EXPECT_EQ(IPhoneHTTPSocket_Connect(handle), 0);
    signed char byte = 0;
    EXPECT_EQ(IPhoneHTTPSocket_Read(handle, &byte, 0, 1), 0);
    EXPECT_FALSE(IPhoneHTTPSocket_IsEndOfStreamReached(handle));
    IPhoneHTTPSocket_Destroy(handle);
}

TEST_F(HTTPSocketTest, ResponseCodeOnlyWhileConnected) {
    mServer.Route("/ok", ScriptedReply::Text("ok"));
    void* handle = IPhoneHTTPSocket_Init(mServer.Url("/ok").c_str(), "GET");
    EXPECT_EQ(IPhoneHTTPSocket_GetResponseCode(handle), -1);
    ASSERT_EQ(IPhoneHTTPSocket_Connect(handle), 1);
    signed char buffer[8];
    int got = 0;
    ASSERT_TRUE(test::PumpUntil([&] {
        // Each read writes at offset got for the room left in the 8-byte buffer; max(0, …) keeps a
        // -1 from lowering the count. For "ok", got ends at 2.
        got += std::max(0, IPhoneHTTPSocket_Read(handle, buffer, got, 8 - got));
        return IPhoneHTTPSocket_IsEndOfStreamReached(handle);
    }));
    EXPECT_EQ(got, 2);
    EXPECT_EQ(IPhoneHTTPSocket_GetResponseCode(handle), 200);
    IPhoneHTTPSocket_Disconnect(handle);
    // The response code is -1 before Connect and again after Disconnect, so it can be read only
    // while the handle is connected.
    EXPECT_EQ(IPhoneHTTPSocket_GetResponseCode(handle), -1);
    EXPECT_EQ(IPhoneHTTPSocket_Read(handle, buffer, 0, 8), -1);
    IPhoneHTTPSocket_Destroy(handle);
}

TEST_F(HTTPSocketTest, SchemeRule) {
    mServer.Route("/a", ScriptedReply::Text("a"));
    const std::string host = mServer.HostAndPort();
    struct Case {
        std::string url;
        bool secure;
        // requested is the URL the implementor builds: a URL without a scheme gets http or https
        // from the secure flag, and one that has a scheme keeps it, in its own case, whatever the
        // flag says.
        std::string requested;
    } const cases[] = {
        {host + "/a", false, "http://" + host + "/a"},
        {host + "/a", true, "https://" + host + "/a"},
        {"HTTP://" + host + "/a", true, "HTTP://" + host + "/a"},
        {"https://" + host + "/a", false, "https://" + host + "/a"},
        // A scheme that appears only inside the query is no scheme of the URL.
        {host + "/a?next=http://elsewhere", true, "https://" + host + "/a?next=http://elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HTTPSocket socket;
        socket.Init(Latin1(c.url), HTTPSocket::kGet, c.secure);
        EXPECT_EQ(Bytes(socket.GetImplementor().GetRequestURL()), c.requested);
    }
    // The plain one really goes out as http.
    HTTPSocket socket;
    // The same URL without a scheme is also fetched for real, to show that the http it was given
    // actually reaches the plain server.
    socket.Init(Latin1(host + "/a"), HTTPSocket::kGet, false);
    ASSERT_EQ(socket.Connect(), 1);
    EXPECT_EQ(Fetch(socket).body, "a");
}

TEST_F(HTTPSocketTest, RefusedRequestsFailAtConnect) {
    const std::string host = mServer.HostAndPort();
    // The phone layer takes http and https URLs with a host in plain visible ASCII only.
    const std::string refused[] = {
        "ftp://" + host + "/file",
        "file:///etc/passwd",
        "http://",
        "http://" + host + "/a b",
        "http://" + host + "/a\r\nX-Injected: 1",
        "http://" + host + "/caf\xe9",
        "",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        // Each of these is accepted at Init and refused only at Connect, which returns -1.
        void* handle = IPhoneHTTPSocket_Init(url.c_str(), "GET");
        EXPECT_EQ(IPhoneHTTPSocket_Connect(handle), -1);
        IPhoneHTTPSocket_Destroy(handle);
    }
    // A URL with a character outside Latin-1 is refused whole, never cut short to the part
    // before that character.
    const std::u16string wide = u"http://" + std::u16string(host.begin(), host.end()) + u"/\u4e00";
    HTTPSocket socket;
    // U+4E00 lies outside Latin-1; Connect returns -1, the state becomes 3, and the server counts
    // no request.
    socket.Init(String(wide.c_str()), HTTPSocket::kGet, false);
    EXPECT_EQ(socket.Connect(), -1);
    EXPECT_EQ(socket.GetState(), 3);
    EXPECT_EQ(mServer.RequestCount(), 0u);
}

TEST_F(HTTPSocketTest, NobodyListeningFailsWhileReading) {
    int port = 0;
    {
        test::ScriptedHTTPServer closed; // its port is free again once it is gone
        port = closed.Port();
    }
    HTTPSocket socket;
    socket.Init(Latin1("http://127.0.0.1:" + std::to_string(port) + "/x"), HTTPSocket::kGet, false);
    // Connect still succeeds with no listener on the port; the failure shows only while reading,
    // as a -1 and state 3.
    ASSERT_EQ(socket.Connect(), 1);
    const Download reply = Fetch(socket);
    EXPECT_TRUE(reply.sawMinusOne);
    EXPECT_EQ(reply.finalState, 3);
}

TEST_F(HTTPSocketTest, AHandleWithoutRequest) {
    HTTPSocket socket;
    // A handle that was never initialised reports state 0, but Connect returns 0 and moves it to
    // 3; after that every read, send, length and code query reports failure or empty.
    EXPECT_EQ(socket.GetState(), 0);
    EXPECT_EQ(socket.Connect(), 0);
    EXPECT_EQ(socket.GetState(), 3);
    signed char buffer[4];
    EXPECT_EQ(socket.Recv(buffer, 0, 4), -1);
    EXPECT_EQ(socket.Send(buffer, 0, 4), -1);
    EXPECT_EQ(socket.GetContentLength(), -1);
    EXPECT_TRUE(socket.GetHeader(String(u"Content-Length")).IsEmpty());
    EXPECT_EQ(socket.GetResponseCode(), -1);
}

// The announced body length is known as soon as the header arrived, before the body: an
// owner can refuse an oversized reply at once. A chunked reply announces none.
TEST_F(HTTPSocketTest, TheAnnouncedLengthIsKnownBeforeTheBody) {
    // stallAfter holds each reply after its first 1000 bytes, so the request is still in progress
    // while the announced length is read.
    mServer.Route("/sized", ScriptedReply{.body = PatternBytes(5000000), .stallAfter = 1000});
    mServer.Route("/chunked", ScriptedReply{.body = PatternBytes(3000),
                                            .framing = ScriptedReply::Framing::kChunked,
                                            .stallAfter = 1000});
    const struct {
        const char* path;
        int length;
    } cases[] = {{"/sized", 5000000}, {"/chunked", -1}};
    for (const auto& c : cases) {
        HTTPSocket socket;
        socket.Init(Url(c.path), HTTPSocket::kGet, false);
        EXPECT_EQ(socket.GetContentLength(), -1);
        ASSERT_EQ(socket.Connect(), 1);
        // A status code of 200 means the header has arrived; only then is the length compared.
        ASSERT_TRUE(test::PumpUntil([&] { return socket.GetResponseCode() == 200; })) << c.path;
        EXPECT_EQ(socket.GetContentLength(), c.length) << c.path;
        EXPECT_EQ(socket.GetState(), 2) << c.path; // the body is still held by the server
        socket.Disconnect(false);
        // After a Disconnect the announced length is gone again and reads -1.
        EXPECT_EQ(socket.GetContentLength(), -1) << c.path;
    }
    mServer.Release();
}

TEST_F(HTTPSocketTest, HeaderFieldsCannotSmuggleFields) {
    HTTPSocket socket;
    socket.Init(Url("/h"), HTTPSocket::kGet, false);
    // A value with CR and LF, names containing ':' or a space, and a value outside Latin-1 are
    // each dropped whole: neither the field nor any part of it is sent.
    socket.SetHeaderField(String(u"X-Value"), String(u"1\r\nX-Injected: 2"));
    socket.SetHeaderField(String(u"X-Bad:Name"), String(u"3"));
    socket.SetHeaderField(String(u"X-Bad Name"), String(u"4"));
    socket.SetHeaderField(String(u"X-Wide"), String(u"\u4e00"));
    socket.SetHeaderField(String(u"X-Good"), String(u"old"));
    // Names are matched without regard to case, so "x-good" replaces the earlier "X-Good" value
    // and only "new" is sent.
    socket.SetHeaderField(String(u"x-good"), String(u"new")); // replaces, any case
    ASSERT_EQ(socket.Connect(), 1);
    Fetch(socket);
    ASSERT_EQ(mServer.RequestCount(), 1u);
    const test::ReceivedRequest request = mServer.Requests()[0];
    EXPECT_FALSE(request.HasHeader("X-Value"));
    EXPECT_FALSE(request.HasHeader("X-Injected"));
    EXPECT_FALSE(request.HasHeader("X-Bad"));
    EXPECT_FALSE(request.HasHeader("X-Wide"));
    EXPECT_EQ(request.Header("X-Good"), "new");
}

TEST_F(HTTPSocketTest, RangeHonouredOrIgnored) {
    const std::string body = PatternBytes(1000);
    mServer.Route("/ranged", ScriptedReply{.body = body, .honourRange = true});
    // This route ignores Range, so the client receives status 200 with the whole 1000-byte body
    // even though it asked for a slice.
    mServer.Route("/whole", ScriptedReply{.body = body});
    struct Case {
        const char* path;
        const char* range;
        int status;
        std::string expected;
    } const cases[] = {
        {"/ranged", "bytes=100-199", 206, body.substr(100, 100)},
        {"/ranged", "bytes=900-", 206, body.substr(900)},
        {"/ranged", "bytes=1000-", 416, ""},
        {"/whole", "bytes=100-199", 200, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.range);
        HTTPSocket socket;
        socket.Init(Url(c.path), HTTPSocket::kGet, false);
        socket.SetHeaderField(String(u"Range"), Latin1(c.range));
        ASSERT_EQ(socket.Connect(), 1);
        const Download reply = Fetch(socket);
        EXPECT_EQ(reply.finalState, 0);
        EXPECT_EQ(socket.GetResponseCode(), c.status);
        EXPECT_EQ(reply.body, c.expected);
    }
}

TEST(VnURL, JoinsItsParts) {
    VnURL url;
    // GetURL joins protocol, address, ':', port and URI; with every part empty only the colon is
    // left.
    EXPECT_TRUE(url.GetURL().Equals(String(u":")));
    url.SetProtocol(String(u"http://"));
    url.SetAddress(String(u"game.example"));
    url.SetPort(String(u"8080"));
    url.SetURI(String(u"/drx/line"));
    EXPECT_TRUE(url.GetURL().Equals(String(u"http://game.example:8080/drx/line")));
    url.SetPort(String());
    // An empty port still leaves its colon between the address and the URI.
    EXPECT_TRUE(url.GetURL().Equals(String(u"http://game.example:/drx/line")));
}

} // namespace
