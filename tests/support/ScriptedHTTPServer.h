#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

// A scripted HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests and benchmarks,
// plain or over TLS.
//
//   test::ScriptedHTTPServer server;
//   server.Route("/hello", test::ScriptedReply::Text("hi"));
//   server.Route("/big", {.body = bytes, .framing = test::ScriptedReply::Framing::kChunked});
//   server.Route("/game", [](const test::ReceivedRequest& r) { return Answer(r.target); });
//   ... request server.Url("/hello?x=1") ...
//   server.WaitForRequests(1);  server.Requests()[0].Header("X-Name");
//
// Each route gives, per path (the target before "?"), the status, header fields and body
// of its reply, how the body is framed (Content-Length, chunked, or ended by closing), and
// how it is sent: in pieces with a real pause after each (trickle), holding after a number
// of bytes until Release (stall), closing the connection after a number of bytes (close
// mid-body), or not answering at all until Release (never answer). A reply can instead be
// the request as received (echo), and can honour a single "Range: bytes=a-b" (206 with
// that slice, 416 outside the body) or ignore it (200 with the whole body). A route may be
// a function of the request, run on the connection's thread, and may serve every path under
// a prefix. Paths without a route get 404 "not found".
//
// Every request read (method, target, header fields, body, raw bytes) is recorded before
// it is answered. Connections are kept alive between requests. A held connection also
// ends when its client leaves, so cancelled requests never pile up server threads. The
// destructor closes every connection and joins every thread. Requests with a chunked
// body are not read (the connection is closed); "Expect: 100-continue" is answered.
struct ReceivedRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string path;   // the target before "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string raw; // the request line, the header fields and the body as received

    // The value of the first header field of that name (any case); "" when none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct ScriptedReply {
    static constexpr size_t kNever = SIZE_MAX;
    enum class Framing { kContentLength, kChunked, kUntilClose };

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};
    Framing framing = Framing::kContentLength;
    size_t pieceSize = 0;       // bytes written at a time (chunk size when chunked); 0: 16 KiB
    int pauseMs = 0;            // real pause after each piece
    size_t stallAfter = kNever; // body bytes after which the reply waits for Release
    size_t closeAfter = kNever; // body bytes after which the connection is closed
    bool neverAnswer = false;   // no answer at all; the connection closes at Release
    bool echo = false;          // the body is the raw request
    bool honourRange = false;   // a single byte range is served with 206

    static ScriptedReply Text(std::string body, int status = 200);
};

class ScriptedHTTPServer {
public:
    using Handler = std::function<ScriptedReply(const ReceivedRequest&)>;

    // PEM files of the server's certificate (chain) and private key.
    struct TLSFiles {
        std::string certificate;
        std::string key;
    };

    ScriptedHTTPServer();
    explicit ScriptedHTTPServer(const TLSFiles& tls);
    ~ScriptedHTTPServer();
    ScriptedHTTPServer(const ScriptedHTTPServer&) = delete;
    ScriptedHTTPServer& operator=(const ScriptedHTTPServer&) = delete;

    // False when the socket or the TLS context could not be set up; Error says why.
    bool IsRunning() const { return mListenFd >= 0; }
    const std::string& Error() const { return mError; }

    void Route(const std::string& path, ScriptedReply reply);
    void Route(const std::string& path, Handler handler);
    // A route for every path that starts with `prefix` and has no route of its own; the
    // longest matching prefix wins.
    void RoutePrefix(const std::string& prefix, Handler handler);

    uint16_t Port() const { return mPort; }
    // "127.0.0.1:port".
    std::string HostAndPort() const;
    // "http://127.0.0.1:port" (or https) followed by the target.
    std::string Url(const std::string& target) const;

    std::vector<ReceivedRequest> Requests() const;
    size_t RequestCount() const;
    // Waits until `count` requests have been read in all, at most `limitMs` of real time
    // (a safety net against a hang, not a timing check); true when they have.
    bool WaitForRequests(size_t count, int limitMs = 20000) const;
    // Connections accepted so far.
    size_t ConnectionCount() const;
    // Lets every held reply (stall, never answer) go on, now and from now on.
    void Release();

    // Makes a self-signed certificate for 127.0.0.1 with the `openssl` command, written to
    // `folder` as cert.pem and key.pem. False (and `error`) when the command failed.
    static bool MakeSelfSignedCertificate(const std::string& folder, TLSFiles& files,
                                          std::string& error);
    // Makes a private certificate authority (`authority`, its certificate as PEM) and a
    // certificate for 127.0.0.1 signed by it (`files`), with the `openssl` command, in
    // `folder`. False (and `error`) when a command failed.
    static bool MakePrivateAuthority(const std::string& folder, TLSFiles& files,
                                     std::string& authority, std::string& error);

private:
    struct Connection;

    void Start();
    void AcceptLoop();
    void Serve(Connection& connection);
    ScriptedReply ReplyFor(const ReceivedRequest& request) const;
    // Waits for Release; false when the server stops or the client left first.
    bool WaitForRelease(const Connection& connection) const;
    void ReapFinished(bool all);

    mutable std::mutex mLock;
    mutable std::condition_variable mChanged;
    std::map<std::string, Handler> mRoutes;
    std::map<std::string, Handler> mPrefixRoutes;
    std::vector<ReceivedRequest> mRequests;
    std::list<std::unique_ptr<Connection>> mConnections;
    size_t mConnectionCount = 0;
    bool mReleased = false;
    bool mStopping = false;

    int mListenFd = -1;
    int mWakeFd = -1;
    uint16_t mPort = 0;
    void* mTLSContext = nullptr; // SSL_CTX*
    std::string mError;
    std::thread mAcceptThread;
};

// A self-signed certificate for 127.0.0.1 made with the `openssl` command in a temporary
// folder of its own, removed with the object. Made is false (and Error says why) when the
// command failed.
class TemporaryCertificate {
public:
    TemporaryCertificate();
    ~TemporaryCertificate();
    TemporaryCertificate(const TemporaryCertificate&) = delete;
    TemporaryCertificate& operator=(const TemporaryCertificate&) = delete;

    bool Made() const { return mMade; }
    const std::string& Error() const { return mError; }
    const ScriptedHTTPServer::TLSFiles& Files() const { return mFiles; }

private:
    std::string mFolder;
    ScriptedHTTPServer::TLSFiles mFiles;
    std::string mError;
    bool mMade = false;
};

} // namespace test
