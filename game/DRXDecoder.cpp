/*
 * Names the protocol's type numbers and splits a reply into tokens at one delimiter; every typed
 * read consumes one token through ReadString.
 */
#include "game/DRXDecoder.h"

#include <string_view>

#include "framework/StringUtils.h"
#include "game/Utilities.h"

namespace {
// Indexed by DRX::Type, so the order must match the enum.
const char16_t* const kTypeWords[] = {u"STRING", u"BYTE",  u"INTEGER", u"BOOLEAN",   u"ARRAY",
                                      u"OBJECT", u"TWMSG", u"ERROR",   u"ERROR_EXT", u"VOID"};
} // namespace

String DRX::GetTypeString(int32_t type) {
    return String(kTypeWords[ToType(type) >= 0 ? type : kError]);
}

int32_t DRX::TypeOfWord(const String& word) {
    const std::u16string_view text(word.GetData());
    // Linear search over all ten words; the first exact match wins.
    for (int32_t type = kString; type <= kVoid; ++type) {
        if (text == kTypeWords[type]) {
            return type;
        }
    }
    return -1;
}

void DRXDecoder::Decode(const String& text, DecodingDelimiterType type) {
    mText.Assign(text);
    mLength = mText.GetLength();
    mPosition = 0;
    switch (type) {
    case kObject:
        mDelimiter = DRX::kObjectDelimiter;
        break;
    case kSongTitleBand:
        mDelimiter = DRX::kSongTitleBandDelimiter;
        break;
    default:
        mDelimiter = DRX::kPrimitiveDelimiter;
        if (mLength > 0 && mText.GetCharAt(0) == mDelimiter) {
            mPosition = 1;
        }
        break;
    }
}

String DRXDecoder::ReadString() {
    // Before any Decode mLength is -1, so every read answers empty.
    if (mPosition > mLength) {
        return String();
    }
    const char16_t* units = mText.GetData();
    int32_t end = mPosition;
    while (end < mLength && units[end] != mDelimiter) {
        ++end;
    }
    const int32_t start = mPosition;
    // Stepping past the delimiter lets a final read with no delimiter left push mPosition to
    // mLength + 1: in "a|b" (length 3) reading "a" leaves 2, reading "b" leaves 4, and
    // HasMoreTokens turns false.
    mPosition = end + 1;
    return end > start ? String(mText, start, end - start) : String();
}

int32_t DRXDecoder::GetNextType() {
    return DRX::TypeOfWord(ReadString());
}

int32_t DRXDecoder::ReadInt() {
    return Utilities::ParseInt(ReadString());
}

int8_t DRXDecoder::ReadByte() {
    return static_cast<int8_t>(ReadInt());
}

bool DRXDecoder::ReadBool() {
    return StringUtils::ToLowerCase(ReadString()).Equals(String(u"true"));
}
