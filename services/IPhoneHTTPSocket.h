#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One HTTP/1.1 request of the phone layer and the buffer its reply body fills.
//
// The main thread builds the request (URL, method, header fields, body) and calls
// Connect, which hands it to the read thread (HTTPReadThread); that thread runs the
// transfer and appends reply bytes to a fixed 102400-byte buffer; the main thread takes
// them out with Read whenever its owner polls. When a piece of the reply does not fit in
// the free room, the transfer pauses until Read has made room for it. Nothing here blocks
// the main thread: destroying a request only disconnects it, and the read thread, which
// holds its own reference while the request is listed, releases the transfer later.
//
// Failures: a URL that is not http or https with a host (or holds spaces or control
// characters) leaves the object without a request, and Connect returns -1. A transport
// failure (refused connection, TLS verification, a reply cut short) marks the buffer
// failed: Read then returns -1 and the bytes that were waiting are dropped. An HTTP error
// status is no failure here: its body is delivered and GetResponseCode tells the status.
// Redirects are not followed; TLS peers and host names are always verified.
class IPhoneHTTPSocket : public std::enable_shared_from_this<IPhoneHTTPSocket> {
public:
    static constexpr int32_t kReadBufferSize = 102400;
    static constexpr size_t kMaxReplyFieldBytes = 256;

    // What one transfer is made from. Fixed once Connect hands it to the read thread.
    struct Request {
        std::string url;
        std::string method;                   // "GET", "POST" or "PUT"
        std::vector<std::string> headerLines; // "Name: value", in the order first set
        std::vector<char> body;               // sent with POST and PUT only
        std::string certificateAuthorityFile; // empty: the system's trusted authorities
    };

    // What happened to a piece of reply body offered by the read thread.
    enum class Append { kStored, kDiscarded, kNoRoom, kTooLarge };

    IPhoneHTTPSocket(const char* url, const char* method);
    IPhoneHTTPSocket(const IPhoneHTTPSocket&) = delete;
    IPhoneHTTPSocket& operator=(const IPhoneHTTPSocket&) = delete;
    ~IPhoneHTTPSocket() = default;

    // False when the URL was refused.
    bool HasRequest() const { return mHasRequest; }

    // Sets (or replaces, by case-insensitive name) a header field of the request. A name
    // that is empty or holds anything but visible characters without ":", or a value with
    // a line break or a 0 byte, is refused (false) so that no field can be smuggled in.
    bool SetHeaderField(const char* name, const char* value);
    // The request body becomes a copy of `length` bytes (a negative length is refused).
    bool SetBodyContent(const signed char* data, int length);

    // 1: handed to the read thread; 0: still registered with the read thread from an
    // earlier Connect (nothing else happens); -1: no request. The waiting count is zeroed
    // in every case.
    int Connect();
    // Copies up to `length` waiting bytes to `data`: the count copied, 0 when none is
    // waiting, -1 when the request failed or is disconnected.
    int Read(signed char* data, int length);
    // The transfer has ended normally and no byte is left waiting.
    bool IsEndOfStreamReached();
    // The reply's HTTP status once its header arrived; -1 before, without a reply or
    // after Disconnect.
    int GetResponseCode();
    // The body length the reply's header announced (Content-Length) once the header
    // arrived; -1 before, when none was announced, or after Disconnect.
    int64_t GetContentLength();
    // The value of a header field of the reply that the client reads (Content-Range, ETag,
    // Last-Modified; any case), once the reply's header arrived; "" when it had none, before,
    // or after Disconnect. Fields of other names are not kept, and a value is kept up to
    // kMaxReplyFieldBytes.
    std::string GetReplyHeader(const char* name);
    // Ends the request: nothing more is read, the waiting bytes are dropped (-1).
    void Disconnect();

    // Times a piece of the reply had to wait for room in the buffer (for tests and
    // benchmarks).
    int GetPauseCount();

    // Read thread side ------------------------------------------------------------
    // The request of the current Connect, or null when the request was disconnected
    // before the read thread got to it.
    std::shared_ptr<const Request> BeginTransfer();
    // Offers a piece of reply body. kNoRoom: nothing was taken; offer it again once
    // CanResume is true.
    Append OfferBytes(const char* data, size_t size);
    bool CanResume();
    // The status code as soon as the reply header is known.
    void SetResponseCode(int code);
    // The announced body length once the whole reply header is known (-1: none).
    void SetContentLength(int64_t length);
    // One line of the reply's header as it arrives: a status line begins a new header (an
    // interim reply's fields go), a field the client reads is kept.
    void OfferHeaderLine(const char* data, size_t size);
    // What a line of a reply's header is: a status line ("HTTP/..."), a field the client reads
    // (`name` in lower case and `value` without the blanks around it, at most
    // kMaxReplyFieldBytes), or anything else.
    enum class HeaderLine { kStatus, kKeptField, kOther };
    static HeaderLine ReadHeaderLine(const char* data, size_t size, std::string& name,
                                     std::string& value);
    // The transfer is over: normally (the waiting bytes stay readable) or failed.
    void EndTransfer(bool ok, int responseCode);

private:
    enum class Stream { kNone, kOpen, kEnded, kFailed };

    bool mHasRequest = false;
    Request mRequest; // main thread only; copied at Connect

    std::mutex mReadLock;               // guards everything below
    int32_t mAvailableReadDataSize = 0; // -1: failed or disconnected
    bool mSocketConnected = false;
    Stream mStream = Stream::kNone;
    int mResponseCode = -1;
    int64_t mContentLength = -1;
    std::vector<std::pair<std::string, std::string>> mReplyFields; // lower-case name, value
    size_t mNeededRoom = 0; // size of the piece waiting for room, 0 when none
    int mPauseCount = 0;
    std::shared_ptr<const Request> mTransferRequest;
    std::unique_ptr<signed char[]> mReadBuffer;
};

// The plain functions of the phone layer over IPhoneHTTPSocket. The handle is an opaque
// pointer made by Init and released by Destroy; all of them run on the main thread.
void* IPhoneHTTPSocket_Init(const char* url, const char* method);
void IPhoneHTTPSocket_SetHeaderField(void* handle, const char* name, const char* value);
void IPhoneHTTPSocket_SetBodyContent(void* handle, const signed char* data, int length);
int IPhoneHTTPSocket_Connect(void* handle);
int IPhoneHTTPSocket_Read(void* handle, signed char* data, int offset, int length);
bool IPhoneHTTPSocket_IsEndOfStreamReached(void* handle);
int IPhoneHTTPSocket_GetResponseCode(void* handle);
int64_t IPhoneHTTPSocket_GetContentLength(void* handle);
// The value of a reply header field the client reads (see GetReplyHeader); "" when none.
std::string IPhoneHTTPSocket_GetReplyHeader(void* handle, const char* name);
void IPhoneHTTPSocket_Disconnect(void* handle);
// Disconnects and releases the caller's reference; never waits for the read thread.
void IPhoneHTTPSocket_Destroy(void* handle);
int IPhoneHTTPSocket_GetPauseCount(void* handle);

// Starts the one read thread (launch) and stops it (termination); see HTTPReadThread.
bool IPhoneHTTPSocket_StartReadThread();
void IPhoneHTTPSocket_StopReadThread();

// A PEM file of the certificate authorities that HTTPS peers are verified against,
// replacing the system's list for requests made after the call; null or "" restores the
// system's list. For private deployments and tests.
void IPhoneHTTPSocket_SetCertificateAuthorityFile(const char* pemPath);
