/*
 * Runs one HTTP request per socket object, with the transfer done off the caller's thread through
 * HTTPReadThread. The constructor checks the URL and method, and SetHeaderField and SetBodyContent
 * fill mRequest. Connect then freezes a copy and registers the socket with the read thread. The
 * transfer side fetches that copy with BeginTransfer, feeds header lines to OfferHeaderLine and
 * body bytes to OfferBytes, and finishes with EndTransfer, while the caller drains the fixed
 * buffer of kReadBufferSize bytes with Read. Everything both sides touch sits under mReadLock, and
 * a full buffer records mNeededRoom until Read frees that much room. Each handle is a
 * heap-allocated shared_ptr, which lets Connect register shared_from_this.
 */
#include "services/IPhoneHTTPSocket.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "services/HTTPReadThread.h"

namespace {

// Guards the certificate file path. Each new request copies the path at construction, so a change
// applies only to sockets made afterwards.
std::mutex gSettingsLock;
std::string gCertificateAuthorityFile;

// An absolute http or https URL with a host, in plain visible ASCII.
bool IsAcceptedURL(const char* url) {
    if (url == nullptr || url[0] == 0) {
        return false;
    }
    for (const char* p = url; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    // The && chain reads scheme and host only after both were fetched; cleanup below runs either
    // way.
    bool ok = curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
              curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    ok =
        ok && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0) && host[0] != 0;
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return ok;
}

bool IsTokenCharacter(unsigned char c) {
    // Any visible ASCII except the colon, so a name cannot split a header line into its own name
    // and value.
    return c > 0x20 && c < 0x7F && c != ':';
}

std::shared_ptr<IPhoneHTTPSocket>* Holder(void* handle) {
    return static_cast<std::shared_ptr<IPhoneHTTPSocket>*>(handle);
}

IPhoneHTTPSocket* Socket(void* handle) {
    // A null handle gives null, so the plain functions fall back to their default answers.
    return handle != nullptr ? Holder(handle)->get() : nullptr;
}

} // namespace

IPhoneHTTPSocket::IPhoneHTTPSocket(const char* url, const char* method)
    : mReadBuffer(std::make_unique_for_overwrite<signed char[]>(kReadBufferSize)) {
    // A rejected URL still makes an object, so the handle is valid; the setters then refuse and
    // Connect answers -1.
    mHasRequest = IsAcceptedURL(url);
    if (!mHasRequest) {
        return;
    }
    mRequest.url = url;
    const std::string text = method != nullptr ? method : "";
    // Only an exact, case-sensitive "POST" or "PUT" passes through; anything else, including
    // "post" or null, becomes GET.
    mRequest.method = text == "POST" || text == "PUT" ? text : "GET";
    std::lock_guard<std::mutex> settings(gSettingsLock);
    mRequest.certificateAuthorityFile = gCertificateAuthorityFile;
}

bool IPhoneHTTPSocket::SetHeaderField(const char* name, const char* value) {
    if (!mHasRequest || name == nullptr || name[0] == 0 || value == nullptr) {
        return false;
    }
    const size_t nameLength = std::strlen(name);
    for (size_t i = 0; i < nameLength; ++i) {
        if (!IsTokenCharacter(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    for (const char* p = value; *p != 0; ++p) {
        // A CR or LF in a value would start a new header line, so such values are refused.
        if (*p == '\r' || *p == '\n') {
            return false;
        }
    }
    // "Name;" is how the transfer library sends a field with an empty value.
    std::string line = value[0] == 0 ? std::string(name) + ";" : std::string(name) + ": " + value;
    auto& lines = mRequest.headerLines;
    // An existing line matches when it starts with the name in any case followed by ':' or ';', so
    // "Accept" never matches "Accept-Language". Setting "accept" after "Accept: a" replaces that
    // line in place and keeps its position.
    auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.size() > nameLength && strncasecmp(l.c_str(), name, nameLength) == 0 &&
               (l[nameLength] == ':' || l[nameLength] == ';');
    });
    if (same != lines.end()) {
        *same = std::move(line);
    } else {
        lines.push_back(std::move(line));
    }
    return true;
}

bool IPhoneHTTPSocket::SetBodyContent(const signed char* data, int length) {
    if (!mHasRequest || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    // Replaces any earlier body; a null pointer with length 0 gives an empty body.
    mRequest.body.assign(bytes, bytes + length);
    return true;
}

int IPhoneHTTPSocket::Connect() {
    {
        std::lock_guard<std::mutex> lock(mReadLock);
        // Bytes left from a previous transfer are dropped, and the -1 from Disconnect or a failure
        // is cleared, even when the call then answers 0.
        mAvailableReadDataSize = 0;
    }
    // 0 means a transfer for this socket is still registered, so nothing new starts.
    if (HTTPReadThread::IsRegistered(this)) {
        return 0;
    }
    if (!mHasRequest) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mReadLock);
        // The transfer gets a frozen copy, so header or body changes after Connect do not reach
        // the request in flight.
        mTransferRequest = std::make_shared<const Request>(mRequest);
        mSocketConnected = true;
        mStream = Stream::kOpen;
        mResponseCode = -1;
        mContentLength = -1;
        mReplyFields.clear();
        mNeededRoom = 0;
    }
    HTTPReadThread::Register(shared_from_this());
    return 1;
}

