/*
 * A single HTTP client driven by timer ticks. PerformRequest prepares the socket and starts
 * connecting. Each OnTime tick runs Iteration, which polls the socket state: while connecting it
 * retries until the connect timeout, while connected it reads a limited amount per tick until the
 * read timeout, and once idle it completes. Each request ends in exactly one of Complete, Fail or
 * Expire, which report OnReceive, OnError or OnTimeout to the listener. Each of them sets mPhase
 * to kFinished, which stops later ticks from reporting again.
 */
#include "online/HTTPEngine.h"

#include <algorithm>

#include "framework/Device.h"
#include "online/IHTTPListener.h"
#include "services/IPhoneHTTPSocket.h"

namespace {
// Each constructor overwrites this, and the destructor clears it only while it still points to
// that instance.
HTTPEngine* gEngine = nullptr;

constexpr int32_t kStateIdle = 0;
constexpr int32_t kStateConnecting = 1;
constexpr int32_t kStateConnected = 2;
constexpr int32_t kStateError = 3;
} // namespace

HTTPEngine::HTTPEngine() : mReply(kInitialReplyCapacity, kDefaultMaximumReplySize) {
    gEngine = this;
}

HTTPEngine::~HTTPEngine() {
    if (gEngine == this) {
        gEngine = nullptr;
    }
    if (IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

HTTPEngine* HTTPEngine::Get() {
    return gEngine;
}

void HTTPEngine::SetMaximumReplySize(int32_t bytes) {
    mReply.SetMaximum(bytes);
}

void HTTPEngine::Get(VnURL& url, bool secure) {
    PerformRequest(url, HTTPSocket::kGet, secure);
}

void HTTPEngine::PerformRequest(VnURL& url, HTTPSocket::RequestMethod method, bool secure) {
    // The previous reply and the size-refusal flag are reset, so each request starts fresh.
    mReply.Release(kInitialReplyCapacity);
    mRefusedForSize = false;
    mSocket.Init(url.GetURL(), method, secure);
    // The connect timeout is measured from this time.
    mRequestTime = GetTimeMs();
    mPhase = kStarted;
    mSocket.Connect(); // the next tick reads the state
}

void HTTPEngine::Cancel() {
    const int32_t state = mSocket.GetState();
    // Cancelling sets kFinished without calling the listener, so a cancelled request reports
    // nothing.
    if (state == kStateConnecting || state == kStateConnected) {
        mPhase = kFinished;
        mSocket.Disconnect(false);
        mReply.Release(kInitialReplyCapacity);
    }
}

void HTTPEngine::OnTime(int32_t, int32_t) {
    Iteration();
}

void HTTPEngine::Iteration() {
    const int32_t now = GetTimeMs();
    const int32_t state = mSocket.GetState();
    if (state == kStateConnecting) {
        // The phase returns to kStarted while connecting, so the first connected tick records the
        // read start time.
        mPhase = kStarted;
        if (now - mRequestTime > mConnectTimeout) {
            Expire();
        } else {
            mSocket.Connect();
        }
    } else if (state == kStateConnected) {
        // The read timeout is measured from the first connected tick, not from the request time.
        if (mPhase == kStarted) {
            mReadStartTime = now;
        }
        mPhase = kReading;
        if (now - mReadStartTime > mReadTimeout) {
            Expire();
        } else {
            TryToRead();
        }
    } else if (state == kStateIdle && mPhase != kFinished) {
        Complete();
    }
    // The error check runs after the state branch, and the phase test keeps a failure that was
    // already reported from being reported again.
    if (mSocket.GetState() == kStateError && mPhase != kFinished) {
        Fail();
    }
}

void HTTPEngine::TryToRead() {
    // A body announced at the maximum or beyond is refused before it is read.
    if (mSocket.GetContentLength() >= mReply.GetMaximum()) {
        mRefusedForSize = true;
        Fail();
        return;
    }
    int32_t taken = 0;
    while (taken < kMaximumBytesPerTick) {
        const int32_t want =
            std::min(IPhoneHTTPSocket::kReadBufferSize, mReply.GetMaximum() - mReply.GetSize());
        signed char* room = want > 0 ? mReply.Reserve(want) : nullptr;
        if (room == nullptr) {
            mRefusedForSize = want <= 0;
            Fail(); // the reply reached the maximum reply size (or memory ran out)
            return;
        }
        const int n = mSocket.Recv(room, 0, want);
        if (n > 0) {
            mReply.Commit(n);
            taken += n;
            if (n == want && mSocket.GetState() == kStateConnected) {
                continue; // the buffer was full: what the read thread adds meanwhile comes too
            }
            return; // the buffer is empty now, or the reply ended with these bytes
        }
        // A read of 0 with no socket error just waits for the next tick.
        if ((n == -1 || mSocket.GetState() == kStateError) && mPhase != kFinished) {
            Fail();
        }
        return;
    }
}

// The socket finished the reply: only a non-empty body with a 2xx status is an answer.
void HTTPEngine::Complete() {
    mPhase = kFinished;
    const int code = mSocket.GetResponseCode();
    // For example, a 204 with an empty body, or a 404 with a body, goes to Fail.
    if (code < 200 || code > 299 || mReply.IsEmpty()) {
        Fail();
        return;
    }
    // The text is copied and the buffer released before the listener runs.
    const String reply = mReply.GetANSIString();
    mReply.Release(kInitialReplyCapacity);
    if (mListener != nullptr) {
        mListener->OnReceive(reply);
    }
}

// Fail disconnects with true, while Expire and Cancel pass false. All three release the buffer.
void HTTPEngine::Fail() {
    mPhase = kFinished;
    mSocket.Disconnect(true);
    mReply.Release(kInitialReplyCapacity);
    if (mListener != nullptr) {
        mListener->OnError();
    }
}

void HTTPEngine::Expire() {
    mPhase = kFinished;
    mSocket.Disconnect(false);
    mReply.Release(kInitialReplyCapacity);
    if (mListener != nullptr) {
        mListener->OnTimeout();
    }
}
