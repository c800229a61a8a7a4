#include "online/DRXDecoder.h"

#include "online/DRX.h"

void DRXDecoder::Decode(const String& text, int32_t type) {
    String delimiter;
    switch (type) {
    case kObject:
        delimiter = DRX::GetObjectDelimiter();
        break;
    case kSongTitleBand:
        delimiter = DRX::GetSongTitleBandDelimiter();
        break;
    default:
        delimiter = DRX::GetPrimitiveDelimiter();
        break;
    }
    mTokenizer = std::make_unique<Tokenizer>(text, delimiter, true);
}

String DRXDecoder::NextToken() {
    return mTokenizer != nullptr ? mTokenizer->NextToken() : String();
}

int32_t DRXDecoder::GetNextType() {
    const String token = NextToken();
    for (int32_t type = DRX::kString; type <= DRX::kVoid; ++type) {
        if (token.Equals(DRX::GetTypeString(type))) {
            return type;
        }
    }
    return -1;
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
