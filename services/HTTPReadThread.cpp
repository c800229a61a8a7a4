/*
 * Runs every HTTP transfer with libcurl's multi interface on one background thread. The main
 * thread calls Register and Unregister, which only queue sockets in the shared lists under the
 * lock and wake the multi handle. On each pass the read thread does four things in turn: it moves
 * the queued sockets into or out of `active` and attaches or detaches their transfers, it resumes
 * paused transfers that have room again, it runs curl, and it reports finished transfers to their
 * sockets and queues those sockets to leave. Then it waits up to kPollIntervalMs. Start must come
 * before any transfer runs, and Stop joins the thread before it frees the multi handle.
 */
#include "services/HTTPReadThread.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/IPhoneHTTPSocket.h"

namespace {

using SocketList = std::vector<std::shared_ptr<IPhoneHTTPSocket>>;

// The state shared between the main thread and the read thread.
struct Shared {
    std::mutex lock; // guards the three lists, `multi` and `running`
    // Sockets the thread has taken in. Each holds a reference that keeps its socket alive while
    // curl may still call back into it.
    SocketList active;
    // Sockets waiting for the next pass. They wait here even before Start, since Register does not
    // need the thread.
    SocketList toRegister;
    // Sockets leaving at the next pass. Until that pass they are also still in `active`.
    SocketList toUnregister;
    CURLM* multi = nullptr;
    bool running = false;
    // Atomic because the loop reads it on every pass without taking the lock.
    std::atomic<bool> keepRunning{false};
    std::thread thread;
    std::string noProxy; // written before the thread starts, then only read by it
};

Shared& State() {
    static Shared* shared = new Shared; // lives to the end of the process
    return *shared;
}

// Compares by raw pointer, so the caller needs no shared_ptr to look up a socket.
bool Contains(const SocketList& list, const IPhoneHTTPSocket* socket) {
    return std::any_of(list.begin(), list.end(),
                       [socket](const auto& s) { return s.get() == socket; });
}

void Remove(SocketList& list, const IPhoneHTTPSocket* socket) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [socket](const auto& s) { return s.get() == socket; }),
               list.end());
}

// Hosts that never go through a proxy: the user's list, and the loopback addresses,
// which a proxy could not reach.
std::string NoProxyList() {
    // The lowercase variable wins, and the uppercase one is read only when the lowercase one is
    // unset or empty.
    const char* user = std::getenv("no_proxy");
    if (user == nullptr || user[0] == 0) {
        user = std::getenv("NO_PROXY");
    }
    const std::string list = user != nullptr ? user : "";
    // For curl, "*" exempts every host, so the loopback names are not appended.
    if (list == "*") {
        return list;
    }
    return list.empty() ? "127.0.0.1,localhost,::1" : list + ",127.0.0.1,localhost,::1";
}

// One running transfer; touched by the read thread only.
struct Transfer {
    std::shared_ptr<IPhoneHTTPSocket> socket;
    // Held for the whole transfer because curl keeps pointers into its URL and body strings.
    std::shared_ptr<const IPhoneHTTPSocket::Request> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Set when OnBody paused the transfer. The loop then asks the socket whether it can take data
    // again.
    bool paused = false;
    bool codeKnown = false;
};

using TransferMap = std::unordered_map<const IPhoneHTTPSocket*, std::unique_ptr<Transfer>>;

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The status code is published on the first body piece for which curl has a positive code, and
    // only once.
    if (!t->codeKnown) {
        long code = 0;
        if (curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0) {
            t->socket->SetResponseCode(static_cast<int>(code));
            t->codeKnown = true;
        }
    }
    switch (t->socket->OfferBytes(data, bytes)) {
    case IPhoneHTTPSocket::Append::kStored:
    case IPhoneHTTPSocket::Append::kDiscarded:
        return bytes;
    // After a pause, curl hands the same piece over again once it is resumed.
    case IPhoneHTTPSocket::Append::kNoRoom:
        t->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    case IPhoneHTTPSocket::Append::kTooLarge:
        break;
    }
    // Any count other than `bytes` fails the transfer with a write error. For a zero-byte piece, 0
    // would count as success, so 1 is returned instead.
    return bytes == 0 ? 1 : 0; // anything but `bytes` fails the transfer
}

// One line of the reply's header (the fields the client reads are kept); the empty line that
// ends it publishes the status and the announced body length, so that the owner can refuse an
// oversized reply before its body.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t->socket->OfferHeaderLine(data, bytes);
    // Matches "\r\n" or "\n", the blank line that closes a header block.
    if (bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n')) {
        long code = 0;
        if (curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0) {
            t->socket->SetResponseCode(static_cast<int>(code));
        }
        // Stays -1 when curl knows no length, for example when the reply is chunked.
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
            length = -1;
        }
        t->socket->SetContentLength(static_cast<int64_t>(length));
    }
    return bytes;
}

