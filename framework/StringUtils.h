#pragma once

#include <cstdint>

#include "framework/String.h"

// Wide-string primitives on 16-bit units, byte/unit conversions, URL encoding,
// printf-style formatting. Pointers are not tested for null unless stated.
namespace StringUtils {

// Units before the first 0 unit.
int32_t StringLen(const char16_t* s);
// Copies the source's units and its 0 unit; returns dst.
char16_t* StringCopy(char16_t* dst, const char16_t* src);
// Copies at most `count` units from src + srcOffset to dst + dstOffset, stopping after a
// 0 unit has been copied; nothing when count < 1.
void StringNCopy(char16_t* dst, const char16_t* src, int dstOffset, int srcOffset, int count);
// Compares at most `count` units (negative: whole strings; 0 gives 0), stopping at the
// first difference or the first string's 0 unit; returns a - b as unsigned 16-bit values.
int StringNCmp(const char16_t* a, const char16_t* b, int count);
// Absolute index of the first match of `pattern` at or after `start`; 0 for an empty
// pattern; -1 when none or when start is not 0 and not below the text's length.
int32_t StringFindSubstring(const char16_t* text, const char16_t* pattern, int32_t start);
int32_t StringFindSubstring(const char16_t* text, const char16_t* pattern);
// Decimal digits right-aligned in a 16-unit buffer (unit 15 the terminator); returns the
// index of the first character.
int StringLong(char16_t* buffer16, int32_t value);
// The same for 64-bit values in a 32-unit buffer (unit 31 the terminator).
int StringLongLong(char16_t* buffer32, int64_t value);
// atoi of the text narrowed to bytes; a unit above 255 ends the text there.
int StringAtoI(const char16_t* s);
// A copy with 'A'-'Z' turned to 'a'-'z' (other letters are left alone).
String ToLowerCase(const String& s);
// The unit of "0123456789abcdef" at the value's low 4 bits.
char16_t ToHexDigit(short value);
// `count` bytes from `offset`, each byte one unit 0-255; a 0 byte ends the text early.
String CreateFromANSIString(const signed char* bytes, int32_t count, int offset);
// Percent-encoding of the UTF-8 form; `strict` also encodes $ & + , / : ; = ? @.
String EncodeURL(const String& text, bool strict);
// A String from a printf-style format (at most 1023 characters).
String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Units before the 0 unit; 0 for null.
int32_t wcslen(const char16_t* s);
// Copies units as bytes, at most `count` bytes, the terminator included when it comes
// within the count. Returns the characters before the terminator; `count` when the limit
// is reached first (exactly count bytes are written then, without a terminator: callers
// that need one pass length + 1); -1 when a unit above 255 stops the copy (the bytes before
// it are kept and a terminator is written in its place); 0 for a null destination or a
// count of 0.
int32_t wcstombs(char* dst, const char16_t* src, unsigned int count);
// Copies bytes as units (0-255), at most `count` units including the terminator; returns
// the characters before the terminator, or `count` when the limit is reached first; 0 for
// a null destination or a count of 0.
int32_t mbstowcs(char16_t* dst, const char* src, unsigned int count);

} // namespace StringUtils

// Memory blocks, checksums and big-endian 64-bit fields.
class Memory {
public:
    // An array allocation of that many bytes; Free releases it (null allowed).
    static void* Alloc(int32_t bytes);
    static void Free(void* block);
    static void Set(void* block, signed char value, int32_t bytes);
    // Copies bytes (the blocks must not overlap).
    static void Copy(void* dst, const void* src, int32_t bytes);
    static void Copy(signed char* dst, int dstOffset, const signed char* src, int srcOffset,
                     int32_t bytes);
    // Copies `count` 16-bit units between unit offsets.
    static void Copy(char16_t* dst, int dstOffset, const char16_t* src, int srcOffset,
                     int32_t count);
    // Byte comparison: negative, 0 or positive.
    static int Compare(const void* a, const void* b, int32_t bytes);

    // The standard CRC-32 (ISO 3309, zlib) of `count` bytes at `offset`; 0 when count <= 0.
    static uint32_t CalculateCRC(const signed char* data, int offset, int count);
    // The 32 lower-case hexadecimal digits of the MD5 digest of `count` bytes at `offset`
    // (the empty text for a negative count).
    static String CalculateMD5(const signed char* data, int offset, int count);
    // The 64-bit integer stored big-endian in the 8 bytes at `offset`.
    static int64_t ReadLong64FromArray(const signed char* data, int offset);
    static void WriteLong64ToByteArray(signed char* data, int64_t value, int offset);
};

// Splits a text at every occurrence of a (non-empty) delimiter text.
class Tokenizer {
public:
    // `returnEmptyTokens`: whether adjacent delimiters give empty tokens between them.
    Tokenizer(const String& text, const String& delimiter, bool returnEmptyTokens);
    virtual ~Tokenizer() = default;

    // The next token; the empty text after the last one.
    String NextToken();

private:
    String mText;
    String mDelimiter;
    int mPosition = 0;
    bool mReturnEmptyTokens;
};
