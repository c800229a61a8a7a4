#include "services/VnMTNetworkClient.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "application/Application.h"
#include "services/VnMTServer.h"
#include "services/VnMTXServer.h"

VnMTNetworkClient::VnMTNetworkClient(VnMTServer* client)
    : mClient(client), mBuffer(new signed char[kInitialCapacity]) {}

VnMTNetworkClient::~VnMTNetworkClient() = default;

void VnMTNetworkClient::ResetBuffer(int32_t capacity) {
    mBuffer.reset(new signed char[static_cast<size_t>(capacity)]);
    mCapacity = capacity;
}

void VnMTNetworkClient::Init(const String& url, const signed char* body, int bodyLength,
                             TransactionMode mode, const String& range, long timeoutMs, int chunk) {
    mTimeoutMs = static_cast<int32_t>(timeoutMs);
    mChunk = chunk;
    mGrowthStep = chunk > 0 ? chunk : kInitialCapacity;
    mMode = mode;
    mJSONReply = false;
    mJSONChecked = false;
    CleanUp();
    mCount = 0;
    mReceived = 0;
    mURL = url;
    ResetBuffer(mGrowthStep);
    mRangeSent = false;
    mRangeFirst = -1;
    mWholeSize = -1;
    mPartialStale = false;
    mReplyStatus = -1;
    mContentRange = String();
    mReplyValidator = String();
    mRestarted = false;
    mReplyLimit = mode == kGetToFile ? kMaxFileReplyBytes : kMaxMemoryReplyBytes;
    if (bodyLength < 1) {
        mSocket.Init(mURL, HTTPSocket::kGet, false);
        if (mode == kGetToFile && !range.IsEmpty()) {
            mSocket.SetHeaderField(String(u"Range"), range);
            mRangeSent = true;
            // "bytes=<first>-<last>": where the reply's bytes must start.
            int64_t first = 0;
            bool digits = false;
            for (int32_t i = 6; i < range.GetLength() && range.GetCharAt(i) >= u'0' &&
                                range.GetCharAt(i) <= u'9' && first < (int64_t{1} << 40);
                 ++i) {
                first = first * 10 + (range.GetCharAt(i) - u'0');
                digits = true;
            }
            mRangeFirst = digits ? first : -1;
        }
    } else {
        mSocket.Init(mURL, HTTPSocket::kPost, false);
        mSocket.SetBodyContent(body, bodyLength);
        if (mode == kPostJSON) {
            mSocket.SetHeaderField(String(u"Content-Type"), String(u"application/json"));
        }
    }
    mSocket.ForceBlockingRead(true);
}

void VnMTNetworkClient::SetReplyLimit(int32_t bytes) {
    mReplyLimit = std::max<int32_t>(1, bytes);
}

void VnMTNetworkClient::SetWholeSize(int64_t bytes) {
    mWholeSize = bytes > 0 ? bytes : -1;
}

void VnMTNetworkClient::SetIfRange(const String& validator) {
    if (mRangeSent && !validator.IsEmpty()) {
        mSocket.SetHeaderField(String(u"If-Range"), validator);
    }
}

String VnMTNetworkClient::GetValidator() {
    NoteReply();
    return mReplyValidator;
}

void VnMTNetworkClient::NoteReply() {
    if (mReplyStatus > 0) {
        return;
    }
    const int code = mSocket.GetResponseCode();
    if (code <= 0) {
        return;
    }
    // Read while the reply is there: a reply that breaks off later still tells what it was.
    mReplyStatus = code;
    mContentRange = mSocket.GetHeader(String(u"Content-Range"));
    // A strong entity tag names these very bytes; a weak one ("W/...") may not be sent in
    // If-Range. Without one, the time of the last change stands for them.
    const String tag = mSocket.GetHeader(String(u"ETag"));
    if (!tag.IsEmpty() && tag.GetCharAt(0) == u'"') {
        mReplyValidator = tag;
    } else if (tag.IsEmpty()) {
        mReplyValidator = mSocket.GetHeader(String(u"Last-Modified"));
    }
}

