#pragma once

#include "framework/Array.h"
#include "framework/String.h"

class HTTPMessage;

// The listener of one social-network request (HTTPMessage): exactly one of AnswerReceived,
// AnswerReceivedBinary or RequestFailed ends each request, none after the owner cancelled it.
// The message touches none of its fields after the call, so the listener may delete it there.
class HTTPRequestListener {
public:
    enum HTTPErrorType : int32_t {
        kTimeout = 0,          // no complete reply within the time-out
        kConnectionFailed = 1, // the connection or a read failed, or the status was not 2xx
        kUnexpectedReply = 2,  // the reply was not the expected document (raised by listeners)
    };

    virtual ~HTTPRequestListener() = default;
    // A text reply, decoded from UTF-8 up to its first zero byte.
    virtual void AnswerReceived(HTTPMessage* message, const String& answer) = 0;
    virtual void RequestFailed(HTTPMessage* message, HTTPErrorType error) = 0;
    // A binary reply: every byte received, followed by one zero byte (counted).
    virtual void AnswerReceivedBinary(HTTPMessage*, const Array<signed char>*) {}
};
