/*
 * Implements the wide-string helpers, the Memory block, checksum and 64-bit field helpers, and the
 * Tokenizer. Text is handled as zero-terminated 16-bit units. Byte conversions widen or narrow one
 * unit per byte, except EncodeURL, which goes through String's UTF-8 conversion. The Memory
 * routines wrap the C library, zlib's crc32 and MD5Bytes, and do nothing for sizes below 1. A
 * Tokenizer keeps a position in its own copy of the text, and each NextToken call moves that
 * position past one token.
 */
#include "framework/StringUtils.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/MD5.h"

namespace StringUtils {

int32_t StringLen(const char16_t* s) {
    int32_t n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

char16_t* StringCopy(char16_t* dst, const char16_t* src) {
    int32_t i = 0;
    do {
        // The do-while copies the 0 unit before testing it, so dst always ends terminated.
        dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
}

void StringNCopy(char16_t* dst, const char16_t* src, int dstOffset, int srcOffset, int count) {
    for (int i = 0; i < count; ++i) {
        const char16_t c = src[srcOffset + i];
        dst[dstOffset + i] = c;
        if (c == 0) {
            break;
        }
    }
}

int StringNCmp(const char16_t* a, const char16_t* b, int count) {
    // A negative count removes the bound. If b ends first, a[i] is non-zero against b's 0, so the
    // loop still stops at that difference.
    for (int i = 0; count < 0 || i < count; ++i) {
        if (a[i] != b[i] || a[i] == 0) {
            // char16_t promotes to int, so units compare as unsigned values: "ab" against "ac"
            // gives 'b' - 'c' = -1.
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        }
    }
    return 0;
}

int32_t StringFindSubstring(const char16_t* text, const char16_t* pattern, int32_t start) {
    // An empty pattern gives 0 before start is checked, even when start is out of range.
    if (pattern[0] == 0) {
        return 0;
    }
    const int32_t length = StringLen(text);
    // A start equal to the length is accepted only when it is 0. Example: "abc" with start 3 gives
    // -1.
    if (start < 0 || (start != 0 && start >= length)) {
        return -1;
    }
    const int32_t patternLength = StringLen(pattern);
    // The bound keeps memcmp inside the text. Only equality is tested, so byte order inside a unit
    // does not matter.
    for (int32_t i = start; i + patternLength <= length; ++i) {
        if (std::memcmp(text + i, pattern, patternLength * sizeof(char16_t)) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t StringFindSubstring(const char16_t* text, const char16_t* pattern) {
    return StringFindSubstring(text, pattern, 0);
}

namespace {

// Writes the decimal form of value right-aligned before buffer[end] (the terminator).
template <class U> int WriteDecimal(char16_t* buffer, int end, bool negative, U magnitude) {
    int i = end;
    buffer[i] = 0;
    // The do-while writes at least one digit, so 0 gives "0". Example: -42 with end 15 writes '2'
    // at 14, '4' at 13 and '-' at 12, and returns 12.
    do {
        buffer[--i] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        buffer[--i] = u'-';
    }
    return i;
}

} // namespace

int StringLong(char16_t* buffer16, int32_t value) {
    // Negating in unsigned form gives INT32_MIN the magnitude 2147483648 without signed overflow.
    // The longest result, 10 digits and a sign, fits before unit 15.
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return WriteDecimal(buffer16, 15, value < 0, magnitude);
}

int StringLongLong(char16_t* buffer32, int64_t value) {
    const uint64_t magnitude =
        value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return WriteDecimal(buffer32, 31, value < 0, magnitude);
}

int StringAtoI(const char16_t* s) {
    const int32_t length = StringLen(s);
    // length + 1 bytes leave room for the terminator that the narrowing copies.
    std::vector<char> bytes(length + 1);
    // A unit above 255 ends the narrowed text where it stands.
    wcstombs(bytes.data(), s, static_cast<unsigned int>(length + 1));
    return std::atoi(bytes.data());
}

String ToLowerCase(const String& s) {
    String result(s);
    const int32_t length = result.GetLength();
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = result.GetCharAt(i);
        // Only ASCII capitals change; adding 32 maps 'A' (65) to 'a' (97).
        if (c >= 'A' && c <= 'Z') {
            result.ReplaceCharAt(i, c + 32);
        }
    }
    return result;
}

char16_t ToHexDigit(short value) {
    // The mask makes any value usable, negatives included: -1 & 0x0F is 15, which gives 'f'.
    return u"0123456789abcdef"[value & 0x0F];
}

String CreateFromANSIString(const signed char* bytes, int32_t count, int offset) {
    if (count < 0) {
        count = 0;
    }
    // The buffer starts zero-filled, so stopping at a 0 byte still leaves the text terminated.
    std::vector<char16_t> units(count + 1, 0);
    for (int32_t i = 0; i < count; ++i) {
        // The unsigned view maps bytes 128-255 to units 128-255 rather than to negative values.
        const unsigned char b = static_cast<unsigned char>(bytes[offset + i]);
        if (b == 0) {
            break;
        }
        units[i] = b;
    }
    return String(units.data());
}

namespace {

// Bytes copied as they are by the URL encoder: always, or only outside strict mode.
bool IsUnreserved(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == 33 ||
           (b >= 39 && b <= 42) || b == 45 || b == 46 || b == 95;
}

bool IsLooseReserved(unsigned char b) {
    return b == 36 || b == 38 || b == 43 || b == 44 || b == 47 || b == 58 || b == 59 || b == 61 ||
           b == 63 || b == 64;
}

} // namespace

String EncodeURL(const String& text, bool strict) {
    // The size includes the 0 byte, which the loop condition i + 1 < size leaves out.
    std::vector<signed char> utf8(String::GetUtf8EncodedDataSize(text.GetData()));
    String::ConvertCharToUtf8(text.GetData(), utf8.data());
    String result;
    for (size_t i = 0; i + 1 < utf8.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // Bytes of multi-byte UTF-8 sequences are 128 or above and match neither test, so they are
        // always escaped.
        if (IsUnreserved(b) || (!strict && IsLooseReserved(b))) {
            result.AddAssign(String::FromChar(b));
        } else {
            // The escape uses lower-case hex. Example: byte 0xC3 becomes "%c3".
            const char16_t escape[4] = {u'%', ToHexDigit(static_cast<short>(b >> 4)),
                                        ToHexDigit(static_cast<short>(b)), 0};
            result.AddAssign(escape);
        }
    }
    return result;
}

String Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates to 1023 characters plus the terminator.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Zero (empty output) and negative values (encoding errors) both give the empty text.
    if (written <= 0) {
        return String();
    }
    // strlen is used instead of written, because written counts the untruncated output.
    const size_t length = std::strlen(buffer);
    std::vector<char16_t> units(length + 1);
    // i <= length also carries the terminator across.
    for (size_t i = 0; i <= length; ++i) {
        units[i] = static_cast<unsigned char>(buffer[i]);
    }
    return String(units.data());
}

int32_t wcslen(const char16_t* s) {
    return s == nullptr ? 0 : StringLen(s);
}

int32_t wcstombs(char* dst, const char16_t* src, unsigned int count) {
    if (dst == nullptr || count == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char16_t c = src[i];
        // The 0 written in place of the unit above 255 keeps the bytes before it usable as a
        // string.
        if (c > 255) {
            dst[i] = 0;
            return -1;
        }
        dst[i] = static_cast<char>(c);
        if (c == 0) {
            return static_cast<int32_t>(i);
        }
    }
    // The limit came first: exactly count bytes, no terminator. Callers that need one
    // pass room for it (length + 1).
    return static_cast<int32_t>(count);
}

int32_t mbstowcs(char16_t* dst, const char* src, unsigned int count) {
    if (dst == nullptr || count == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned char b = static_cast<unsigned char>(src[i]);
        dst[i] = b;
        if (b == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(count);
}

} // namespace StringUtils

void* Memory::Alloc(int32_t bytes) {
    if (bytes < 0) {
        return nullptr;
    }
    // A count of 0 still yields a block that Free releases.
    return new unsigned char[bytes];
}

void Memory::Free(void* block) {
    delete[] static_cast<unsigned char*>(block);
}

void Memory::Set(void* block, signed char value, int32_t bytes) {
    if (bytes > 0) {
        std::memset(block, static_cast<unsigned char>(value), bytes);
    }
}

void Memory::Copy(void* dst, const void* src, int32_t bytes) {
    if (bytes > 0) {
        std::memcpy(dst, src, bytes);
    }
}

void Memory::Copy(signed char* dst, int dstOffset, const signed char* src, int srcOffset,
                  int32_t bytes) {
    // The offsets count bytes. Delegating to the plain Copy keeps the no-op for counts below 1.
    Copy(static_cast<void*>(dst + dstOffset), src + srcOffset, bytes);
}

void Memory::Copy(char16_t* dst, int dstOffset, const char16_t* src, int srcOffset, int32_t count) {
    if (count > 0) {
        // Offsets and count are in units, so count * 2 bytes are copied.
        std::memcpy(dst + dstOffset, src + srcOffset, count * sizeof(char16_t));
    }
}

int Memory::Compare(const void* a, const void* b, int32_t bytes) {
    return bytes > 0 ? std::memcmp(a, b, bytes) : 0;
}

uint32_t Memory::CalculateCRC(const signed char* data, int offset, int count) {
    if (count <= 0) {
        return 0;
    }
    // zlib computes the same reflected CRC-32 (polynomial 0xEDB88320), table-driven once.
    const auto* p = reinterpret_cast<const Bytef*>(data + offset);
    // An initial value of 0 starts a fresh CRC rather than continuing an earlier one.
    return static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(count)));
}

String Memory::CalculateMD5(const signed char* data, int offset, int count) {
    char* hex = MD5Bytes(data + offset, count);
    if (hex == nullptr) {
        return String();
    }
    char16_t units[33];
    for (int i = 0; i < 33; ++i) {
        // Each digit byte widens to one unit. The hex block is freed with delete[] only after this
        // copy.
        units[i] = static_cast<unsigned char>(hex[i]);
    }
    delete[] hex;
    return String(units);
}

int64_t Memory::ReadLong64FromArray(const signed char* data, int offset) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        // The first byte is the most significant. Example: bytes 00 00 00 00 00 00 01 02 give 258.
        // Accumulating unsigned avoids signed shift overflow.
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    }
    return static_cast<int64_t>(value);
}

void Memory::WriteLong64ToByteArray(signed char* data, int64_t value, int offset) {
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 7; i >= 0; --i) {
        // The loop fills from the last byte, which gets the low 8 bits, so ReadLong64FromArray
        // reads the value back.
        data[offset + i] = static_cast<signed char>(v & 0xFF);
        v >>= 8;
    }
}

