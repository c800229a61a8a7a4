/*
 * Turns a TrueType face into bitmap glyphs with FreeType and draws replacement glyphs (a star and
 * small icons) into a RasterFont. RasteriseFont fills the ascent, descent, glyph coverage in
 * ascending code order and kerning pairs. DrawStarGlyph and DrawIconGlyph then rasterise a shape
 * and pass it to PlaceGlyph, which uses a binary search to replace or insert the glyph and removes
 * that code's kerning pairs. This relies on the glyphs already being sorted by code, so the
 * drawing functions run after RasteriseFont.
 */
#include "tools/bundle/FontRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/bundle/Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace bundle {

// 95 ASCII, 95 Latin-1 and 14 extra codes, 204 in all.
std::u16string BundleCharacters() {
    std::u16string chars;
    for (char16_t c = 32; c < 127; ++c) {
        chars.push_back(c);
    }
    for (char16_t c = 161; c <= 255; ++c) {
        chars.push_back(c);
    }
    // Œ œ Ÿ, dashes, quotes, bullet, ellipsis, euro.
    for (char16_t c :
         {u'\u0152', u'\u0153', u'\u0178', u'\u2013', u'\u2014', u'\u2018', u'\u2019', u'\u201A',
          u'\u201C', u'\u201D', u'\u201E', u'\u2022', u'\u2026', u'\u20AC'}) {
        chars.push_back(c);
    }
    std::sort(chars.begin(), chars.end());
    return chars;
}

bool RasteriseFont(const std::string& facePath, int pixelSize, const std::u16string& characters,
                   RasterFont& out, std::string& error) {
    // The face and the library are released on every return path; the face is released before the
    // library.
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
    // Metrics are in 26.6 fixed point, and + 63 >> 6 rounds up. Example: ascender 1000 (15.6 px)
    // gives 16. The descender is negative, so it is negated first.
    out.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    out.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    // Sorting and removing duplicates yields glyphs in ascending code order, which PlaceGlyph's
    // lower_bound relies on.
    std::u16string sorted = characters;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<FT_UInt> indexes;
    for (char16_t code : sorted) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // A code without a glyph, or one whose glyph fails to load, is skipped, so there may be
        // fewer glyphs than codes; indexes stays parallel to glyphs.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        RasterGlyph g;
        g.code = code;
        // + 32 >> 6 rounds the advance to the nearest pixel.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(slot->bitmap.width);
        g.rows = static_cast<int>(slot->bitmap.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            // The pitch can exceed the width, so rows are copied one by one into tightly packed
            // coverage of width × rows.
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            std::copy(row, row + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
        }
        out.glyphs.push_back(std::move(g));
        indexes.push_back(index);
    }
    if (FT_HAS_KERNING(face)) {
        // Every ordered pair is asked, including a glyph with itself, so this is quadratic in the
        // glyph count.
        for (size_t i = 0; i < out.glyphs.size(); ++i) {
            for (size_t j = 0; j < out.glyphs.size(); ++j) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(face, indexes[i], indexes[j], FT_KERNING_DEFAULT, &delta) != 0) {
                    continue;
                }
                // Rounds to the nearest pixel symmetrically: 96 (1.5 px) gives 2, -96 gives -2,
                // and -31 gives 0, which is dropped.
                const int pixels =
                    static_cast<int>(delta.x >= 0 ? (delta.x + 32) >> 6 : -((-delta.x + 32) >> 6));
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

namespace bundle {

namespace {

// Even-odd test of a point against a closed polygon.
bool Inside(const std::vector<std::pair<double, double>>& polygon, double x, double y) {
    // Casts a ray to the right of the point and toggles on each edge it crosses. The strict > on y
    // counts a vertex on the ray's line once.
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

// Puts a drawn glyph in the font's place for its code and drops the code's kerning pairs.
void PlaceGlyph(RasterFont& font, RasterGlyph glyph) {
    // Binary search by code. An existing glyph is replaced; otherwise the glyph is inserted so the
    // order stays sorted.
    const char16_t code = glyph.code;
    auto at = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), code,
                               [](const RasterGlyph& g, char16_t c) { return g.code < c; });
    if (at != font.glyphs.end() && at->code == code) {
        *at = std::move(glyph);
    } else {
        font.glyphs.insert(at, std::move(glyph));
    }
    // The kerning pairs were measured for the face's glyph, not for the drawn one.
    std::erase_if(font.pairs,
                  [code](const RasterPair& p) { return p.left == code || p.right == code; });
}

} // namespace

void DrawStarGlyph(RasterFont& font, char16_t code) {
    constexpr double kPi = 3.14159265358979323846;
    // A sixth of the ascent is taken off, with at least 4 rows. Example: ascent 18 gives 15.
    const int height = std::max(4, font.ascent - font.ascent / 6);
    // A regular star: the points on the outer circle, the notches on the inner one.
    const double outer = height / (1.0 + std::cos(kPi / 5.0));
    // The ratio sin 18° / sin 54° ≈ 0.382 puts the notches on the lines between points, as in a
    // regular pentagram.
    const double inner = outer * std::sin(kPi / 10.0) / std::sin(3.0 * kPi / 10.0);
    // The widest points are at ±72°. Example: outer 8.29 gives ceil(15.77) = 16 columns.
    const int width = static_cast<int>(std::ceil(2.0 * outer * std::sin(2.0 * kPi / 5.0)));
    const double cx = width / 2.0;
    const double cy = outer;
    std::vector<std::pair<double, double>> polygon;
    for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 == 0 ? outer : inner;
        const double angle = k * kPi / 5.0;
        // Angle 0 points straight up; y grows downward, hence the minus cosine. Even k are the
        // points and odd k the notches.
        polygon.emplace_back(cx + radius * std::sin(angle), cy - radius * std::cos(angle));
    }
    RasterGlyph star;
    star.code = code;
    // Left bearing 1 and advance width + 2 leave a one-pixel gap on each side.
    star.left = 1;
    star.top = height;
    star.width = width;
    star.rows = height;
    star.advance = width + 2;
    star.coverage.assign(static_cast<size_t>(width) * height, 0);
    // 4 × 4 samples per pixel; coverage is hits × 255 / 16, so 8 hits give 127.
    constexpr int kSamples = 4;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    hits +=
                        Inside(polygon, col + (sx + 0.5) / kSamples, row + (sy + 0.5) / kSamples)
                            ? 1
                            : 0;
                }
            }
            star.coverage[static_cast<size_t>(row) * width + col] =
                static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    }
    PlaceGlyph(font, std::move(star));
}

