/*
 * Splits the stored reply at its "|" delimiters on every call and keeps no parsed state: the
 * message and error ids are read with Utilities::ParseInt, the method name and error message are
 * tails of the reply, and the three kind tests compare only the body's first field with the
 * protocol's type words.
 */
#include "online/DRXDataResponse.h"

#include "game/DRXDecoder.h"
#include "game/Utilities.h"

namespace {

constexpr char16_t kDelimiter = u'|';

// Scans backwards, so the first hit is the last occurrence; -1 when c is absent, which makes
// GetErrorMsg read from index 0.
int32_t FindLast(const String& text, char16_t c) {
    for (int32_t i = text.GetLength() - 1; i >= 0; --i) {
        if (text.GetCharAt(i) == c) {
            return i;
        }
    }
    return -1;
}

} // namespace

DRXDataResponse::DRXDataResponse(const String& reply) : mReply(reply) {}

int32_t DRXDataResponse::GetMsgId() const {
    return Utilities::ParseInt(mReply.Substring(0, mReply.FindChar(kDelimiter, 0)));
}

String DRXDataResponse::GetParams() const {
    const int32_t first = mReply.FindChar(kDelimiter, 0);
    return first < 0 ? String() : mReply.Substring(first, -1);
}

String DRXDataResponse::GetMethodName() const {
    const int32_t first = mReply.FindChar(kDelimiter, 0);
    const int32_t second = first < 0 ? -1 : mReply.FindChar(kDelimiter, first + 1);
    return mReply.Substring(second + 1, -1);
}

int32_t DRXDataResponse::GetErrorId() const {
    const int32_t first = mReply.FindChar(kDelimiter, 0);
    const int32_t second = first < 0 ? -1 : mReply.FindChar(kDelimiter, first + 1);
    // For "5|ERROR_EXT|-1061|No user": first 1, second 11, start 12, third 17, so the 5 characters
    // "-1061" are read.
    const int32_t start = second + 1;
    const int32_t third = mReply.FindChar(kDelimiter, start);
    return Utilities::ParseInt(mReply.Substring(start, third < 0 ? -1 : third - start));
}

String DRXDataResponse::GetErrorMsg() const {
    return mReply.Substring(FindLast(mReply, kDelimiter) + 1, -1);
}

String DRXDataResponse::FirstBodyField() const {
    const int32_t first = mReply.FindChar(kDelimiter, 0);
    if (first < 0) {
        return String();
    }
    const int32_t second = mReply.FindChar(kDelimiter, first + 1);
    // A body with no second "|", such as "7|VOID", runs to the end of the reply.
    return mReply.Substring(first + 1, second < 0 ? -1 : second - first - 1);
}

bool DRXDataResponse::IsVoid() const {
    return FirstBodyField().Equals(DRX::GetTypeString(DRX::kVoid));
}

bool DRXDataResponse::IsError() const {
    return FirstBodyField().FindSubstring(DRX::GetTypeString(DRX::kError), 0) == 0;
}

bool DRXDataResponse::IsErrorExternal() const {
    return FirstBodyField().Equals(DRX::GetTypeString(DRX::kErrorExt));
}
