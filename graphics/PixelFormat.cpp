/*
 * Converts single pixels between the packed layouts of PixelFormat by way of Color888. ExpandPixel
 * widens a source pixel to 8-bit channels, ConvertToPixelFormat packs those channels into the
 * target layout, and ConvertPixel chooses between a straight byte copy, that round trip, and
 * colour-key handling. ConvertColor888 feeds a colour through ConvertPixel as an RGB888 pixel, so
 * a key colour can be turned into the bytes of another format before comparison. Multi-byte values
 * are read and written little-endian one byte at a time, so the host's byte order does not matter.
 */
#include "graphics/PixelFormat.h"

#include <cstring>

namespace {

// Little-endian: bytes {0x34, 0x12} give 0x1234. Each byte goes through uint8_t first so a
// negative signed char does not sign-extend into the high bits.
uint16_t Read16(const signed char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

// Only the low 16 bits of v are written.
void Write16(signed char* p, unsigned v) {
    p[0] = static_cast<signed char>(v & 0xFF);
    p[1] = static_cast<signed char>((v >> 8) & 0xFF);
}

uint8_t Byte(const signed char* p, int i) {
    return static_cast<uint8_t>(p[i]);
}

// Widens an n-bit channel placed at the top of a byte by filling the bits below.
uint8_t Fill(unsigned topAligned, unsigned lowBits) {
    // For a 5-bit channel of 31: 0xF8 | 7 = 255. A channel of 0 gives 7.
    return static_cast<uint8_t>(topAligned | lowBits);
}

// Whether the key comparison covers only the colour bytes of the pixel.
bool KeyComparesColorBytesOnly(PixelFormat::Type t) {
    // These formats keep a separate alpha byte (bit 8 of the code), which is left out of the
    // comparison: 2 colour bytes for RGBA5558 and RGBA5658, 3 for ARGB8888.
    return t == PixelFormat::RGBA5558 || t == PixelFormat::RGBA5658 || t == PixelFormat::ARGB8888;
}

} // namespace

Color888 ExpandPixel(const signed char* src, PixelFormat::Type format) {
    Color888 c;
    switch (format) {
    case PixelFormat::RGB444:
    case PixelFormat::ARGB4444: {
        const unsigned p = Read16(src);
        // Four-bit channels: 0xF becomes 0xF0 | 0x0F = 255. The alpha nibble of ARGB4444 is not
        // read.
        c.red = Fill(((p >> 8) & 0xF) << 4, 0x0F);
        c.green = Fill(((p >> 4) & 0xF) << 4, 0x0F);
        c.blue = Fill((p & 0xF) << 4, 0x0F);
        break;
    }
    case PixelFormat::RGB555:
    case PixelFormat::RGBA5558: {
        const unsigned p = Read16(src);
        c.red = Fill(((p >> 10) & 0x1F) << 3, 7);
        c.green = Fill(((p >> 5) & 0x1F) << 3, 7);
        c.blue = Fill((p & 0x1F) << 3, 7);
        break;
    }
    case PixelFormat::RGB565:
    case PixelFormat::RGBA5658: {
        const unsigned p = Read16(src);
        c.red = Fill(((p >> 11) & 0x1F) << 3, 7);
        // Green has six bits, so it is shifted by 2 and filled with 3: 63 gives 0xFC | 3 = 255.
        c.green = Fill(((p >> 5) & 0x3F) << 2, 3);
        c.blue = Fill((p & 0x1F) << 3, 7);
        break;
    }
    case PixelFormat::RGBA5551: {
        // Kept as the stored content expects: a zero channel stays zero, and red is
        // the whole high byte (the top green bits land under the OR 7).
        const unsigned p = Read16(src);
        const unsigned r = p >> 8;
        const unsigned g = ((p >> 6) & 0x1F) << 3;
        const unsigned b = ((p >> 1) & 0x1F) << 3;
        c.red = static_cast<uint8_t>(r != 0 ? r | 7 : 0);
        c.green = static_cast<uint8_t>(g != 0 ? g | 7 : 0);
        c.blue = static_cast<uint8_t>(b != 0 ? b | 7 : 0);
        break;
    }
    case PixelFormat::RGB888:
    case PixelFormat::ARGB8888:
        // Bytes are blue, green, red, so red is at offset 2; ARGB8888's fourth byte, its alpha, is
        // not read.
        c.red = Byte(src, 2);
        c.green = Byte(src, 1);
        c.blue = Byte(src, 0);
        break;
    case PixelFormat::RGBA8888:
        // RGBA8888 starts with its alpha byte, so each colour sits one byte further on.
        c.red = Byte(src, 3);
        c.green = Byte(src, 2);
        c.blue = Byte(src, 1);
        break;
    default:
        break;
    }
    return c;
}

void Color888::ConvertToPixelFormat(signed char* out, PixelFormat::Type format, bool opaque) const {
    const unsigned r = red, g = green, b = blue;
    switch (format) {
    case PixelFormat::RGB444:
    case PixelFormat::ARGB4444:
        // Keeps the top bits of each 8-bit channel: r = 0xAB gives 0xA00 in bits 8-11. `opaque`
        // sets the top nibble, the alpha of ARGB4444 and the spare bits of RGB444.
        Write16(out, ((r & 0xF0) << 4) | (g & 0xF0) | (b >> 4) | (opaque ? 0xF000 : 0));
        break;
    case PixelFormat::RGB555:
    case PixelFormat::RGBA5558:
        Write16(out, ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3) | (opaque ? 0x8000 : 0));
        break;
    case PixelFormat::RGBA5551:
        Write16(out, ((r & 0xF8) << 8) | ((g & 0xF8) << 3) | ((b & 0xF8) >> 2) | (opaque ? 1 : 0));
        break;
    case PixelFormat::RGB565:
    case PixelFormat::RGBA5658:
        // The 16-bit word has no alpha or spare bit, so `opaque` changes nothing here.
        Write16(out, ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
        break;
    case PixelFormat::RGB888:
    case PixelFormat::RGBA8888:
    case PixelFormat::ARGB8888:
        out[0] = static_cast<signed char>(blue);
        out[1] = static_cast<signed char>(green);
        out[2] = static_cast<signed char>(red);
        break;
    default:
        break;
    }
}

void ConvertPixel(const signed char* src, PixelFormat::Type srcFormat, signed char* out,
                  PixelFormat::Type outFormat, const signed char* key, bool useKey) {
    if (!useKey) {
        if (srcFormat == outFormat) {
            // Same format without a key is a byte copy of GetBytesPerPixel bytes, alpha included,
            // e.g. 4 for ARGB8888.
            std::memcpy(out, src, PixelFormat::GetBytesPerPixel(srcFormat));
        } else {
            ExpandPixel(src, srcFormat).ConvertToPixelFormat(out, outFormat, false);
        }
        return;
    }
    bool match = false;
    if (key == nullptr) {
        // No key bytes to compare: nothing matches.
    } else if (srcFormat == PixelFormat::RGBA8888) {
        // Compares blue, green, red after the leading alpha byte with the 3 key bytes.
        match = std::memcmp(src + 1, key, 3) == 0;
    } else if (KeyComparesColorBytesOnly(srcFormat)) {
        match = std::memcmp(src, key, PixelFormat::GetColorBytesPerPixel(srcFormat)) == 0;
    } else {
        // Every other format compares all its bytes, so for ARGB4444 the alpha nibble must match
        // too.
        match = std::memcmp(src, key, PixelFormat::GetBytesPerPixel(srcFormat)) == 0;
    }
    if (match) {
        // A keyed pixel becomes all zero, which also clears its alpha or spare field.
        std::memset(out, 0, PixelFormat::GetBytesPerPixel(outFormat));
    } else {
        ExpandPixel(src, srcFormat).ConvertToPixelFormat(out, outFormat, true);
    }
}

void ConvertColor888(const Color888& colour, signed char* out, PixelFormat::Type format) {
    // The colour is laid out as an RGB888 pixel (blue, green, red) and converted without a key, so
    // the alpha or spare field stays clear; for an RGB888 target this is a plain copy.
    const signed char rgb888[3] = {static_cast<signed char>(colour.blue),
                                   static_cast<signed char>(colour.green),
                                   static_cast<signed char>(colour.red)};
    ConvertPixel(rgb888, PixelFormat::RGB888, out, format, nullptr, false);
}
