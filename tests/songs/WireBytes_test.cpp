/*
 * Tests WireBytes, a codec that passes positions along. Each writer takes a buffer, a start offset
 * and a value, and returns the offset after its bytes. Each reader takes a buffer, an offset and
 * an end, and returns the next offset or kFailed. Numbers wider than a byte are stored low byte
 * first. Strings are a length byte, then that many UTF-16 units low byte first, then a zero unit.
 * Calls chain by feeding one return value into the next, and a failed position must stay failed
 * while leaving the destination untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/String.h"
#include "songs/wire/WireBytes.h"

namespace {

using Bytes = std::vector<int8_t>;

// Takes ints so byte values such as 0xFF can be written plainly; the cast wraps them to signed
// int8_t, so 0xFF becomes -1.
Bytes Of(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<int8_t>(v));
    }
    return bytes;
}

std::u16string Text(const String& s) {
    return std::u16string(s.GetData());
}

TEST(WireBytes, WritersStoreLowByteFirstAndMeasureWithoutABuffer) {
    struct Case {
        const char* name;
        // Every writer has the same shape, (buffer, position, value), and returns the position
        // after its bytes.
        int (*write)(int8_t*, int, int32_t);
        int32_t value;
        Bytes expected;
    };
    // Values wider than the field keep only their low bytes: 0x1FF as a byte is 0xFF, and 0x12345
    // as a short is 0x45 0x23. Negative values appear in two's complement, so -68 as a long is
    // 0xBC followed by three 0xFF bytes.
    const Case cases[] = {
        {"byte", WireBytes::WriteByte, 0x1FF, Of({0xFF})},
        {"short 258", WireBytes::WriteShort, 258, Of({0x02, 0x01})},
        {"short -2", WireBytes::WriteShort, -2, Of({0xFE, 0xFF})},
        {"short keeps low 16 bits", WireBytes::WriteShort, 0x12345, Of({0x45, 0x23})},
        {"long", WireBytes::WriteLong, 0x01020304, Of({0x04, 0x03, 0x02, 0x01})},
        {"long -68", WireBytes::WriteLong, -68, Of({0xBC, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is written at offset 5 into a buffer filled with 0x55 that has two spare
        // bytes. The checks on buffer[4] and buffer[end] then catch any write just before or just
        // after the field.
        Bytes buffer(5 + c.expected.size() + 2, 0x55);
        const int end = c.write(buffer.data(), 5, c.value);
        EXPECT_EQ(end, 5 + static_cast<int>(c.expected.size()));
        EXPECT_EQ(Bytes(buffer.begin() + 5, buffer.begin() + end), c.expected);
        EXPECT_EQ(buffer[4], 0x55);
        EXPECT_EQ(buffer[end], 0x55);
        // A null buffer measures only: the same end offset comes back and nothing is written.
        EXPECT_EQ(c.write(nullptr, 5, c.value), end);
    }
    Bytes flags(2);
    // The inner call returns 1, which becomes the position of the outer call, so the two bools
    // land in bytes 0 and 1 as 1 and 0.
    EXPECT_EQ(
        WireBytes::WriteBool(flags.data(), WireBytes::WriteBool(flags.data(), 0, true), false), 2);
    EXPECT_EQ(flags, Of({1, 0}));
}

TEST(WireBytes, StringsAreLengthPrefixedUtf16WithAZeroUnit) {
    struct Case {
        std::u16string text;
        Bytes expected;
    };
    // The empty text is a zero length byte plus the zero unit, 3 bytes. "abc" takes 1 + 3*2 + 2 =
    // 9 bytes. U+4E2D is stored as 0x2D then 0x4E, and its length byte of 2 counts UTF-16 units,
    // not bytes.
    const Case cases[] = {
        {u"", Of({0, 0, 0})},
        {u"abc", Of({3, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0})},
        {u"\u00e9\u4e2d", Of({2, 0xE9, 0x00, 0x2D, 0x4E, 0, 0})},
    };
    for (const Case& c : cases) {
        Bytes buffer(c.expected.size());
        EXPECT_EQ(WireBytes::WriteString(buffer.data(), 0, String(c.text.c_str())),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(buffer, c.expected);
        // Starting from "old" shows that the read replaces the destination's earlier text.
        String back(u"old");
        EXPECT_EQ(WireBytes::ReadString(buffer.data(), 0, static_cast<int>(buffer.size()), back),
                  static_cast<int>(buffer.size()));
        EXPECT_EQ(Text(back), c.text);
    }
}

TEST(WireBytes, LongTextsAreCutTo127UnitsAndReadBack) {
    const std::u16string longText(300, u'x');
    // The 300 units are cut to 127, so the field is 1 length byte, 254 bytes of text and 2 bytes
    // of zero unit: 257 in all.
    EXPECT_EQ(WireBytes::WriteString(nullptr, 0, String(longText.c_str())), 2 * 127 + 3);
    Bytes buffer(2 * 127 + 3);
    WireBytes::WriteString(buffer.data(), 0, String(longText.c_str()));
    // The length byte holds 127, the largest positive int8_t.
    EXPECT_EQ(static_cast<uint8_t>(buffer[0]), 127);
    String back;
    EXPECT_EQ(WireBytes::ReadString(buffer.data(), 0, static_cast<int>(buffer.size()), back),
              2 * 127 + 3);
    EXPECT_EQ(Text(back), std::u16string(127, u'x'));
}

TEST(WireBytes, ReadStringTakesTheTextUpToAZeroAndAdvancesOverTheWholeField) {
    // L = 200 read as unsigned; a zero unit after two units ends the text.
    Bytes field(1 + 2 * 201, 0);
    // 200 stored in an int8_t is negative. The expected return of 1 + 2*201 shows the length is
    // read as unsigned, and that the field always spans L units plus the zero unit, wherever the
    // text itself ends.
    field[0] = static_cast<int8_t>(200);
    field[1] = 'h';
    field[3] = 'i';
    String text;
    EXPECT_EQ(WireBytes::ReadString(field.data(), 0, static_cast<int>(field.size()), text),
              1 + 2 * 201);
    EXPECT_EQ(Text(text), u"hi");
    // No zero unit inside the field: the text is the announced L units, never more.
    const Bytes unterminated = Of({2, 'a', 0, 'b', 0, 'c', 0});
    EXPECT_EQ(WireBytes::ReadString(unterminated.data(), 0, 7, text), 7);
    EXPECT_EQ(Text(text), u"ab");
}

TEST(WireBytes, ReadersDecodeAndBoolAcceptsAnyNonZeroByte) {
    // Read as: 0x80 is the byte -128 and also a true bool; 0xFE 0xFF is the short -2; 0xBC 0xFF
    // 0xFF 0xFF is the long -68; and the final 0x00 is a false bool.
    const Bytes data = Of({0x80, 0xFE, 0xFF, 0xBC, 0xFF, 0xFF, 0xFF, 0x00});
    const int end = static_cast<int>(data.size());
    bool flag = false;
    EXPECT_EQ(WireBytes::ReadBool(data.data(), 0, end, flag), 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(WireBytes::ReadBool(data.data(), 7, end, flag), 8);
    EXPECT_FALSE(flag);
    int8_t byte = 0;
    EXPECT_EQ(WireBytes::ReadByte(data.data(), 0, end, byte), 1);
    EXPECT_EQ(byte, -128);
    int16_t shortValue = 0;
    EXPECT_EQ(WireBytes::ReadShort(data.data(), 1, end, shortValue), 3);
    EXPECT_EQ(shortValue, -2);
    int32_t longValue = 0;
    EXPECT_EQ(WireBytes::ReadLong(data.data(), 3, end, longValue), 7);
    EXPECT_EQ(longValue, -68);
    int8_t copy[3] = {};
    // Copies 3 raw bytes from offset 4, ending at 7; the last one is 0xFF, which is -1 as int8_t.
    EXPECT_EQ(WireBytes::ReadData(data.data(), 4, end, copy, 3), 7);
    EXPECT_EQ(copy[2], -1);
}

// Every reader given too few bytes, a failed position or a hostile count fails and leaves
// its destination as it was.
TEST(WireBytes, ShortOrFailedReadsFailWithoutTouchingTheDestination) {
    const Bytes data = Of({5, 'a', 0, 'b', 0, 1, 2, 3});
    const int8_t* p = data.data();
    // Each case wraps one reader in a lambda that primes the destination with a marker value. If
    // the marker changed, the lambda returns 100 instead of the reader's result. A single
    // comparison with kFailed therefore checks both the failure and the untouched destination.
    struct Case {
        const char* name;
        int pos;
        int end;
        int (*read)(const int8_t*, int, int);
    };
    const Case cases[] = {
        {"byte at the end", 8, 8,
         [](const int8_t* b, int pos, int end) {
             int8_t v = 9;
             const int r = WireBytes::ReadByte(b, pos, end, v);
             return v == 9 ? r : 100;
         }},
        {"short with one byte left", 7, 8,
         [](const int8_t* b, int pos, int end) {
             int16_t v = 9;
             const int r = WireBytes::ReadShort(b, pos, end, v);
             return v == 9 ? r : 100;
         }},
        {"long with three bytes left", 5, 8,
         [](const int8_t* b, int pos, int end) {
             int32_t v = 9;
             const int r = WireBytes::ReadLong(b, pos, end, v);
             return v == 9 ? r : 100;
         }},
        {"bool after a failed read", WireBytes::kFailed, 8,
         [](const int8_t* b, int pos, int end) {
             bool v = true;
             const int r = WireBytes::ReadBool(b, pos, end, v);
             return v ? r : 100;
         }},
        {"data past the end", 4, 8,
         [](const int8_t* b, int pos, int end) {
             int8_t v[8] = {9};
             const int r = WireBytes::ReadData(b, pos, end, v, 5);
             return v[0] == 9 ? r : 100;
         }},
        {"data with a negative count", 0, 8,
         [](const int8_t* b, int pos, int end) {
             // A negative count must fail rather than copy anything.
             int8_t v = 9;
             return WireBytes::ReadData(b, pos, end, &v, -1);
         }},
        {"string whose length runs past the end", 0, 8,
         [](const int8_t* b, int pos, int end) {
             String v(u"kept");
             const int r = WireBytes::ReadString(b, pos, end, v);
             return Text(v) == u"kept" ? r : 100;
         }},
        {"string with no length byte", 8, 8,
         [](const int8_t* b, int pos, int end) {
             String v(u"kept");
             const int r = WireBytes::ReadString(b, pos, end, v);
             return Text(v) == u"kept" ? r : 100;
         }},
        {"negative position", -5, 8,
         [](const int8_t* b, int pos, int end) {
             // A position before the start of the buffer fails too.
             int8_t v = 9;
             return WireBytes::ReadByte(b, pos, end, v);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(p, c.pos, c.end), WireBytes::kFailed);
    }
}

TEST(WireBytes, AChainOfReadsStaysFailedAfterItsFirstShortField) {
    Bytes buffer(16);
    // Writes a 4-byte long, then "ok" as 1 + 2*2 + 2 = 7 bytes, 11 bytes in all.
    int pos = WireBytes::WriteLong(buffer.data(), 0, 7);
    pos = WireBytes::WriteString(buffer.data(), pos, String(u"ok"));
    ASSERT_EQ(pos, 4 + 7);
    // Every end short of 11 cuts off one of the two fields. Whether the long fails or the string
    // does, the second read must report kFailed, so only the final position of a chain needs
    // checking.
    for (int end = 0; end <= pos; ++end) {
        int32_t number = 0;
        String text;
        int at = WireBytes::ReadLong(buffer.data(), 0, end, number);
        at = WireBytes::ReadString(buffer.data(), at, end, text);
        EXPECT_EQ(at, end == pos ? pos : WireBytes::kFailed) << "end " << end;
    }
}

} // namespace
