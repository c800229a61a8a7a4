#pragma once

#include <cstdint>

#include "graphics/FontBlob.h"

class BitmapMap;
class Component;
class Package;

// What texts are drawn with (package type 36): a font blob with the metrics and glyph table,
// the glyph atlas, and up to three decoration components the display context lays behind
// (background) and over (overlays 1 and 2) every drawn string. The font owns all of them.
class Font {
public:
    static constexpr int kTypeId = 36;

    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    virtual int GetGlowOffset() const { return mBlob != nullptr ? mBlob->GetGlowOffset() : 0; }
    signed char GetLeading() const { return mBlob != nullptr ? mBlob->GetLeading() : 0; }
    int GetLineHeight() const { return mBlob != nullptr ? mBlob->GetLineHeight() : 0; }
    signed char GetAscent() const { return mBlob != nullptr ? mBlob->GetAscent() : 0; }

    // Width of `count` characters from `start` (count < 0: to the end); 0 without a blob or
    // atlas.
    int GetLineWidth(const String& text, int start, int count, bool exact, bool first) const;
    int GetCharWidth(char16_t ch, bool first, bool last, bool exact) const;
    int GetCharRecede(char16_t ch, bool last) const;

    VnFontBlob* GetBlob() const { return mBlob; }
    BitmapMap* GetAtlas() const { return mAtlas; }
    Component* GetBackground() const { return mBackground; }
    Component* GetOverlay1() const { return mOverlay1; }
    Component* GetOverlay2() const { return mOverlay2; }
    int8_t GetOverlay1Offset() const { return mOverlay1Offset; }
    int8_t GetOverlay1Height() const { return mOverlay1Height; }
    int8_t GetOverlay2Offset() const { return mOverlay2Offset; }
    int8_t GetOverlay2Height() const { return mOverlay2Height; }

    // Gives the font its blob and atlas (both become owned). A bitmap font blob's glyph
    // table becomes the atlas's element table.
    void SetBlobAndAtlas(VnFontBlob* blob, BitmapMap* atlas);
    // Decorations (owned); null removes.
    void SetBackground(Component* background);
    void SetOverlay1(Component* overlay, int8_t yOffset, int8_t height);
    void SetOverlay2(Component* overlay, int8_t yOffset, int8_t height);

    // Package form: blob (type 112), atlas (type 37), background, overlay 1 [+ offset and
    // height], overlay 2 [+ offset and height] (type 67), each reference with a type byte.
    void OnSerialize(Package& package);

private:
    void ShareGlyphTable();

    VnFontBlob* mBlob = nullptr;
    BitmapMap* mAtlas = nullptr;
    Component* mBackground = nullptr;
    Component* mOverlay1 = nullptr;
    int8_t mOverlay1Offset = 0;
    int8_t mOverlay1Height = 0;
    Component* mOverlay2 = nullptr;
    int8_t mOverlay2Offset = 0;
    int8_t mOverlay2Height = 0;
};

// Adds the rows of Font (36), VnBitmapFontBlob (51), VnKerningPair (111) and VnFontBlob (112)
// to the object reader's type table and links the class records. Repeated calls are harmless.
void RegisterFontTypes();
