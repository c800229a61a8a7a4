// Game-server replies: the kind of a reply told by its first body field, the header
// fields of a reply, the typed reader with empty values kept, and the protocol's words.
#include "online/DRXDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/DRX.h"
#include "online/DRXDataResponse.h"
#include "online/DRXRequest.h"

namespace {

// Copies the String's characters up to the terminator into a std::u16string for comparison.
std::u16string U(const String& s) {
    return std::u16string(s.GetData());
}

// Narrows each UTF-16 unit to one char. Every trace here is ASCII, so nothing is lost.
std::string Ascii(const char16_t* text) {
    const std::u16string units(text);
    return std::string(units.begin(), units.end());
}

// Only the field right after the message id decides the kind; the same words inside later values
// don't count. A reply with no delimiter, or nothing after it, is none of the kinds. ERROR_EXT
// counts both as an error and as an external one.
TEST(DRXDataResponse, KindIsTheFirstBodyField) {
    struct Case {
        const char16_t* reply;
        bool isVoid;
        bool isError;
        bool isErrorExternal;
    } const cases[] = {
        {u"12|VOID|deleteMsg", true, false, false},
        {u"5|ERROR", false, true, false},
        {u"5|ERROR|anything at all", false, true, false},
        {u"3|ERROR_EXT|7|Name taken", false, true, true},
        // Values that merely contain the words do not change the kind.
        {u"9|STRING|ERROR_EXT is my name|INTEGER|5", false, false, false},
        {u"9|ARRAY|STRING|2|ERROR~10~1|VOID~9~2", false, false, false},
        {u"9|STRING|VOID", false, false, false},
        {u"9|BOOLEAN|true|STRING|ERROR", false, false, false},
        // Without any delimiter (an error page of another server) it is none of them.
        {u"<html>ERROR 502 VOID</html>", false, false, false},
        {u"7|", false, false, false},
        {u"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.reply));
        const DRXDataResponse response{String(c.reply)};
        EXPECT_EQ(response.IsVoid(), c.isVoid);
        EXPECT_EQ(response.IsError(), c.isError);
        EXPECT_EQ(response.IsErrorExternal(), c.isErrorExternal);
    }
}

// The message id is the text before the first delimiter, and params start at that delimiter. The
// method name follows the second delimiter. The error id is ParseInt of the method-name field, and
// the error message is what follows the next delimiter, or the whole field when there is none. So
// "7|Name taken" gives 7 and "Name taken", and "x" gives 0.
TEST(DRXDataResponse, HeaderFields) {
    struct Case {
        const char16_t* reply;
        int32_t msgId;
        const char16_t* params;
        const char16_t* methodName;
        int32_t errorId;
        const char16_t* errorMsg;
    } const cases[] = {
        // The integer reading weighs capitals too: "deleteMsg" reads as 22 x 100.
        {u"12|VOID|deleteMsg", 12, u"|VOID|deleteMsg", u"deleteMsg", 2200, u"deleteMsg"},
        {u"3|ERROR_EXT|7|Name taken", 3, u"|ERROR_EXT|7|Name taken", u"7|Name taken", 7,
         u"Name taken"},
        // Without the message the id still reads to the end.
        {u"3|ERROR_EXT|7", 3, u"|ERROR_EXT|7", u"7", 7, u"7"},
        {u"-4|STRING|x", -4, u"|STRING|x", u"x", 0, u"x"},
        // A missing delimiter: read from the start (or to the end), never a failure.
        {u"42", 42, u"", u"42", 42, u"42"},
        {u"", 0, u"", u"", 0, u""},
        {u"8|", 8, u"|", u"8|", 8, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.reply));
        const DRXDataResponse response{String(c.reply)};
        EXPECT_EQ(response.GetMsgId(), c.msgId);
        EXPECT_EQ(U(response.GetParams()), c.params);
        EXPECT_EQ(U(response.GetMethodName()), c.methodName);
        EXPECT_EQ(response.GetErrorId(), c.errorId);
        EXPECT_EQ(U(response.GetErrorMsg()), c.errorMsg);
    }
}

// One read of the decoder and what it must give: 'T' GetNextType, 'S' ReadString,
// 'O' ReadObject, 'I' ReadInt, 'B' ReadByte, 'b' ReadBool (1 or 0).
struct Read {
    char op;
    std::u16string expected;
};

// Performs one read and renders its result as text, so every kind of read compares the same way.
// An unknown op gives "?", which no expectation uses.
std::u16string Perform(DRXDecoder& decoder, char op) {
    auto number = [](int32_t v) {
        const std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    switch (op) {
    case 'T': return number(decoder.GetNextType());
    case 'S': return U(decoder.ReadString());
    case 'O': return U(decoder.ReadObject());
    case 'I': return number(decoder.ReadInt());
    case 'B': return number(decoder.ReadByte());
    case 'b': return decoder.ReadBool() ? u"1" : u"0";
    }
    return u"?";
}

// The case names show form 0 as a stream of type words and values, 1 as an object split on ~, 2 as
// a song split on #, and the unknown form 9 read like the stream. Booleans are true only for
// "true" in any capitals, and BYTE 200 reads back as the signed byte -56. Missing values read as
// empty or 0, after which the type is -1.
TEST(DRXDecoder, ReadsTypedValues) {
    struct Case {
        const char* name;
        const char16_t* text;
        int32_t type;
        std::vector<Read> reads;
    } const cases[] = {
        {"boolean in capitals", u"|BOOLEAN|TRUE", 0, {{'T', u"3"}, {'b', u"1"}}},
        {"booleans", u"|BOOLEAN|True|BOOLEAN|false|BOOLEAN|yes|BOOLEAN|",
         0,
         {{'T', u"3"}, {'b', u"1"}, {'T', u"3"}, {'b', u"0"}, {'T', u"3"}, {'b', u"0"},
          {'T', u"3"}, {'b', u"0"}}},
        {"bytes and integers", u"|BYTE|200|BYTE|-3|BYTE|127|INTEGER|123456|INTEGER|-77",
         0,
         {{'T', u"1"}, {'B', u"-56"}, {'T', u"1"}, {'B', u"-3"}, {'T', u"1"}, {'B', u"127"},
          {'T', u"2"}, {'I', u"123456"}, {'T', u"2"}, {'I', u"-77"}}},
        {"empty values keep their place", u"|STRING||BYTE|5|STRING||INTEGER|9",
         0,
         {{'T', u"0"}, {'S', u""}, {'T', u"1"}, {'B', u"5"}, {'T', u"0"}, {'S', u""},
          {'T', u"2"}, {'I', u"9"}}},
        {"short reply", u"|INTEGER", 0,
         {{'T', u"2"}, {'I', u"0"}, {'T', u"-1"}, {'S', u""}, {'b', u"0"}, {'B', u"0"}}},
        {"only a message id", u"|", 0, {{'T', u"-1"}, {'S', u""}, {'I', u"0"}}},
        {"nothing", u"", 0, {{'T', u"-1"}, {'S', u""}}},
        {"type words are exact", u"|string|x|Integer|5|VOID |x", 0,
         {{'T', u"-1"}, {'S', u"x"}, {'T', u"-1"}, {'I', u"5"}, {'T', u"-1"}}},
        {"all ten words", u"|STRING|BYTE|INTEGER|BOOLEAN|ARRAY|OBJECT|TWMSG|ERROR|ERROR_EXT|VOID",
         0,
         {{'T', u"0"}, {'T', u"1"}, {'T', u"2"}, {'T', u"3"}, {'T', u"4"}, {'T', u"5"},
          {'T', u"6"}, {'T', u"7"}, {'T', u"8"}, {'T', u"9"}, {'T', u"-1"}}},
        {"a list of objects", u"|ARRAY|STRING|2|Ana~1500~1|Bo~900~2|INTEGER|3",
         0,
         {{'T', u"4"}, {'T', u"0"}, {'I', u"2"}, {'O', u"Ana~1500~1"}, {'O', u"Bo~900~2"},
          {'T', u"2"}, {'I', u"3"}}},
        {"an object with empty fields", u"~1500~~1", 1,
         {{'S', u""}, {'I', u"1500"}, {'S', u""}, {'I', u"1"}, {'S', u""}}},
        {"a song", u"Title#Band", 2, {{'S', u"Title"}, {'S', u"Band"}, {'S', u""}}},
        {"an unknown type reads as values", u"|BYTE|1", 9, {{'T', u"1"}, {'B', u"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRXDecoder decoder;
        decoder.Decode(String(c.text), c.type);
        // Reads run in order on one decoder, so each expectation depends on the reads before it.
        for (size_t i = 0; i < c.reads.size(); ++i) {
            EXPECT_EQ(Perform(decoder, c.reads[i].op), c.reads[i].expected) << "read " << i;
        }
    }
}

// A decoder that was never given text behaves like an empty reply.
TEST(DRXDecoder, ADecoderBeforeDecodeReadsNothing) {
    DRXDecoder decoder;
    EXPECT_EQ(decoder.GetNextType(), -1);
    EXPECT_TRUE(decoder.ReadString().IsEmpty());
    EXPECT_EQ(decoder.ReadInt(), 0);
    EXPECT_FALSE(decoder.ReadBool());
}

// The cases show each character adding one decimal place. Digits count as themselves, capitals
// from A as 10 upward, and other characters as 0, with a leading minus negating the result. So 1Z
// is 1 x 10 + 35 = 45 and 5- is 50.
TEST(DRX, ParseInt) {
    struct Case {
        const char16_t* text;
        int32_t value;
    } const cases[] = {
        {u"", 0},         {u"0", 0},        {u"42", 42},     {u"-42", -42},
        {u"200", 200},    {u"A", 10},       {u"1Z", 45},     {u"x7", 7},
        {u"7x", 70},      {u"--5", -5},     {u"5-", 50},     {u"2147483647", 2147483647},
        // Longer texts wrap at 32 bits instead of overflowing.
        {u"99999999999999999999", 1661992959},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DRX::ParseInt(String(c.text)), c.value) << Ascii(c.text);
    }
}

// Adding a delimiter appends its single character to the text. Type numbers 0 to 9 map to the ten
// words in order and back again. Anything outside that range gives the ERROR word but converts to
// -1.
TEST(DRX, WordsAndDelimiters) {
    EXPECT_EQ(U(DRX::GetPrimitiveDelimiter()), u"|");
    EXPECT_EQ(U(DRX::GetObjectDelimiter()), u"~");
    EXPECT_EQ(U(DRX::GetSongTitleBandDelimiter()), u"#");
    String text(u"a");
    DRX::AddPrimitiveDelimiter(text);
    DRX::AddSongTitleBandDelimiter(text);
    EXPECT_EQ(U(text), u"a|#");
    const char16_t* const words[] = {u"STRING", u"BYTE",  u"INTEGER", u"BOOLEAN",   u"ARRAY",
                                     u"OBJECT", u"TWMSG", u"ERROR",   u"ERROR_EXT", u"VOID"};
    for (int32_t type = 0; type < 10; ++type) {
        EXPECT_EQ(U(DRX::GetTypeString(type)), words[type]);
        EXPECT_EQ(DRX::ToType(type), type);
    }
    for (int32_t outside : {-1, 10, 1000}) {
        EXPECT_EQ(U(DRX::GetTypeString(outside)), u"ERROR");
        EXPECT_EQ(DRX::ToType(outside), -1);
    }
}

// Request numbers 8 and 9, anything from 23 up and anything below 0 have no method and give
// "invalid".
TEST(DRXRequest, MethodNames) {
    struct Case {
        int32_t request;
        const char16_t* name;
    } const cases[] = {
        {0, u"loginFacebook"},          {1, u"registerFacebook"},
        {2, u"lookupFriends"},          {3, u"postOpenScoreSocial"},
        {4, u"validateName"},           {5, u"createPartySocial"},
        {6, u"selectInstrument"},       {7, u"postPartyScore"},
        {8, u"invalid"},                {9, u"invalid"},
        {10, u"getMessagesSocial"},     {11, u"deleteMsg"},
        {12, u"deleteAllMsg"},          {13, u"inviteReply"},
        {14, u"postSongScore"},         {15, u"getSocialSongRanking"},
        {16, u"getFriendsSocialSongRanking"}, {17, u"getSocialFansRanking"},
        {18, u"getFriendsSocialFansRanking"}, {19, u"filterNames"},
        {20, u"markReadMessagesSocial"}, {21, u"mtxUpdate"},
        {22, u"mtxUpdate2"},            {23, u"invalid"},
        {24, u"invalid"},               {-1, u"invalid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U(DRXRequest::GetMethodNameFromRequest(c.request)), c.name) << c.request;
    }
}

} // namespace
