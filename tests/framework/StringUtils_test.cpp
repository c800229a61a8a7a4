/*
 * Checks the UTF-16 string helpers in StringUtils, the Memory block and checksum helpers, and
 * Tokenizer, mostly by walking tables of inputs and expected results. Narrowing and widening are
 * checked byte by byte, including the bytes just past the room they were given. The CRC is also
 * compared with zlib's crc32 over generated data.
 */
#include "framework/StringUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads up to the first zero unit, so any text after an embedded zero is not compared.
std::u16string Text(const String& s) {
    return std::u16string(s.GetData());
}

TEST(StringUtilsPrimitives, LengthCopyCompare) {
    EXPECT_EQ(StringUtils::StringLen(u""), 0);
    EXPECT_EQ(StringUtils::StringLen(u"abc"), 3);
    EXPECT_EQ(StringUtils::wcslen(nullptr), 0);
    EXPECT_EQ(StringUtils::wcslen(u"abcd"), 4);

    char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', 0};
    // StringCopy writes the two units and a terminator and returns the destination; unit 3 stays
    // 'x', so nothing past the terminator is touched.
    EXPECT_EQ(StringUtils::StringCopy(buffer, u"ab"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    EXPECT_EQ(buffer[3], u'x');

    char16_t n[8] = {u'-', u'-', u'-', u'-', u'-', u'-', u'-', 0};
    // The result gives the argument order: destination offset 1, source offset 2, two units. So
    // n[1] and n[2] get "ll", and no terminator is added when the count runs out.
    StringUtils::StringNCopy(n, u"hello", 1, 2, 2);
    EXPECT_EQ(std::u16string(n), u"-ll----");
    StringUtils::StringNCopy(n, u"hi", 0, 0, 10); // stops after the 0 unit
    EXPECT_EQ(std::u16string(n), u"hi");
    EXPECT_EQ(n[3], u'-');
    StringUtils::StringNCopy(n, u"zz", 0, 0, 0);
    EXPECT_EQ(n[0], u'h');

    struct Case {
        const char16_t* a;
        const char16_t* b;
        int count;
        int result;
    };
    // A count of 0, or one that ends before the first difference, gives 0, and -1 compares up to
    // the terminator. The result is the difference of the first differing units taken as unsigned,
    // so 0xFFFF minus 'a' is positive and "ab" against "abc" gives 0 - 'c'.
    const Case cases[] = {
        {u"abc", u"abd", 0, 0},  {u"abc", u"abd", 2, 0},    {u"abc", u"abd", -1, 'c' - 'd'},
        {u"abc", u"abc", -1, 0}, {u"ab", u"abc", -1, -'c'}, {u"\uffff", u"a", 1, 0xFFFF - 'a'},
        {u"abc", u"abc", 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtils::StringNCmp(c.a, c.b, c.count), c.result);
    }
}

TEST(StringUtilsPrimitives, FindSubstring) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        int32_t start;
        int32_t index;
    };
    // An empty pattern is found at 0 even from start 50. "aab" finds "ab" at 1, so the search
    // resumes after a failed partial match.
    const Case cases[] = {
        {u"abcabc", u"", 50, 0},   {u"abcabc", u"bc", 0, 1}, {u"abcabc", u"bc", 2, 4},
        {u"abcabc", u"bc", 5, -1}, {u"abcabc", u"x", 0, -1}, {u"abc", u"a", 3, -1},
        {u"", u"a", 0, -1},        {u"aab", u"ab", 0, 1},    {u"abc", u"abcd", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtils::StringFindSubstring(c.text, c.pattern, c.start), c.index);
    }
    EXPECT_EQ(StringUtils::StringFindSubstring(u"xyz", u"z"), 2);
}