void DrawIconGlyph(RasterFont& font, char16_t code, GlyphIcon icon) {
    if (icon == GlyphIcon::kStar) {
        DrawStarGlyph(font, code);
        return;
    }
    // Same height rule as the star.
    const int height = std::max(4, font.ascent - font.ascent / 6);
    const float h = static_cast<float>(height);
    // Fans and the round instruments are as wide as high; the bass is a narrow body.
    const int width = height;
    Image art(width, height);
    const Rgba ink{255, 255, 255, 255};
    const float w = static_cast<float>(width);
    switch (icon) {
    case GlyphIcon::kFans:
        // A head over a pair of shoulders.
        art.Circle(w / 2.0f, h * 0.27f, h * 0.23f, ink);
        art.RoundedRect(0, static_cast<int>(std::lround(h * 0.56f)), width,
                        height - static_cast<int>(std::lround(h * 0.56f)), h * 0.3f, ink);
        break;
    case GlyphIcon::kGuitar:
        // A round body with its sound hole, the neck to the upper right.
        art.Triangle(w * 0.52f, h * 0.42f, w * 0.92f, h * 0.02f, w * 0.98f, h * 0.1f, ink);
        art.Triangle(w * 0.52f, h * 0.42f, w * 0.98f, h * 0.1f, w * 0.6f, h * 0.5f, ink);
        art.Circle(w * 0.36f, h * 0.64f, h * 0.34f, ink);
        // The sound hole is cut out of the body.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Signed distance from the hole's edge (radius 0.1 × h). The clamp fades the hole
                // over one pixel: fully cut half a pixel inside the edge, untouched half a pixel
                // outside it.
                const float d = std::hypot(x + 0.5f - w * 0.36f, y + 0.5f - h * 0.64f) - h * 0.1f;
                const float hole = std::clamp(0.5f - d, 0.0f, 1.0f);
                Rgba p = art.At(x, y);
                // The body's alpha is scaled down, not replaced, so the antialiased rim of the
                // body is kept.
                p.a = static_cast<uint8_t>(std::lround(p.a * (1.0f - hole)));
                art.Set(x, y, p);
            }
        }
        break;
    case GlyphIcon::kBass:
        // A square body, as the game's bass marks are.
        art.RoundedRect(static_cast<int>(std::lround(w * 0.12f)),
                        static_cast<int>(std::lround(h * 0.12f)),
                        static_cast<int>(std::lround(w * 0.76f)),
                        static_cast<int>(std::lround(h * 0.76f)), h * 0.12f, ink);
        break;
    case GlyphIcon::kDrums:
        // A drum seen from the side: a barrel under an elliptic head.
        art.RoundedRect(static_cast<int>(std::lround(w * 0.06f)),
                        static_cast<int>(std::lround(h * 0.3f)),
                        static_cast<int>(std::lround(w * 0.88f)),
                        static_cast<int>(std::lround(h * 0.68f)), h * 0.14f, ink);
        art.Triangle(w * 0.1f, h * 0.02f, w * 0.22f, 0.0f, w * 0.5f, h * 0.34f, ink);
        art.Triangle(w * 0.9f, h * 0.02f, w * 0.78f, 0.0f, w * 0.5f, h * 0.34f, ink);
        break;
    // Every icon value without its own case, the microphone among them, is drawn here.
    default:
        // A microphone: a round head on a handle.
        art.Circle(w / 2.0f, h * 0.3f, h * 0.3f, ink);
        art.Triangle(w * 0.38f, h * 0.5f, w * 0.62f, h * 0.5f, w / 2.0f, h, ink);
        break;
    }
    RasterGlyph g;
    g.code = code;
    g.left = 1;
    g.top = height;
    g.width = width;
    g.rows = height;
    g.advance = width + 2;
    g.coverage.resize(static_cast<size_t>(width) * height);
    // Only the alpha channel becomes coverage, so the ink colour matters only through its alpha.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            g.coverage[static_cast<size_t>(y) * width + x] = art.At(x, y).a;
        }
    }
    // Replaces any glyph FreeType gave for the same code.
    PlaceGlyph(font, std::move(g));
}

} // namespace bundle
