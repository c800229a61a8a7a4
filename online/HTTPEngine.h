#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "online/ByteBufferStream.h"
#include "services/HTTPSocket.h"
#include "services/VnURL.h"

class IHTTPListener;

// The game's engine for one HTTP request at a time over an HTTPSocket, driven by the time
// system: each tick (OnTime) checks the connect and read time-outs, drains every reply
// byte the socket has buffered into a growable reply buffer and, once the reply is
// complete, hands it as text to the single listener.
//
// Outcomes, exactly one per request (none after Cancel):
//   OnReceive - the reply ended with an HTTP status of 200-299 and a non-empty body;
//   OnError   - the connection or the stream failed, the status was anything else, the
//               body was empty, or the reply reached the maximum reply size (2 MiB
//               unless set: a reply must stay below it), or its header announced a body
//               that large (refused before the body is read);
//   OnTimeout - no connection within the connect time-out, or the whole reply not within
//               the read time-out counted from the first connected tick (arriving bytes do
//               not restart it).
// After a time-out, a failure or a Cancel the bytes of that reply are dropped: a late or
// partial reply is never delivered. The reply buffer goes back to its first size after every
// request, so one large reply does not stay in memory. A new request replaces a running one. Times
// come from the framework's real-time clock (GetTimeMs). Main thread only.
//
// The application creates one engine, registers it with the global time system and sets
// its listener; Get returns the live engine (the constructor records it, the destructor
// clears it).
class HTTPEngine : public TimeControlled {
public:
    static constexpr int32_t kDefaultTimeoutMs = 30000;
    static constexpr int32_t kInitialReplyCapacity = 1024;
    // The game server's replies are short texts (a leaderboard page, an inbox, a session's
    // record): a few kilobytes each.
    static constexpr int32_t kDefaultMaximumReplySize = 2 * 1024 * 1024;
    // Bytes taken from the socket in one tick at most: a tick empties the socket's buffer
    // (and takes what the read thread adds while a full buffer is emptied), within this.
    static constexpr int32_t kMaximumBytesPerTick = 1024 * 1024;

    // What the engine is doing: a request was started, its reply is being read, or
    // nothing is left to report.
    enum Phase : int32_t { kStarted = 0, kReading = 1, kFinished = 2 };

    HTTPEngine();
    ~HTTPEngine() override;

    // The live engine (null when none exists).
    static HTTPEngine* Get();

    void SetListener(IHTTPListener* listener) { mListener = listener; }
    void SetConnectTimeout(int32_t ms) { mConnectTimeout = ms; }
    void SetReadTimeout(int32_t ms) { mReadTimeout = ms; }
    int32_t GetConnectTimeout() const { return mConnectTimeout; }
    int32_t GetReadTimeout() const { return mReadTimeout; }
    void SetMaximumReplySize(int32_t bytes);

    // A GET of the URL's text.
    void Get(VnURL& url, bool secure);
    void PerformRequest(VnURL& url, HTTPSocket::RequestMethod method, bool secure);
    // Stops a connecting or reading request without telling the listener; its reply is
    // dropped. Nothing happens otherwise.
    void Cancel();

    // One tick; both times are ignored (the engine reads the real-time clock).
    void OnTime(int32_t total, int32_t elapsed) override;
    void Iteration();

    Phase GetPhase() const { return mPhase; }
    // Whether the last request failed because its reply passed the maximum reply size.
    bool WasRefusedForSize() const { return mRefusedForSize; }
    // Reply bytes collected so far for the running request.
    int32_t GetReceivedSize() const { return mReply.GetSize(); }
    // The reply buffer's storage in bytes.
    int32_t GetReplyCapacity() const { return mReply.GetCapacity(); }
    // The handle the requests go through.
    HTTPSocket& GetSocket() { return mSocket; }

private:
    void TryToRead();
    void Complete();
    void Fail();
    void Expire();

    IHTTPListener* mListener = nullptr;
    HTTPSocket mSocket;
    ByteBufferStream mReply;
    bool mRefusedForSize = false;
    int32_t mRequestTime = 0;
    int32_t mReadStartTime = 0;
    int32_t mConnectTimeout = kDefaultTimeoutMs;
    int32_t mReadTimeout = kDefaultTimeoutMs;
    Phase mPhase = kFinished;
};
