/*
 * Writes palettes, bitmaps, atlas element tables, atlases and colour cells in the order their
 * readers take the fields. Optional fields appear only when the blending byte or a flags bit is
 * set, so writer and reader must agree on those bits.
 */
#include "tools/packwriter/BitmapWriter.h"

namespace packwriter {

void WritePalette(PackageWriter& w, const PaletteForm& p) {
    w.Int8(static_cast<int8_t>(p.tag)).Int16(p.count).Int16(static_cast<int16_t>(p.format));
    // The entries go in place, and then a zero int32 fills the 4 bytes the reader skips.
    w.InPlace(p.entries.data(), p.entries.size());
    w.Int32(0);
}

void WriteBitmap(PackageWriter& w, const BitmapForm& b) {
    w.Int8(0).Int8(b.blending ? 1 : 0);
    if (b.blending) {
        w.Raw(b.blendingColor, 3);
    }
    w.Int16(b.width).Int16(b.height).Int32(static_cast<int32_t>(b.flags));
    if ((b.flags & kColorKeyFlag) != 0) {
        w.Raw(b.colorKey, 3);
    }
    // Kept pixels live in the package buffer; the others are copied out at load.
    if ((b.flags & kKeepPixelsFlag) != 0) {
        w.InPlace(b.pixels.data(), b.pixels.size());
    } else {
        w.Raw(b.pixels.data(), b.pixels.size());
    }
    // The palette has no type byte, while both extensions carry one.
    b.palette(w, false);
    b.horizontalExtension(w, true);
    b.verticalExtension(w, true);
    // A total size of 0 falls back to the bitmap's own width and height.
    w.Int16(b.totalWidth != 0 ? b.totalWidth : b.width);
    w.Int16(b.totalHeight != 0 ? b.totalHeight : b.height);
}

void WriteBitmapMapBlob(PackageWriter& w, const std::vector<AtlasElement>& elements) {
    w.Int16(static_cast<int16_t>(elements.size()));
    std::vector<int16_t> words;
    words.reserve(elements.size() * 8);
    for (const AtlasElement& e : elements) {
        // Eight int16 values per element, in the order AtlasElement declares them; two elements
        // give count 2 and 32 bytes in place.
        words.insert(words.end(), {e.sourceLeft, e.sourceTop, e.sourceWidth, e.sourceHeight,
                                   e.offsetX, e.offsetY, e.publicSizeX, e.publicSizeY});
    }
    w.InPlaceWords(words);
}

void WriteBitmapMap(PackageWriter& w, const ObjectRef& table, const ObjectRef& bitmap) {
    table(w, false);
    bitmap(w, true);
}

void WriteColor(PackageWriter& w, uint8_t red, uint8_t green, uint8_t blue) {
    w.Int8(static_cast<int8_t>(red))
        .Int8(static_cast<int8_t>(green))
        .Int8(static_cast<int8_t>(blue));
}

} // namespace packwriter
