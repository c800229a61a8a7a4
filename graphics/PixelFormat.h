#pragma once

#include <cstdint>

// Pixel layouts, named by a bit-coded 16-bit code that is stored in packages:
//   bits 0-4   variant number (tells apart layouts that agree in all else)
//   bits 5-8   width of the alpha field in bits; bit 8 set: a whole alpha byte
//              that is not a colour byte
//   bits 9-12  bytes per pixel
//   bit 13     indexed (8-bit index into a palette)
//   bit 14     alpha is the most significant field
//   bit 15     the format has alpha
// Multi-byte pixels are little-endian.
struct PixelFormat {
    enum Type : uint16_t {
        RGB555 = 0x0400,      // bit 15 spare, red 10-14, green 5-9, blue 0-4
        RGB565 = 0x0401,      // red 11-15, green 5-10, blue 0-4
        RGB444 = 0x0480,      // bits 12-15 spare, red 8-11, green 4-7, blue 0-3
        RGB888 = 0x0600,      // bytes blue, green, red
        I8_RGB565 = 0x2203,   // index; entries RGB565
        I8_RGBA8888 = 0x2205, // index; entries of bytes red, green, blue, alpha
        I8_RGBA5658 = 0x2207, // index; entries RGB565 then an alpha byte
        I8_RGBA5551 = 0x2208, // index; entries RGBA5551
        RGBA5551 = 0x8420,    // red 11-15, green 6-10, blue 1-5, alpha bit 0
        RGBA4444 = 0x8480,    // red 12-15, green 8-11, blue 4-7, alpha 0-3
        RGBA5558 = 0x8700,    // RGB555 plane plus an alpha byte plane
        RGBA5658 = 0x8701,    // RGB565 plane plus an alpha byte plane
        RGBA8888 = 0x8900,    // bytes alpha, blue, green, red
        A8 = 0xC300,          // one alpha byte
        ARGB4444 = 0xC480,    // alpha 12-15, red 8-11, green 4-7, blue 0-3
        ARGB8888 = 0xC900,    // bytes blue, green, red, alpha
    };

    static int GetBytesPerPixel(Type t) { return (t >> 9) & 0xF; }
    static int GetBitsPerPixel(Type t) { return GetBytesPerPixel(t) * 8; }
    // Bytes per pixel less the separate alpha byte, when there is one (bit 8).
    static int GetColorBytesPerPixel(Type t) {
        return GetBytesPerPixel(t) - ((t & 0x100) != 0 ? 1 : 0);
    }
    static bool HasAlpha(Type t) { return (t & 0x8000) != 0; }
    static bool IsIndexed(Type t) { return (t & 0x2000) != 0; }
};

// A solid colour: red, green, blue.
struct Color888 {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    // Writes this colour as one pixel of `format`. `opaque` sets the alpha or spare
    // field where the format has one. Formats without a packing write nothing; the
    // 3-byte alpha formats get only their 16-bit colour.
    void ConvertToPixelFormat(signed char* out, PixelFormat::Type format, bool opaque) const;

    bool operator==(const Color888&) const = default;
};

// Converts one pixel. Without a key, equal formats copy the bytes; otherwise the
// pixel goes through Color888 and is packed with the alpha or spare field clear.
// With `useKey`, a source pixel whose colour bytes equal `key` (the key colour in
// the source format, see ConvertColor888) becomes an all-zero output pixel, and
// every other pixel is packed with the alpha or spare field set.
void ConvertPixel(const signed char* src, PixelFormat::Type srcFormat, signed char* out,
                  PixelFormat::Type outFormat, const signed char* key, bool useKey);

// Writes `colour` as one pixel of `format` with the alpha or spare field clear
// (used to turn a colour key into the bytes of a palette's entry format).
void ConvertColor888(const Color888& colour, signed char* out, PixelFormat::Type format);

// The colour a pixel of `format` stands for. Channels are widened by filling the
// bits below them, so a channel's maximum becomes 255; formats without an
// expansion give black.
Color888 ExpandPixel(const signed char* src, PixelFormat::Type format);
