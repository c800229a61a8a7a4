/*
 * Tests the JSON tree, its lenient parser and its tab-indented writer, comparing trees through
 * Describe's compact text form. Parse wraps the parser's raw pointer in a unique_ptr so that each
 * tree is freed. Write starts from a non-empty string, and the expected outputs show that the
 * writer replaces its output instead of appending. Cases cover malformed input, escapes, number
 * rounding, nesting limits, streaming one member's arrays to a sink, member order and replacement,
 * string copies and exact output.
 */
#include "framework/BlJson.h"
#include "framework/BlJsonParser.h"
#include "framework/BlJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Copies every UTF-16 unit so that values can be compared as std::u16string.
std::u16string Units(const BlString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += s.GetCharAt(i);
    }
    return out;
}

// Replaces every unit above ASCII with '?'. It is used only for descriptions and failure messages.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

// A compact description of a tree: n, t, f, numbers as %g, strings in single
// quotes, [a,b], {k:v}; "-" for no tree.
std::string Describe(const BlJsonElement* e) {
    if (e == nullptr) {
        return "-";
    }
    switch (e->GetType()) {
    case BlJsonElement::kNull:
        return "n";
    case BlJsonElement::kBoolean:
        return static_cast<const BlJsonBoolean*>(e)->GetValue() ? "t" : "f";
    case BlJsonElement::kNumber: {
        char text[64];
        // %g prints at most six significant digits, so exact values are checked in other tests,
        // not here.
        std::snprintf(text, sizeof text, "%g", static_cast<const BlJsonNumber*>(e)->GetValue());
        return text;
    }
    case BlJsonElement::kString:
        return "'" + Narrow(Units(static_cast<const BlJsonString*>(e)->GetValue())) + "'";
    case BlJsonElement::kArray: {
        const auto* a = static_cast<const BlJsonArray*>(e);
        std::string out = "[";
        for (int32_t i = 0; i < a->GetSize(); ++i) {
            // Also checks that every child's parent pointer is the container holding it.
            EXPECT_EQ(a->GetElementAt(i)->GetParentElement(), e);
            out += (i ? "," : "") + Describe(a->GetElementAt(i));
        }
        return out + "]";
    }
    case BlJsonElement::kObject: {
        const auto* o = static_cast<const BlJsonObject*>(e);
        std::string out = "{";
        for (int32_t i = 0; i < o->GetMemberCount(); ++i) {
            EXPECT_EQ(o->GetMemberElementAt(i)->GetParentElement(), e);
            out += (i ? "," : "") + Narrow(Units(o->GetMemberNameAt(i))) + ":" +
                   Describe(o->GetMemberElementAt(i));
        }
        return out + "}";
    }
    }
    return "?";
}

std::unique_ptr<BlJsonElement> Parse(const char16_t* text) {
    return std::unique_ptr<BlJsonElement>(BlJsonParser::Parse(BlString(text)));
}

std::u16string Write(const BlJsonElement* e) {
    BlString out(u"previous content");
    BlJsonWriter().Write(e, out);
    return Units(out);
}

TEST(JsonParser, LenientReading) {
    // Each case pairs an input with its expected description, where "-" means Parse returned null.
    // The cases show these rules: unclosed arrays and strings are closed at the end of the text,
    // but an unclosed object gives no tree. A trailing comma is accepted. An array stops at its
    // first bad element and keeps the elements before it. A number with extra dots or signs reads
    // as 0. A repeated name keeps its last value. Only the first value in the text is read.
    const struct {
        const char16_t* text;
        const char* tree;
    } cases[] = {
        // Well-formed values.
        {u"[]", "[]"},
        {u"{}", "{}"},
        {u" 7 ", "7"},
        {u"null", "n"},
        {u"\t[null , true,false]\n", "[n,t,f]"},
        {u"{\"a\":1,\"b\":[true,\"x\"]}", "{a:1,b:[t,'x']}"},
        {u"[1.25, -.5, .5, -0, 100, 0.05]", "[1.25,-0.5,0.5,-0,100,0.05]"},
        {u"[1e3, 2.5E-1, -1.5e+2, +4]", "[1000,0.25,-150,4]"},
        // No tree.
        {u"", "-"},
        {u" \t\r\n", "-"},
        {u"x", "-"},
        {u"]", "-"},
        {u"nul", "-"},
        // Values missing or kept by the lenient rules.
        {u"nullx", "-"},
        {u"[nullx]", "[]"},
        {u"[truex]", "[t]"},
        {u"truex", "t"},
        {u"1.2.3", "0"},
        {u"[1.2.3]", "[0]"},
        {u"-x", "0"},
        {u"--5", "0"},
        {u"-.5", "-0.5"},
        {u"\"abc", "'abc'"},
        // Arrays.
        {u"[1,2", "[1,2]"},
        {u"[1,]", "[1]"},
        {u"[1 2]", "[1]"},
        {u"[1,x,3]", "[1]"},
        {u"[[1,[2", "[[1,[2]]]"},
        // Objects.
        {u"{\"a\":1,}", "{a:1}"},
        {u"{\"a\":1", "-"},
        {u"{\"a\" 1}", "-"},
        {u"{\"a\":}", "{}"},
        {u"{\"a\"}", "{}"},
        {u"{\"a\":1,\"b\"}", "{a:1}"},
        {u"{a:1}", "-"},
        {u"[{\"a\":1]", "[]"},
        {u"{\"a\":1,\"a\":2}", "{a:2}"},
        // Text after the first value is ignored.
        {u"[1] [2]", "[1]"},
        {u"{} garbage", "{}"},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(c.text);
        EXPECT_EQ(Describe(tree.get()), c.tree) << Narrow(c.text);
    }
}

