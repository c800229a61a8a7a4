#pragma once

#include <cstdint>

#include "framework/ClassRecord.h"

class BitmapMap;
class BitmapMapBlob;
class DisplayContext;
class Package;
class String;

// The metrics and glyph table behind a Font (package type 112, abstract). Widths are in
// pixels. The atlas argument is the font's glyph atlas, whose elements are the glyph pictures.
class VnFontBlob {
public:
    static constexpr int kTypeId = 112;

    VnFontBlob() = default;
    VnFontBlob(const VnFontBlob&) = delete;
    VnFontBlob& operator=(const VnFontBlob&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    static ClassRecord const* AsClass();
    virtual ~VnFontBlob() = default;

    // Line height in pixels, leading included.
    virtual int GetLineHeight() const = 0;
    // Draws `count` characters from `start` (count < 0: to the end) with the left edge of the
    // first one at x and the top of the line at y.
    virtual void DrawString(const BitmapMap& atlas, DisplayContext& context, const String& text,
                            int16_t x, int16_t y, int start, int count, int16_t opacity) const = 0;
    // Width of `count` characters from `start` (count < 0: to the end).
    virtual int GetLineWidth(const BitmapMap& atlas, const String& text, int start, int count,
                             bool exact, bool first) const = 0;
    virtual int GetCharWidth(const BitmapMap& atlas, char16_t ch, bool first, bool last,
                             bool exact) const = 0;
    virtual int GetCharHeight(const BitmapMap& atlas, char16_t ch, bool last) const = 0;
    virtual int GetCharRecede(const BitmapMap&, char16_t, bool) const { return 0; }
    virtual void SetLeading(signed char leading) = 0;
    virtual signed char GetLeading() const = 0;
    virtual signed char GetAscent() const { return 0; }
    virtual int GetGlowOffset() const { return 0; }
    // Whether every character of the text can be drawn.
    virtual bool ValidateString(const String*) const { return true; }
};

// One kerning pair (package type 111): an 8-byte record, the key (first character << 16 |
// second character) and the spacing adjustment in pixels (signed, within 16 bits).
class VnKerningPair {
public:
    static constexpr int kTypeId = 111;

    struct Record {
        int32_t key;
        int32_t adjustment;
    };

    VnKerningPair() = default;
    ~VnKerningPair();
    VnKerningPair(const VnKerningPair&) = delete;
    VnKerningPair& operator=(const VnKerningPair&) = delete;

    const Record* GetRecord() const { return mRecord; }
    int32_t GetKey() const { return mRecord != nullptr ? mRecord->key : 0; }
    // The adjustment as its signed low 16 bits.
    int16_t GetAdjustment() const {
        return mRecord != nullptr ? static_cast<int16_t>(mRecord->adjustment) : int16_t{0};
    }
    int32_t GetRawAdjustment() const { return mRecord != nullptr ? mRecord->adjustment : 0; }

    // Package form: the 8 bytes, kept in the package buffer as read.
    void OnSerialize(Package& package);

private:
    Record* mRecord = nullptr;
};

// The bitmap font (package type 51): glyphs are elements of the font's atlas found by
// character code, metrics come from a 17-byte header, and from header version 4 on a sorted
// table of kerning pairs adjusts the spacing of character pairs.
//
// Glyph records are the atlas's element records; the last field (public height) holds the
// character code (unsigned), and the records are sorted by it. A glyph's advance is its
// public width, its drawn width its source width, its recede its x offset and its height its
// source height.
class VnBitmapFontBlob : public VnFontBlob {
public:
    static constexpr int kTypeId = 51;
    static constexpr int kHeaderSize = 17;
    // Header version from which kerning pairs and the baseline are present.
    static constexpr int kKerningVersion = 4;
    // Element index meaning "no glyph".
    static constexpr int kNoGlyph = 65535;

    VnBitmapFontBlob() = default;
    ~VnBitmapFontBlob() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    int GetLineHeight() const override { return Header(1); }
    void DrawString(const BitmapMap& atlas, DisplayContext& context, const String& text, int16_t x,
                    int16_t y, int start, int count, int16_t opacity) const override;
    int GetLineWidth(const BitmapMap& atlas, const String& text, int start, int count, bool exact,
                     bool first) const override;
    int GetCharWidth(const BitmapMap& atlas, char16_t ch, bool first, bool last,
                     bool exact) const override;
    int GetCharHeight(const BitmapMap& atlas, char16_t ch, bool last) const override;
    int GetCharRecede(const BitmapMap& atlas, char16_t ch, bool last) const override;
    // Moves line height (and from version 4 the baseline) by the change of leading; the
    // stored leading byte is kept.
    void SetLeading(signed char leading) override;
    signed char GetLeading() const override { return Header(2); }
    signed char GetAscent() const override { return Header(3); }
    int GetGlowOffset() const override { return Header(15) + Header(16); }
    bool ValidateString(const String* text) const override;
    virtual signed char GetBaseline() const { return Header(5); }

    int GetVersion() const { return Header(0); }
    BitmapMapBlob* GetGlyphTable() const { return mGlyphs; }
    int16_t GetKerningPairCount() const { return mPairCount; }
    // Element index of the glyph of a code (no mapping applied), or kNoGlyph.
    int FindGlyph(char16_t code) const;
    // Adjustment of the mapped pair (left, right), 0 when the table does not have it.
    int32_t FindKerning(char16_t left, char16_t right) const;

    // Package form: glyph table reference (type 52), 4 ignored bytes, the header in place,
    // then from version 4 an int16 pair count and the pair references (type 111).
    void OnSerialize(Package& package);

    // The glyph a character is drawn with, after the mapping of control and space codes
    // (0: none); `last` turns a soft hyphen into "-".
    static char16_t MapCharacter(char16_t ch, bool last);

private:
    signed char Header(int i) const { return mHeader != nullptr ? mHeader[i] : 0; }
    // Key code of a character on either side of a kerning pair.
    static uint32_t KeyCode(char16_t ch, bool lastMeasured);
    // Kerning between two characters when the version has pairs, else 0.
    int32_t Kerning(char16_t left, char16_t right, bool rightIsLast) const;
    // Element index of a mapped character (kNoGlyph when none or code 0).
    int Glyph(char16_t ch, bool last) const;
    void ReleasePairs();

    BitmapMapBlob* mGlyphs = nullptr;
    signed char* mHeader = nullptr;
    int16_t mPairCount = 0;
    VnKerningPair** mPairs = nullptr;
};
