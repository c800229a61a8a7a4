/*
 * Serves scripted HTTP/1.1 replies on a loopback port, plain or over TLS, so tests can see what a
 * client sent and control how each reply arrives. An accept thread polls the listening socket and
 * a wake eventfd, gives each connection its own thread and joins the finished ones. Each
 * connection thread reads requests, records them under mLock, finds a handler by exact path and
 * then by longest prefix, and writes the reply in pieces that can pause, stall until Release(), or
 * stop early. mChanged wakes waiters on a new request, on release and on stop. Helpers run the
 * openssl command to make certificates in a folder.
 */
#include "tests/support/ScriptedHTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

// The process environment, handed unchanged to the spawned openssl command.
extern char** environ;

namespace test {

namespace {

// Bytes written per send when a reply sets no pieceSize.
constexpr size_t kDefaultPiece = 16 * 1024;
// Once `pending` holds more than this without the blank line that ends a head, the connection is
// given up.
constexpr size_t kMaxHead = 64 * 1024;
// Larger Content-Length values are refused before any body is read, so Fill never grows `pending`
// past this.
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// Header names compare without case: equal length first, then strncasecmp over that length, so
// "content-length" matches "Content-Length" but "Host" does not match "Hostname".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Strips spaces and tabs at both ends, e.g. "  gzip \t" gives "gzip"; a value of only blanks
// becomes empty.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Status line text for the codes the scripted replies use; any other code is sent with the text
// "Status".
const char* Reason(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A single "bytes=a-b" or "bytes=a-" range of a body of `size` bytes.
bool ParseRange(const std::string& value, size_t size, size_t& first, size_t& last) {
    unsigned long long a = 0;
    unsigned long long b = 0;
    char end = 0;
    // Two numbers and nothing after them make a closed range; a trailing character fills %c and
    // raises the count, so "bytes=0-9x" fits neither form. The end is clamped to the last byte: on
    // 100 bytes, "bytes=90-200" gives 90 to 99.
    if (std::sscanf(value.c_str(), "bytes=%llu-%llu%c", &a, &b, &end) == 2) {
        last = std::min<size_t>(b, size == 0 ? 0 : size - 1);
    } else if (std::sscanf(value.c_str(), "bytes=%llu-%c", &a, &end) == 1) {
        last = size == 0 ? 0 : size - 1;
    } else {
        return false;
    }
    first = a;
    // A start at or past the end fails, so the caller answers 416; on an empty body every range
    // fails.
    return first < size && first <= last;
}

} // namespace

// The first header of that name, compared without case; an absent header reads as empty, which the
// Content-Length parse relies on (strtoull of an empty string is 0).
std::string ReceivedRequest::Header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (SameName(n, name)) {
            return v;
        }
    }
    return "";
}

bool ReceivedRequest::HasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameName(h.first, name); });
}