TEST(StringUtilsNumbers, DecimalDigitsRightAligned) {
    struct Case {
        int32_t value;
        int first;
        const char16_t* text;
    };
    // Digits end at index 14 with the terminator at 15, and the index of the first unit is
    // returned. For example, 123 fills 12 to 14, and INT32_MIN's eleven units fill 4 to 14.
    const Case cases[] = {
        {0, 14, u"0"},
        {-7, 13, u"-7"},
        {123, 12, u"123"},
        {INT32_MAX, 5, u"2147483647"},
        {INT32_MIN, 4, u"-2147483648"},
    };
    for (const Case& c : cases) {
        char16_t buffer[16];
        const int first = StringUtils::StringLong(buffer, c.value);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(buffer[15], 0);
        EXPECT_EQ(std::u16string(buffer + first), c.text);
    }
    char16_t wide[32];
    // In a 32-unit buffer the terminator sits at 31, so INT64_MIN's twenty units start at 11 and a
    // lone 0 sits at 30.
    int first = StringUtils::StringLongLong(wide, INT64_MIN);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(std::u16string(wide + first), u"-9223372036854775808");
    first = StringUtils::StringLongLong(wide, 0);
    EXPECT_EQ(first, 30);

    // Parsing skips the leading space and stops at the first unit that is not a digit, the euro
    // sign included; an empty text gives 0.
    EXPECT_EQ(StringUtils::StringAtoI(u" 42xyz"), 42);
    EXPECT_EQ(StringUtils::StringAtoI(u"-17"), -17);
    EXPECT_EQ(StringUtils::StringAtoI(u"12\u20ac3"), 12);
    EXPECT_EQ(StringUtils::StringAtoI(u""), 0);
}

TEST(StringUtilsText, CaseHexAndAnsi) {
    const char16_t mixed[] = {u'A', u'b', u'Z', 0xC0, 0};
    const char16_t lowered[] = {u'a', u'b', u'z', 0xC0, 0};
    // Only ASCII letters change; 0xC0 stays as it is.
    EXPECT_EQ(Text(StringUtils::ToLowerCase(String(mixed))), lowered);
    EXPECT_EQ(StringUtils::ToHexDigit(0), u'0');
    EXPECT_EQ(StringUtils::ToHexDigit(10), u'a');
    EXPECT_EQ(StringUtils::ToHexDigit(0x7F), u'f');
    EXPECT_EQ(StringUtils::ToHexDigit(-1), u'f');

    const signed char bytes[] = {'x', 'a', 'b', static_cast<signed char>(0xE9), 0, 'z'};
    // The arguments are the bytes, a count and an offset. From offset 1 each byte becomes the unit
    // of the same unsigned value, so 0xE9 gives U+00E9, and a count of 5 still stops at the zero
    // byte before 'z'.
    EXPECT_EQ(Text(StringUtils::CreateFromANSIString(bytes, 3, 1)), u"ab\u00e9");
    EXPECT_EQ(Text(StringUtils::CreateFromANSIString(bytes, 5, 1)), u"ab\u00e9");
    EXPECT_EQ(Text(StringUtils::CreateFromANSIString(bytes, 0, 0)), u"");
}

// At the count limit the output is exactly count bytes without a terminator and the result
// is the count (digests over a narrowed text rely on both); within the limit it is terminated.
TEST(StringUtilsConversions, NarrowingStopsExactlyAtTheCount) {
    struct Case {
        const char16_t* text;
        unsigned int count;
        int32_t result;
        std::string output; // the bytes written, terminator included when there is one
    };
    const Case cases[] = {
        {u"hello", 6, 5, std::string("hello", 6)},
        {u"hello", 10, 5, std::string("hello", 6)},
        {u"hello", 5, 5, "hello"}, // the terminator does not fit: none is written
        {u"hello", 3, 3, "hel"},
        {u"hello", 1, 1, "h"},
        {u"h\u00e9", 3, 2, std::string("h\xe9", 3)},
        {u"ab\u20acc", 10, -1, std::string("ab", 3)}, // a unit above 255 stops the copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<char> out(c.count + 4, '#'); // the bytes past the given room stay
        EXPECT_EQ(StringUtils::wcstombs(out.data(), c.text, c.count), c.result);
        EXPECT_EQ(std::string(out.data(), c.output.size()), c.output);
        EXPECT_EQ(out[c.output.size()], '#');
    }
    char unused = '#';
    EXPECT_EQ(StringUtils::wcstombs(nullptr, u"abc", 4), 0);
    EXPECT_EQ(StringUtils::wcstombs(&unused, u"abc", 0), 0);
    EXPECT_EQ(unused, '#');

    char16_t units[6];
    // Bytes widen as unsigned values, so 0xE9 becomes U+00E9; a count of 3 converts only three
    // units of "abcdef".
    EXPECT_EQ(StringUtils::mbstowcs(units, "ab\xe9", 6), 3);
    EXPECT_EQ(std::u16string(units), u"ab\u00e9");
    EXPECT_EQ(StringUtils::mbstowcs(units, "abcdef", 3), 3);
    EXPECT_EQ(StringUtils::mbstowcs(nullptr, "abc", 3), 0);
    EXPECT_EQ(StringUtils::mbstowcs(units, "abc", 0), 0);
}

