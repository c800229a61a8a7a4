#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rasterises the glyphs of a TrueType face at one pixel size through FreeType, with the
// face's kerning pairs, for the bitmap fonts of the bundle.
namespace bundle {

struct RasterGlyph {
    char16_t code = 0;
    int advance = 0; // pixels
    int left = 0;    // bitmap left bearing
    int top = 0;     // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage; // width x rows, 0..255
};

struct RasterPair {
    char16_t left = 0;
    char16_t right = 0;
    int adjustment = 0; // pixels, non-zero
};

struct RasterFont {
    int ascent = 0;                  // pixels above the baseline
    int descent = 0;                 // pixels below it
    std::vector<RasterGlyph> glyphs; // sorted by code; characters the face lacks are left out
    std::vector<RasterPair> pairs;   // sorted by (left, right)
};

// The characters every font of the bundle covers: printable ASCII, Latin-1 and the
// typographic marks of German, English, Spanish, French and Italian texts.
std::u16string BundleCharacters();

// Replaces the glyph of `code` by a five-pointed star, point up, standing on the baseline and
// as high as the font's ascent less one sixth, and drops the kerning pairs of `code`; adds the
// glyph when the face lacked it.
void DrawStarGlyph(RasterFont& font, char16_t code);

// Pictures a font draws in place of letters: the texts write the letter, the font shows the
// picture (star counts, fan counts, the four instruments).
enum class GlyphIcon : uint8_t { kStar, kFans, kGuitar, kBass, kDrums, kVocals };
struct IconGlyph {
    char16_t code = 0;
    GlyphIcon icon = GlyphIcon::kStar;
};

// Replaces the glyph of `code` by the picture `icon`, standing on the baseline, as high as
// the font's ascent less one sixth, and drops the kerning pairs of `code`; adds the glyph when
// the face lacked it. The star is DrawStarGlyph's.
void DrawIconGlyph(RasterFont& font, char16_t code, GlyphIcon icon);

// False with a message when the face cannot be opened.
bool RasteriseFont(const std::string& facePath, int pixelSize, const std::u16string& characters,
                   RasterFont& out, std::string& error);

} // namespace bundle
