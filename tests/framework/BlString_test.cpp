/*
 * Exercises BlString's shared buffers, assignment, comparison, number formatting and appends of
 * its own text, along with the small helpers BlMath::Pow, BlArray::Copy, BlCharacter::IsWhiteSpace
 * and BlVector. Copies share one buffer until one of them changes, and each check confirms that
 * the change reaches only the string that made it. Units reads a string through GetLength and
 * GetCharAt, so the comparisons see only the units inside the length.
 */
#include "framework/BlString.h"
#include "framework/BlVector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Reading unit by unit, not through GetUnits, keeps any storage past the length out of every
// comparison.
std::u16string Units(const BlString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += s.GetCharAt(i);
    }
    return out;
}

TEST(BlString, CopyThenAppendLeavesTheOriginalAlone) {
    BlString a(u"abc");
    BlString b(a);
    // Equal pointers mean the copy took no new storage, so the Append below must copy before it
    // writes, or a would read "abcd".
    EXPECT_EQ(a.GetUnits(), b.GetUnits()); // shared until one changes
    b.Append(u'd');
    EXPECT_EQ(Units(a), u"abc");
    EXPECT_EQ(Units(b), u"abcd");

    BlString c;
    c.Assign(a);
    // SetLength is also a change to a buffer that is still shared with a; shrinking in place would
    // cut a down to "a".
    c.SetLength(1);
    EXPECT_EQ(Units(a), u"abc");
    EXPECT_EQ(Units(c), u"a");

    BlString d(a);
    // EnsureCapacity on a shared buffer gives d storage of its own, so the three appended units
    // never reach a.
    d.EnsureCapacity(100);
    d.Append(u"xyz");
    EXPECT_EQ(Units(a), u"abc");
    EXPECT_EQ(Units(d), u"abcxyz");
}

TEST(BlString, AssignRules) {
    BlString a(u"hello");
    const char16_t* storage = a.GetUnits();
    // Assigning a string to itself keeps both its text and its storage pointer.
    a.Assign(a);
    EXPECT_EQ(Units(a), u"hello");
    EXPECT_EQ(a.GetUnits(), storage);

    // An empty string assigned to an unshared buffer keeps the storage.
    a.Assign(BlString());
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetUnits(), storage);
    // ... and a large enough unshared buffer is reused for the next text.
    BlString other(u"hi");
    a.Assign(other);
    EXPECT_EQ(Units(a), u"hi");
    EXPECT_EQ(a.GetUnits(), storage);
    // After this Append, a still reads "hi", so the assignment copied the units into a's own
    // storage instead of sharing other's.
    other.Append(u'!');
    EXPECT_EQ(Units(a), u"hi");

    // A buffer too small is given up for other's, which is then shared.
    BlString small(u"x");
    small.Assign(BlString(u"longer text"));
    EXPECT_EQ(Units(small), u"longer text");
}

TEST(BlString, EqualsAndFind) {
    BlString empty;
    BlString emptied(u"abc");
    emptied.SetLength(0);
    EXPECT_TRUE(empty.Equals(emptied));
    EXPECT_TRUE(emptied.Equals(empty));
    EXPECT_TRUE(BlString(u"abc").Equals(BlString(u"abc")));
    EXPECT_FALSE(BlString(u"abc").Equals(BlString(u"abd")));
    EXPECT_FALSE(BlString(u"abc").Equals(BlString(u"ab")));
    EXPECT_EQ(BlString(u"abcb").Find(u'b'), 1);
    EXPECT_EQ(BlString(u"abc").Find(u'z'), -1);
    EXPECT_EQ(BlString().Find(u'a'), -1);
}