TEST(StringUtilsText, EncodeURL) {
    struct Case {
        std::u16string text;
        bool strict;
        std::u16string encoded;
    };
    // Escapes use lowercase hex, and units above ASCII are encoded as their UTF-8 bytes. The
    // reserved set $&+,/:;=?@ is kept unless strict is set, letters, digits and !'()*-._ stay even
    // when strict, and the other cases shown, 0x7f included, are escaped.
    const Case cases[] = {
        {u" ", false, u"%20"},
        {u"\u00e9", false, u"%c3%a9"},
        {u"?", false, u"?"},
        {u"?", true, u"%3f"},
        {u"AZaz09!'()*-._", true, u"AZaz09!'()*-._"},
        {u"$&+,/:;=?@", false, u"$&+,/:;=?@"},
        {u"$&+,/:;=?@", true, u"%24%26%2b%2c%2f%3a%3b%3d%3f%40"},
        {u" \"#%<>[\\]^`{|}~", false, u"%20%22%23%25%3c%3e%5b%5c%5d%5e%60%7b%7c%7d%7e"},
        {u"\t\x7f\u20ac", false, u"%09%7f%e2%82%ac"},
        {u"", true, u""},
        {u"a b&c=d", false, u"a%20b&c=d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(StringUtils::EncodeURL(String(c.text.c_str()), c.strict)), c.encoded);
    }
    // A long text grows its result unit by unit.
    std::u16string spaces(100, u' ');
    EXPECT_EQ(StringUtils::EncodeURL(String(spaces.c_str()), false).GetLength(), 300);
}

TEST(StringUtilsText, Format) {
    EXPECT_EQ(Text(StringUtils::Format("%d-%s-%05.1f", 42, "x", 3.14159)), u"42-x-003.1");
    EXPECT_EQ(Text(StringUtils::Format("%s", "")), u"");
    EXPECT_EQ(Text(StringUtils::Format("%c", 0xE9)), u"\u00e9"); // bytes widen one by one
    const std::string longText(2000, 'q');
    // The result is capped at 1023 units, so 2000 'q's come back shortened.
    EXPECT_EQ(StringUtils::Format("%s", longText.c_str()).GetLength(), 1023);
}

TEST(MemoryBlocks, AllocSetCopyCompare) {
    Memory::Free(nullptr);
    auto* block = static_cast<signed char*>(Memory::Alloc(16));
    Memory::Set(block, 7, 16);
    EXPECT_EQ(block[15], 7);
    signed char other[16] = {};
    // Offsets and count are in elements: four bytes from block[0] land in other[2] to other[5].
    Memory::Copy(other, 2, block, 0, 4);
    EXPECT_EQ(other[1], 0);
    EXPECT_EQ(other[2], 7);
    EXPECT_EQ(other[5], 7);
    EXPECT_EQ(other[6], 0);
    EXPECT_LT(Memory::Compare(other, block, 16), 0);
    EXPECT_EQ(Memory::Compare(other + 2, block, 4), 0);
    Memory::Free(block);

    char16_t units[10] = {};
    const char16_t source[] = u"0123456789";
    // For char16_t arrays the offsets and count are units, not bytes: source units 5 to 8 land at
    // 3 to 6.
    Memory::Copy(units, 3, source, 5, 4);
    EXPECT_EQ(units[2], 0);
    EXPECT_EQ(units[3], u'5');
    EXPECT_EQ(units[6], u'8');
    EXPECT_EQ(units[7], 0);
}

TEST(MemoryBlocks, BigEndian64) {
    signed char bytes[10] = {};
    Memory::WriteLong64ToByteArray(bytes, 0x0102030405060708LL, 1);
    const unsigned char expected[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 10), 0);
    EXPECT_EQ(Memory::ReadLong64FromArray(bytes, 1), 0x0102030405060708LL);
    Memory::WriteLong64ToByteArray(bytes, -2, 0);
    EXPECT_EQ(Memory::ReadLong64FromArray(bytes, 0), -2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
}

TEST(MemoryChecksums, Crc32AndMd5) {
    const signed char abc[] = {'x', 'a', 'b', 'c'};
    // The arguments are the data, an offset and a length, so this covers "abc" after skipping 'x'.
    const uint32_t crc = Memory::CalculateCRC(abc, 1, 3);
    EXPECT_EQ(crc, 0x352441C2u);
    const unsigned char stored[4] = {0xC2, 0x41, 0x24, 0x35}; // little-endian in files
    EXPECT_EQ(std::memcmp(&crc, stored, 4), 0);

    const char* check = "123456789";
    EXPECT_EQ(Memory::CalculateCRC(reinterpret_cast<const signed char*>(check), 0, 9), 0xCBF43926u);
    EXPECT_EQ(Memory::CalculateCRC(abc, 0, 0), 0u);
    EXPECT_EQ(Memory::CalculateCRC(abc, 0, -5), 0u);

    // The same as zlib's over every byte value and several lengths.
    std::vector<signed char> data(4099);
    uint32_t seed = 7;
    for (signed char& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<signed char>(seed >> 24);
    }
    // Lengths of one and two bytes, just below and at 256, and at and past 4096 are each compared
    // with zlib's crc32 started from zero.
    for (int length : {1, 2, 255, 256, 4096, 4099}) {
        const uLong expected =
            crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(length));
        EXPECT_EQ(Memory::CalculateCRC(data.data(), 0, length), expected) << length;
    }

    // The digest comes back as 32 lowercase hex units; an empty range still yields a full digest
    // rather than an empty text.
    EXPECT_EQ(Text(Memory::CalculateMD5(abc, 1, 3)), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(Memory::CalculateMD5(abc, 0, 0)), u"d41d8cd98f00b204e9800998ecf8427e");
}

