/*
 * Checks FileSegmentStream, a fixed-size body with a cursor, read and write modes, an overrun
 * flag, a modified flag and a valid-data flag. Values go into the body most significant byte
 * first. The file form is a four-byte little-endian flag followed by the raw body. Each test
 * builds a segment with its body size and calls SetMode before reading or writing; SetMode also
 * clears the overrun flag. The helpers copy the body out, load it from a file image through Read,
 * and wrap UTF-16 literals as String.
 */
#include "songs/FileSegmentStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly GetBodySize bytes from the start of the body, so comparisons see the whole body
// and nothing past it.
Bytes Body(const FileSegmentStream& s) {
    return Bytes(s.GetBody(), s.GetBody() + s.GetBodySize());
}

// A segment whose body holds the given bytes (valid, not modified, read mode).
void Fill(FileSegmentStream& s, const Bytes& bytes) {
    // The leading 1, 0, 0, 0 is the little-endian flag 1 that Read takes as valid data; the bytes
    // must match the segment's body size or the assertion fails.
    Bytes file = {1, 0, 0, 0};
    file.insert(file.end(), bytes.begin(), bytes.end());
    MemoryStream in(reinterpret_cast<signed char*>(file.data()), static_cast<int32_t>(file.size()));
    ASSERT_TRUE(s.Read(&in));
}

String Text(const char16_t* units) {
    return String(units);
}

} // namespace

