/*
 * Tokenizes one text at a time at a single delimiter character, keeping the text, its length and a
 * read position; Decode must run before any read, and every Read call uses up exactly one token
 * through NextToken.
 */
#include "online/DRXDecoder.h"

#include "framework/StringUtils.h"
#include "online/DRX.h"

void DRXDecoder::Decode(const String& text, int32_t type) {
    switch (type) {
    case kObject:
        mDelimiter = DRX::GetObjectDelimiter();
        break;
    case kSongTitleBand:
        mDelimiter = DRX::GetSongTitleBandDelimiter();
        break;
    default:
        mDelimiter = DRX::GetPrimitiveDelimiter();
        // Rewriting the type lets an unknown type also skip the leading delimiter below.
        type = kPrimitive;
        break;
    }
    mText = text;
    mLength = mText.GetLength();
    mPosition = 0;
    if (type == kPrimitive && mLength > 0 && mText.GetCharAt(0) == mDelimiter.GetCharAt(0)) {
        mPosition = 1;
    }
}

String DRXDecoder::NextToken() {
    if (mPosition > mLength) {
        return String();
    }
    const char16_t delimiter = mDelimiter.GetCharAt(0);
    int32_t end = mPosition;
    while (end < mLength && mText.GetCharAt(end) != delimiter) {
        ++end;
    }
    const String token = mText.Substring(mPosition, end - mPosition);
    // A token ending at mLength leaves mPosition at mLength + 1, so "a|" gives "a", then one empty
    // token, then nothing more.
    mPosition = end + 1;
    return token;
}

int32_t DRXDecoder::GetNextType() {
    return DRX::TypeOfWord(NextToken());
}

String DRXDecoder::ReadString() {
    return NextToken();
}

String DRXDecoder::ReadObject() {
    return NextToken();
}

int32_t DRXDecoder::ReadInt() {
    return DRX::ParseInt(NextToken());
}

int32_t DRXDecoder::ReadByte() {
    return static_cast<int8_t>(static_cast<uint8_t>(ReadInt() & 0xFF));
}

bool DRXDecoder::ReadBool() {
    return StringUtils::ToLowerCase(NextToken()).Equals(String(u"true"));
}
