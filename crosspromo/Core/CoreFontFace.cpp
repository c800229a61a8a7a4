/*
 * Opens the DejaVu faces through one process-wide FreeType library and decodes UTF-16 to code
 * points. Layout splits the text into lines of code-point ranges with pixel widths, and Rasterise
 * renders those lines glyph by glyph into a coverage buffer. Both share the face's cached
 * character size through SetSize, and Rasterise expects a layout made at the same size so that
 * line height, ascender and advances agree.
 */
#include "crosspromo/Core/CoreFontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "crosspromo/App/MoreGamesPlatform.h"

namespace moregames {

namespace {

FT_Library Library() {
    // The library is created on first use; a failed init stays null for the rest of the process,
    // and Get then returns null.
    static FT_Library sLibrary = [] {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
        return library;
    }();
    return sLibrary;
}

// For each font id, a file to try and an optional fallback; only id 5 has one.
const char* const kFiles[6][2] = {
    {"DejaVuSans.ttf", nullptr},  {"DejaVuSans-Bold.ttf", nullptr},
    {"DejaVuSans.ttf", nullptr},  {"DejaVuSans-Bold.ttf", nullptr},
    {"DejaVuSerif.ttf", nullptr}, {"DejaVuSerif-Bold.ttf", "DejaVuSerif.ttf"},
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<char32_t> DecodeUTF16(const char16_t* text, uint32_t units) {
    std::vector<char32_t> out;
    if (text == nullptr) {
        return out;
    }
    out.reserve(units);
    for (uint32_t i = 0; i < units; ++i) {
        const char32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

CoreFontFace* CoreFontFace::Get(uint32_t fontId) {
    static CoreFontFace* sFaces[6] = {};
    static bool sTried[6] = {};
    if (fontId > 5) {
        return nullptr;
    }
    // sTried stops a font whose files failed from being searched for again on each call; a face,
    // once made, is kept for the process.
    if (!sTried[fontId] && Library() != nullptr) {
        sTried[fontId] = true;
        for (const char* file : kFiles[fontId]) {
            if (file == nullptr) {
                continue;
            }
            const std::string path = std::string(GetPlatform().GetFontFolder()) + "/" + file;
            FT_Face face = nullptr;
            if (FT_New_Face(Library(), path.c_str(), 0, &face) == 0) {
                sFaces[fontId] = new CoreFontFace(face);
                break;
            }
        }
        if (sFaces[fontId] == nullptr) {
            std::printf("Core_Fonts: no font file for font %u\n", fontId);
        }
    }
    return sFaces[fontId];
}

void CoreFontFace::SetSize(float size) {
    // The FreeType size call is skipped when the size is unchanged; 64 units per point in 26.6
    // fixed point at 72 dpi make one point one pixel.
    if (size != mSize) {
        FT_Set_Char_Size(static_cast<FT_Face>(mFace), 0, static_cast<FT_F26Dot6>(size * 64.0f), 72,
                         72);
        mSize = size;
    }
}

float CoreFontFace::Advance(char32_t a, char32_t b, float size) {
    FT_Face face = static_cast<FT_Face>(mFace);
    SetSize(size);
    const FT_UInt glyph = FT_Get_Char_Index(face, a);
    float advance = 0.0f;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
        advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    // Kerning against the following code point is folded into the advance, so a sum of advances
    // gives the pen travel across a run.
    if (b != 0 && FT_HAS_KERNING(face)) {
        FT_Vector kerning{};
        if (FT_Get_Kerning(face, glyph, FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT, &kerning) ==
            0) {
            advance += static_cast<float>(kerning.x) / 64.0f;
        }
    }
    return advance;
}

TextLayout CoreFontFace::Measure(const char16_t* text, uint32_t units, float size) {
    return Layout(text, units, size, INFINITY, INFINITY);
}

TextLayout CoreFontFace::Layout(const char16_t* text, uint32_t units, float size, float maxWidth,
                                float maxHeight) {
    TextLayout layout;
    layout.codePoints = DecodeUTF16(text, units);
    // A zero, negative or non-finite size returns the decoded text with no lines and zero size.
    if (size <= 0.0f || !std::isfinite(size)) {
        return layout;
    }
    SetSize(size);
    FT_Face face = static_cast<FT_Face>(mFace);
    layout.lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    layout.ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    const std::vector<char32_t>& cp = layout.codePoints;
    std::vector<float> advances(cp.size());
    for (size_t i = 0; i < cp.size(); ++i) {
        advances[i] = Advance(cp[i], i + 1 < cp.size() ? cp[i + 1] : 0, size);
    }
    size_t start = 0;
    while (start < cp.size()) {
        // Take characters while they fit; break at the last space when one did not.
        size_t end = start;
        float width = 0.0f;
        size_t lastSpace = SIZE_MAX;
        bool forced = false;
        while (end < cp.size()) {
            if (cp[end] == '\n') {
                forced = true;
                break;
            }
            if (IsSpace(cp[end])) {
                lastSpace = end;
            }
            // A space never triggers the break, so trailing spaces may run past maxWidth and are
            // trimmed below; end > start keeps at least one character per line, so an over-wide
            // character cannot stall the loop.
            if (width + advances[end] > maxWidth && end > start && !IsSpace(cp[end])) {
                break;
            }
            width += advances[end];
            ++end;
        }
        size_t next = end;
        // With advances of 10 and maxWidth 35 on "ab cd": "ab " reaches 30 and "c" would make 40,
        // so the line ends at the space (end 2, width 20) and "cd" starts the next line.
        if (!forced && end < cp.size() && lastSpace != SIZE_MAX && lastSpace > start) {
            end = lastSpace;
            next = lastSpace + 1;
        } else if (forced) {
            next = end + 1;
        }
        // Trailing spaces do not count in the line's width.
        size_t trimmed = end;
        while (trimmed > start && IsSpace(cp[trimmed - 1])) {
            --trimmed;
        }
        float lineWidth = 0.0f;
        for (size_t i = start; i < trimmed; ++i) {
            lineWidth += advances[i];
        }
        const float nextHeight = (layout.lines.size() + 1) * layout.lineHeight;
        // The first line is always kept; later lines stop once the total passes maxHeight: line
        // height 20 with maxHeight 50 keeps two lines, because 60 > 50.01. The 0.01 absorbs
        // rounding when the height is an exact multiple.
        if (!layout.lines.empty() && nextHeight > maxHeight + 0.01f) {
            break;
        }
        layout.lines.push_back({start, trimmed, lineWidth});
        layout.width = std::max(layout.width, lineWidth);
        start = next;
        // Spaces after a wrapped line are dropped, but after a newline they stay as indentation.
        while (start < cp.size() && IsSpace(cp[start]) && !forced) {
            ++start;
        }
    }
    layout.height = static_cast<float>(layout.lines.size()) * layout.lineHeight;
    return layout;
}

void CoreFontFace::Rasterise(const TextLayout& layout, float size, int alignment, uint8_t* pixels,
                             int width, int height, float dx, float dy) {
    if (size <= 0.0f || layout.lines.empty()) {
        return;
    }
    SetSize(size);
    FT_Face face = static_cast<FT_Face>(mFace);
    const std::vector<char32_t>& cp = layout.codePoints;
    // Centres the block vertically: a 2-line layout of height 40 in a 100-pixel bitmap starts at
    // 30, before dy is added.
    const float top = (static_cast<float>(height) - layout.height) / 2.0f + dy;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const TextLayoutLine& line = layout.lines[l];
        // Any alignment other than 1 or 2 aligns the line left.
        float pen = alignment == 1   ? (static_cast<float>(width) - line.width) / 2.0f
                    : alignment == 2 ? static_cast<float>(width) - line.width
                                     : 0.0f;
        pen += dx;
        const float baseline = top + static_cast<float>(l) * layout.lineHeight + layout.ascender;
        for (size_t i = line.begin; i < line.end; ++i) {
            const FT_UInt glyph = FT_Get_Char_Index(face, cp[i]);
            if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) == 0) {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                // bitmap_left and bitmap_top place the glyph bitmap from the pen and the baseline;
                // rows grow downward, so the top is subtracted.
                const int x0 = static_cast<int>(std::lround(pen)) + face->glyph->bitmap_left;
                const int y0 = static_cast<int>(std::lround(baseline)) - face->glyph->bitmap_top;
                for (unsigned r = 0; r < bitmap.rows; ++r) {
                    const int y = y0 + static_cast<int>(r);
                    if (y < 0 || y >= height) {
                        continue;
                    }
                    for (unsigned c = 0; c < bitmap.width; ++c) {
                        const int x = x0 + static_cast<int>(c);
                        if (x < 0 || x >= width) {
                            continue;
                        }
                        const uint8_t v = bitmap.buffer[r * bitmap.pitch + c];
                        uint8_t& d = pixels[y * width + x];
                        // Taking the maximum instead of overwriting lets overlapping glyph edges
                        // keep the stronger coverage.
                        d = std::max(d, v);
                    }
                }
            }
            pen += Advance(cp[i], i + 1 < line.end ? cp[i + 1] : 0, size);
        }
    }
}

} // namespace moregames
