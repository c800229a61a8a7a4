/*
 * Writes font bodies, bitmap font blobs and kerning pair records. The blob writer writes an inline
 * reference for each pair and then the record from WriteKerningPair, so pairs are part of the
 * blob's body.
 */
#include "tools/packwriter/FontWriter.h"

namespace packwriter {

void WriteFont(PackageWriter& w, const FontForm& f) {
    f.blob(w, true);
    f.atlas(w, true);
    f.background(w, true);
    // A present overlay writes its reference with a type byte, then its offset and height; an
    // absent one writes only a null.
    if (f.hasOverlay1) {
        f.overlay1(w, true);
        w.Int8(f.overlay1Offset).Int8(f.overlay1Height);
    } else {
        w.Null();
    }
    if (f.hasOverlay2) {
        f.overlay2(w, true);
        w.Int8(f.overlay2Offset).Int8(f.overlay2Height);
    } else {
        w.Null();
    }
}

void WriteBitmapFontBlob(PackageWriter& w, const ObjectRef& glyphTable, const FontMetrics& m,
                         const std::vector<KerningPair>& pairs) {
    glyphTable(w, false);
    w.Int32(0);
    // Seventeen bytes; slot 4 and slots 6 to 14 stay zero.
    int8_t header[17] = {};
    header[0] = m.version;
    header[1] = m.lineHeight;
    header[2] = m.leading;
    header[3] = m.ascent;
    header[5] = m.baseline;
    header[15] = m.glow1;
    header[16] = m.glow2;
    w.InPlace(header, sizeof(header));
    // Versions below 4 end after the header, with no pair count.
    if (m.version < 4) {
        return;
    }
    w.Int16(static_cast<int16_t>(pairs.size()));
    for (const KerningPair& pair : pairs) {
        w.Inline(kKerningPairType, false);
        WriteKerningPair(w, pair);
    }
}

void WriteKerningPair(PackageWriter& w, const KerningPair& pair) {
    w.InPlaceWords(std::vector<int32_t>{
        static_cast<int32_t>((uint32_t{pair.left} << 16) | pair.right), pair.adjustment});
}

} // namespace packwriter