// The elements of a top-level member's arrays handed to a sink are those the array holds when
// the whole tree is built (malformed texts included), and the tree keeps the array empty; an
// array of that name deeper down is built as usual.
TEST(JsonParser, ElementsOfAMembersArraysGoToTheSink) {
    // Records "|" at the start of each streamed array, then each element's description followed by
    // ";".
    struct Sink : BlJsonParser::ElementSink {
        std::string seen;
        void BeginArray() override { seen += "|"; }
        void Element(const BlJsonElement& element) override { seen += Describe(&element) + ";"; }
    };
    // Only a member named "a" (case-sensitive) directly in the top-level object is streamed. Each
    // array of a repeated "a" is streamed. A failure partway through leaves whatever the sink
    // already received, while the tree is null.
    const struct {
        const char16_t* text;
        const char* streamed;
        const char* tree;
    } cases[] = {
        {u"{\"a\":[1,{\"b\":[2]},\"x\"],\"c\":0}", "|1;{b:[2]};'x';", "{a:[],c:0}"},
        {u"{\"a\":[1],\"a\":[2,3]}", "|1;|2;3;", "{a:[]}"},
        {u"{\"a\":[1,2", "|1;2;", "-"},
        {u"{\"a\":[1,,2]}", "|1;", "-"},
        {u"{\"b\":{\"a\":[1]},\"a\":5}", "", "{b:{a:[1]},a:5}"},
        {u"[{\"a\":[1]}]", "", "[{a:[1]}]"},
        {u"{\"A\":[1]}", "", "{A:[1]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        Sink sink;
        std::unique_ptr<BlJsonElement> tree(BlJsonParser::Parse(BlString(c.text), u"a", sink));
        EXPECT_EQ(sink.seen, c.streamed);
        EXPECT_EQ(Describe(tree.get()), c.tree);
    }
}

TEST(JsonParser, StringEscapes) {
    const struct {
        const char16_t* text;
        const char16_t* value;
    } cases[] = {
        {u"\"a\\u0041\"", u"a\\u0041"}, // \u stays undecoded
        {u"\"\\\"\\/\\\\\"", u"\"/\\"},
        {u"\"\\b\\f\\n\\r\\t\"", u"\b\f\n\r\t"},
        {u"\"\\q\"", u"\\q"},
        {u"\"ab\\", u"ab\\"}, // a backslash at the very end
        {u"\"caf\u00e9 \u266b\"", u"caf\u00e9 \u266b"},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(c.text);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->GetType(), BlJsonElement::kString);
        EXPECT_EQ(Units(static_cast<BlJsonString*>(tree.get())->GetValue()), c.value);
    }
}

// Values are compared exactly, so the parser must round correctly. An exponent past the double
// range gives plus or minus HUGE_VAL, and a tiny one gives 0.
TEST(JsonParser, NumbersAreCorrectlyRounded) {
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"0.1", 0.1},
        {u"123456789012345678901234567890", 1.2345678901234568e29},
        {u"0.000000000000000000000000000001", 1e-30},
        {u"1e400", HUGE_VAL},
        {u"-1e400", -HUGE_VAL},
        {u"1e-400", 0.0},
        {u"3.141592653589793", 3.141592653589793},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(c.text);
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->GetType(), BlJsonElement::kNumber);
        EXPECT_EQ(static_cast<BlJsonNumber*>(tree.get())->GetValue(), c.value) << Narrow(c.text);
    }
}

