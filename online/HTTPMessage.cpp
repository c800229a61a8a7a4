#include "online/HTTPMessage.h"

#include <algorithm>

#include "services/HTTPSocket.h"

namespace {

// Bytes asked of the socket at a time (its own buffer holds 100 KB).
constexpr int kChunk = 64 * 1024;

bool NeverReconnects(HTTPMessage::MessageType type) {
    return type == 16 || type == 18 || type == 19;
}

} // namespace

HTTPMessage::HTTPMessage(HTTPRequestListener* listener, MessageType type, const String& url,
                         bool secure, bool post, bool start, bool binary, bool /*unused*/,
                         bool retryable)
    : mListener(listener), mSocket(std::make_unique<HTTPSocket>()), mType(type), mBinary(binary),
      mRetryable(retryable), mReconnectsLeft(NeverReconnects(type) ? 0 : 1) {
    mSocket->Init(url, post ? HTTPSocket::kPost : HTTPSocket::kGet, secure);
    if (start) {
        mSocket->Connect();
        mElapsed = 0;
        RegisterInGlobalTime();
        mRegistered = true;
    }
}

HTTPMessage::~HTTPMessage() {
    if (mRegistered) {
        UnRegisterInGlobalTime();
    }
    mSocket->Disconnect(false);
}

void HTTPMessage::CancelRequest() {
    if (mRegistered) {
        UnRegisterInGlobalTime();
        mRegistered = false;
    }
    mListener = nullptr;
    mSocket->Disconnect(false);
}

void HTTPMessage::OnTime(int32_t /*total*/, int32_t elapsed) {
    if (!mRegistered) {
        return;
    }
    mElapsed += std::clamp<int32_t>(elapsed, 0, kLongestTickMs);
    if (mElapsed >= kTimeoutMs) {
        Fail(HTTPRequestListener::kTimeout);
        return;
    }
    Poll();
}

void HTTPMessage::Poll() {
    switch (mSocket->GetState()) {
    case 1:
        mSocket->Connect();
        return;
    case 3:
        mSocket->Disconnect(true);
        Fail(HTTPRequestListener::kConnectionFailed);
        return;
    case 2:
        break;
    default:
        return;
    }
    // A body announced beyond the cap is refused before it is read.
    if (mMaxBody != kUnlimitedBody && mSocket->GetContentLength() > mMaxBody) {
        mSocket->Disconnect(true);
        Fail(HTTPRequestListener::kConnectionFailed);
        return;
    }
    // What is buffered is taken each tick, within the tick's share, straight into the body.
    int32_t taken = 0;
    while (mSocket->GetState() == 2 && taken < kMaxBytesPerTick) {
        const int32_t count = mBody.GetCount();
        // Doubling keeps a long reply's copies linear; one spare byte for the final zero.
        if (count + kChunk + 1 > mBody.GetCapacity()) {
            mBody.Reserve(std::max(count + kChunk + 1, mBody.GetCapacity() * 2));
        }
        const int n = mSocket->Recv(mBody.GetData() + count, 0, kChunk);
        if (n < 0) {
            mSocket->Disconnect(true);
            Fail(HTTPRequestListener::kConnectionFailed);
            return;
        }
        if (n == 0) {
            break;
        }
        if (mMaxBody != kUnlimitedBody && count + n > mMaxBody) {
            mSocket->Disconnect(true);
            Fail(HTTPRequestListener::kConnectionFailed);
            return;
        }
        mBody.SetCount(count + n);
        taken += n;
    }
    if (mSocket->GetState() == 0) {
        const int status = mSocket->GetResponseCode();
        if (status < 200 || status > 299) {
            Fail(HTTPRequestListener::kConnectionFailed);
            return;
        }
        Complete();
    }
}

void HTTPMessage::Complete() {
    UnRegisterInGlobalTime();
    mRegistered = false;
    HTTPRequestListener* listener = mListener;
    mListener = nullptr;
    mBody.Add(0);
    if (listener == nullptr) {
        return;
    }
    if (mBinary) {
        listener->AnswerReceivedBinary(this, &mBody);
        return;
    }
    // Decoded once, straight into the text the listener gets: it is the callback's own, so the
    // listener may release the message first, and no second copy of a long reply is made.
    const String answer = String::DecodeUTF8(mBody.GetData());
    listener->AnswerReceived(this, answer);
}

void HTTPMessage::Fail(HTTPRequestListener::HTTPErrorType error) {
    UnRegisterInGlobalTime();
    mRegistered = false;
    if (mReconnectsLeft > 0) {
        --mReconnectsLeft;
        mSocket->Disconnect(false);
        mSocket->Connect();
        mBody.SetCount(0);
        mElapsed = 0;
        RegisterInGlobalTime();
        mRegistered = true;
        return;
    }
    HTTPRequestListener* listener = mListener;
    mListener = nullptr;
    if (listener != nullptr) {
        listener->RequestFailed(this, error);
    }
}
