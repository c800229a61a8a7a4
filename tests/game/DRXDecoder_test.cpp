// The game server's typed reply reader with empty values kept, and the protocol's words.
#include "game/DRXDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GetData is read as a null-terminated char16_t string.
std::u16string U(const String& s) {
    return std::u16string(s.GetData());
}

// One read of the decoder and what it must give: 'T' GetNextType, 'S' ReadString,
// 'O' ReadObject, 'I' ReadInt, 'B' ReadByte, 'b' ReadBool (1 or 0).
struct Read {
    char op;
    std::u16string expected;
};

// Turns every kind of read into text, so one expected-string column covers them all. An unknown op
// gives "?", which no case expects.
std::u16string Perform(DRXDecoder& decoder, char op) {
    auto number = [](int32_t v) {
        const std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    switch (op) {
    case 'T':
        return number(decoder.GetNextType());
    case 'S':
        return U(decoder.ReadString());
    case 'O':
        return U(decoder.ReadObject());
    case 'I':
        return number(decoder.ReadInt());
    case 'B':
        return number(decoder.ReadByte());
    case 'b':
        return decoder.ReadBool() ? u"1" : u"0";
    }
    return u"?";
}

// Type 0 splits on '|', and the field before the first '|' is not read as a value, as "only a
// message id" shows; type 9 behaves the same way. Type 1 splits on '~' and reads its first field.
// Type 2 splits on '#'. Type words map from STRING = 0 to VOID = 9 and must match exactly,
// otherwise the type is -1. Bytes wrap to signed 8 bits, so 200 reads as 200 - 256 = -56. Only
// "true" in any letter case reads as 1, so "yes" reads as 0. Reads past the end give "", 0 or
// false.
TEST(DRXDecoder, ReadsTypedValues) {
    struct Case {
        const char* name;
        const char16_t* text;
        int32_t type;
        std::vector<Read> reads;
    } const cases[] = {
        {"boolean in capitals", u"|BOOLEAN|TRUE", 0, {{'T', u"3"}, {'b', u"1"}}},
        {"booleans",
         u"|BOOLEAN|True|BOOLEAN|false|BOOLEAN|yes|BOOLEAN|",
         0,
         {{'T', u"3"},
          {'b', u"1"},
          {'T', u"3"},
          {'b', u"0"},
          {'T', u"3"},
          {'b', u"0"},
          {'T', u"3"},
          {'b', u"0"}}},
        {"bytes and integers",
         u"|BYTE|200|BYTE|-3|BYTE|127|INTEGER|123456|INTEGER|-77",
         0,
         {{'T', u"1"},
          {'B', u"-56"},
          {'T', u"1"},
          {'B', u"-3"},
          {'T', u"1"},
          {'B', u"127"},
          {'T', u"2"},
          {'I', u"123456"},
          {'T', u"2"},
          {'I', u"-77"}}},
        {"empty values keep their place",
         u"|STRING||BYTE|5|STRING||INTEGER|9",
         0,
         {{'T', u"0"},
          {'S', u""},
          {'T', u"1"},
          {'B', u"5"},
          {'T', u"0"},
          {'S', u""},
          {'T', u"2"},
          {'I', u"9"}}},
        {"short reply",
         u"|INTEGER",
         0,
         {{'T', u"2"}, {'I', u"0"}, {'T', u"-1"}, {'S', u""}, {'b', u"0"}, {'B', u"0"}}},
        {"only a message id", u"|", 0, {{'T', u"-1"}, {'S', u""}, {'I', u"0"}}},
        {"nothing", u"", 0, {{'T', u"-1"}, {'S', u""}}},
        {"type words are exact",
         u"|string|x|Integer|5|VOID |x",
         0,
         {{'T', u"-1"}, {'S', u"x"}, {'T', u"-1"}, {'I', u"5"}, {'T', u"-1"}}},
        {"all ten words",
         u"|STRING|BYTE|INTEGER|BOOLEAN|ARRAY|OBJECT|TWMSG|ERROR|ERROR_EXT|VOID",
         0,
         {{'T', u"0"},
          {'T', u"1"},
          {'T', u"2"},
          {'T', u"3"},
          {'T', u"4"},
          {'T', u"5"},
          {'T', u"6"},
          {'T', u"7"},
          {'T', u"8"},
          {'T', u"9"},
          {'T', u"-1"}}},
        {"a list of objects",
         u"|ARRAY|STRING|2|Ana~1500~1|Bo~900~2|INTEGER|3",
         0,
         {{'T', u"4"},
          {'T', u"0"},
          {'I', u"2"},
          {'O', u"Ana~1500~1"},
          {'O', u"Bo~900~2"},
          {'T', u"2"},
          {'I', u"3"}}},
        {"an object with empty fields",
         u"~1500~~1",
         1,
         {{'S', u""}, {'I', u"1500"}, {'S', u""}, {'I', u"1"}, {'S', u""}}},
        {"a song", u"Title#Band", 2, {{'S', u"Title"}, {'S', u"Band"}, {'S', u""}}},
        {"an unknown type reads as values", u"|BYTE|1", 9, {{'T', u"1"}, {'B', u"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRXDecoder decoder;
        // A fresh decoder per case keeps the read positions of different cases apart.
        decoder.Decode(String(c.text), static_cast<DRXDecoder::DecodingDelimiterType>(c.type));
        for (size_t i = 0; i < c.reads.size(); ++i) {
            EXPECT_EQ(Perform(decoder, c.reads[i].op), c.reads[i].expected) << "read " << i;
        }
    }
}

TEST(DRXDecoder, ADecoderBeforeDecodeReadsNothing) {
    DRXDecoder decoder;
    // Before Decode, every read gives the same empty results as reads past the end.
    EXPECT_EQ(decoder.GetNextType(), -1);
    EXPECT_TRUE(decoder.ReadString().IsEmpty());
    EXPECT_EQ(decoder.ReadInt(), 0);
    EXPECT_FALSE(decoder.ReadBool());
}

TEST(DRX, WordsAndDelimiters) {
    EXPECT_EQ(U(DRX::GetPrimitiveDelimiter()), u"|");
    EXPECT_EQ(U(DRX::GetObjectDelimiter()), u"~");
    EXPECT_EQ(U(DRX::GetSongTitleBandDelimiter()), u"#");
    String text(u"a");
    DRX::AddPrimitiveDelimiter(text);
    DRX::AddSongTitleBandDelimiter(text);
    // Both Add helpers append their delimiter to the given text.
    EXPECT_EQ(U(text), u"a|#");
    const char16_t* const words[] = {u"STRING", u"BYTE",  u"INTEGER", u"BOOLEAN",   u"ARRAY",
                                     u"OBJECT", u"TWMSG", u"ERROR",   u"ERROR_EXT", u"VOID"};
    for (int32_t type = 0; type < 10; ++type) {
        EXPECT_EQ(U(DRX::GetTypeString(type)), words[type]);
        EXPECT_EQ(DRX::ToType(type), type);
    }
    for (int32_t outside : {-1, 10, 1000}) {
        // An out-of-range type's word is "ERROR", even though ToType maps it to -1 rather than to
        // ERROR's 7.
        EXPECT_EQ(U(DRX::GetTypeString(outside)), u"ERROR");
        EXPECT_EQ(DRX::ToType(outside), -1);
    }
}

} // namespace