Tokenizer::Tokenizer(const String& text, const String& delimiter, bool returnEmptyTokens)
    : mText(text), mDelimiter(delimiter), mReturnEmptyTokens(returnEmptyTokens) {}

String Tokenizer::NextToken() {
    const int32_t length = mText.GetLength();
    const int32_t delimiterLength = mDelimiter.GetLength();
    if (delimiterLength == 0) {
        // Nothing to split at: the whole rest is one token.
        const String token = mText.Substring(mPosition, -1);
        mPosition = length;
        return token;
    }
    int32_t start = mPosition;
    bool skipAllowed = true;
    int32_t end = length;
    for (int32_t e = start; e < length; ++e) {
        // The compare stops at the text's 0 unit, so testing a delimiter near the end never reads
        // past the text.
        if (StringUtils::StringNCmp(mText.GetData() + e, mDelimiter.GetData(), delimiterLength) !=
            0) {
            continue;
        }
        // A delimiter at the token's start is skipped. Example, text ",,a" without empty tokens:
        // both commas are skipped and the token is "a". With empty tokens, one comma is skipped,
        // skipAllowed turns false, and the second comma ends an empty token.
        if (e == start && skipAllowed) {
            start = e + delimiterLength;
            mPosition = start;
            skipAllowed = !mReturnEmptyTokens;
            e = start - 1; // the loop's increment resumes the search at the new start
            continue;
        }
        end = e;
        break;
    }
    // Clamps both ends so the copy count is never negative.
    if (start > length) {
        start = length;
    }
    if (end < start) {
        end = start;
    }
    const String token(mText, start, end - start);
    // The position rests on the delimiter that ended the token, and the next call skips it as a
    // leading delimiter.
    mPosition = end;
    return token;
}