ScriptedReply ScriptedReply::Text(std::string body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// One accepted connection and its thread.
struct ScriptedHTTPServer::Connection {
    int fd = -1;
    // Set only for a TLS connection; Receive and SendAll then go through it instead of the socket.
    SSL* ssl = nullptr;
    std::string pending; // bytes read past the previous request
    std::thread thread;
    // Set by the connection's thread once Serve has returned, so ReapFinished can join it without
    // waiting.
    std::atomic<bool> done{false};

    // Bytes read into `out`, 0 when the peer closed, -1 on an error.
    long Receive(char* out, size_t size) {
        // SSL_read's zero or negative result is told apart by SSL_get_error: only a clean TLS
        // close counts as the peer leaving, anything else as an error.
        if (ssl != nullptr) {
            const int n = SSL_read(ssl, out, static_cast<int>(size));
            return n > 0 ? n : (SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
        }
        // Plain sockets retry when a signal interrupted recv; recv's own 0 already means the peer
        // closed.
        for (;;) {
            const ssize_t n = recv(fd, out, size, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return n;
        }
    }

    bool SendAll(const char* data, size_t size) {
        while (size > 0) {
            long n = 0;
            if (ssl != nullptr) {
                // SSL_write takes an int length, so large sends go in slices of at most 1 GiB and
                // the loop sends the rest.
                n = SSL_write(ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            } else {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of
                // SIGPIPE.
                n = send(fd, data, size, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
            }
            // A zero or failed write ends the send; a partial write moves `data` on and the loop
            // sends the remainder.
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool SendAll(const std::string& s) { return SendAll(s.data(), s.size()); }

    // Fills `pending` until it holds at least `size` bytes.
    bool Fill(size_t size) {
        // Bytes past `size` stay in `pending` for the next request; a close or error before enough
        // arrive fails the read.
        char buffer[16384];
        while (pending.size() < size) {
            const long n = Receive(buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    // Whether the client closed its side.
    bool PeerLeft() const {
        // A zero timeout makes this a check, not a wait; POLLRDHUP reports the peer's half-close.
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        if (poll(&p, 1, 0) <= 0) {
            return false;
        }
        if ((p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            return true;
        }
        // Readable with no hang-up flag: peeking one byte without taking it tells a close (0) from
        // waiting data, which stays for the next read.
        char c = 0;
        return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    // Reads one request; false when the client closed or sent something unreadable.
    bool ReadRequest(ReceivedRequest& request) {
        size_t headEnd = std::string::npos;
        char buffer[16384];
        // Bytes after the blank line may already be body or a following request; they stay in
        // `pending`.
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            // Checked before each read, so a head can grow past kMaxHead by at most one buffer
            // before it is refused.
            if (pending.size() > kMaxHead) {
                return false;
            }
            const long n = Receive(buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
        const std::string head = pending.substr(0, headEnd);
        // Drops the head and its blank line, leaving any body bytes at the front of `pending`.
        pending.erase(0, headEnd + 4);

        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        // The request line needs two spaces, method and target before them; otherwise the
        // connection ends.
        const size_t sp1 = requestLine.find(' ');
        const size_t sp2 = requestLine.find(' ', sp1 + 1);
        if (sp1 == std::string::npos || sp2 == std::string::npos) {
            return false;
        }
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        // The path drops the query, so a route for "/a" also answers "/a?x=1".
        request.path = request.target.substr(0, request.target.find('?'));
        // Each further line is a header; lines without a colon are skipped, repeated names are all
        // kept in order, and values lose only their outer blanks.
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(
                start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        }
        // A request with Transfer-Encoding is not read further and ends the connection.
        if (request.HasHeader("Transfer-Encoding")) {
            return false;
        }
        // A missing or unparsable Content-Length gives 0, so the request has no body.
        const unsigned long long length =
            std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10);
        if (length > kMaxBody) {
            return false;
        }
        // The interim 100 goes out only when the client asked for it and none of the body has come
        // yet.
        if (length > 0 && SameName(request.Header("Expect"), "100-continue") && pending.empty() &&
            !SendAll("HTTP/1.1 100 Continue\r\n\r\n")) {
            return false;
        }
        if (!Fill(length)) {
            return false;
        }
        request.body = pending.substr(0, length);
        pending.erase(0, length);
        // The head and body as received, for replies that echo the request back.
        request.raw = head + "\r\n\r\n" + request.body;
        return true;
    }
};

ScriptedHTTPServer::ScriptedHTTPServer() {
    Start();
}

// On a certificate or key failure mError is set and Start is never called, so no socket is opened
// and the destructor only frees the context.
ScriptedHTTPServer::ScriptedHTTPServer(const TLSFiles& tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr ||
        SSL_CTX_use_certificate_chain_file(context, tls.certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        mError = "the TLS certificate or key cannot be used";
        SSL_CTX_free(context);
        return;
    }
    mTLSContext = context;
    Start();
}

void ScriptedHTTPServer::Start() {
    signal(SIGPIPE, SIG_IGN); // a client that leaves mid-reply must not end the process
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one, kept in
    // mPort.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 256) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        mError = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    // The eventfd lets the destructor wake the accept thread out of its poll at once.
    mWakeFd = eventfd(0, EFD_CLOEXEC);
    mListenFd = fd;
    mPort = ntohs(address.sin_port);
    mAcceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptedHTTPServer::~ScriptedHTTPServer() {
    if (mListenFd >= 0) {
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Under the lock: mStopping ends every WaitForRelease and shutting each socket makes
            // blocked reads return, so the connection threads finish and the joins below complete.
            mStopping = true;
            for (auto& c : mConnections) {
                shutdown(c->fd, SHUT_RDWR);
            }
        }
        mChanged.notify_all();
        // Writing to the eventfd wakes AcceptLoop's poll, which then sees mStopping and returns.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(mWakeFd, &one, sizeof one);
        mAcceptThread.join();
        // Joins every connection thread, finished or not, only after the accept thread has stopped
        // adding new ones.
        ReapFinished(true);
        close(mListenFd);
        close(mWakeFd);
    }
    // SSL_CTX_free accepts null, so a plain server passes through here too.
    SSL_CTX_free(static_cast<SSL_CTX*>(mTLSContext));
}

void ScriptedHTTPServer::Route(const std::string& path, ScriptedReply reply) {
    // The fixed reply is copied into a handler that returns it for every request on that path.
    Route(path, Handler([reply](const ReceivedRequest&) { return reply; }));
}

void ScriptedHTTPServer::Route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mLock);
    // A later route for the same path replaces the earlier one; the lock lets tests change routes
    // while connections are serving.
    mRoutes[path] = std::move(handler);
}

void ScriptedHTTPServer::RoutePrefix(const std::string& prefix, Handler handler) {
    std::lock_guard<std::mutex> lock(mLock);
    mPrefixRoutes[prefix] = std::move(handler);
}

std::string ScriptedHTTPServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(mPort);
}

std::string ScriptedHTTPServer::Url(const std::string& target) const {
    // The scheme follows whether a TLS context was made.
    return std::string(mTLSContext != nullptr ? "https://" : "http://") + HostAndPort() + target;
}

std::vector<ReceivedRequest> ScriptedHTTPServer::Requests() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mRequests;
}

size_t ScriptedHTTPServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mRequests.size();
}

size_t ScriptedHTTPServer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mConnectionCount;
}

bool ScriptedHTTPServer::WaitForRequests(size_t count, int limitMs) const {
    std::unique_lock<std::mutex> lock(mLock);
    // Counts all requests recorded so far, not only new ones; false if limitMs passes first.
    return mChanged.wait_for(lock, std::chrono::milliseconds(limitMs),
                             [&] { return mRequests.size() >= count; });
}

void ScriptedHTTPServer::Release() {
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Release stays in force: every held reply goes on, and any that would stall later does
        // not wait.
        mReleased = true;
    }
    mChanged.notify_all();
}

bool ScriptedHTTPServer::WaitForRelease(const Connection& connection) const {
    // True once Release() was called, false when the server stops or the client hangs up. The 5 ms
    // timed wait, with the lock dropped between rounds, lets the loop notice a client that left,
    // which no notify would report.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mLock);
            if (mReleased || mStopping) {
                return !mStopping;
            }
            mChanged.wait_for(lock, std::chrono::milliseconds(5));
            if (mReleased || mStopping) {
                return !mStopping;
            }
        }
        if (connection.PeerLeft()) {
            return false;
        }
    }
}

ScriptedReply ScriptedHTTPServer::ReplyFor(const ReceivedRequest& request) const {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mRoutes.find(request.path);
        if (it != mRoutes.end()) {
            handler = it->second;
        } else {
            size_t longest = 0;
            for (const auto& [prefix, route] : mPrefixRoutes) {
                if (request.path.starts_with(prefix) && (!handler || prefix.size() > longest)) {
                    handler = route;
                    longest = prefix.size();
                }
            }
        }
    }
    // No route: 404 with a short text body.
    return handler ? handler(request) : ScriptedReply::Text("not found", 404);
}

void ScriptedHTTPServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{mListenFd, POLLIN, 0}, {mWakeFd, POLLIN, 0}};
        // The 100 ms timeout wakes the loop regularly, so finished connections are joined even
        // when no client connects.
        if (poll(fds, 2, 100) < 0 && errno != EINTR) {
            return;
        }
        ReapFinished(false);
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mStopping) {
                return;
            }
        }
        // A wake from the eventfd alone, or a timeout, accepts nothing.
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const int one = 1;
        // TCP_NODELAY sends each small piece at once, so stalls and pauses fall where the script
        // puts them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        Connection& c = *connection;
        // The connection is listed under the lock before its thread starts; `c` stays valid
        // because the list owns it until it is reaped.
        std::lock_guard<std::mutex> lock(mLock);
        ++mConnectionCount;
        mConnections.push_back(std::move(connection));
        c.thread = std::thread([this, &c] {
            Serve(c);
            c.done = true;
        });
    }
}