int IPhoneHTTPSocket::Read(signed char* data, int length) {
    bool wake = false;
    int copied = 0;
    {
        std::lock_guard<std::mutex> lock(mReadLock);
        // -1 comes after Disconnect or a failed transfer. 0 only means nothing is buffered yet;
        // IsEndOfStreamReached tells the end.
        if (!mSocketConnected || mAvailableReadDataSize < 0) {
            return -1;
        }
        if (data == nullptr || length <= 0 || mAvailableReadDataSize == 0) {
            return 0;
        }
        // Example: 100 bytes buffered and length 30: 30 are copied out, and the other 70 move to
        // the front of the buffer.
        copied = std::min(mAvailableReadDataSize, length);
        std::memcpy(data, mReadBuffer.get(), static_cast<size_t>(copied));
        mAvailableReadDataSize -= copied;
        std::memmove(mReadBuffer.get(), mReadBuffer.get() + copied,
                     static_cast<size_t>(mAvailableReadDataSize));
        // The read thread is woken only when a paused chunk of mNeededRoom bytes now fits. The
        // wake is sent after the lock is released.
        wake = mNeededRoom > 0 &&
               static_cast<size_t>(kReadBufferSize - mAvailableReadDataSize) >= mNeededRoom;
    }
    if (wake) {
        HTTPReadThread::Wake();
    }
    return copied;
}

bool IPhoneHTTPSocket::IsEndOfStreamReached() {
    std::lock_guard<std::mutex> lock(mReadLock);
    // The end is reached only once the transfer ended and every buffered byte was read.
    return mStream == Stream::kEnded && mAvailableReadDataSize == 0;
}

int IPhoneHTTPSocket::GetResponseCode() {
    std::lock_guard<std::mutex> lock(mReadLock);
    // -1 until a code arrives, and again after Disconnect.
    return mSocketConnected ? mResponseCode : -1;
}

int64_t IPhoneHTTPSocket::GetContentLength() {
    std::lock_guard<std::mutex> lock(mReadLock);
    return mSocketConnected ? mContentLength : -1;
}