int32_t VnMTNetworkClient::EffectiveLimit() const {
    // Only a download to a file may go beyond what is kept in memory, and a JSON reply to it
    // stays in memory.
    return mMode == kGetToFile && !mJSONReply ? mReplyLimit
                                              : std::min(mReplyLimit, kMaxMemoryReplyBytes);
}

bool VnMTNetworkClient::GrowBuffer() {
    // Never beyond what the cap lets arrive, plus the free room a read needs.
    const int64_t most = int64_t(EffectiveLimit()) + kMinimumFreeRoom;
    const int64_t wanted =
        std::min(std::max(int64_t(mCapacity) * 2, int64_t(mCount) + kMinimumFreeRoom), most);
    if (wanted - mCount < kMinimumFreeRoom) {
        return false;
    }
    std::unique_ptr<signed char[]> grown(
        new (std::nothrow) signed char[static_cast<size_t>(wanted)]);
    if (grown == nullptr) {
        return false;
    }
    std::memcpy(grown.get(), mBuffer.get(), static_cast<size_t>(mCount));
    mBuffer = std::move(grown);
    mCapacity = static_cast<int32_t>(wanted);
    return true;
}

void VnMTNetworkClient::Refuse() {
    mWritePending = false;
    mSocket.Disconnect(false);
    Notify(kRefusedReply);
}

void VnMTNetworkClient::Notify(NetworkState state) {
    if (state == mState) {
        return;
    }
    mState = state;
    // The client may start its next exchange from here: callers return right after.
    mClient->NetworkStateChanged(state);
}

void VnMTNetworkClient::Connect() {
    Connect(Application::GetRealTime());
}

void VnMTNetworkClient::Connect(int32_t requestStart) {
    mTimeMark = Application::GetRealTime();
    mRequestStart = requestStart;
    Notify(kConnecting);
}

bool VnMTNetworkClient::IsPastTotalBound(int32_t now) const {
    const int64_t allowedMs =
        int64_t(mTimeoutMs) + int64_t(mReceived) * 1000 / kMinimumBytesPerSecond;
    return int64_t(now - mRequestStart) > allowedMs;
}

void VnMTNetworkClient::TimeOut() {
    mTimeMark = 0;
    mSocket.Disconnect(false);
    Notify(kTimedOut);
}

bool VnMTNetworkClient::IsBusy() const {
    return mState == kConnecting || mState == kConnected || mWritePending;
}

void VnMTNetworkClient::Iteration() {
    if (mDisconnectRequested) {
        mDisconnectRequested = false;
        mWritePending = false;
        mFinalWrite = false;
        mSocket.Disconnect(false);
        Notify(kIdle);
        return;
    }
    if (mWritePending) {
        if (!FlushDataToStream(false)) {
            mFinalWrite = false;
            mSocket.Disconnect(false);
            Notify(kWriteFailed);
            return;
        }
        if (mFinalWrite) {
            mFinalWrite = false;
            Notify(kIdle);
            return;
        }
    }
    if (mState == kConnecting) {
        TryToConnect();
        if (mState != kConnected) {
            return;
        }
    } else if (mState != kConnected) {
        return;
    }
    TryToRead();
}

void VnMTNetworkClient::TryToConnect() {
    mSocket.Connect();
    const int32_t socketState = mSocket.GetState();
    if (socketState == 2) {
        Notify(kConnected);
        return;
    }
    if (socketState == 3) {
        Notify(kConnectionError);
        return;
    }
    const int32_t now = Application::GetRealTime();
    if (now - mTimeMark > mTimeoutMs || IsPastTotalBound(now)) {
        TimeOut();
    }
}

void VnMTNetworkClient::CheckJSONStart() {
    mJSONChecked = true;
    if (VnMTXServer::FindJSONStart(mBuffer.get(), mCount) >= 0) {
        mJSONReply = true;
        mClient->SetReplyIsJSON(true);
    }
}

