#pragma once

#include <cstdint>
#include <memory>

#include "framework/Array.h"
#include "framework/String.h"
#include "framework/TimeControlled.h"
#include "online/HTTPRequestListener.h"

class HTTPSocket;

// One social-network HTTP request to a complete URL, driven by the global time system (never
// blocking): each tick drains what the read thread has received; a reply that reaches its end
// with a 2xx status goes to the listener as text (UTF-8, cut at its first zero byte) or as
// bytes. Every reply has a body cap (kDefaultMaxBody unless set: a social reply is a short
// JSON or XML text); one whose header announces more is refused before its body is read, one
// that brings more as soon as the cap is passed. A tick takes at most kMaxBytesPerTick bytes.
// A request gets 15 s from its start or its reconnect (a tick counts at most 500 ms,
// so a resumed application does not time out at once); a time-out, a connection or read
// failure, a status outside 200-299 or a body beyond the size cap is retried once afresh
// (message types 16, 18 and 19 never), and the next failure goes to RequestFailed. After
// CancelRequest nothing is called. The owner deletes the message, also from inside a
// callback. The URL is never logged (signed URLs carry the session key). Main thread only.
class HTTPMessage : public TimeControlled {
public:
    using MessageType = int32_t;
    static constexpr MessageType kUsersGetInfo = 0;
    static constexpr MessageType kProfilePicture = 3;
    static constexpr MessageType kCommentAdd = 23;
    static constexpr MessageType kStreamPublish = 24;
    static constexpr MessageType kHasAppPermission = 25;
    static constexpr MessageType kFriendsQuery = 26;
    static constexpr MessageType kNotificationsSend = 28;

    static constexpr int32_t kTimeoutMs = 15000;
    static constexpr int32_t kLongestTickMs = 500;
    static constexpr int32_t kUnlimitedBody = -1;
    // The most a reply body may carry unless set: the largest social reply, a friends list
    // of a few thousand names, fits many times over.
    static constexpr int32_t kDefaultMaxBody = 2 << 20;
    static constexpr int32_t kMaxBytesPerTick = 1 << 20;

    // `unused` is kept for the callers' argument lists; nothing reads it. With `start` the
    // request is sent at once and the message registers in the global time.
    HTTPMessage(HTTPRequestListener* listener, MessageType type, const String& url, bool secure,
                bool post, bool start, bool binary, bool unused, bool retryable);
    ~HTTPMessage() override;
    HTTPMessage(const HTTPMessage&) = delete;
    HTTPMessage& operator=(const HTTPMessage&) = delete;

    void OnTime(int32_t total, int32_t elapsed) override;
    // Stops the request; no callback follows.
    void CancelRequest();
    bool CanRetry() const { return mRetryable; }
    MessageType GetType() const { return mType; }
    const Array<signed char>& GetBody() const { return mBody; }
    // A reply body longer than this fails as a connection failure (kUnlimitedBody: none).
    void SetMaxBodySize(int32_t bytes) { mMaxBody = bytes; }
    HTTPSocket& GetSocket() { return *mSocket; }

private:
    void Poll();
    void Complete();
    void Fail(HTTPRequestListener::HTTPErrorType error);

    HTTPRequestListener* mListener;
    std::unique_ptr<HTTPSocket> mSocket;
    int32_t mElapsed = 0;
    MessageType mType;
    bool mBinary;
    Array<signed char> mBody;
    bool mRetryable;
    int16_t mReconnectsLeft;
    int32_t mMaxBody = kDefaultMaxBody;
    bool mRegistered = false;
};
