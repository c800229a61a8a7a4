/*
 * Checks MemoryStream over caller-owned signed byte blocks. Numbers are stored little-endian,
 * strings as a 16-bit unit count followed by 16-bit units, and text as units with no count. A
 * stream given a size stops at that end and turns invalid once a read or write runs past it; after
 * that it moves no bytes until SetMemoryStream gives it a block again.
 */
#include "framework/MemoryStream.h"
#include "framework/String.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Narrows each int to signed char, so literals such as 0xFF can be listed as bytes and arrive as
// -1.
std::vector<signed char> Bytes(std::initializer_list<int> values) {
    std::vector<signed char> out;
    for (int v : values) {
        out.push_back(static_cast<signed char>(v));
    }
    return out;
}

} // namespace

TEST(MemoryStream, ReadLongIsLittleEndianAndAdvancesByFour) {
    auto data = Bytes({0x00, 0x78, 0x56, 0x34, 0x12, 0xFF});
    MemoryStream stream(data.data());
    stream.SetPosition(1);
    // Position 1 starts at 0x78, and the bytes 78 56 34 12 read low byte first give 0x12345678.
    // That leaves position 5 at 0xFF, which ReadByte returns sign-extended as -1.
    EXPECT_EQ(stream.ReadLong(), 0x12345678);
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(stream.ReadByte(), -1);
}

TEST(MemoryStream, NumbersAndStringsHaveTheirByteLayout) {
    // Filled with 0x55 so that any byte the writes skipped would not match the zeros expected
    // there.
    std::vector<signed char> block(64, 0x55);
    MemoryStream out(block.data(), static_cast<int32_t>(block.size()));
    out.WriteByte(-2);
    out.WriteShort(-2);
    out.WriteLong(-2);
    out.WriteReal(1.0f);
    out.WriteString(String(u"ab"));
    out.WriteText(String(u"c"));
    const auto expected = Bytes({0xFE, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                                 0x02, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00});
    ASSERT_EQ(out.GetPosition(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::vector<signed char>(block.begin(), block.begin() + out.GetPosition()), expected);

    MemoryStream in(block.data(), out.GetPosition());
    EXPECT_EQ(in.ReadByte(), -2);
    EXPECT_EQ(in.ReadShort(), -2);
    EXPECT_EQ(in.ReadLong(), -2);
    EXPECT_EQ(in.ReadReal(), 1.0f);
    EXPECT_TRUE(in.ReadString().Equals(String(u"ab")));
    // WriteText stored the unit with no count in front, so it comes back as a plain short.
    EXPECT_EQ(in.ReadShort(), u'c');
    EXPECT_TRUE(in.IsValid());
}

TEST(MemoryStream, BoundedBlockStopsAtItsEndAndTurnsInvalid) {
    auto data = Bytes({0x01, 0x02, 0x03});
    MemoryStream stream(data.data(), 3);
    stream.SetPosition(1);
    // Two bytes exist, the missing two read as zeros.
    EXPECT_EQ(stream.ReadLong(), 0x0302);
    EXPECT_FALSE(stream.IsValid());
    signed char sink[4];
    EXPECT_EQ(stream.Read(sink, 4), 0);
    EXPECT_EQ(stream.Write(sink, 1), 0);

    stream.SetMemoryStream(data.data(), 3);
    EXPECT_TRUE(stream.IsValid());
    EXPECT_EQ(stream.Write(sink, 4), 3);
    EXPECT_FALSE(stream.IsValid());
}

TEST(MemoryStream, StringWithNegativeOrTruncatedCountIsSafe) {
    auto negative = Bytes({0xFF, 0xFF, 0x41, 0x00});
    MemoryStream a(negative.data(), 4);
    EXPECT_TRUE(a.ReadString().IsEmpty());

    // Announces 100 units but holds one: the text ends where the block does.
    auto truncated = Bytes({0x64, 0x00, 0x41, 0x00});
    MemoryStream b(truncated.data(), 4);
    EXPECT_TRUE(b.ReadString().Equals(String(u"A")));
    EXPECT_FALSE(b.IsValid());
}

TEST(StreamStringConstructor, ReadsTheLengthPrefixedForm) {
    signed char block[16] = {};
    MemoryStream out(block, sizeof block);
    out.WriteString(String(u"xyz"));
    MemoryStream in(block, out.GetPosition());
    String read(in);
    EXPECT_TRUE(read.Equals(String(u"xyz")));
    EXPECT_EQ(in.GetPosition(), 8);
}