TEST(TokenizerSplit, Tokens) {
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        bool empties;
        std::vector<std::u16string> tokens; // followed by empty texts
    };
    // With empties off, runs of delimiters are skipped. With them on, each delimiter between
    // tokens yields an empty token, but a single leading one is skipped, while "||a" still gives
    // one. A delimiter of several units matches only as a whole, so "two," keeps its comma.
    const Case cases[] = {
        {u"a||b", u"|", false, {u"a", u"b"}},
        {u"a||b", u"|", true, {u"a", u"", u"b"}},
        {u"|a", u"|", true, {u"a"}},
        {u"||a", u"|", true, {u"", u"a"}},
        {u"|||a|", u"|", false, {u"a"}},
        {u"one, two,, three", u", ", false, {u"one", u"two,", u"three"}},
        {u"k=v&&x=y", u"&&", true, {u"k=v", u"x=y"}},
        {u"plain", u"|", true, {u"plain"}},
        {u"", u"|", true, {}},
    };
    for (const Case& c : cases) {
        Tokenizer tokenizer{String(c.text), String(c.delimiter), c.empties};
        for (const std::u16string& expected : c.tokens) {
            EXPECT_EQ(Text(tokenizer.NextToken()), expected) << std::u16string(c.text).size();
        }
        EXPECT_EQ(Text(tokenizer.NextToken()), u"");
        EXPECT_EQ(Text(tokenizer.NextToken()), u"");
    }
}

} // namespace
