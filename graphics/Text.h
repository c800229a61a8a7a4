#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "graphics/Component.h"
#include "graphics/DisplayContext.h"

class Font;
class Package;
class String;

// The component that shows a caption (package type 71): drawn in one Font or, with inline
// style tags ("<d>" opens style d, "</>" closes it), in several fonts chosen per run of
// characters; aligned, at an opacity, optionally masked with asterisks, and optionally
// word-wrapped to the component's width, the height then following the number of lines.
//
// Fonts given to a text are package objects or belong to the text: the text releases each
// distinct font once when it is destroyed.
class Text : public Component {
public:
    static constexpr int kTypeId = 71;
    static constexpr char16_t kMaskCharacter = 42;

    Text();
    ~Text() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnDraw(DisplayContext& context) const override;
    void OnVisibilityChange() override;
    void OnRectChange() override;

    // Takes ownership of the caption (the old one is released); parseTags splits it into
    // style runs.
    void SetCaption(String* caption, bool parseTags);
    // The real text (unmasked while hidden).
    const String* GetCaption() const;
    void SetFont(const Font* font);
    void SetMultipleFonts(const Font** fonts, int16_t count);
    void SetAlignment(DisplayContext::Alignment alignment);
    void SetOpacity(int16_t opacity);
    void SetWordWrap(bool wrap);
    void SetHidden(bool hidden);

    int16_t GetNbLines() const { return mLineCount; }
    int16_t GetLineWidth(int line) const;
    int16_t GetLineHeight() const;
    const Font* GetFont() const { return mFont; }
    DisplayContext::Alignment GetAlignment() const { return mAlignment; }
    int16_t GetOpacity() const { return mOpacity; }
    int32_t GetLength() const { return mLength; }
    bool IsWordWrap() const { return mWordWrap; }
    bool IsHidden() const { return mHidden; }
    // The text drawn (the mask while hidden).
    const String* GetDisplayedCaption() const { return mCaption; }
    // Packed lines: start in the low 16 bits, end (inclusive) in the high 16 bits; one entry
    // more than the line count.
    const int32_t* GetLines() const { return mLines; }
    int32_t GetRunCount() const { return mRunCount; }
    const int16_t* GetRunStarts() const { return mRunStarts; }
    const int8_t* GetRunStyles() const { return mRunStyles; }
    // Font of the character at an index (the main font without runs).
    const Font* GetFontAt(int32_t index) const;

    void HideText();
    void CreateSegments();
    void WrapText();
    void ComputeLineWidth(bool exact);
    // Breaks the caption for a font and width into {start, end, width} records.
    int32_t WrapString(const Font* font, int width, Array<int32_t>& records) const;

    // Package form after the Component fields: caption (type 35), main font (type 36),
    // alignment (int8), font count (int16), further fonts, hidden, opacity (int16), word wrap.
    void OnSerialize(Package& package);

private:
    void OnDrawMultiFont(DisplayContext& context, int32_t start, int32_t end, int16_t x, int16_t y,
                         int16_t width, int16_t height, int16_t lineWidth) const;
    void FreeRuns();
    void FreeLines();
    void ReleaseFonts();
    bool HasRuns() const { return mRunCount > 2 && mRunStarts != nullptr; }
    // The widths by character of one font, kept for the next wrap in the same font (made on
    // the first wrap, forgotten when the font or its glyphs change).
    int32_t* WidthTableFor(const Font* font) const;

    const Font* mFont = nullptr;
    DisplayContext::Alignment mAlignment = DisplayContext::kAlignLeft;
    String* mCaption = nullptr;
    int32_t mLength = 0;
    int16_t mLineCount = 1;
    bool mWordWrap = false;
    int32_t* mLines = nullptr;
    int16_t* mLineWidths = nullptr;
    int16_t mWrapWidth = 0;
    int16_t mOpacity = 255;
    int16_t mFontCount = 0;
    int32_t mRunCount = 0;
    int16_t* mRunStarts = nullptr;
    int8_t* mRunStyles = nullptr;
    const Font** mFonts = nullptr;
    bool mHidden = false;
    String* mRealCaption = nullptr;
    mutable int32_t* mWidthTable = nullptr;
    mutable const void* mWidthTableKey[3] = {}; // the font, its blob and its atlas
};

// Adds the row of Text (71) to the object reader's type table, links its class record and
// gives the scroller the line height of text elements. Repeated calls are harmless.
void RegisterTextTypes();
