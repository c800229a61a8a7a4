/*
 * Supplies the delimiters and type words of the DRX text form. It also turns type numbers, type
 * words and number texts into values.
 */
#include "online/DRX.h"

#include <string_view>

namespace DRX {

namespace {
const char16_t* const kTypeWords[] = {u"STRING",  u"BYTE",  u"INTEGER",   u"BOOLEAN", u"ARRAY",
                                      u"OBJECT",  u"TWMSG", u"ERROR",     u"ERROR_EXT", u"VOID"};
} // namespace

String GetPrimitiveDelimiter() {
    return String(u"|");
}

String GetObjectDelimiter() {
    return String(u"~");
}

String GetSongTitleBandDelimiter() {
    return String(u"#");
}

String GetListElementDelimiter() {
    return String(u", ");
}

String GetListPairDelimiter() {
    return String(u":");
}

void AddPrimitiveDelimiter(String& text) {
    text += u"|";
}

void AddSongTitleBandDelimiter(String& text) {
    text += u"#";
}

String GetTypeString(int32_t type) {
    // A type outside the known range reads as ERROR.
    return String(ToType(type) >= 0 ? kTypeWords[type] : u"ERROR");
}

int32_t ToType(int32_t value) {
    return value >= kString && value <= kVoid ? value : -1;
}

// The whole word is compared with each type word in turn; an unknown word gives -1.
int32_t TypeOfWord(const String& word) {
    const std::u16string_view text(word.GetData());
    for (int32_t type = kString; type <= kVoid; ++type) {
        if (text == kTypeWords[type]) {
            return type;
        }
    }
    return -1;
}

int32_t ParseInt(const String& text) {
    const int32_t length = text.GetLength();
    uint32_t sum = 0;
    uint32_t weight = 1;
    // Digits are summed from the right with place weights 1, 10, 100 and so on, in unsigned
    // arithmetic that wraps. Example: for -56 the digits sum to 6 plus 50, then the leading minus
    // turns 56 into -56.
    for (int32_t i = length - 1; i >= 0; --i) {
        const char16_t c = text.GetCharAt(i);
        if (c >= u'0' && c <= u'9') {
            sum += static_cast<uint32_t>(c - u'0') * weight;
        } else if (c >= u'A' && c <= u'Z') {
            sum += static_cast<uint32_t>(c - 55) * weight;
        }
        weight *= 10;
    }
    if (length > 0 && text.GetCharAt(0) == u'-') {
        sum = 0u - sum;
    }
    return static_cast<int32_t>(sum);
}

} // namespace DRX