bool VnMTNetworkClient::IsAcceptedDownloadStatus() {
    NoteReply();
    const int code = mReplyStatus > 0 ? mReplyStatus : -1;
    if (code < 0) {
        return mCount == 0; // nothing received, nothing to write yet
    }
    // A server that ignores the range sends the whole archive with 200: it is taken whole.
    if (code == 200) {
        return true;
    }
    if (!mRangeSent || code != 206) {
        return false;
    }
    // The rest of the archive the partial file holds the start of: its bytes begin where
    // the file ends, and the whole they belong to is as large as the archive. Anything else
    // is not the rest of that archive (the archive changed, or the server sent another
    // slice): the partial file cannot be completed by it.
    const String& value = mContentRange;
    if (value.IsEmpty()) {
        return true; // said nothing else: the range asked for
    }
    int64_t first = -1;
    int64_t last = -1;
    int64_t whole = -1;
    if (!ReadContentRange(value, first, last, whole)) {
        return false;
    }
    if (first != mRangeFirst || (whole >= 0 && mWholeSize >= 0 && whole != mWholeSize)) {
        mPartialStale = true;
        return false;
    }
    return true;
}

bool VnMTNetworkClient::ReadContentRange(const String& value, int64_t& first, int64_t& last,
                                         int64_t& whole) {
    // "bytes <first>-<last>/<whole>", the whole "*" when unknown; numbers of decimal digits.
    first = last = whole = -1;
    std::string text;
    for (int32_t i = 0; i < value.GetLength(); ++i) {
        const char16_t unit = value.GetCharAt(i);
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    size_t at = 0;
    const auto number = [&](int64_t& out) {
        const size_t start = at;
        int64_t n = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (n > (INT64_MAX - 9) / 10) {
                return false;
            }
            n = n * 10 + (text[at++] - '0');
        }
        out = n;
        return at > start;
    };
    const auto take = [&](char c) { return at < text.size() && text[at++] == c; };
    if (text.compare(0, 6, "bytes ") != 0) {
        return false;
    }
    at = 6;
    int64_t total = -1;
    if (!number(first) || !take('-') || !number(last) || !take('/')) {
        return false;
    }
    if (at < text.size() && text[at] == '*') {
        ++at;
    } else if (!number(total) || total <= last) {
        return false;
    }
    if (at != text.size() || first > last) {
        return false;
    }
    whole = total;
    return true;
}

bool VnMTNetworkClient::KeepReceived() {
    if (mMode != kGetToFile || mCount <= 0 || mBuffer == nullptr) {
        return true;
    }
    if (!mJSONChecked) {
        CheckJSONStart(); // judged on what arrived
    }
    if (mJSONReply || !IsAcceptedDownloadStatus()) {
        return true; // no archive bytes: nothing to keep
    }
    RestartFileIfWhole();
    FlushDataToStream(true);
    return FlushDataToStream(false);
}

void VnMTNetworkClient::EndKeeping(NetworkState state) {
    const bool kept = KeepReceived();
    if (state == kTimedOut) {
        mTimeMark = 0;
    }
    mSocket.Disconnect(state != kTimedOut);
    Notify(kept ? state : kWriteFailed);
}

void VnMTNetworkClient::RestartFileIfWhole() {
    // The first bytes of a whole archive answering a resumed download: the partial file goes,
    // and the archive is written from its start.
    NoteReply();
    if (mRangeSent && !mRestarted && mReplyStatus == 200) {
        mRestarted = true;
        mClient->RestartDownloadFile();
    }
}

