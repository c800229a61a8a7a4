#include "tools/bundle/FontRasteriser.h"

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace bundle {

std::u16string BundleCharacters() {
    std::u16string chars;
    for (char16_t c = 32; c < 127; ++c) {
        chars.push_back(c);
    }
    for (char16_t c = 161; c <= 255; ++c) {
        chars.push_back(c);
    }
    // Œ œ Ÿ, dashes, quotes, bullet, ellipsis, euro.
    for (char16_t c : {u'\u0152', u'\u0153', u'\u0178', u'\u2013', u'\u2014', u'\u2018', u'\u2019',
                       u'\u201A', u'\u201C', u'\u201D', u'\u201E', u'\u2022', u'\u2026',
                       u'\u20AC'}) {
        chars.push_back(c);
    }
    std::sort(chars.begin(), chars.end());
    return chars;
}

bool RasteriseFont(const std::string& facePath, int pixelSize, const std::u16string& characters,
                   RasterFont& out, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        error = "cannot open the font face " + facePath +
                " (scripts/deps.sh installs fonts-dejavu-core)";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    out = RasterFont();
    out.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    out.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    std::u16string sorted = characters;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<FT_UInt> indexes;
    for (char16_t code : sorted) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        RasterGlyph g;
        g.code = code;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
        }
        out.glyphs.push_back(std::move(g));
        indexes.push_back(index);
    }
    if (FT_HAS_KERNING(face)) {
        for (size_t i = 0; i < out.glyphs.size(); ++i) {
            for (size_t j = 0; j < out.glyphs.size(); ++j) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, indexes[i], indexes[j], FT_KERNING_DEFAULT, &delta) != 0) {
                    continue;
                }
                const int pixels = static_cast<int>(
                    delta.x >= 0 ? (delta.x + 32) >> 6 : -((-delta.x + 32) >> 6));
                if (pixels != 0) {
                    out.pairs.push_back({out.glyphs[i].code, out.glyphs[j].code, pixels});
                }
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace bundle
