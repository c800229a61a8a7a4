#include "services/VnMTNetworkClient.h"

#include <algorithm>
#include <cstring>
#include <new>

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
    mRestarted = false;
    mReplyLimit = mode == kGetToFile ? kMaxFileReplyBytes : kMaxMemoryReplyBytes;
    if (bodyLength < 1) {
        mSocket.Init(mURL, HTTPSocket::kGet, false);
        if (mode == kGetToFile && !range.IsEmpty()) {
            mSocket.SetHeaderField(String(u"Range"), range);
            mRangeSent = true;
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

bool VnMTNetworkClient::IsAcceptedDownloadStatus() const {
    const int code = mSocket.GetResponseCode();
    if (code < 0) {
        return mCount == 0; // nothing received, nothing to write yet
    }
    // A server that ignores the range sends the whole archive with 200: it is taken whole.
    return code == 200 || (mRangeSent && code == 206);
}

void VnMTNetworkClient::RestartFileIfWhole() {
    // The first bytes of a whole archive answering a resumed download: the partial file goes,
    // and the archive is written from its start.
    if (mRangeSent && !mRestarted && mSocket.GetResponseCode() == 200) {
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
                mSocket.Disconnect(true);
                Notify(kConnectionError);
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
            TimeOut();
            return;
        }
    }
    // A reply still coming when its total bound has passed ends here; what it brought and has
    // not been written is dropped (a resumed download asks for it again).
    if (r >= 0 && mSocket.GetState() == 2 && IsPastTotalBound(Application::GetRealTime())) {
        TimeOut();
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
        mSocket.Disconnect(true);
        Notify(kConnectionError);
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
    mDisconnectRequested = true;
}

void VnMTNetworkClient::CleanUp() {
    if (mBuffer != nullptr) {
        mWritePending = false;
        mBuffer.reset();
    }
    mCount = 0;
}
