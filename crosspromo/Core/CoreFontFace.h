#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The platform's fonts on this machine: the six font ids of the screen drawn with DejaVu
// through FreeType (0 and 2 Sans, 1 and 3 Sans Bold, 4 Serif, 5 Serif Bold, or Serif when
// there is no bold serif), one point being one pixel. Measures texts (one line, or wrapped at
// words into a width) and rasterises them into 8-bit coverage bitmaps. A font file that
// cannot be opened measures and draws nothing. Main thread only; faces are opened once per
// process from the platform's font folder.
namespace moregames {

struct TextLayoutLine {
    size_t begin = 0; // code-point range of the line
    size_t end = 0;
    float width = 0.0f;
};

struct TextLayout {
    std::vector<char32_t> codePoints;
    std::vector<TextLayoutLine> lines;
    float width = 0.0f;  // widest line
    float height = 0.0f; // lines x line height
    float lineHeight = 0.0f;
    float ascender = 0.0f;
};

class CoreFontFace {
public:
    // The face of a font id (0 to 5); null when its file cannot be opened.
    static CoreFontFace* Get(uint32_t fontId);

    // One line of the text, not wrapped.
    TextLayout Measure(const char16_t* text, uint32_t units, float size);
    // The text wrapped at words into maxWidth (a word wider than that is cut between
    // characters), keeping at most maxHeight of lines (at least one line).
    TextLayout Layout(const char16_t* text, uint32_t units, float size, float maxWidth,
                      float maxHeight);
    // Draws the laid-out lines into an 8-bit coverage bitmap of width x height (row 0 at the
    // top), each line aligned (0 left, 1 centre, 2 right) in the width, the block centred
    // vertically, offset by (dx, dy) pixels.
    void Rasterise(const TextLayout& layout, float size, int alignment, uint8_t* pixels, int width,
                   int height, float dx, float dy);

private:
    explicit CoreFontFace(void* face) : mFace(face) {}
    float Advance(char32_t a, char32_t b, float size);
    void SetSize(float size);

    void* mFace; // FT_Face
    float mSize = 0.0f;
};

// UTF-16 units to code points (a lone surrogate becomes U+FFFD).
std::vector<char32_t> DecodeUTF16(const char16_t* text, uint32_t units);

} // namespace moregames