void ScriptedHTTPServer::ReapFinished(bool all) {
    // Finished connections are moved out under the lock and joined after it is released, since a
    // connection thread may still need mLock before it ends.
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(mLock);
        for (auto it = mConnections.begin(); it != mConnections.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = mConnections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished) {
        if (c->thread.joinable()) {
            c->thread.join();
        }
    }
}

void ScriptedHTTPServer::Serve(Connection& c) {
    if (mTLSContext != nullptr) {
        // Each connection does its TLS handshake on its own thread; a failed handshake clears
        // OpenSSL's error queue and closes the socket without recording a request.
        c.ssl = SSL_new(static_cast<SSL_CTX*>(mTLSContext));
        if (c.ssl == nullptr || SSL_set_fd(c.ssl, c.fd) != 1 || SSL_accept(c.ssl) != 1) {
            ERR_clear_error();
            SSL_free(c.ssl);
            c.ssl = nullptr;
            shutdown(c.fd, SHUT_RDWR);
            close(c.fd);
            return;
        }
    }
    // Requests are served one after another on the same connection until a read fails, a send
    // fails or the reply calls for a close.
    for (;;) {
        ReceivedRequest request;
        if (!c.ReadRequest(request)) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Recorded before the reply is built, so WaitForRequests sees a request even while its
            // reply is held back.
            mRequests.push_back(request);
        }
        mChanged.notify_all();

        ScriptedReply reply = ReplyFor(request);
        // A request that is never answered holds the connection open with no reply until release,
        // stop or the client leaving, then closes it.
        if (reply.neverAnswer) {
            WaitForRelease(c);
            break;
        }
        std::string body = reply.echo ? request.raw : reply.body;
        int status = reply.status;
        std::vector<std::pair<std::string, std::string>> headers = reply.headers;
        // The range applies to the whole body before framing: on a 100-byte body "bytes=10-19"
        // sends 206, "bytes 10-19/100" and 10 bytes; a range that fails ParseRange sends 416 with
        // an empty body.
        if (reply.honourRange && request.HasHeader("Range")) {
            size_t first = 0;
            size_t last = 0;
            const size_t total = body.size();
            if (ParseRange(request.Header("Range"), total, first, last)) {
                status = 206;
                headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                          std::to_string(last) + "/" +
                                                          std::to_string(total));
                body = body.substr(first, last - first + 1);
            } else {
                status = 416;
                headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
                body.clear();
            }
        }

        // The connection closes after this reply if the framing ends with a close, the client sent
        // Connection: close, or a scripted header says Connection: close.
        bool closeAfterReply = reply.framing == ScriptedReply::Framing::kUntilClose ||
                               SameName(request.Header("Connection"), "close");
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        for (const auto& [name, value] : headers) {
            head += name + ": " + value + "\r\n";
            closeAfterReply = closeAfterReply || (SameName(name, "Connection") && value == "close");
        }
        // Scripted headers go out as given, followed by the one header of the chosen framing.
        switch (reply.framing) {
        case ScriptedReply::Framing::kContentLength:
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            break;
        case ScriptedReply::Framing::kChunked:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case ScriptedReply::Framing::kUntilClose:
            head += "Connection: close\r\n";
            break;
        }
        head += "\r\n";
        if (!c.SendAll(head)) {
            break;
        }

        // The body goes out in pieces of `piece` bytes, each cut short at stallAfter or closeAfter
        // so the reply holds or ends at that exact byte count. E.g. 40000 bytes, default pieces,
        // stallAfter 20000: pieces end at 16384, 20000 (held), 36384, 40000.
        const size_t piece = reply.pieceSize > 0 ? reply.pieceSize : kDefaultPiece;
        bool open = true;
        size_t at = 0;
        // Closes or holds the reply when `at` reached the scripted byte count.
        auto checkpoint = [&] {
            if (open && at == reply.closeAfter) {
                open = false;
            }
            if (open && at == reply.stallAfter) {
                open = WaitForRelease(c);
            }
        };
        // Checked before the first byte too, so a closeAfter or stallAfter of 0 acts right after
        // the head.
        checkpoint();
        while (open && at < body.size()) {
            size_t end = std::min(body.size(), at + piece);
            if (reply.stallAfter > at && reply.stallAfter < end) {
                end = reply.stallAfter;
            }
            if (reply.closeAfter > at && reply.closeAfter < end) {
                end = reply.closeAfter;
            }
            if (reply.framing == ScriptedReply::Framing::kChunked) {
                char size[32];
                // In chunked framing each piece is its own chunk, its size in hex.
                std::snprintf(size, sizeof size, "%zx\r\n", end - at);
                open =
                    c.SendAll(size) && c.SendAll(body.data() + at, end - at) && c.SendAll("\r\n");
            } else {
                open = c.SendAll(body.data() + at, end - at);
            }
            at = end;
            checkpoint();
            // The pause comes between pieces, never after the last.
            if (open && reply.pauseMs > 0 && at < body.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
            }
        }
        // The closing zero chunk is sent only when the whole body went out; a reply cut short has
        // none.
        if (open && reply.framing == ScriptedReply::Framing::kChunked) {
            open = c.SendAll("0\r\n\r\n");
        }
        if (!open || closeAfterReply) {
            break;
        }
    }
    // TLS close_notify first, then the socket is shut in both directions and closed.
    if (c.ssl != nullptr) {
        SSL_shutdown(c.ssl);
        SSL_free(c.ssl);
        c.ssl = nullptr;
    }
    shutdown(c.fd, SHUT_RDWR);
    close(c.fd);
}

