/*
 * Drives one phone HTTP handle per request. Init builds the full URL and a fresh handle, the
 * header and body calls feed that handle, and Connect starts the request and sets the state from
 * the phone layer's answer. Recv drains the buffered bytes and notices the end of the reply. When
 * a reply ends or breaks off, the chosen header fields are copied into mEndFields, so GetHeader
 * still answers after the handle is disconnected. GetContentLength reads the live handle only in
 * state 2, and GetResponseCode does the same until the final code has been stored.
 */
#include "services/HTTPSocketImplementor.h"

#include <climits>
#include <vector>

#include "framework/StringUtils.h"
#include "services/IPhoneHTTPSocket.h"

namespace {

bool StartsWithNoCase(const String& text, const char16_t* prefix) {
    for (int i = 0; prefix[i] != 0; ++i) {
        char16_t c = i < text.GetLength() ? text.GetCharAt(i) : 0;
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The text as 8-bit characters, or false when a unit lies outside Latin-1.
bool Narrow(const String& text, std::vector<char>& out) {
    // The buffer is one unit longer than the text to hold the terminating zero.
    out.assign(static_cast<size_t>(text.GetLength()) + 1, 0);
    return StringUtils::wcstombs(out.data(), text.GetData(), static_cast<unsigned>(out.size())) >=
           0;
}

} // namespace

HTTPSocketImplementor::~HTTPSocketImplementor() {
    // The handle is disconnected before it is destroyed.
    if (mPhoneHandle != nullptr) {
        IPhoneHTTPSocket_Disconnect(mPhoneHandle);
        mState = 0;
        IPhoneHTTPSocket_Destroy(mPhoneHandle);
        mPhoneHandle = nullptr;
    }
}

void HTTPSocketImplementor::Init(const String& url, RequestMethod method, bool secure) {
    SocketImplementor::Init(url);
    if (StartsWithNoCase(url, u"http://") || StartsWithNoCase(url, u"https://")) {
        mRequestURL = url;
    } else {
        mRequestURL = String(secure ? u"https://" : u"http://") + url;
    }
    mMethod = method;
    // Each Init replaces the phone handle, so an HTTPSocket can be reused for a new request.
    if (mPhoneHandle != nullptr) {
        IPhoneHTTPSocket_Destroy(mPhoneHandle);
        mPhoneHandle = nullptr;
    }
    mResponseCode = -1;
    mEndFields.clear();
    std::vector<char> narrowURL;
    // A URL that cannot be narrowed is handed on empty, which the phone layer refuses.
    if (!Narrow(mRequestURL, narrowURL)) {
        narrowURL.assign(1, 0);
    }
    // Any method other than kPost or kPut is sent as GET.
    const char* methodText = method == kPost ? "POST" : (method == kPut ? "PUT" : "GET");
    mPhoneHandle = IPhoneHTTPSocket_Init(narrowURL.data(), methodText);
}

void HTTPSocketImplementor::SetHeaderField(const String& name, const String& value) {
    std::vector<char> narrowName;
    std::vector<char> narrowValue;
    if (mPhoneHandle == nullptr || !Narrow(name, narrowName) || !Narrow(value, narrowValue)) {
        return;
    }
    IPhoneHTTPSocket_SetHeaderField(mPhoneHandle, narrowName.data(), narrowValue.data());
}

void HTTPSocketImplementor::SetBodyContent(const signed char* data, int length) {
    if (mPhoneHandle != nullptr) {
        IPhoneHTTPSocket_SetBodyContent(mPhoneHandle, data, length);
    }
}

int HTTPSocketImplementor::Connect() {
    // The state is set to 3 first, so a missing handle, or a result other than 0 or 1, leaves the
    // request failed.
    mState = 3;
    mResponseCode = -1;
    mEndFields.clear();
    if (mPhoneHandle == nullptr) {
        return 0;
    }
    const int result = IPhoneHTTPSocket_Connect(mPhoneHandle);
    // A result of 1 means the request was sent (state 2); 0 means the owner must call Connect
    // again (state 1).
    if (result == 1) {
        mState = 2;
    } else if (result == 0) {
        mState = 1;
    }
    return result;
}

int HTTPSocketImplementor::Recv(signed char* buffer, int offset, int length) {
    if (mPhoneHandle == nullptr) {
        return -1;
    }
    const int count = IPhoneHTTPSocket_Read(mPhoneHandle, buffer, offset, length);
    if (count == -1) {
        // Broken off: what the reply's header said still tells what its bytes were.
        KeepEndFields();
        Disconnect(true);
        return -1;
    }
    // The end of the reply is checked after the read, so the call that empties the buffer still
    // returns its byte count.
    if (IPhoneHTTPSocket_IsEndOfStreamReached(mPhoneHandle)) {
        // The status is stored before Disconnect, so GetResponseCode can still answer after the
        // handle closes.
        mResponseCode = IPhoneHTTPSocket_GetResponseCode(mPhoneHandle);
        KeepEndFields();
        Disconnect(false);
    }
    return count;
}

void HTTPSocketImplementor::KeepEndFields() {
    mEndFields.clear();
    for (const char* name : {"content-range", "etag", "last-modified"}) {
        const std::string value = IPhoneHTTPSocket_GetReplyHeader(mPhoneHandle, name);
        if (!value.empty()) {
            mEndFields.emplace_back(name, value);
        }
    }
}

String HTTPSocketImplementor::GetHeader(String name) {
    std::string wanted;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name.GetCharAt(i);
        // The name is lower-cased in ASCII and any other unit becomes '?', so "ETag" looks up
        // "etag".
        wanted.push_back(c >= u'A' && c <= u'Z' ? static_cast<char>(c - u'A' + 'a')
                                                : static_cast<char>(c < 0x80 ? c : '?'));
    }
    std::string value;
    if (mPhoneHandle != nullptr && mState == 2) {
        value = IPhoneHTTPSocket_GetReplyHeader(mPhoneHandle, wanted.c_str());
    } else {
        // Outside state 2 only the kept fields answer. If a name were listed twice, the last match
        // would win.
        for (const auto& [field, kept] : mEndFields) {
            value = field == wanted ? kept : value;
        }
    }
    return String::DecodeUTF8(value.c_str());
}

int HTTPSocketImplementor::GetContentLength() {
    if (mPhoneHandle == nullptr || mState != 2) {
        return -1;
    }
    const int64_t length = IPhoneHTTPSocket_GetContentLength(mPhoneHandle);
    // A length too large for int is clamped: 3000000000 is returned as INT_MAX.
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

int HTTPSocketImplementor::GetResponseCode() const {
    // Until the end of the reply stores mResponseCode, the status is read live from a connected
    // handle.
    if (mResponseCode < 0 && mPhoneHandle != nullptr && mState == 2) {
        return IPhoneHTTPSocket_GetResponseCode(mPhoneHandle);
    }
    return mResponseCode;
}

void HTTPSocketImplementor::Disconnect(bool error) {
    if (mPhoneHandle != nullptr) {
        IPhoneHTTPSocket_Disconnect(mPhoneHandle);
    }
    mState = error ? 3 : 0;
}

int HTTPSocketImplementor::GetPauseCount() const {
    return IPhoneHTTPSocket_GetPauseCount(mPhoneHandle);
}
