#include "game/DRXDecoder.h"

#include "framework/StringUtils.h"
#include "game/Utilities.h"

namespace {
const char16_t* const kTypeWords[] = {u"STRING", u"BYTE",  u"INTEGER", u"BOOLEAN",   u"ARRAY",
                                      u"OBJECT", u"TWMSG", u"ERROR",   u"ERROR_EXT", u"VOID"};
} // namespace

String DRX::GetTypeString(int32_t type) {
    return String(kTypeWords[ToType(type) >= 0 ? type : kError]);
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
        break;
    }
}

int32_t DRXDecoder::SkipDelimiters() {
    const char16_t* units = mText.GetData();
    while (mPosition < mLength && units[mPosition] == mDelimiter) {
        ++mPosition;
    }
    return mPosition;
}

bool DRXDecoder::HasMoreTokens() {
    return SkipDelimiters() < mLength;
}

String DRXDecoder::ReadString() {
    const int32_t start = SkipDelimiters();
    const char16_t* units = mText.GetData();
    while (mPosition < mLength && units[mPosition] != mDelimiter) {
        ++mPosition;
    }
    return start < mLength ? String(mText, start, mPosition - start) : String();
}

int32_t DRXDecoder::GetNextType() {
    const String token = ReadString();
    for (int32_t type = 0; type <= DRX::kVoid; ++type) {
        if (token.Equals(String(kTypeWords[type]))) {
            return type;
        }
    }
    return -1;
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