TEST(BlString, ConstructorsFromTextAndRanges) {
    // A null pointer gives an empty string of length 0.
    EXPECT_EQ(BlString(static_cast<const char16_t*>(nullptr)).GetLength(), 0);
    // The arguments are text, start and count: start 2 and count 3 of "abcdef" give "cde".
    EXPECT_EQ(Units(BlString(u"abcdef", 2, 3)), u"cde");
    BlString padded(u"ab");
    // Growing the length pads with spaces, so "ab" at length 4 becomes "ab" followed by two
    // spaces.
    padded.SetLength(4);
    EXPECT_EQ(Units(padded), u"ab  ");
    BlUtf16Array array = BlString(u"xyz").ToUtf16();
    EXPECT_EQ(std::u16string(array.GetData()), u"xyz");
    BlUtf16Array copy = array; // shares the data
    EXPECT_EQ(copy.GetData(), array.GetData());
    // Even an empty string converts to an array whose element 0 is a terminating zero.
    EXPECT_EQ(BlString().ToUtf16().GetData()[0], 0);
}

TEST(BlString, NumberTexts) {
    // LLONG_MIN prints in full, even though its magnitude does not fit in a long long.
    EXPECT_EQ(Units(BlString(LLONG_MIN)), u"-9223372036854775808");
    EXPECT_EQ(Units(BlString(-7)), u"-7");
    EXPECT_EQ(Units(BlString(0)), u"0");
    EXPECT_EQ(Units(BlString(true)), u"True");
    EXPECT_EQ(Units(BlString(false)), u"False");

    // Doubles drop the zero before the point (0.5 gives ".5"), drop a zero fraction (3.0 gives
    // "3"), print -0.0 as "0", write 1e20 in full with no exponent, keep 16 digits for 1/3, and
    // spell out NaN and Infinity.
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.5, u".5"},
        {-0.5, u"-.5"},
        {0.05, u".05"},
        {12.25, u"12.25"},
        {3.0, u"3"},
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.5e9, u"1500000000"},
        {-250.0, u"-250"},
        {NAN, u"NaN"},
        {1e20, u"100000000000000000000"},
        {1.0 / 3.0, u".3333333333333333"},
        {INFINITY, u"Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Units(BlString(c.value)), c.text) << c.value;
    }
    BlString s(u"n=");
    // Appending a number formats it the same way the constructors do, so 42 and 2.5 add "42" and
    // "2.5".
    s.Append(42);
    s.Append(u',');
    s.Append(2.5);
    EXPECT_EQ(Units(s), u"n=42,2.5");
}

TEST(BlString, AppendingItselfAndItsOwnUnits) {
    BlString s(u"ab");
    // The source of this Append is the string being grown, and all four units still come out
    // right.
    s.Append(s);
    EXPECT_EQ(Units(s), u"abab");
    // The pointer leads into s's own storage, which growth may replace, yet the two units "b" and
    // "a" are copied correctly.
    s.Append(s.GetUnits() + 1, 2); // units inside the string's own storage
    EXPECT_EQ(Units(s), u"ababba");
    BlString shared(s);
    // shared and s hold one buffer here, so this Append has to separate them, and s keeps its six
    // units.
    shared.Append(s);
    EXPECT_EQ(Units(shared), u"ababbaababba");
    EXPECT_EQ(Units(s), u"ababba");
}

TEST(BlString, LongAppendsKeepEveryUnit) {
    BlString s;
    std::u16string expected;
    // 20000 single appends take the storage through many regrowths, and comparing every unit shows
    // that none is lost or moved.
    for (int i = 0; i < 20000; ++i) {
        const char16_t c = static_cast<char16_t>(u'a' + i % 26);
        s.Append(c);
        expected += c;
    }
    EXPECT_EQ(Units(s), expected);
}

