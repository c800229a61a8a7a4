/*
 * Checks the per-format facts PixelFormat derives from a type code, how ExpandPixel widens one
 * stored pixel to a Color888, and how a Color888 is packed back into each format. It also covers
 * ConvertPixel, which chains expansion and packing between two formats and optionally turns pixels
 * matching a colour key transparent. Buffers are byte vectors in stored order, with 16-bit pixels
 * built little-endian by Bytes16. Output buffers are prefilled with 0xAA so that bytes a
 * conversion leaves alone show up in the comparison. A Palette case at the end shows that entry
 * and table sizes follow the entry format.
 */
#include "graphics/Palette.h"
#include "graphics/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using PF = PixelFormat;

// Low byte first, so 0xF800 becomes {0x00, 0xF8}, the order these formats are read in.
std::vector<uint8_t> Bytes16(uint16_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

// The byte vector is taken by value and reinterpreted as the signed char pointer ExpandPixel
// expects.
Color888 Expand(std::vector<uint8_t> bytes, PF::Type f) {
    return ExpandPixel(reinterpret_cast<const signed char*>(bytes.data()), f);
}

TEST(PixelFormat, DecodesTheBitCodedFields) {
    // colorBytes counts the bytes that hold colour, leaving out a separate alpha byte. For
    // example, RGBA5658 has 3 bytes, of which 2 are colour, and A8 has none.
    struct Row {
        PF::Type type;
        int bytes, colorBytes;
        bool alpha, indexed;
    };
    const Row rows[] = {
        {PF::RGB555, 2, 2, false, false},     {PF::RGB565, 2, 2, false, false},
        {PF::RGB444, 2, 2, false, false},     {PF::RGB888, 3, 3, false, false},
        {PF::I8_RGB565, 1, 1, false, true},   {PF::I8_RGBA8888, 1, 1, false, true},
        {PF::I8_RGBA5658, 1, 1, false, true}, {PF::I8_RGBA5551, 1, 1, false, true},
        {PF::RGBA5551, 2, 2, true, false},    {PF::RGBA4444, 2, 2, true, false},
        {PF::RGBA5558, 3, 2, true, false},    {PF::RGBA5658, 3, 2, true, false},
        {PF::RGBA8888, 4, 3, true, false},    {PF::A8, 1, 0, true, false},
        {PF::ARGB4444, 2, 2, true, false},    {PF::ARGB8888, 4, 3, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(PF::GetBytesPerPixel(r.type), r.bytes);
        // Every format listed is a whole number of bytes, so the bit count is always 8 times the
        // byte count.
        EXPECT_EQ(PF::GetBitsPerPixel(r.type), r.bytes * 8);
        EXPECT_EQ(PF::GetColorBytesPerPixel(r.type), r.colorBytes);
        EXPECT_EQ(PF::HasAlpha(r.type), r.alpha);
        EXPECT_EQ(PF::IsIndexed(r.type), r.indexed);
    }
    // The codes are stored in packages: their values are fixed.
    EXPECT_EQ(PF::RGB565, 1025);
    EXPECT_EQ(PF::I8_RGBA5658, 8711);
    EXPECT_EQ(PF::RGBA5658, 34561);
    EXPECT_EQ(PF::ARGB8888, 51456);
}

TEST(PixelFormat, ExpandsEachSourceFormat) {
    struct Row {
        PF::Type type;
        std::vector<uint8_t> pixel;
        Color888 expected;
    };
    const Row rows[] = {
        {PF::RGB565, Bytes16(0x0000), {7, 3, 7}},
        {PF::RGB565, Bytes16(0xFFFF), {255, 255, 255}},
        {PF::RGB565, Bytes16(0xF800), {255, 3, 7}},
        {PF::RGBA5658, Bytes16(0x07E0), {7, 255, 7}},
        {PF::RGB555, Bytes16(0x7C00), {255, 7, 7}},
        {PF::RGBA5558, Bytes16(0x801F), {7, 7, 255}},
        {PF::RGB444, Bytes16(0x0F00), {255, 15, 15}},
        {PF::ARGB4444, Bytes16(0xF0F0), {15, 255, 15}},
        // RGBA5551 keeps zero channels at zero and takes red as the whole high byte.
        {PF::RGBA5551, Bytes16(0x0001), {0, 0, 0}},
        {PF::RGBA5551, Bytes16(0x0100), {7, 39, 0}}, // bit 8 is also a green bit
        {PF::RGBA5551, Bytes16(0xF801), {255, 0, 0}},
        {PF::RGBA5551, Bytes16(0x07C0), {7, 255, 0}},
        {PF::RGBA5551, Bytes16(0x003E), {0, 0, 255}},
        {PF::RGB888, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {PF::ARGB8888, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10}},
        {PF::RGBA8888, {0x80, 0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {PF::RGBA4444, Bytes16(0xFFFF), {0, 0, 0}},
        {PF::A8, {0xFF}, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " " << int(r.pixel[0]));
        const Color888 c = Expand(r.pixel, r.type);
        EXPECT_EQ(int(c.red), int(r.expected.red));
        EXPECT_EQ(int(c.green), int(r.expected.green));
        EXPECT_EQ(int(c.blue), int(r.expected.blue));
    }
}

TEST(PixelFormat, PacksAColourIntoEachFormat) {
    struct Row {
        PF::Type type;
        bool opaque;
        std::vector<uint8_t> expected; // bytes written; the rest stay 0xAA
    };
    // Worked for RGB565: 0xFF >> 3 = 31 at bit 11 gives 0xF800, 0x84 >> 2 = 33 at bit 5 gives
    // 0x420, and 0x0F >> 3 = 1. The sum is 0xFC21, the same with or without opaque.
    const Color888 c{0xFF, 0x84, 0x0F};
    const Row rows[] = {
        {PF::RGB565, false, Bytes16(0xFC21)},
        {PF::RGB565, true, Bytes16(0xFC21)},
        {PF::RGBA5658, true, {0x21, 0xFC, 0xAA}},
        {PF::RGB555, false, Bytes16(0x7E01)},
        {PF::RGB555, true, Bytes16(0xFE01)},
        {PF::RGBA5558, true, {0x01, 0xFE, 0xAA}},
        {PF::RGBA5551, false, Bytes16(0xFC02)},
        {PF::RGBA5551, true, Bytes16(0xFC03)},
        {PF::RGB444, false, Bytes16(0x0F80)},
        {PF::ARGB4444, true, Bytes16(0xFF80)},
        {PF::RGB888, true, {0x0F, 0x84, 0xFF, 0xAA}},
        {PF::RGBA8888, true, {0x0F, 0x84, 0xFF, 0xAA}},
        {PF::ARGB8888, true, {0x0F, 0x84, 0xFF, 0xAA}},
        {PF::RGBA4444, true, {0xAA, 0xAA}},
        {PF::A8, true, {0xAA}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " opaque " << r.opaque);
        std::vector<uint8_t> out(r.expected.size(), 0xAA);
        c.ConvertToPixelFormat(reinterpret_cast<signed char*>(out.data()), r.type, r.opaque);
        EXPECT_EQ(out, r.expected);
    }
}

struct Conversion {
    PF::Type from;
    std::vector<uint8_t> pixel;
    PF::Type to;
    // key holds raw key bytes in the source format. An empty key is passed as nullptr.
    bool useKey;
    std::vector<uint8_t> key;
    std::vector<uint8_t> expected;
};

void Check(const Conversion& v) {
    SCOPED_TRACE(testing::Message() << v.from << " -> " << v.to << " key " << v.useKey);
    std::vector<uint8_t> out(v.expected.size(), 0xAA);
    ConvertPixel(reinterpret_cast<const signed char*>(v.pixel.data()), v.from,
                 reinterpret_cast<signed char*>(out.data()), v.to,
                 v.key.empty() ? nullptr : reinterpret_cast<const signed char*>(v.key.data()),
                 v.useKey);
    EXPECT_EQ(out, v.expected);
}

TEST(PixelFormat, ConvertsPixelsWithoutAKey) {
    const Conversion rows[] = {
        // Same format: bytes copied, even for formats without an expansion.
        {PF::RGBA4444, Bytes16(0x1234), PF::RGBA4444, false, {}, Bytes16(0x1234)},
        {PF::RGB565, Bytes16(0x0000), PF::RGB565, false, {}, Bytes16(0x0000)},
        // Through Color888, alpha or spare field clear.
        {PF::RGB565, Bytes16(0x0000), PF::RGBA5551, false, {}, Bytes16(0x0000)},
        {PF::RGB565, Bytes16(0xFFFF), PF::RGB555, false, {}, Bytes16(0x7FFF)},
        {PF::RGB888, {0x00, 0x00, 0xFF}, PF::RGB565, false, {}, Bytes16(0xF800)},
        {PF::RGBA8888, {0x80, 0xFF, 0x00, 0x00}, PF::RGB565, false, {}, Bytes16(0x001F)},
        // A source without an expansion gives black.
        {PF::RGBA4444, Bytes16(0xFFFF), PF::RGB565, false, {}, Bytes16(0x0000)},
    };
    for (const Conversion& v : rows) {
        Check(v);
    }
}

TEST(PixelFormat, ColourKeyBecomesTransparentAndEverythingElseOpaque) {
    const Conversion rows[] = {
        {PF::RGB565, Bytes16(0xF800), PF::RGBA5551, true, Bytes16(0xF800), Bytes16(0x0000)},
        {PF::RGB565, Bytes16(0x07E0), PF::RGBA5551, true, Bytes16(0xF800), Bytes16(0x07C1)},
        // With a key, equal formats are still converted (alpha set), not copied.
        {PF::RGBA5551, Bytes16(0x0000), PF::RGBA5551, true, Bytes16(0x1234), Bytes16(0x0001)},
        {PF::RGB555, Bytes16(0x0000), PF::RGB555, true, Bytes16(0xFFFF), Bytes16(0x8000)},
        // RGBA8888 compares its blue, green, red bytes (1-3) with the key's first three.
        {PF::RGBA8888, {0x55, 1, 2, 3}, PF::RGBA5551, true, {1, 2, 3}, Bytes16(0x0000)},
        {PF::RGBA8888, {0x55, 1, 2, 4}, PF::RGBA5551, true, {1, 2, 3}, Bytes16(0x0001)},
        // Formats with a separate alpha byte compare colour bytes only.
        {PF::ARGB8888, {1, 2, 3, 0x99}, PF::RGB565, true, {1, 2, 3, 0x00}, Bytes16(0x0000)},
        {PF::RGBA5658, {0x00, 0xF8, 0x10}, PF::RGBA5551, true, {0x00, 0xF8, 0x20}, Bytes16(0x0000)},
        // A match clears every byte of the output pixel.
        {PF::RGB565, Bytes16(0x1234), PF::RGB888, true, Bytes16(0x1234), {0, 0, 0}},
        // No key bytes: nothing matches.
        {PF::RGB565, Bytes16(0x0000), PF::RGBA5551, true, {}, Bytes16(0x0001)},
    };
    for (const Conversion& v : rows) {
        Check(v);
    }
}

TEST(PixelFormat, ConvertColor888GivesTheKeyInTheEntryFormat) {
    struct Row {
        PF::Type type;
        std::vector<uint8_t> expected;
    };
    // Worked for RGB565: 31 << 11 | 0 | (0x08 >> 3) = 0xF801. RGBA5551 moves blue to bit 1 and
    // leaves the opaque bit clear, giving 0xF802.
    const Color888 c{0xFF, 0x00, 0x08};
    const Row rows[] = {
        {PF::RGB565, Bytes16(0xF801)},
        {PF::RGBA5551, Bytes16(0xF802)},
        {PF::RGB555, Bytes16(0x7C01)},
        {PF::RGB888, {0x08, 0x00, 0xFF}},
        {PF::RGBA8888, {0x08, 0x00, 0xFF, 0xAA}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        std::vector<uint8_t> out(r.expected.size(), 0xAA);
        ConvertColor888(c, reinterpret_cast<signed char*>(out.data()), r.type);
        EXPECT_EQ(out, r.expected);
    }
    // A key made this way matches the entry it was taken from.
    const std::vector<uint8_t> entry = Bytes16(0xF801);
    std::vector<uint8_t> key(2), out(2, 0xAA);
    ConvertColor888(Expand(entry, PF::RGB565), reinterpret_cast<signed char*>(key.data()),
                    PF::RGB565);
    ConvertPixel(reinterpret_cast<const signed char*>(entry.data()), PF::RGB565,
                 reinterpret_cast<signed char*>(out.data()), PF::RGBA5551,
                 reinterpret_cast<const signed char*>(key.data()), true);
    EXPECT_EQ(out, Bytes16(0x0000));
}

TEST(Palette, SizesFollowTheEntryFormat) {
    Palette empty;
    // A default palette has format 0, no entries and a null entry pointer.
    EXPECT_EQ(empty.GetPixelFormat(), 0);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetEntries(), nullptr);

    const uint8_t entries[3 * 3] = {0x00, 0xF8, 0x80, 0xE0, 0x07, 0xFF, 0x1F, 0x00, 0x00};
    Palette p;
    p.SetEntries(PF::RGBA5658, 3, entries);
    EXPECT_EQ(p.NumBytesPerColor(), 3);
    EXPECT_EQ(p.NumBytesInPalette(), 9);
    // The filled size is 256 entries times the bytes per entry: 256 x 3 = 768 here and 256 x 4 =
    // 1024 for RGBA8888.
    EXPECT_EQ(p.NumBytesInFilledPalette(), 768);
    // SetEntries keeps the 9 entry bytes as given.
    EXPECT_EQ(std::memcmp(p.GetEntries(), entries, 9), 0);

    // Zero entries with a null pointer leave a null entry pointer, while the filled size still
    // follows the new format.
    p.SetEntries(PF::RGBA8888, 0, nullptr);
    EXPECT_EQ(p.NumBytesInPalette(), 0);
    EXPECT_EQ(p.NumBytesInFilledPalette(), 1024);
    EXPECT_EQ(p.GetEntries(), nullptr);
}

} // namespace