namespace {

// The reply header fields the client reads, in lower case.
constexpr const char* kKeptReplyFields[] = {"content-range", "etag", "last-modified"};

std::string Lower(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

} // namespace

std::string IPhoneHTTPSocket::GetReplyHeader(const char* name) {
    // Names are compared lower-cased, matching how OfferHeaderLine stores them, so only fields
    // listed in kKeptReplyFields are ever found.
    const std::string wanted = Lower(name != nullptr ? name : "");
    std::lock_guard<std::mutex> lock(mReadLock);
    if (!mSocketConnected) {
        return "";
    }
    for (const auto& [field, value] : mReplyFields) {
        if (field == wanted) {
            return value;
        }
    }
    return "";
}

IPhoneHTTPSocket::HeaderLine IPhoneHTTPSocket::ReadHeaderLine(const char* data, size_t size,
                                                              std::string& name,
                                                              std::string& value) {
    // A null pointer is read as an empty line.
    std::string line(data != nullptr ? data : "", data != nullptr ? size : 0);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    // A line starting with "HTTP/" is classed as a status line before any colon search.
    if (line.rfind("HTTP/", 0) == 0) {
        return HeaderLine::kStatus;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return HeaderLine::kOther;
    }
    name = Lower(line.substr(0, colon));
    // Other fields are dropped here, so mReplyFields never holds more entries than
    // kKeptReplyFields.
    if (std::none_of(std::begin(kKeptReplyFields), std::end(kKeptReplyFields),
                     [&](const char* kept) { return name == kept; })) {
        return HeaderLine::kOther;
    }
    size_t start = colon + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    // Leading blanks are skipped, the value is capped at kMaxReplyFieldBytes, and trailing blanks
    // are trimmed. For example, "ETag:  \"x\" \r\n" gives "\"x\"".
    value = line.substr(start, kMaxReplyFieldBytes);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.pop_back();
    }
    return HeaderLine::kKeptField;
}

void IPhoneHTTPSocket::OfferHeaderLine(const char* data, size_t size) {
    std::string name;
    std::string value;
    // The line is parsed before the lock is taken, which is held only to update the stored fields.
    const HeaderLine line = ReadHeaderLine(data, size, name, value);
    if (line == HeaderLine::kOther) {
        return;
    }
    std::lock_guard<std::mutex> lock(mReadLock);
    if (line == HeaderLine::kStatus) {
        mReplyFields.clear(); // a new reply's header (after an interim one)
        return;
    }
    for (auto& field : mReplyFields) {
        if (field.first == name) {
            field.second = value; // the last of a repeated field
            return;
        }
    }
    mReplyFields.emplace_back(name, value);
}

void IPhoneHTTPSocket::Disconnect() {
    {
        std::lock_guard<std::mutex> lock(mReadLock);
        // Under the lock, the buffer is marked -1, so from here Read answers -1 and OfferBytes
        // discards; then the socket is unregistered from the read thread.
        mSocketConnected = false;
        mAvailableReadDataSize = -1;
    }
    HTTPReadThread::Unregister(this);
}

int IPhoneHTTPSocket::GetPauseCount() {
    std::lock_guard<std::mutex> lock(mReadLock);
    return mPauseCount;
}

std::shared_ptr<const IPhoneHTTPSocket::Request> IPhoneHTTPSocket::BeginTransfer() {
    std::lock_guard<std::mutex> lock(mReadLock);
    // After Disconnect this answers null instead of the frozen request.
    return mSocketConnected ? mTransferRequest : nullptr;
}

IPhoneHTTPSocket::Append IPhoneHTTPSocket::OfferBytes(const char* data, size_t size) {
    std::lock_guard<std::mutex> lock(mReadLock);
    if (!mSocketConnected || mAvailableReadDataSize < 0) {
        return Append::kDiscarded;
    }
    // A chunk larger than the whole buffer could never fit, so it is refused instead of waiting
    // for room.
    if (size > static_cast<size_t>(kReadBufferSize)) {
        return Append::kTooLarge;
    }
    const size_t room = static_cast<size_t>(kReadBufferSize - mAvailableReadDataSize);
    if (size > room) {
        // Nothing is stored here. The size is recorded for Read's wake test and for CanResume, and
        // the pause is counted.
        mNeededRoom = size;
        ++mPauseCount;
        return Append::kNoRoom;
    }
    std::memcpy(mReadBuffer.get() + mAvailableReadDataSize, data, size);
    mAvailableReadDataSize += static_cast<int32_t>(size);
    // A stored chunk clears any pending need for room.
    mNeededRoom = 0;
    return Append::kStored;
}

bool IPhoneHTTPSocket::CanResume() {
    std::lock_guard<std::mutex> lock(mReadLock);
    // Also true once the socket is disconnected or failed, since no reader frees room then.
    return !mSocketConnected || mAvailableReadDataSize < 0 ||
           static_cast<size_t>(kReadBufferSize - mAvailableReadDataSize) >= mNeededRoom;
}

