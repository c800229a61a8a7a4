#pragma once

#include <cstdint>

#include "framework/String.h"

// One game-server reply: a message id, the field delimiter "|" and a body that is "VOID"
// and a method name, "ERROR" and anything, "ERROR_EXT" with an error id and a message, or
// typed values. The reply is kept as given; nothing is rejected here.
//
// The kind of a reply is told by the first field of its body (the field after the message
// id) and by nothing else, so a value that merely contains one of the words (a player
// named "ERROR...") never changes it. A reply without any "|" (an error page of some
// intermediate server) is none of the three kinds and has no parameters.
//
// Where an operation looks for a delimiter that is missing, it reads from the start of
// the reply (GetMsgId, GetMethodName, GetErrorMsg) or to its end (GetErrorId).
class DRXDataResponse {
public:
    explicit DRXDataResponse(const String& reply);
    virtual ~DRXDataResponse() = default;

    // The text before the first "|", read by Utilities::ParseInt.
    int32_t GetMsgId() const;
    // The reply from its first "|" (included) to the end: what the decoder reads. Empty
    // when the reply holds no "|".
    String GetParams() const;
    // The text after the second "|".
    String GetMethodName() const;
    // The text between the second and the third "|", read by Utilities::ParseInt.
    int32_t GetErrorId() const;
    // The text after the last "|".
    String GetErrorMsg() const;

    // The body's first field is "VOID".
    bool IsVoid() const;
    // The body's first field starts with "ERROR" (so also for "ERROR_EXT").
    bool IsError() const;
    // The body's first field is "ERROR_EXT".
    bool IsErrorExternal() const;

    const String& GetReply() const { return mReply; }

private:
    String FirstBodyField() const;

    String mReply;
};