// A transfer handle for the request, or null when one of the options is refused.
CURL* MakeHandle(Transfer& t, const std::string& noProxy) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        return nullptr;
    }
    const IPhoneHTTPSocket::Request& r = *t.request;
    bool ok = true;
    // Once one option is refused, later calls are skipped by short-circuit and the handle is
    // discarded at the end.
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // When no file is given, curl's default authority bundle is used.
    if (!r.certificateAuthorityFile.empty()) {
        set(CURLOPT_CAINFO, r.certificateAuthorityFile.c_str());
    }
    set(CURLOPT_NOPROXY, noProxy.c_str());
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));

    bool expectSet = false;
    for (const std::string& line : r.headerLines) {
        // Any header line that begins with "Expect", in any case, counts as the caller's own
        // choice.
        expectSet = expectSet || strncasecmp(line.c_str(), "Expect", 6) == 0;
        curl_slist* grown = curl_slist_append(t.headers, line.c_str());
        ok = ok && grown != nullptr;
        // A failed append keeps the old list, so it can still be freed.
        t.headers = grown != nullptr ? grown : t.headers;
    }
    if (!expectSet) {
        // No "100-continue" round trip before the body: the body goes out at once.
        curl_slist* grown = curl_slist_append(t.headers, "Expect:");
        ok = ok && grown != nullptr;
        t.headers = grown != nullptr ? grown : t.headers;
    }
    set(CURLOPT_HTTPHEADER, t.headers);

    // Every other method sends the body with an explicit size, so zero bytes are allowed. A method
    // other than POST only renames the request.
    if (r.method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else {
        if (r.method != "POST") {
            set(CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        set(CURLOPT_POSTFIELDS, r.body.empty() ? "" : r.body.data());
    }
    // `t.headers` is left for the caller, and Attach frees it on failure.
    if (!ok) {
        curl_easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

// This is a no-op for a socket that has no transfer, for example one whose Attach failed. The
// handle leaves the multi before it is freed.
void Detach(TransferMap& transfers, CURLM* multi, const IPhoneHTTPSocket* socket) {
    auto it = transfers.find(socket);
    if (it == transfers.end()) {
        return;
    }
    Transfer& t = *it->second;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    transfers.erase(it);
}

void Attach(TransferMap& transfers, CURLM* multi, const std::shared_ptr<IPhoneHTTPSocket>& socket,
            const std::string& noProxy) {
    auto request = socket->BeginTransfer();
    if (request == nullptr) {
        // The socket stays in `active` until its own Unregister queues it to leave.
        return; // disconnected before the thread got to it: it leaves at the next pass
    }
    auto t = std::make_unique<Transfer>();
    t->socket = socket;
    t->request = std::move(request);
    t->easy = MakeHandle(*t, noProxy);
    // A socket that cannot start is told it ended with code -1. It is queued to leave, so the next
    // pass drops it from `active`.
    if (t->easy == nullptr || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        if (t->easy != nullptr) {
            curl_easy_cleanup(t->easy);
        }
        curl_slist_free_all(t->headers);
        socket->EndTransfer(false, -1);
        HTTPReadThread::Unregister(socket.get());
        return;
    }
    transfers.emplace(socket.get(), std::move(t));
}

// Applies the waiting lists: the active list changes under the lock, the transfers
// after it.
void ProcessRegistration(TransferMap& transfers, CURLM* multi, const std::string& noProxy) {
    Shared& s = State();
    SocketList joined;
    SocketList left;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        joined.swap(s.toRegister);
        left.swap(s.toUnregister);
        s.active.insert(s.active.end(), joined.begin(), joined.end());
        for (const auto& socket : left) {
            Remove(s.active, socket.get());
        }
    }
    for (const auto& socket : left) {
        Detach(transfers, multi, socket.get());
    }
    for (const auto& socket : joined) {
        Attach(transfers, multi, socket, noProxy);
    }
}

void ReadThread() {
    Shared& s = State();
    CURLM* multi = s.multi; // fixed while the thread runs
    TransferMap transfers;
    while (s.keepRunning.load()) {
        ProcessRegistration(transfers, multi, s.noProxy);
        for (auto& entry : transfers) {
            Transfer& t = *entry.second;
            // Resuming may call OnBody at once, which can pause the transfer again.
            if (t.paused && t.socket->CanResume()) {
                t.paused = false;
                curl_easy_pause(t.easy, CURLPAUSE_CONT); // may deliver the held piece now
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            void* user = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
            Transfer* t = static_cast<Transfer*>(user);
            long code = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &code);
            // The code is 0 when no reply arrived. The handle is freed only by the Detach in the
            // next pass's ProcessRegistration.
            t->socket->EndTransfer(message->data.result == CURLE_OK, static_cast<int>(code));
            HTTPReadThread::Unregister(t->socket.get());
        }
        // Returns on activity, on curl_multi_wakeup, or after the interval.
        curl_multi_poll(multi, nullptr, 0, HTTPReadThread::kPollIntervalMs, nullptr);
    }
    // Transfers still running at shutdown are freed without a completion report to their sockets.
    while (!transfers.empty()) {
        Detach(transfers, multi, transfers.begin()->first);
    }
    // The lists are emptied under the lock, and their references drop when this array goes out of
    // scope.
    SocketList dropped[3];
    {
        std::lock_guard<std::mutex> lock(s.lock);
        dropped[0].swap(s.active);
        dropped[1].swap(s.toRegister);
        dropped[2].swap(s.toUnregister);
    }
    // The references are released here, outside the lock.
}

} // namespace

bool HTTPReadThread::Start() {
    static std::once_flag once;
    static bool initialised = false;
    // The global init runs once per process, so a failure makes every later Start return false.
    std::call_once(once, [] { initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!initialised) {
        return false;
    }
    Shared& s = State();
    if (IsRunning()) {
        return true;
    }
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return false;
    }
    s.noProxy = NoProxyList();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        // Published under the lock so that Register, Unregister and Wake can wake it.
        s.multi = multi;
    }
    s.keepRunning = true;
    // std::thread reports a failure to start by throwing std::system_error, and everything set up
    // so far is undone.
    try {
        s.thread = std::thread(ReadThread);
    } catch (const std::system_error&) {
        s.keepRunning = false;
        {
            std::lock_guard<std::mutex> lock(s.lock);
            s.multi = nullptr;
        }
        curl_multi_cleanup(multi);
        return false;
    }
    std::lock_guard<std::mutex> lock(s.lock);
    // Set only once the thread exists, so IsRunning never reports a thread that failed to start.
    s.running = true;
    return true;
}

void HTTPReadThread::Stop() {
    Shared& s = State();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.running) {
            return;
        }
        s.running = false;
        s.keepRunning = false;
        // The wakeup ends a pending poll, so the thread sees the cleared flag without waiting out
        // the interval.
        curl_multi_wakeup(s.multi);
    }
    // The join must come first, because the thread uses the multi handle until its loop ends.
    s.thread.join();
    CURLM* multi = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        multi = s.multi;
        s.multi = nullptr;
    }
    curl_multi_cleanup(multi);
}