TEST(BlStringBuffer, ImmutableBufferLeavesItsStorageAlone) {
    static const char16_t fixed[] = u"const";
    // A buffer built over caller-owned constant units reports itself as not mutable, and SetCharAt
    // and EnsureCapacity leave its text unchanged.
    auto* buffer = new BlStringBufferUtf16(fixed, 5);
    EXPECT_FALSE(buffer->IsMutable());
    EXPECT_EQ(buffer->GetEncoding(), BlString::ENC_UTF16BE);
    EXPECT_EQ(buffer->GetCharAt(4), u't');
    buffer->SetCharAt(0, u'x');
    buffer->EnsureCapacity(50);
    EXPECT_EQ(buffer->GetCharAt(0), u'c');
    // AddRef raises the count to two, which makes the buffer shared; the two RemoveRef calls below
    // bring the count back down to zero.
    buffer->AddRef();
    EXPECT_TRUE(buffer->IsShared());
    buffer->RemoveRef();
    buffer->RemoveRef(); // the last reference: deleted, storage not freed
    EXPECT_EQ(fixed[0], u'c');
}

TEST(BlMath, Pow) {
    // Pow(0, 0) is 0 here, not 1; any negative exponent gives 0, and results wrap in 32 bits.
    EXPECT_EQ(BlMath::Pow(0, 0), 0);
    EXPECT_EQ(BlMath::Pow(2, 10), 1024);
    EXPECT_EQ(BlMath::Pow(10, -1), 0);
    EXPECT_EQ(BlMath::Pow(7, 0), 1);
    EXPECT_EQ(BlMath::Pow(-3, 3), -27);
    EXPECT_EQ(BlMath::Pow(2, 32), 0); // wraps in 32 bits
}

TEST(BlArray, CopyHandlesOverlap) {
    char16_t units[] = u"abcdef";
    // Four units from index 0 go to index 2 of the same array; the result "ababcd" shows that the
    // source is read as it was before the copy began.
    BlArray::Copy(units, 0, units, 2, 4);
    EXPECT_EQ(std::u16string(units), u"ababcd");
}

TEST(BlCharacter, WhiteSpace) {
    // Only tab, newline, carriage return and space count as white space; vertical tab, form feed
    // and the no-break space 0xA0 do not.
    for (char16_t c : {u'\t', u'\n', u'\r', u' '}) {
        EXPECT_TRUE(BlCharacter::IsWhiteSpace(c));
    }
    for (char16_t c : {u'\v', u'\f', u'a', char16_t(0xA0)}) {
        EXPECT_FALSE(BlCharacter::IsWhiteSpace(c));
    }
}

TEST(BlVector, StepZeroIgnoresAppendsWhenFull) {
    int a = 0, b = 0, c = 0;
    // With a step of 0 the vector stays at its first capacity of 2, so the third Append returns
    // false and the size stays at 2.
    BlVector v(2, 0);
    EXPECT_TRUE(v.Append(&a));
    EXPECT_TRUE(v.Append(&b));
    EXPECT_FALSE(v.Append(&c));
    EXPECT_EQ(v.GetSize(), 2);
    // GetAt with an index outside 0 to size-1 returns null.
    EXPECT_EQ(v.GetAt(2), nullptr);
    EXPECT_EQ(v.GetAt(-1), nullptr);
}

TEST(BlVector, GrowsAndRemoves) {
    int values[100];
    // Starting from capacity 0 with a step of 4, the vector grows as items arrive, and all 100
    // pointers come back in order.
    BlVector v(0, 4);
    EXPECT_TRUE(v.IsEmpty());
    for (int& x : values) {
        v.Append(&x);
    }
    ASSERT_EQ(v.GetSize(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(v.GetAt(i), &values[i]);
    }
    // RemoveAt returns the element it takes out and shifts the rest down one place; asking for an
    // index equal to the size returns null.
    EXPECT_EQ(v.RemoveAt(0), &values[0]);
    EXPECT_EQ(v.GetAt(0), &values[1]);
    EXPECT_EQ(v.RemoveAt(98), &values[99]);
    EXPECT_EQ(v.GetSize(), 98);
    EXPECT_EQ(v.GetAt(98), nullptr);
    EXPECT_EQ(v.RemoveAt(98), nullptr);
}

} // namespace
