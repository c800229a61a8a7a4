#include "framework/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/ObjectManager.h"

namespace {

std::u16string Text(const String& s) {
    return std::u16string(s.GetData());
}

// A stand-in package: a buffer of units that the object manager reports as owned.
struct FakePackage {
    static inline char16_t buffer[64];
    static inline int ownerQueries = 0;
    static Package* Owner() { return reinterpret_cast<Package*>(&buffer); }
    static Package* GetOwner(const void* p) {
        ++ownerQueries;
        const char16_t* u = static_cast<const char16_t*>(p);
        return (u >= buffer && u < buffer + 64) ? Owner() : nullptr;
    }
    static bool DeleteRequest(Package*, const void*) { return false; }
};

const ObjectManager::OwnershipHooks kFakeHooks = {&FakePackage::GetOwner,
                                                  &FakePackage::DeleteRequest};

class PackageText : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = ObjectManager::SetOwnershipHooks(&kFakeHooks);
        const char16_t text[] = u"packaged";
        std::memcpy(FakePackage::buffer, text, sizeof text);
        FakePackage::ownerQueries = 0;
    }
    void TearDown() override { ObjectManager::SetOwnershipHooks(previous_); }
    const ObjectManager::OwnershipHooks* previous_ = nullptr;
};

TEST(StringConstruction, CapacitiesAndNumbers) {
    EXPECT_EQ(String().GetCapacity(), 1);
    EXPECT_TRUE(String().IsEmpty());
    EXPECT_EQ(String(u"hello").GetCapacity(), 6);
    EXPECT_EQ(String(String(u"hello")).GetCapacity(), 6);

    // A source shorter than the count leaves the capacity above length + 1.
    String part(String(u"ab"), 0, 5);
    EXPECT_EQ(Text(part), u"ab");
    EXPECT_EQ(part.GetCapacity(), 6);
    EXPECT_EQ(Text(String(String(u"hello"), 1, 3)), u"ell");

    EXPECT_EQ(Text(String(0)), u"0");
    EXPECT_EQ(Text(String(-7)), u"-7");
    EXPECT_EQ(Text(String(static_cast<short>(-32768))), u"-32768");
    EXPECT_EQ(Text(String(static_cast<signed char>(-128))), u"-128");
    EXPECT_EQ(Text(String(INT32_MIN)), u"-2147483648");
    EXPECT_EQ(Text(String(static_cast<long long>(INT64_MIN))), u"-9223372036854775808");
    EXPECT_EQ(Text(String(9000000000L)), u"9000000000");
    EXPECT_EQ(Text(String::FromChar(u'x')), u"x");
    EXPECT_TRUE(String::FromChar(0).IsEmpty());

    String s(u"abc");
    s.Assign(-42);
    EXPECT_EQ(Text(s), u"-42");
}

TEST(StringGrowth, SixteenUnitSteps) {
    struct Case {
        const char16_t* start;
        const char16_t* appended;
        int32_t capacity;
    };
    const Case cases[] = {
        {u"", u"a", 16},                               // needed 2
        {u"abcdefghijklmn", u"x", 32},                 // length 14, capacity 15: needed 16
        {u"abcdefghijklmnopqrstuvwxyz", u"0123", 32},  // needed 31
        {u"abcdefghijklmnopqrstuvwxyz", u"01234", 48}, // needed 32
        {u"abc", u"", 4},                              // needed 4 fits: no growth
    };
    for (const Case& c : cases) {
        String s(c.start);
        s.AddAssign(c.appended);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << std::u16string(c.start).size();
        EXPECT_EQ(Text(s), std::u16string(c.start) + c.appended);
    }

    // One unit at a time: a new buffer only when the old one is full.
    String s;
    const char16_t* buffer = s.GetData();
    int reallocations = 0;
    for (int i = 0; i < 100; ++i) {
        s.AddAssign(u"z");
        if (s.GetData() != buffer) {
            ++reallocations;
            buffer = s.GetData();
            EXPECT_EQ(s.GetCapacity() % 16, 0);
            EXPECT_GT(s.GetCapacity(), s.GetLength() + 1);
        }
    }
    EXPECT_EQ(s.GetLength(), 100);
    EXPECT_EQ(s.GetCapacity(), 112);
    EXPECT_EQ(reallocations, 7); // 16, 32, 48, 64, 80, 96, 112

    String inserted(u"abcdefghijklmn");
    inserted.InsertCharAt(0, u'_');
    EXPECT_EQ(inserted.GetCapacity(), 32);
    EXPECT_EQ(Text(inserted), u"_abcdefghijklmn");
}