void VnMTNetworkClient::TryToRead() {
    mFinalWrite = false;
    if (mBuffer == nullptr) { // the owner dropped the received bytes
        ResetBuffer(mGrowthStep);
    }
    // A reply announced beyond the cap is refused before its body is read.
    if (mSocket.GetContentLength() > EffectiveLimit()) {
        Refuse();
        return;
    }
    const bool checksJSON = mMode == kGetToFile || mMode == kGetCheckJSON;
    int32_t taken = 0;
    int r = 0;
    for (;;) {
        if (mCapacity - mCount < kMinimumFreeRoom && !GrowBuffer()) {
            if (mCount > 0 && mReceived >= EffectiveLimit()) {
                Refuse();
            } else {
                EndKeeping(kConnectionError);
            }
            return;
        }
        r = mSocket.Recv(mBuffer.get(), mCount, mCapacity - mCount);
        if (r <= 0) {
            break;
        }
        mReceived += r;
        mCount += r;
        taken += r;
        mTimeMark = 0;
        NoteReply();
        if (checksJSON && !mJSONChecked && mCount >= kJSONCheckBytes) {
            CheckJSONStart();
        }
        if (mReceived > EffectiveLimit()) {
            Refuse();
            return;
        }
        const bool chunkFull =
            mMode == kGetToFile && mChunk != -1 && mCount >= mChunk && !mJSONReply;
        if (chunkFull || taken >= kMaxBytesPerTick || mSocket.GetState() != 2) {
            break;
        }
    }
    if (taken == 0 && r == 0 && mSocket.GetState() == 2) {
        const int32_t now = Application::GetRealTime();
        if (mTimeMark == 0) {
            mTimeMark = now;
        } else if (now - mTimeMark >
                   (mMode == kGetToFile ? kFileNoDataTimeoutMs : kNoDataTimeoutMs)) {
            EndKeeping(kTimedOut);
            return;
        }
    }
    // A reply still coming when its total bound has passed ends here; what a download brought
    // is written first, so that the next attempt asks for the rest only.
    if (r >= 0 && mSocket.GetState() == 2 && IsPastTotalBound(Application::GetRealTime())) {
        EndKeeping(kTimedOut);
        return;
    }
    if (mMode == kGetToFile && mChunk != -1 && mCount >= mChunk && !mJSONReply) {
        if (!IsAcceptedDownloadStatus()) {
            mSocket.Disconnect(false);
            Notify(kRefusedReply);
            return;
        }
        RestartFileIfWhole();
        FlushDataToStream(true);
    }
    const int32_t socketState = mSocket.GetState();
    if (socketState == 0) {
        if (mMode == kGetToFile && !mJSONChecked) {
            CheckJSONStart(); // a short reply is judged on what arrived
        }
        if (mMode == kGetToFile && !mJSONReply) {
            if (!IsAcceptedDownloadStatus()) {
                Notify(kRefusedReply);
                return;
            }
            RestartFileIfWhole();
            FlushDataToStream(true);
            mFinalWrite = true;
            return;
        }
        Notify(kIdle);
        return;
    }
    if (r == -1 || socketState == 3) {
        // The stream broke: what arrived before is whole as far as it goes, and is kept.
        EndKeeping(kConnectionError);
    }
}

bool VnMTNetworkClient::FlushDataToStream(bool deferred) {
    if (deferred) {
        mWritePending = true;
        mClient->SendStartWritingEvent();
        return true;
    }
    const bool written = mClient->AppendToFileStream(mBuffer.get(), mCount);
    mWritePending = false;
    mClient->SendWritingEndEvent();
    if (!written) {
        return false;
    }
    ResetBuffer(mCapacity);
    mCount = 0;
    return true;
}

void VnMTNetworkClient::Disconnect() {
    if (mState == kConnected && mMode == kGetCheckJSON && mBuffer != nullptr) {
        CleanUp();
    }
    if (mState == kConnected && mMode == kGetToFile) {
        KeepReceived(); // a download left now resumes from all that arrived
    }
    mDisconnectRequested = true;
}

void VnMTNetworkClient::CleanUp() {
    if (mBuffer != nullptr) {
        mWritePending = false;
        mBuffer.reset();
    }
    mCount = 0;
}
