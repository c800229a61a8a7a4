#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"
#include "services/HTTPSocket.h"

class VnMTServer;

// One HTTP exchange of the content-server client over an HTTPSocket: a GET or a POST, polled
// once per frame, the reply collected in a buffer that starts at the chunk size (1024 bytes
// when the chunk is 0 or less) and doubles when it fills, three time-outs (no connection
// within the time-out; no data for 5000 ms in a download to a file, 30000 ms otherwise; the
// total bound below), and, for a download to a file, the reply handed to the client in chunks
// (announced with the client's event 2, written on the next tick, followed by event 3). Every
// change of state is reported at once to the client (VnMTServer::NetworkStateChanged), which may
// start its next exchange from that call. A tick takes at most kMaxBytesPerTick bytes from the
// socket, so a large reply never holds up a frame.
//
// Every exchange ends within a total bound, counted from the start of the request it is a step
// of (Connect): the time-out, plus the time the reply's bytes received so far take at
// kMinimumBytesPerSecond. A reply that brings at least that much a second on average goes on
// as long as it needs; one that trickles (a byte now and then, never silent long enough for
// the no-data time-out) ends in state 4 about the time-out after the request's start. As no
// reply may pass its cap, no exchange outlasts the time-out plus its cap at that rate. A
// download that ends so, or by a broken connection, first writes what it received and had not
// written yet (even less than a chunk), when those are bytes of the archive it may write: what
// arrived is never lost, and the next request asks for the rest only.
//
// Every reply has a size cap (SetReplyLimit; by default kMaxMemoryReplyBytes for a reply
// kept in memory and kMaxFileReplyBytes for a download to a file, and a JSON reply to a
// download, which stays in memory, never more than kMaxMemoryReplyBytes): a reply whose
// header announces more, or that brings more, ends the exchange in state 6 at once.
//
// A download reply whose start looks like a JSON object ({") is kept in memory for the
// request to read. Any other download reply is written only with 200, or 206 when a "Range"
// was sent; a 200 to a resumed download is the whole archive, so the partial file is deleted
// and the archive written from its start. Anything else (an error page) ends the exchange in
// state 6 before a byte reaches the file. A reply too
// short for the usual JSON check is checked on what arrived when it ends, so the last bytes
// of a resumed download are always written. Main thread only; the reply bytes come from the
// HTTP read thread through HTTPSocket::Recv.
class VnMTNetworkClient {
public:
    enum NetworkState : int32_t {
        kIdle = 0, // idle, or the reply is complete
        kConnecting = 1,
        kConnected = 2,       // reading the reply
        kConnectionError = 3, // the connection failed or the stream broke
        kTimedOut = 4,
        kWriteFailed = 5,  // the received bytes could not be written
        kRefusedReply = 6, // a download answered with a status it did not ask for, or a
                           // reply beyond its size cap
    };
    enum TransactionMode : int32_t {
        kGetInMemory = 0,
        kGetToFile = 1,    // with "Range" when given; a JSON reply stays in memory
        kGetCheckJSON = 2, // in memory; the start is checked for JSON
        kPostJSON = 3,     // the body with "Content-Type: application/json"
    };

    static constexpr int32_t kInitialCapacity = 1024;
    static constexpr int32_t kMinimumFreeRoom = 128;
    static constexpr int32_t kJSONCheckBytes = 15;
    static constexpr int32_t kFileNoDataTimeoutMs = 5000;
    static constexpr int32_t kNoDataTimeoutMs = 30000;
    // The least a reply must bring a second, on average, to go on past the time-out: 64
    // kbit/s, which a weak mobile link still carries.
    static constexpr int32_t kMinimumBytesPerSecond = 8 * 1024;
    // The most a reply kept in memory may carry: the user id, the catalogue (a product's
    // record is a few hundred bytes, so tens of thousands of them fit), a JSON error reply.
    static constexpr int32_t kMaxMemoryReplyBytes = 4 << 20;
    // The most a download to a file may carry when the client gives no cap of its own.
    static constexpr int32_t kMaxFileReplyBytes = 1 << 30;
    // Reply bytes taken from the socket in one tick at most.
    static constexpr int32_t kMaxBytesPerTick = 1 << 20;

    explicit VnMTNetworkClient(VnMTServer* client);
    ~VnMTNetworkClient();
    VnMTNetworkClient(const VnMTNetworkClient&) = delete;
    VnMTNetworkClient& operator=(const VnMTNetworkClient&) = delete;