TEST(StringEditing, InsertRemoveReplace) {
    String s(u"hello");
    s.InsertCharAt(6, u'x');
    EXPECT_EQ(Text(s), u"hello");
    s.InsertCharAt(5, u'x');
    EXPECT_EQ(Text(s), u"hellox");
    s.RemoveCharAt(1, 2);
    EXPECT_EQ(Text(s), u"hlox");
    s.RemoveCharAt(2, 50); // a count past the end removes the tail only
    EXPECT_EQ(Text(s), u"hl");
    s.ReplaceCharAt(0, u'H');
    EXPECT_EQ(Text(s), u"Hl");

    struct Case {
        const char16_t* text;
        int32_t pos;
        const char16_t* with;
        int32_t count;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"hello world", 6, u"there", 5, u"hello there"},
        {u"hello world", 0, u"j", 5, u"j world"},              // shorter: tail moves down
        {u"hello world", 5, u", big", 0, u"hello, big world"}, // longer: inserted
        {u"abc", 3, u"def", 0, u"abcdef"},
        {u"abc", 1, u"XYZW", 1, u"aXYZWc"},
    };
    for (const Case& c : cases) {
        String t(c.text);
        t.ReplaceStringAt(c.pos, String(c.with), c.count);
        EXPECT_EQ(Text(t), c.result);
    }

    String self(u"ab");
    self.ReplaceStringAt(1, self, 0);
    EXPECT_EQ(Text(self), u"aabb");

    String appended(u"abc");
    appended.AddAssign(appended.GetData());
    EXPECT_EQ(Text(appended), u"abc");
    appended.AddAssign(appended.GetData() + 1); // a tail of its own text
    EXPECT_EQ(Text(appended), u"abcbc");
    EXPECT_EQ(Text(String(u"ab").Add(u"cd")), u"abcd");
    EXPECT_EQ(Text(String(u"ab") + String(u"cd")), u"abcd");
}

TEST(StringEditing, TrimAndCase) {
    struct Case {
        const char16_t* text;
        const char16_t* trimmed;
    };
    const Case cases[] = {
        {u"  \t", u""}, {u"\r\n a b \n", u"a b"}, {u"x ", u"x"}, {u" x", u"x"}, {u"", u""},
    };
    for (const Case& c : cases) {
        String s(c.text);
        s.Trim();
        EXPECT_EQ(Text(s), c.trimmed);
    }
    String untouched(u"no blanks");
    const char16_t* buffer = untouched.GetData();
    untouched.Trim();
    EXPECT_EQ(untouched.GetData(), buffer);

    const char16_t mixed[] = {u'a', u'Z', 192, 214, 215, 216, 222, 223, 224, 247, 254, 255, 0};
    String lower(mixed);
    lower.ToLower();
    const char16_t lowered[] = {u'a', u'z', 224, 246, 215, 248, 254, 223, 224, 247, 254, 255, 0};
    EXPECT_EQ(Text(lower), lowered);
    String upper(mixed);
    upper.ToUpper();
    const char16_t uppered[] = {u'A', u'Z', 192, 214, 215, 216, 222, 223, 192, 247, 222, 255, 0};
    EXPECT_EQ(Text(upper), uppered);
}