void IPhoneHTTPSocket::SetResponseCode(int code) {
    std::lock_guard<std::mutex> lock(mReadLock);
    if (code > 0) {
        mResponseCode = code;
    }
}

void IPhoneHTTPSocket::SetContentLength(int64_t length) {
    std::lock_guard<std::mutex> lock(mReadLock);
    // Any negative length becomes -1, meaning unknown.
    mContentLength = length >= 0 ? length : -1;
}

void IPhoneHTTPSocket::EndTransfer(bool ok, int responseCode) {
    std::lock_guard<std::mutex> lock(mReadLock);
    // A non-positive code keeps the one SetResponseCode set earlier.
    if (responseCode > 0) {
        mResponseCode = responseCode;
    }
    if (ok) {
        mStream = Stream::kEnded;
    } else {
        mStream = Stream::kFailed;
        // After a failure Read answers -1 at once, and bytes still buffered are not delivered.
        mAvailableReadDataSize = -1;
    }
    // Cleared so Read no longer wakes the thread for this transfer.
    mNeededRoom = 0;
}

// Plain functions --------------------------------------------------------------------

void* IPhoneHTTPSocket_Init(const char* url, const char* method) {
    // A handle is always answered, even for a rejected URL; it is freed with
    // IPhoneHTTPSocket_Destroy.
    return new std::shared_ptr<IPhoneHTTPSocket>(std::make_shared<IPhoneHTTPSocket>(url, method));
}

void IPhoneHTTPSocket_SetHeaderField(void* handle, const char* name, const char* value) {
    if (IPhoneHTTPSocket* socket = Socket(handle)) {
        socket->SetHeaderField(name, value);
    }
}

void IPhoneHTTPSocket_SetBodyContent(void* handle, const signed char* data, int length) {
    if (IPhoneHTTPSocket* socket = Socket(handle)) {
        socket->SetBodyContent(data, length);
    }
}

int IPhoneHTTPSocket_Connect(void* handle) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr ? socket->Connect() : -1;
}

int IPhoneHTTPSocket_Read(void* handle, signed char* data, int offset, int length) {
    IPhoneHTTPSocket* socket = Socket(handle);
    if (socket == nullptr) {
        return -1;
    }
    // The offset is added only to a non-null buffer; a null buffer reaches Read as null.
    return socket->Read(data != nullptr ? data + offset : nullptr, length);
}

bool IPhoneHTTPSocket_IsEndOfStreamReached(void* handle) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr && socket->IsEndOfStreamReached();
}

int IPhoneHTTPSocket_GetResponseCode(void* handle) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr ? socket->GetResponseCode() : -1;
}

int64_t IPhoneHTTPSocket_GetContentLength(void* handle) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr ? socket->GetContentLength() : -1;
}

std::string IPhoneHTTPSocket_GetReplyHeader(void* handle, const char* name) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr ? socket->GetReplyHeader(name) : std::string();
}

void IPhoneHTTPSocket_Disconnect(void* handle) {
    if (IPhoneHTTPSocket* socket = Socket(handle)) {
        socket->Disconnect();
    }
}

void IPhoneHTTPSocket_Destroy(void* handle) {
    if (handle == nullptr) {
        return;
    }
    // The socket is disconnected and unregistered before this handle's shared_ptr is deleted.
    Socket(handle)->Disconnect();
    delete Holder(handle);
}

int IPhoneHTTPSocket_GetPauseCount(void* handle) {
    IPhoneHTTPSocket* socket = Socket(handle);
    return socket != nullptr ? socket->GetPauseCount() : 0;
}

bool IPhoneHTTPSocket_StartReadThread() {
    return HTTPReadThread::Start();
}

void IPhoneHTTPSocket_StopReadThread() {
    HTTPReadThread::Stop();
}

void IPhoneHTTPSocket_SetCertificateAuthorityFile(const char* pemPath) {
    std::lock_guard<std::mutex> settings(gSettingsLock);
    // Null clears the path; only sockets constructed afterwards pick up the change.
    gCertificateAuthorityFile = pemPath != nullptr ? pemPath : "";
}
