// The game server's request line: the fields in their places whatever the values hold,
// and the strict percent-encoding of the URI that carries it.
#include "online/DRXRequestLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "online/DRXParams.h"
#include "online/DRXRequest.h"

namespace {

// Copies the String's characters up to the first zero unit, so results compare directly with u""
// literals.
std::u16string U(const String& s) {
    return std::u16string(s.GetData());
}

// Starts with one empty field and opens a new one at each delimiter, so the text after a trailing
// delimiter counts as a final empty field: "a||b|" gives "a", "", "b", "".
std::vector<std::u16string> Split(const std::u16string& line, char16_t delimiter) {
    std::vector<std::u16string> fields(1);
    for (char16_t c : line) {
        if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// AddField(42) writes "42|", and Build joins the counter, the three codes, the kind's method name
// and the parameters with "|"; MakeURI leaves the prefix as given and encodes only the line, each
// "|" as lowercase %7c.
TEST(DRXRequestLine, FieldsAndEncoding) {
    const String params = DRXParams().AddField(42).GetText();
    const String line = DRXRequestLine::Build(0, String(u"P"), String(u"Q"), String(u"R"),
                                              DRXRequest::kGetSocialFansRanking, params);
    EXPECT_EQ(U(line), u"0|P|Q|R|getSocialFansRanking|42|");
    EXPECT_EQ(U(DRXRequestLine::MakeURI(String(u"/drx/servlet?q="), line)),
              u"/drx/servlet?q=0%7cP%7cQ%7cR%7cgetSocialFansRanking%7c42%7c");

    // The counter is decimal; a "|" in a configured code cannot add a field.
    const String coded = DRXRequestLine::Build(1234, String(u"A|B"), String(u"id"), String(u"|"),
                                               DRXRequest::kDeleteMsg, String(u"x"));
    // Bars are dropped from the codes, so "A|B" becomes "AB" and the code "|" becomes empty,
    // leaving two bars side by side; the parameters "x" are appended as given, with no delimiter
    // added after them.
    EXPECT_EQ(U(coded), u"1234|AB|id||deleteMsg|x");
}

// In these cases only ASCII letters, digits and !'()*-._ pass unchanged; every other character,
// "~" and "%" included, becomes the percent-encoded bytes of its UTF-8 form in lowercase hex, so é
// is %c3%a9 and the CJK character takes three bytes.
TEST(DRXRequestLine, StrictEncodingOfEveryCharacter) {
    struct Case {
        const char16_t* text;
        const char16_t* encoded;
    } const cases[] = {
        {u"Hit#Band", u"Hit%23Band"},
        {u"a~1~2", u"a%7e1%7e2"},
        {u"STRING, 1, 2", u"STRING%2c%201%2c%202"},
        {u"Ana:7", u"Ana%3a7"},
        {u"caf\u00e9 \u4e00", u"caf%c3%a9%20%e4%b8%80"},
        {u"AZaz09!'()*-._", u"AZaz09!'()*-._"},
        {u"$&+/;=?@%\r\n", u"%24%26%2b%2f%3b%3d%3f%40%25%0d%0a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U(DRXRequestLine::MakeURI(String(u"/s/"), String(c.text))),
                  u"/s/" + std::u16string(c.encoded));
    }
}

// AddField writes a value and then "|", with any "|" removed from the value; AddValue writes
// without a delimiter, so "||b" after "a|" gives "a|b". Lists start with STRING and add ", " and
// an element per entry, each element losing the list's delimiter characters; pairs are written as
// name:value.
TEST(DRXParams, ValuesFromOutsideCannotMoveFields) {
    struct Case {
        const char* name;
        std::function<void(DRXParams&)> build;
        const char16_t* text;
    } const cases[] = {
        {"field", [](DRXParams& p) { p.AddField(String(u"Ana|Bo")); }, u"AnaBo|"},
        {"value", [](DRXParams& p) { p.AddField(String(u"a")).AddValue(String(u"||b")); }, u"a|b"},
        {"numbers and flags",
         [](DRXParams& p) { p.AddField(-1).AddField(int64_t{7000000000}).AddFlagValue(false); },
         u"-1|7000000000|false"},
        {"flag field", [](DRXParams& p) { p.AddFlagField(true).AddValue(3); }, u"true|3"},
        // A "#" inside a title stays: the title and band field then holds two.
        {"song", [](DRXParams& p) { p.AddSongField(String(u"Hit#Song|"), String(u"Ba|nd")); },
         u"Hit#Song#Band|"},
        {"empty list", [](DRXParams& p) { p.AddField(42).AddList({}); }, u"42|STRING"},
        {"list",
         [](DRXParams& p) {
             p.AddList({String(u"1"), String(u"2")});
         },
         u"STRING, 1, 2"},
        {"list elements lose the list's delimiters",
         [](DRXParams& p) {
             p.AddList({String(u"a, b"), String(u"c:d|e"), String(u",: x")});
         },
         u"STRING, ab, cde, x"},
        {"pairs",
         [](DRXParams& p) {
             p.AddPairList({{String(u"Ana:x"), String(u"7")}, {String(u"Bo, |"), String(u"8")}});
         },
         u"STRING, Anax:7, Bo:8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRXParams params;
        c.build(params);
        EXPECT_EQ(U(params.GetText()), c.text);
    }
}

TEST(DRXParams, ANameWithDelimitersKeepsEveryFieldInPlace) {
    // The parameters of a score post: account, name, song, pack, song id, instrument,
    // score and fans, each followed by the delimiter.
    const String params = DRXParams()
                              .AddField(42)
                              .AddField(String(u"Evil|99|true|"))
                              .AddSongField(String(u"Title"), String(u"Band"))
                              .AddField(-1)
                              .AddField(5)
                              .AddField(2)
                              .AddField(1000)
                              .AddField(7)
                              .GetText();
    const String line = DRXRequestLine::Build(3, String(u"P"), String(u"Q"), String(u"R"),
                                              DRXRequest::kPostOpenScoreSocial, params);
    // Splitting on "|" would give extra fields if the name's bars survived; fourteen fields means
    // the counter, the codes, the method and the eight parameters stayed aligned.
    const std::vector<std::u16string> fields = Split(U(line), u'|');
    // Counter, three codes and method, eight parameters, and the empty text after the
    // trailing delimiter.
    ASSERT_EQ(fields.size(), 5u + 8u + 1u);
    EXPECT_EQ(fields[4], u"postOpenScoreSocial");
    EXPECT_EQ(fields[5], u"42");
    // The name "Evil|99|true|" reaches the line as one field, so it cannot pose as song, score or
    // flag values.
    EXPECT_EQ(fields[6], u"Evil99true");
    EXPECT_EQ(fields[7], u"Title#Band");
    EXPECT_EQ(fields[12], u"7");
    EXPECT_EQ(fields[13], u"");
}

} // namespace