TEST(StringQueries, FindAndSubstring) {
    const String hello(u"hello");
    EXPECT_EQ(hello.FindSubstring(String(u""), 3), 0);
    EXPECT_EQ(hello.FindSubstring(String(u""), 99), 0);
    EXPECT_EQ(hello.FindSubstring(String(u""), -1), -1);
    EXPECT_EQ(hello.FindSubstring(String(u"l")), 2);
    EXPECT_EQ(hello.FindSubstring(String(u"l"), 3), 3);
    EXPECT_EQ(hello.FindSubstring(String(u"lo"), 4), -1);
    EXPECT_EQ(hello.FindSubstring(String(u"x"), 5), -1);
    EXPECT_EQ(hello.FindChar(u'l', 0), 2);
    EXPECT_EQ(hello.FindChar(u'h', 1), -1);

    EXPECT_EQ(Text(hello.Substring(2, -1)), u"llo");
    EXPECT_EQ(Text(hello.Substring(7, 2)), u"");
    EXPECT_EQ(Text(hello.Substring(1, 2)), u"el");
    EXPECT_EQ(Text(hello.Substring(3, 10)), u"lo");

    EXPECT_TRUE(hello.Equals(String(u"hello")));
    EXPECT_FALSE(hello.Equals(String(u"hell")));
    EXPECT_FALSE(hello.Equals(String(u"hellp")));
}

TEST(StringQueries, Numbers) {
    struct Case {
        const char16_t* text;
        bool isNumber;
        int32_t value;
    };
    const Case cases[] = {
        {u"", true, 0},
        {u"-", true, 0},
        {u"-12", true, -12},
        {u"1-2", false, -102},
        {u"007", true, 7},
        {u"123456789", true, 123456789},
        {u"12a", false, 12 * 10 + ('a' - '0')},
    };
    for (const Case& c : cases) {
        const String s(c.text);
        EXPECT_EQ(s.IsNumber(), c.isNumber) << Text(s).size();
        EXPECT_EQ(s.ToLong(), c.value) << Text(s).size();
    }

    struct Case64 {
        const char16_t* text;
        int64_t value;
    };
    const Case64 cases64[] = {
        {u"12345678901", 12345678901LL},
        {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN},
        {u"-12", -12},
        {u"1-2", -102},
    };
    for (const Case64& c : cases64) {
        EXPECT_EQ(String(c.text).ToLong64(), c.value);
    }
}

TEST(StringUtf8, Encoding) {
    struct Case {
        std::u16string units;
        std::vector<unsigned char> bytes; // including the 0 byte
    };
    const Case cases[] = {
        {u"", {0}},
        {u"A~", {0x41, 0x7E, 0}},
        {u"\u00e9", {0xC3, 0xA9, 0}},
        {u"\u07ff\u0800", {0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0}},
        {u"\u20ac", {0xE2, 0x82, 0xAC, 0}},
        {u"\U0001F600", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0}}, // each surrogate alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String::GetUtf8EncodedDataSize(c.units.c_str()),
                  static_cast<int32_t>(c.bytes.size()));
        std::vector<signed char> out(c.bytes.size());
        EXPECT_EQ(String::ConvertCharToUtf8(c.units.c_str(), out.data()),
                  static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::memcmp(out.data(), c.bytes.data(), c.bytes.size()), 0);
    }
}

TEST(StringUtf8, DecodingValidAndInvalid) {
    struct Case {
        std::vector<unsigned char> bytes; // without the 0 byte
        std::u16string units;
    };
    const Case cases[] = {
        {{}, u""},
        {{0x41}, u"A"},
        {{0xC3, 0xA9}, u"\u00e9"},
        {{0xE2, 0x82, 0xAC}, u"\u20ac"},
        {{0xF0, 0x9F, 0x98, 0x80, 0x41}, u"?A"}, // beyond 16 bits
        {{0x80, 0x41}, u"?A"},                   // stray continuation byte
        {{0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x42}, u"?B"},
        // Cut short by the end of the input.
        {{0xC3}, u"\ufffd"},
        {{0xE2, 0x82}, u"\ufffd"},
        {{0x41, 0xF0, 0x9F, 0x98}, u"A\ufffd"},
        {{0xFF}, u"\ufffd"},
        // Cut short by a byte that cannot continue the sequence.
        {{0xC3, 0x41}, u"\ufffdA"},
        {{0xE2, 0x41, 0x42}, u"\ufffdAB"},
        {{0xE2, 0x82, 0xC3, 0xA9}, u"\ufffd\u00e9"},
        {{0xF0, 0x41}, u"\ufffdA"},
    };
    for (const Case& c : cases) {
        // Exactly sized buffers, so that any read or write past them is caught.
        std::vector<signed char> in(c.bytes.begin(), c.bytes.end());
        in.push_back(0);
        std::vector<char16_t> out(in.size());
        const int32_t written = String::ConvertUtf8ToChar(in.data(), out.data());
        EXPECT_EQ(written, static_cast<int32_t>(c.units.size() + 1));
        EXPECT_EQ(std::u16string(out.data()), c.units);
        EXPECT_EQ(Text(String::DecodeUTF8(in.data())), c.units);
    }
}

