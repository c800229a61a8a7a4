#pragma once

#include <cstdint>
#include <vector>

#include "tools/packwriter/ObjectRef.h"

// Package forms of fonts, bitmap font blobs and kerning pairs, as graphics/Font and
// graphics/FontBlob read them. Each function writes one object's body; the reference in
// front of it is the caller's.
namespace packwriter {

enum FontType : int {
    kFontType = 36,
    kBitmapFontBlobType = 51,
    kKerningPairType = 111,
};

struct FontForm {
    // Blob (type 112, an inline bitmap font blob) and atlas (type 37), both with a type byte.
    ObjectRef blob = NullRef();
    ObjectRef atlas = NullRef();
    // Decorations (components, type byte); null for none.
    ObjectRef background = NullRef();
    ObjectRef overlay1 = NullRef();
    int8_t overlay1Offset = 0;
    int8_t overlay1Height = 0;
    bool hasOverlay1 = false;
    ObjectRef overlay2 = NullRef();
    int8_t overlay2Offset = 0;
    int8_t overlay2Height = 0;
    bool hasOverlay2 = false;
};

// The 17-byte metrics header of a bitmap font blob (signed bytes).
struct FontMetrics {
    int8_t version = 4;
    int8_t lineHeight = 0;
    int8_t leading = 0;
    int8_t ascent = 0;
    int8_t baseline = 0;
    int8_t glow1 = 0;
    int8_t glow2 = 0;
};

struct KerningPair {
    char16_t left = 0;
    char16_t right = 0;
    int16_t adjustment = 0;
};

// Font: blob, atlas, background, overlay 1 [+ offset, height], overlay 2 [+ offset, height].
void WriteFont(PackageWriter& w, const FontForm& f);
// Bitmap font blob: the glyph table (no type byte; its records sorted by character code), 4
// ignored bytes, the header in place, and from version 4 the pair count and the pairs, each
// an inline record without a type byte. `pairs` must be sorted by (left << 16 | right).
void WriteBitmapFontBlob(PackageWriter& w, const ObjectRef& glyphTable, const FontMetrics& m,
                         const std::vector<KerningPair>& pairs);
// Kerning pair record: the key (left << 16 | right) and the adjustment, 8 bytes in place.
void WriteKerningPair(PackageWriter& w, const KerningPair& pair);

} // namespace packwriter
