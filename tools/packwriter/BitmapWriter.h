#pragma once

#include <cstdint>
#include <vector>

#include "tools/packwriter/ObjectRef.h"

// Package forms of palettes, bitmaps and atlases, field by field as graphics/Palette,
// Bitmap (the bitmap implementor) and BitmapMap read them. Each function writes one object's
// body; the reference in front of it is the caller's.
namespace packwriter {

enum BitmapType : int {
    kColorType = 20,
    kPaletteType = 33,
    kBitmapMapType = 37,
    kBitmapMapBlobType = 52,
    kBitmapImplementorType = 91,
};

// Flags above the pixel format in a bitmap's flags word.
constexpr uint32_t kColorKeyFlag = 1u << 17;
constexpr uint32_t kKeepPixelsFlag = 1u << 18;

struct PaletteForm {
    uint8_t tag = 0;
    // Pixel format code of the entries (graphics/PixelFormat).
    uint16_t format = 0;
    // count x the format's bytes per pixel.
    std::vector<uint8_t> entries;
    int16_t count = 0;
};

struct BitmapForm {
    int16_t width = 0;
    int16_t height = 0;
    // Pixel format code in the low 16 bits, kColorKeyFlag / kKeepPixelsFlag above.
    uint32_t flags = 0;
    uint8_t colorKey[3] = {};
    bool blending = false;
    uint8_t blendingColor[3] = {};
    // width x height x the format's bytes per pixel, rows top first.
    std::vector<uint8_t> pixels;
    // Palette reference (no type byte); null for direct colour without a key table.
    ObjectRef palette = NullRef();
    ObjectRef horizontalExtension = NullRef();
    ObjectRef verticalExtension = NullRef();
    // Size of the whole image; 0 takes width and height.
    int16_t totalWidth = 0;
    int16_t totalHeight = 0;
};

// One atlas element: the source rectangle in the bitmap, its offset inside the logical cell
// and the cell's size (a font's glyph table keeps the character code in publicSizeY).
struct AtlasElement {
    int16_t sourceLeft = 0;
    int16_t sourceTop = 0;
    int16_t sourceWidth = 0;
    int16_t sourceHeight = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t publicSizeX = 0;
    int16_t publicSizeY = 0;
};

// Palette: tag, count (int16), format (uint16), the entries in place, 4 skipped bytes.
void WritePalette(PackageWriter& w, const PaletteForm& p);
// Bitmap implementor: reserved byte, blending byte [+ colour], width, height, flags, [colour
// key], the pixels (in place when kept), palette, the two extensions, total width and height.
void WriteBitmap(PackageWriter& w, const BitmapForm& b);
// Atlas element table: count (int16) and the 16-byte records in place.
void WriteBitmapMapBlob(PackageWriter& w, const std::vector<AtlasElement>& elements);
// Atlas: the element table (no type byte) and the bitmap (type byte).
void WriteBitmapMap(PackageWriter& w, const ObjectRef& table, const ObjectRef& bitmap);
// Colour cell (type 20): red, green, blue.
void WriteColor(PackageWriter& w, uint8_t red, uint8_t green, uint8_t blue);

} // namespace packwriter