// The decoder that widens ASCII many bytes at a time gives what the byte-by-byte one gives, on
// random mixes of ASCII runs, lead, continuation and 0 bytes (the text ends at the first 0,
// whether a 0 byte or an overlong form of it).
TEST(StringUtf8, BlockDecodingMatchesByteByByte) {
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    static const unsigned char kOdd[] = {0x80, 0xBF, 0xC0, 0xC3, 0xE2,
                                         0xF0, 0xFF, 0x00, 0xA9, 0x82};
    for (int round = 0; round < 3000; ++round) {
        std::vector<signed char> bytes;
        const int length = static_cast<int>(next() % 70);
        for (int i = 0; i < length; ++i) {
            const uint32_t r = next();
            bytes.push_back(static_cast<signed char>(r % 4 == 0 ? kOdd[(r >> 4) % sizeof kOdd]
                                                                : 'a' + (r >> 4) % 26));
        }
        bytes.push_back(0);
        std::vector<char16_t> units(bytes.size());
        String::ConvertUtf8ToChar(bytes.data(), units.data());
        ASSERT_EQ(Text(String::DecodeUTF8(bytes.data())), std::u16string(units.data()))
            << "round " << round;
    }
}

TEST(StringUtf8, RoundTrip) {
    const std::u16string text = u"Gr\u00fc\u00dfe \u20ac 100 \u65e5\u672c";
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(text.c_str()));
    String::ConvertCharToUtf8(text.c_str(), bytes.data());
    EXPECT_EQ(Text(String::DecodeUTF8(bytes.data())), text);
}

struct TaggedCase {
    const char16_t* text;
    int capacity;
    int result;
    std::vector<short> starts; // run starts and the closing entry
    std::vector<signed char> styles;
    const char16_t* after; // the text after parsing
};

TEST(StringTagged, Runs) {
    const TaggedCase cases[] = {
        {u"a<1>bc</>d", 8, 4, {0, 1, 3, 5}, {0, 1, 0, 0}, u"abcd"},
        {u"<2>abc", 8, 2, {0, 4}, {2, 0}, u"<2>abc"}, // one run keeps its tags
        {u"", 4, 2, {0, 1}, {0, 0}, u""},
        {u"<1>a<2>b</>c</>d", 8, 5, {0, 1, 2, 3, 5}, {1, 2, 1, 0, 0}, u"abcd"},
        {u"a<1></>b", 8, 3, {0, 1, 3}, {0, 0, 0}, u"ab"}, // the run stays, back in style 0
        {u"a<x>b<1", 8, 2, {0, 8}, {0, 0}, u"a<x>b<1"},   // no tags at all
        {u"a<1>b<1>c</>d</>e", 8, 4, {0, 1, 4, 6}, {0, 1, 0, 0}, u"abcde"},
    };
    for (const TaggedCase& c : cases) {
        String s(c.text);
        std::vector<short> starts(c.capacity, -1);
        std::vector<signed char> styles(c.capacity, -1);
        ASSERT_EQ(s.ParseTaggedString(starts.data(), styles.data(), c.capacity), c.result)
            << std::u16string(c.text).size();
        for (int i = 0; i < c.result; ++i) {
            EXPECT_EQ(starts[i], c.starts[i]) << i;
            EXPECT_EQ(styles[i], c.styles[i]) << i;
        }
        EXPECT_EQ(Text(s), c.after);
    }
}