namespace {

// Runs the openssl command with these arguments, its output dropped; true when it succeeded.
bool RunOpenSSL(const std::vector<std::string>& args) {
    // argv points into `args`, which outlives the spawn and the wait.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null, keeping openssl's messages out of the test
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp finds openssl on PATH and no shell is run, so a path with spaces stays one
    // argument.
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts; a nonzero status or death by signal fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool ScriptedHTTPServer::MakeSelfSignedCertificate(const std::string& folder, TLSFiles& files,
                                                   std::string& error) {
    // Both paths are set before openssl runs, so they are filled in even when it fails.
    files.certificate = folder + "/cert.pem";
    files.key = folder + "/key.pem";
    if (!RunOpenSSL({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                     "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                     files.key, "-out", files.certificate})) {
        error = "openssl req failed";
        return false;
    }
    return true;
}

bool ScriptedHTTPServer::MakePrivateAuthority(const std::string& folder, TLSFiles& files,
                                              std::string& authority, std::string& error) {
    // Makes a two-day authority certificate, then a server key and request, and signs the request
    // with the authority, so a client can be given `authority` to trust instead of the server's
    // own certificate.
    authority = folder + "/ca.pem";
    const std::string authorityKey = folder + "/ca-key.pem";
    const std::string request = folder + "/server.csr";
    const std::string extensions = folder + "/server.ext";
    files.certificate = folder + "/cert.pem";
    files.key = folder + "/key.pem";
    const std::string curve = "ec_paramgen_curve:prime256v1";
    if (!RunOpenSSL({"openssl", "req",
                     "-x509",   "-newkey",
                     "ec",      "-pkeyopt",
                     curve,     "-nodes",
                     "-days",   "2",
                     "-subj",   "/CN=Private test authority",
                     "-addext", "basicConstraints=critical,CA:TRUE",
                     "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                     "-keyout", authorityKey,
                     "-out",    authority})) {
        error = "openssl could not make the authority";
        return false;
    }
    if (!RunOpenSSL({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", curve, "-nodes",
                     "-subj", "/CN=127.0.0.1", "-keyout", files.key, "-out", request})) {
        error = "openssl could not make the server's request";
        return false;
    }
    {
        std::FILE* out = std::fopen(extensions.c_str(), "w");
        if (out == nullptr) {
            error = "the extension file cannot be written";
            return false;
        }
        // The IP alternative name and CA:FALSE reach the signed certificate through this file,
        // which x509 -req reads with -extfile.
        std::fputs("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n", out);
        std::fclose(out);
    }
    // -CAcreateserial writes a serial file beside the authority, inside `folder`.
    if (!RunOpenSSL({"openssl", "x509", "-req", "-in", request, "-CA", authority, "-CAkey",
                     authorityKey, "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out",
                     files.certificate})) {
        error = "openssl could not sign the server's certificate";
        return false;
    }
    return true;
}

TemporaryCertificate::TemporaryCertificate() {
    // mkdtemp replaces the X's with a unique suffix and creates the folder; mMade then tells
    // whether the certificate was made and mError why not.
    char folder[] = "/tmp/tarnwick-tls-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        mError = "no temporary folder";
        return;
    }
    mFolder = folder;
    mMade = ScriptedHTTPServer::MakeSelfSignedCertificate(mFolder, mFiles, mError);
}

TemporaryCertificate::~TemporaryCertificate() {
    // Removes the folder and all openssl wrote there; errors are dropped rather than thrown.
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
}

} // namespace test