TEST(JsonParser, DeepNestingIsCutAtTheLimit) {
    // 100000 unclosed '[' build a chain of nested arrays cut at kDefaultMaxDepth. The loop follows
    // the first element down and counts the levels.
    std::u16string deep(100000, u'[');
    const auto tree = Parse(deep.c_str());
    ASSERT_NE(tree, nullptr);
    int depth = 0;
    for (const BlJsonElement* e = tree.get(); e != nullptr; ++depth) {
        const auto* a = static_cast<const BlJsonArray*>(e);
        e = a->GetElementAt(0);
    }
    EXPECT_EQ(depth, BlJsonParser::kDefaultMaxDepth);

    std::u16string objects;
    for (int i = 0; i < 50000; ++i) {
        objects += u"{\"k\":";
    }
    // Unlike the arrays, the deeply nested unclosed objects give no tree at all.
    EXPECT_EQ(Parse(objects.c_str()), nullptr);

    // Within a smaller limit: the container that would go deeper is not read.
    std::unique_ptr<BlJsonElement> limited(BlJsonParser::Parse(BlString(u"[1,[2,[3]],4]"), 2));
    EXPECT_EQ(Describe(limited.get()), "[1,[2]]");
}

// Setting an existing name replaces the value where it stands, so "a" stays first. FindMember is
// case-sensitive.
TEST(JsonObject, SetMemberTwiceKeepsThePlaceAndTheSecondValue) {
    BlJsonObject object;
    object.SetMember(BlString(u"a"), new BlJsonNumber(1));
    object.SetMember(BlString(u"b"), new BlJsonNumber(2));
    object.SetMember(BlString(u"a"), new BlJsonString(BlString(u"x"))); // the 1 is deleted
    EXPECT_EQ(Describe(&object), "{a:'x',b:2}");
    EXPECT_EQ(Describe(object.FindMember(BlString(u"b"))), "2");
    EXPECT_EQ(object.FindMember(BlString(u"B")), nullptr);
    EXPECT_EQ(object.GetMemberCount(), 2);

    BlJsonMember member(BlString(u"m"), new BlJsonNull());
    BlJsonElement* same = member.GetValue();
    // Passing the element the member already holds keeps that element in place.
    member.SetValue(same); // setting the very element keeps it
    EXPECT_EQ(member.GetValue(), same);

    BlJsonArray array;
    EXPECT_TRUE(array.IsEmpty());
    // An index past the end gives null.
    EXPECT_EQ(array.GetElementAt(0), nullptr);
}

// Objects with many members (found through an index) behave as small ones: the order of
// first appearance, the last value of a repeated name, lookups by name.
TEST(JsonObject, ManyMembersKeepOrderAndLastValues) {
    // Builds 3500 members from 3000 distinct names. From i = 3000 on, (i*7) % 3000 repeats earlier
    // names; for example, i = 3000 gives m0 the value 3000.
    std::u16string text = u"{";
    const int names = 3000;
    for (int i = 0; i < names + 500; ++i) {
        const int name = i < names ? i : (i * 7) % names; // the last 500 repeat earlier names
        const std::string member = "\"m" + std::to_string(name) + "\":" + std::to_string(i) + ",";
        text.append(member.begin(), member.end());
    }
    // Turns the final comma into the closing brace.
    text.back() = u'}';
    std::unique_ptr<BlJsonElement> tree(BlJsonParser::Parse(BlString(text.c_str())));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetType(), BlJsonElement::kObject);
    auto* object = static_cast<BlJsonObject*>(tree.get());
    ASSERT_EQ(object->GetMemberCount(), names);
    // Replays the same name sequence to get the last value each name receives.
    std::vector<int> last(names);
    for (int i = 0; i < names + 500; ++i) {
        last[i < names ? i : (i * 7) % names] = i;
    }
    for (int i = 0; i < names; ++i) {
        const std::string expected = "m" + std::to_string(i);
        EXPECT_EQ(Units(object->GetMemberNameAt(i)),
                  std::u16string(expected.begin(), expected.end()));
        const BlJsonElement* value = object->FindMember(object->GetMemberNameAt(i));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(static_cast<const BlJsonNumber*>(value)->GetValue(), last[i]);
    }
    // Names run from m0 to m2999, so m3000 never appears.
    EXPECT_EQ(object->FindMember(BlString(u"m3000")), nullptr);
}