TEST(StringTagged, HostileTextStaysInsideTheTables) {
    const TaggedCase cases[] = {
        // Unmatched closing tags are dropped and change no style.
        {u"</>a<1>b</></>c", 8, 4, {0, 1, 2, 4}, {0, 1, 0, 0}, u"abc"},
        {u"</></></>", 2, 2, {0, 1}, {0, 0}, u"</></></>"},
        // Nesting beyond the table: the extra levels stay text with their closings,
        // and the styles around them are still closed in order.
        {u"<1><2><3>x</></></>y", 3, 2, {0, 21}, {0, 0}, u"<1><2><3>x</></></>y"},
        {u"a<1>b<2>c</>d</>e", 5, 4, {0, 1, 10, 12}, {0, 1, 0, 0}, u"ab<2>c</>de"},
        {u"<1>a<2>b<3>c</>d</>e</>f", 6, 5, {0, 1, 10, 11, 13}, {1, 2, 1, 0, 0}, u"ab<3>c</>def"},
        // More runs than the table holds: the tags that do not fit stay text.
        {u"a<1>b<2>c", 3, 2, {0, 10}, {0, 0}, u"a<1>b<2>c"},
        // Too small a table for even one run: nothing is written.
        {u"a<1>b", 1, 0, {}, {}, u"a<1>b"},
    };
    for (const TaggedCase& c : cases) {
        String s(c.text);
        // Exactly sized heap tables, so that a write past them is caught.
        std::vector<short> starts(c.capacity, -1);
        std::vector<signed char> styles(c.capacity, -1);
        ASSERT_EQ(s.ParseTaggedString(starts.data(), styles.data(), c.capacity), c.result)
            << std::u16string(c.text).size();
        for (int i = 0; i < c.result; ++i) {
            EXPECT_EQ(starts[i], c.starts[i]) << i;
            EXPECT_EQ(styles[i], c.styles[i]) << i;
        }
        EXPECT_EQ(Text(s), c.after);
    }

    // Texts made only of tag pieces, with every small table size.
    const char16_t alphabet[] = u"<>/1a9";
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int length = round % 24;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % 6];
        }
        const int capacity = 2 + round % 5;
        String s(text.c_str());
        std::vector<short> starts(capacity);
        std::vector<signed char> styles(capacity);
        const int result = s.ParseTaggedString(starts.data(), styles.data(), capacity);
        ASSERT_GE(result, 2);
        ASSERT_LE(result, capacity);
    }
}

TEST_F(PackageText, GrowthCopiesOutAndNeverFrees) {
    String s;
    s.UsePackageText(FakePackage::buffer);
    EXPECT_EQ(s.GetCapacity(), String::kPackageCapacity);
    EXPECT_EQ(Text(s), u"packaged");
    EXPECT_GT(FakePackage::ownerQueries, 0); // the default buffer's release asked first

    // Editing in place writes where the text lies.
    s.ReplaceCharAt(0, u'P');
    EXPECT_EQ(FakePackage::buffer[0], u'P');

    // The first growth copies the text to the heap and leaves the package text alone.
    const int queriesBefore = FakePackage::ownerQueries;
    s.AddAssign(u"!");
    EXPECT_EQ(Text(s), u"Packaged!");
    EXPECT_EQ(s.GetCapacity(), 16);
    EXPECT_NE(s.GetData(), FakePackage::buffer);
    EXPECT_EQ(std::u16string(FakePackage::buffer), u"Packaged");
    EXPECT_EQ(FakePackage::ownerQueries, queriesBefore + 1);

    // Even an insertion that would fit in length + 1 units copies out.
    String t;
    t.UsePackageText(FakePackage::buffer);
    t.InsertCharAt(0, u'>');
    EXPECT_EQ(Text(t), u">Packaged");
    EXPECT_NE(t.GetData(), FakePackage::buffer);

    // Assigning over, and destroying, a package-backed string frees nothing.
    {
        String u;
        u.UsePackageText(FakePackage::buffer);
        const int queries = FakePackage::ownerQueries;
        u.Assign(u"replaced");
        EXPECT_EQ(FakePackage::ownerQueries, queries + 1);
        u.UsePackageText(FakePackage::buffer);
    }
    EXPECT_EQ(std::u16string(FakePackage::buffer), u"Packaged");
}

} // namespace