bool HTTPReadThread::IsRunning() {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.running;
}

void HTTPReadThread::Register(const std::shared_ptr<IPhoneHTTPSocket>& socket) {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    s.toRegister.push_back(socket);
    if (s.multi != nullptr) {
        curl_multi_wakeup(s.multi);
    }
}

void HTTPReadThread::Unregister(const IPhoneHTTPSocket* socket) {
    Shared& s = State();
    // Declared before the guard, so it is destroyed after the guard unlocks.
    SocketList released; // a reference dropped here is released outside the lock
    std::lock_guard<std::mutex> lock(s.lock);
    if (Contains(s.active, socket)) {
        // A repeated Unregister before the next pass queues nothing more.
        if (!Contains(s.toUnregister, socket)) {
            auto it = std::find_if(s.active.begin(), s.active.end(),
                                   [socket](const auto& a) { return a.get() == socket; });
            s.toUnregister.push_back(*it);
        }
    } else {
        auto it = std::find_if(s.toRegister.begin(), s.toRegister.end(),
                               [socket](const auto& a) { return a.get() == socket; });
        if (it != s.toRegister.end()) {
            released.push_back(std::move(*it));
            s.toRegister.erase(it);
        }
    }
    if (s.multi != nullptr) {
        curl_multi_wakeup(s.multi);
    }
}

bool HTTPReadThread::IsRegistered(const IPhoneHTTPSocket* socket) {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    // A socket queued to leave still counts until the next pass removes it from `active`.
    return Contains(s.active, socket) || Contains(s.toRegister, socket);
}

void HTTPReadThread::Wake() {
    Shared& s = State();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.multi != nullptr) {
        // Makes the thread revisit paused transfers now rather than after the poll interval.
        curl_multi_wakeup(s.multi);
    }
}