// The element keeps its own copy: appending to the source or truncating a string read from it
// leaves the element unchanged.
TEST(JsonString, CopiesStayIsolated) {
    BlString name(u"abc");
    BlJsonString element(name);
    name.Append(u'd');
    EXPECT_EQ(Units(element.GetValue()), u"abc");
    BlString read = element.GetValue();
    read.SetLength(1);
    EXPECT_EQ(Units(element.GetValue()), u"abc");
    element.SetValue(BlString(u"zz"));
    EXPECT_EQ(element.GetLength(), 2);
    EXPECT_EQ(element.GetCharAt(1), u'z');
    EXPECT_EQ(Units(read), u"a");
}

TEST(JsonWriter, ByteForByte) {
    const struct {
        const char16_t* text;
        const char16_t* written;
    } cases[] = {
        {u"{\"a\":1,\"b\":[true,\"x\"]}",
         u"{\n\t\"a\" : 1,\n\t\"b\" : [\n\t\ttrue,\n\t\t\"x\"\n\t]\n}"},
        {u"{\"k\":[]}", u"{\n\t\"k\" : []\n}"},
        {u"{\"k\":{}}", u"{\n\t\"k\" : {}\n}"},
        {u"[]", u"[]"},
        {u"{}", u"{}"},
        {u"null", u"null"},
        {u"false", u"false"},
        {u"[0.5,-0.5,3,12.25,0.05,100,-0]",
         u"[\n\t0.5,\n\t-0.5,\n\t3,\n\t12.25,\n\t0.05,\n\t100,\n\t0\n]"},
        {u"\"a\\u0041\"", u"\"a\\\\u0041\""},
        {u"\"\\t\\\"\"", u"\"\\t\\\"\""},
        {u"\"\\b\\f\\n\\r/\\\\\u00e9\"", u"\"\\b\\f\\n\\r/\\\\\u00e9\""},
        {u"[[[1]]]", u"[\n\t[\n\t\t[\n\t\t\t1\n\t\t]\n\t]\n]"},
        {u"{\"q\\\"\":null}", u"{\n\t\"q\\\"\" : null\n}"},
    };
    for (const auto& c : cases) {
        const auto tree = Parse(c.text);
        ASSERT_NE(tree, nullptr) << Narrow(c.text);
        EXPECT_EQ(Write(tree.get()), c.written) << Narrow(c.text);
    }
    // Whole numbers are written as the number text of the base library gives them, wherever
    // the writer's own way of writing them stops.
    for (const double value : {0.0, -0.0, 7.0, -7.0, 123456789012345.0, -999999999999999.0, 1e15,
                               -1e15, 4503599627370497.0, 1e300, 2.5}) {
        char text[BlString::kNumberTextSize];
        const int32_t length = BlString::NumberText(value, text);
        BlJsonNumber number(value);
        EXPECT_EQ(Narrow(Write(&number)), std::string(text, static_cast<size_t>(length))) << value;
    }
    // NaN is written as "NaN", a null element writes nothing, and a member set to null is written
    // as null.
    BlJsonNumber nan(NAN);
    EXPECT_EQ(Write(&nan), u"NaN");
    EXPECT_EQ(Write(nullptr), u"");
    BlJsonObject unset;
    unset.SetMember(BlString(u"v"), nullptr);
    EXPECT_EQ(Write(&unset), u"{\n\t\"v\" : null\n}");
}

// Builds 300 events whose names contain a quote and a line feed. The output starts with a small
// reserved capacity and must grow. The written text is parsed back to an equal tree, and writing
// that tree again with the same writer gives identical text.
TEST(JsonWriter, ReservedOutputAndRoundTrip) {
    BlJsonObject root;
    auto* events = new BlJsonArray();
    for (int i = 0; i < 300; ++i) {
        auto* event = new BlJsonObject();
        event->SetMember(BlString(u"id"), new BlJsonNumber(i));
        event->SetMember(BlString(u"name"), new BlJsonString(BlString(u"tap \"x\"\n")));
        event->SetMember(BlString(u"ratio"), new BlJsonNumber(i / 8.0));
        events->Append(event);
    }
    root.SetMember(BlString(u"events"), events);

    BlString out;
    out.EnsureCapacity(64);
    BlJsonWriter writer;
    writer.Write(&root, out);
    const auto again = std::unique_ptr<BlJsonElement>(BlJsonParser::Parse(out));
    EXPECT_EQ(Describe(again.get()), Describe(&root));
    BlString second;
    writer.Write(again.get(), second);
    EXPECT_TRUE(second.Equals(out));
}

} // namespace