    // Prepares the exchange; nothing is sent yet. A body of length 0 makes it a GET.
    // `timeoutMs` bounds the connection and, with the reply's bytes, the whole exchange.
    void Init(const String& url, const signed char* body, int bodyLength, TransactionMode mode,
              const String& range, long timeoutMs, int chunk);
    // The most bytes the reply of the exchange prepared by Init may carry (at least 1);
    // Init sets the mode's default.
    void SetReplyLimit(int32_t bytes);
    int32_t GetReplyLimit() const { return mReplyLimit; }
    // The size of the whole file a download asks a range of (the archive's, as the catalogue
    // gives it); a 206 reply must say it is a slice of a whole of that size.
    void SetWholeSize(int64_t bytes);
    // Sends "If-Range" with the validator of the bytes the partial file holds (an entity tag or
    // a time of change a reply gave), so that a server whose file changed since sends it whole
    // (200). Only with a range, after Init.
    void SetIfRange(const String& validator);
    // What the reply says its bytes are (a strong "ETag", else its "Last-Modified"); empty
    // when it says neither.
    String GetValidator();
    // Reads a Content-Range value, "bytes <first>-<last>/<whole>" (the whole "*" when it is not
    // known, then -1): false for anything else, or a last byte before the first or not within
    // the whole.
    static bool ReadContentRange(const String& value, int64_t& first, int64_t& last,
                                 int64_t& whole);
    // The last reply was a 206 that is not the rest of the partial file: it starts elsewhere,
    // or belongs to a whole of another size (the file changed).
    bool IsPartialStale() const { return mPartialStale; }
    // Starts the exchange; its total bound counts from now, or from `requestStart` (real time
    // in ms), the start of the request whose step it is.
    void Connect();
    void Connect(int32_t requestStart);
    void Iteration();
    // The exchange is dropped on the next tick (state 0, reported when it changes); what a
    // download received is written at once (KeepReceived).
    void Disconnect();
    // Frees the read buffer.
    void CleanUp();
    // Connecting or reading.
    bool IsBusy() const;

    const signed char* GetReadBuffer() const { return mBuffer.get(); }
    int GetReadBufferSize() const { return mCount; }
    // Bytes received since Init.
    int32_t GetReceived() const { return mReceived; }
    NetworkState GetState() const { return mState; }
    // Announces (deferred) or performs the writing of the buffer to the client's file.
    bool FlushDataToStream(bool deferred);
    HTTPSocket& GetSocket() { return mSocket; }

private:
    void Notify(NetworkState state);
    void TryToConnect();
    void TryToRead();
    void CheckJSONStart();
    // Whether a download to a file may write this reply: 200, or 206 with a range asked and a
    // Content-Range that continues the partial file (else the reply is stale, see
    // IsPartialStale).
    bool IsAcceptedDownloadStatus();
    // Writes what a download received and has not written yet, when it is archive bytes the
    // download may write (even less than a chunk); false when the write failed.
    bool KeepReceived();
    // Notes the reply's status and the header fields it reads, once they are known.
    void NoteReply();
    // Ends the exchange in that state (time-out or broken connection), keeping what a download
    // received first (KeepReceived; a write that fails ends it in state 5 instead).
    void EndKeeping(NetworkState state);
    void RestartFileIfWhole();
    void ResetBuffer(int32_t capacity);
    // Doubles the buffer (within the cap); false when it may not or cannot grow.
    bool GrowBuffer();
    // The cap that applies to what has arrived so far.
    int32_t EffectiveLimit() const;
    // Ends the exchange in state 6 (the reply is refused).
    void Refuse();
    // Whether the exchange has run past its total bound at `now`.
    bool IsPastTotalBound(int32_t now) const;
    // Ends the exchange in state 4.
    void TimeOut();

    HTTPSocket mSocket;
    VnMTServer* mClient;
    String mURL;
    std::unique_ptr<signed char[]> mBuffer;
    int32_t mTimeMark = 0;
    int32_t mRequestStart = 0;
    int32_t mCapacity = kInitialCapacity;
    int32_t mChunk = 0;
    int32_t mGrowthStep = kInitialCapacity;
    int32_t mCount = 0;
    int32_t mReceived = 0;
    bool mDisconnectRequested = false;
    bool mJSONReply = false;
    NetworkState mState = kIdle;
    TransactionMode mMode = kGetInMemory;
    bool mJSONChecked = false;
    bool mWritePending = false;
    bool mFinalWrite = false;
    int32_t mTimeoutMs = 0;
    bool mRangeSent = false;
    int64_t mRangeFirst = -1; // the first byte the range asked for
    int64_t mWholeSize = -1;
    bool mPartialStale = false;
    // The reply's status and what its header said, noted once its header arrived.
    int mReplyStatus = -1;
    String mContentRange;
    String mReplyValidator;
    // Whether a 200 to a resumed download has already restarted the file.
    bool mRestarted = false;
    int32_t mReplyLimit = kMaxMemoryReplyBytes;
};