// Each body is sized to the exact byte count expected, so a cursor at the end with no overrun
// proves nothing more or less was written.
TEST(FileSegmentStream, ValuesAreStoredMostSignificantByteFirst) {
    struct Case {
        const char* name;
        std::function<void(FileSegmentStream&)> write;
        Bytes bytes;
    };
    // The date is month, day, then the year in two bytes: 2009 is 0x07D9. A padded string is a
    // four-byte length, a four-byte count equal to the capacity, then that many two-byte units, 8
    // + 2 × capacity bytes in all; "ab" in 4 units is padded with '0' characters, and "abcdef" in
    // 2 is stored with length 2.
    const Case cases[] = {
        {"long", [](FileSegmentStream& s) { s.WriteLong(0x01020304); }, {1, 2, 3, 4}},
        {"negative long", [](FileSegmentStream& s) { s.WriteLong(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"short", [](FileSegmentStream& s) { s.WriteShort(0x0A0B); }, {0x0A, 0x0B}},
        {"byte", [](FileSegmentStream& s) { s.WriteByte(-1); }, {0xFF}},
        {"booleans",
         [](FileSegmentStream& s) { s.WriteBoolean(true), s.WriteBoolean(false); },
         {1, 0}},
        {"7 March 2009",
         [](FileSegmentStream& s) { s.WriteTimeData(TimeData(3, 7, 2009)); },
         {0x03, 0x07, 0x07, 0xD9}},
        {"\"ab\" with capacity 4",
         [](FileSegmentStream& s) { s.WritePaddedString(Text(u"ab"), 4); },
         {0, 0, 0, 2, 0, 0, 0, 4, 0, 'a', 0, 'b', 0, '0', 0, '0'}},
        {"a text longer than its capacity is cut",
         [](FileSegmentStream& s) { s.WritePaddedString(Text(u"abcdef"), 2); },
         {0, 0, 0, 2, 0, 0, 0, 2, 0, 'a', 0, 'b'}},
        {"a unit above 0xFF",
         [](FileSegmentStream& s) { s.WritePaddedString(Text(u"\u00e9\u4e2d"), 2); },
         {0, 0, 0, 2, 0, 0, 0, 2, 0x00, 0xE9, 0x4E, 0x2D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileSegmentStream s(static_cast<int32_t>(c.bytes.size()));
        s.SetMode(FileSegmentStream::kWrite);
        c.write(s);
        EXPECT_EQ(Body(s), c.bytes);
        EXPECT_EQ(s.GetCursor(), s.GetBodySize());
        EXPECT_FALSE(s.HasOverrun());
    }
}

// 29 of the 40 bytes are used: 1 + 1 + 2 + 4 + 4 for the date + 16 for the string + 1. Switching
// to read mode starts again from the first byte.
TEST(FileSegmentStream, ValuesReadBack) {
    FileSegmentStream s(40);
    s.SetMode(FileSegmentStream::kWrite);
    s.WriteByte(-7);
    s.WriteBoolean(true);
    s.WriteShort(-300);
    s.WriteLong(INT32_MIN);
    s.WriteTimeData(TimeData(12, 31, 1999));
    s.WritePaddedString(Text(u"ab"), 4);
    s.WriteByte(2); // any non-zero byte reads as true
    s.SetMode(FileSegmentStream::kRead);
    EXPECT_EQ(s.ReadByte(), -7);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_EQ(s.ReadShort(), -300);
    EXPECT_EQ(s.ReadLong(), INT32_MIN);
    const TimeData date = s.ReadTimeData();
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 31);
    EXPECT_EQ(date.year, 1999);
    // The date was built from month, day and year only, so every time field must read back as
    // zero.
    EXPECT_EQ(date.hour + date.minute + date.second, 0);
    EXPECT_TRUE(s.ReadPaddedString() == Text(u"ab"));
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_FALSE(s.HasOverrun());
}

// A fresh body is all zero, so writing zeros, or an empty string whose length and count are both
// 0, changes no byte. Setting the valid flag to false on a fresh segment also leaves the modified
// flag clear; only true marks it.
TEST(FileSegmentStream, OnlyAChangedByteOrFlagMarksTheSegmentModified) {
    FileSegmentStream s(8);
    EXPECT_FALSE(s.IsModified());
    s.SetMode(FileSegmentStream::kWrite);
    s.WriteLong(0); // the body already holds these bytes
    s.WritePaddedString(String(), 0);
    EXPECT_FALSE(s.IsModified());
    s.SetValidDataFlag(false);
    EXPECT_FALSE(s.IsModified());
    s.SetValidDataFlag(true);
    EXPECT_TRUE(s.IsModified());

    Fill(s, {0, 0, 0, 5, 9, 9, 9, 9});
    EXPECT_FALSE(s.IsModified()) << "reading from a file clears the flag";
    s.SetMode(FileSegmentStream::kWrite);
    // 5 and 0x0909 repeat bytes already in the body; the byte 8 replaces a 9 and marks the
    // segment.
    s.WriteLong(5);
    EXPECT_FALSE(s.IsModified());
    s.WriteShort(0x0909);
    EXPECT_FALSE(s.IsModified());
    s.WriteByte(8);
    EXPECT_TRUE(s.IsModified());
}

// In a 6-byte body, a long at cursor 4 would need bytes 4 to 7, so it is not written and the
// overrun flag is set instead.
TEST(FileSegmentStream, NothingPassesTheEndOfTheBody) {
    FileSegmentStream s(6);
    s.SetMode(FileSegmentStream::kWrite);
    s.WriteLong(0x11223344);
    s.WriteLong(0x55667788); // does not fit: not written
    EXPECT_TRUE(s.HasOverrun());
    EXPECT_EQ(Body(s), (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0}));
    s.SetMode(FileSegmentStream::kWrite);
    EXPECT_FALSE(s.HasOverrun());
    // 8 header bytes plus one unit make 10, more than the 6-byte body, so byte 0 keeps its earlier
    // value.
    s.WritePaddedString(Text(u"x"), 1); // takes 10 bytes
    EXPECT_TRUE(s.HasOverrun());
    EXPECT_EQ(Body(s)[0], 0x11);

    s.SetMode(FileSegmentStream::kRead);
    EXPECT_EQ(s.ReadLong(), 0x11223344);
    // A failed read yields 0 and sets the flag; the cursor ends at the body's end, 6, not past it.
    EXPECT_EQ(s.ReadLong(), 0);
    EXPECT_TRUE(s.HasOverrun());
    EXPECT_EQ(s.ReadByte(), 0);
    EXPECT_EQ(s.GetCursor(), 6);
}

// Each body is a length, a count and two units, 12 bytes. A count of 3 or more runs past the body,
// which empties the text and sets overrun. A capacity of -1 puts no reader bound on these cases,
// while 1 keeps a single unit.
TEST(FileSegmentStream, PaddedStringReadsAreBoundedByCountBodyAndCapacity) {
    struct Case {
        const char* name;
        Bytes body;
        int32_t capacity;
        const char16_t* text;
        bool overrun;
    };
    const Case cases[] = {
        {"length within the count", {0, 0, 0, 1, 0, 0, 0, 2, 0, 'a', 0, 'b'}, -1, u"a", false},
        {"length above the count is clamped",
         {0, 0, 0, 9, 0, 0, 0, 2, 0, 'a', 0, 'b'},
         -1,
         u"ab",
         false},
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 'a', 0, 0}, -1, u"", false},
        {"count of 0 reads no units", {0, 0, 0, 3, 0, 0, 0, 0, 0, 'a', 0, 'b'}, -1, u"", false},
        {"negative count reads no units",
         {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFE, 0, 'a', 0, 'b'},
         -1,
         u"",
         false},
        {"count running past the body", {0, 0, 0, 2, 0, 0, 0, 3, 0, 'a', 0, 'b'}, -1, u"", true},
        {"huge count", {0, 0, 0, 2, 0x7F, 0xFF, 0xFF, 0xFF, 0, 'a', 0, 'b'}, -1, u"", true},
        {"cut to the reader's capacity", {0, 0, 0, 2, 0, 0, 0, 2, 0, 'a', 0, 'b'}, 1, u"a", false},
        {"a zero unit ends the text", {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'b'}, -1, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileSegmentStream s(static_cast<int32_t>(c.body.size()));
        Fill(s, c.body);
        s.SetMode(FileSegmentStream::kRead);
        EXPECT_TRUE(s.ReadPaddedString(c.capacity) == Text(c.text));
        EXPECT_EQ(s.HasOverrun(), c.overrun);
    }
}

// The stored length is 3, so three units are read and added after the existing "w"; the two
// trailing zero bytes stay unread.
TEST(FileSegmentStream, ReadStringAppendsTheStoredUnits) {
    FileSegmentStream s(12);
    Fill(s, {0, 0, 0, 3, 0, 'x', 0, 'y', 0, 'z', 0, 0});
    String text(u"w");
    s.SetMode(FileSegmentStream::kRead);
    s.ReadString(text);
    EXPECT_TRUE(text == Text(u"wxyz"));
}

// A 3-byte body with 0x0102 written at the front is saved as the flag 1, 0, 0, 0, then 1, 2, 0.
// Saving does not clear the modified flag.
TEST(FileSegmentStream, FileFormIsALittleEndianFlagAndTheRawBody) {
    FileSegmentStream s(3);
    s.SetMode(FileSegmentStream::kWrite);
    s.WriteShort(0x0102);
    s.SetValidDataFlag(true);
    Bytes out(7);
    MemoryStream stream(reinterpret_cast<signed char*>(out.data()), 7);
    ASSERT_TRUE(s.Write(&stream));
    EXPECT_EQ(out, (Bytes{1, 0, 0, 0, 1, 2, 0}));
    EXPECT_TRUE(s.IsModified()) << "the file's owner clears it once the file is on disk";

    struct Case {
        Bytes file;
        bool complete;
        bool valid;
    };
    // Only a flag of exactly 1 counts as valid, so 2, 0x01000001 and 0 do not. Read returns false
    // when the stream ends early; a short body still keeps the valid flag read before it.
    const Case cases[] = {
        {{1, 0, 0, 0, 7, 8, 9}, true, true},
        {{2, 0, 0, 0, 7, 8, 9}, true, false}, // only 1 is valid
        {{1, 0, 0, 1, 7, 8, 9}, true, false}, // 0x01000001
        {{0, 0, 0, 0, 7, 8, 9}, true, false},
        {{1, 0, 0, 0, 7}, false, true}, // body cut short
        {{1, 0}, false, false},         // flag cut short
    };
    for (const Case& c : cases) {
        FileSegmentStream in(3);
        Bytes file = c.file;
        MemoryStream stream2(reinterpret_cast<signed char*>(file.data()),
                             static_cast<int32_t>(file.size()));
        EXPECT_EQ(in.Read(&stream2), c.complete);
        EXPECT_EQ(in.HasValidData(), c.valid);
        if (c.complete) {
            EXPECT_EQ(Body(in), (Bytes{7, 8, 9})) << "the body is read whatever the flag";
        }
        EXPECT_FALSE(in.IsModified());
    }
}

// A flag that no one sets is written back with its stored value, 3 or 2. Setting false on a flag
// that is already not valid also keeps the stored 2. Only a real change writes 1 or 0.
TEST(FileSegmentStream, AFlagNoWriteChangedGoesBackAsItWasRead) {
    struct Case {
        const char* name;
        uint8_t stored;
        std::function<void(FileSegmentStream&)> change;
        uint8_t written;
    };
    const Case cases[] = {
        {"untouched", 3, [](FileSegmentStream&) {}, 3},
        {"stays not valid", 2, [](FileSegmentStream& s) { s.SetValidDataFlag(false); }, 2},
        {"made valid", 2, [](FileSegmentStream& s) { s.SetValidDataFlag(true); }, 1},
        {"valid made not valid", 1, [](FileSegmentStream& s) { s.SetValidDataFlag(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = {c.stored, 0, 0, 0, 0x5A};
        FileSegmentStream s(1);
        MemoryStream in(reinterpret_cast<signed char*>(file.data()), 5);
        ASSERT_TRUE(s.Read(&in));
        c.change(s);
        Bytes out(5);
        MemoryStream stream(reinterpret_cast<signed char*>(out.data()), 5);
        ASSERT_TRUE(s.Write(&stream));
        EXPECT_EQ(out, (Bytes{c.written, 0, 0, 0, 0x5A}));
    }
}

// The second constructor argument is the offset of a text field. At offset 2 of 14 bytes, the 8
// header bytes leave 4 bytes, or 2 units. A count of 3 fails, a negative count reads no units and
// passes, and 0x7FFFFFFF fails.
TEST(FileSegmentStream, LayoutCheckRefusesATextCountPastTheBody) {
    struct Case {
        Bytes body;
        bool sound;
    };
    // A text field at offset 2 of a 14-byte body: room for 2 units.
    const Case cases[] = {
        {{9, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 'a', 0, '0'}, true},
        {{9, 9, 0, 0, 0, 1, 0, 0, 0, 3, 0, 'a', 0, '0'}, false},
        {{9, 9, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 'a', 0, '0'}, true}, // negative: reads no units
        {{9, 9, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 'a', 0, '0'}, false},
    };
    for (const Case& c : cases) {
        FileSegmentStream s(14, 2);
        Fill(s, c.body);
        EXPECT_EQ(s.IsLayoutSound(), c.sound);
    }
    EXPECT_TRUE(FileSegmentStream(4).IsLayoutSound());
    // A 9-byte body leaves 7 bytes after offset 2, fewer than the 8 the length and count need.
    EXPECT_FALSE(FileSegmentStream(9, 2).IsLayoutSound()) << "no room for the field's header";
}
