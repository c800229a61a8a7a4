/*
 * Lays out and draws a caption in one or several fonts. Setting or reading a caption masks it when
 * hidden, can parse style tags into runs (run starts with font indexes into mFonts), then wraps it
 * and invalidates. Wrapping uses LineBreaker, whose records become packed 16-bit start and end
 * pairs plus line widths. Without word wrap, only a single trimmed line width is kept. Drawing
 * goes through the display context in one call for single-font text, or run part by run part for
 * styled text.
 */
#include "graphics/Text.h"

#include "framework/Array.h"
#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/Font.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/LineBreak.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"

#include <algorithm>

namespace {

constexpr char16_t kSpace = 32;
constexpr char16_t kCode29 = 29;
// Run starts are 16-bit: longer captions are drawn in the main font only.
constexpr int32_t kMaxStyledLength = 32767;

// Character widths for the line breaker: each character in the font of its run.
class TextMetrics : public LineBreaker::Metrics {
public:
    // With more than two run entries, each character is measured in its run's font and no width
    // table is used. Otherwise every width comes from the given font and can be cached across
    // wraps.
    TextMetrics(const Text& text, const Font* font, int32_t* widthTable)
        : mText(text), mFont(font), mWidthTable(widthTable) {}
    int32_t CharWidth(int32_t index, char16_t ch, bool first, bool last) const override {
        const Font* font = mText.GetRunCount() > 2 ? mText.GetFontAt(index) : mFont;
        return font != nullptr ? font->GetCharWidth(ch, first, last, true) : 0;
    }
    // One font for the whole text: widths depend on the character alone.
    bool WidthsDependOnCharacterOnly() const override { return mText.GetRunCount() <= 2; }
    int32_t* PersistentWidthTable() const override { return mWidthTable; }

private:
    const Text& mText;
    const Font* mFont;
    int32_t* mWidthTable;
};

// Packs the end into the high 16 bits and the start into the low ones. Example: start 5 and end 12
// give 0x000C0005.
int32_t PackLine(int32_t start, int32_t end) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(end)) << 16) |
                                static_cast<uint16_t>(start));
}

int32_t LineStart(int32_t packed) {
    return static_cast<uint16_t>(packed & 0xFFFF);
}

int32_t LineEnd(int32_t packed) {
    // A high half of 0xFFFF marks an empty line, whose end is reported as start minus one.
    // Example: PackLine(7,-1) reads back as start 7, end 6.
    return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16) == -1
               ? LineStart(packed) - 1
               : static_cast<uint16_t>(static_cast<uint32_t>(packed) >> 16);
}

void ReleaseFont(const Font*& font) {
    auto* owned = const_cast<Font*>(font);
    SafeRelease(owned);
    font = nullptr;
}

// The Scroller callback assumes the component it gets is a Text.
int16_t TextLineHeight(Component const& component) {
    return static_cast<Text const&>(component).GetLineHeight();
}

} // namespace

ClassRecord const* Text::AsClass() {
    return LinkClass(kTypeId, Component::AsClass());
}

ClassRecord const* Text::GetClass() const {
    return AsClass();
}

Text::Text() : mCaption(new String()) {}

Text::~Text() {
    delete[] mWidthTable;
    SafeRelease(mCaption);
    SafeRelease(mRealCaption);
    ReleaseFonts();
    FreeLines();
    FreeRuns();
}

void Text::ReleaseFonts() {
    // Each distinct font once: the main font is usually entry 0 of the table.
    if (mFonts != nullptr) {
        for (int i = 0; i < mFontCount; ++i) {
            const Font* font = mFonts[i];
            if (font == nullptr || font == mFont) {
                continue;
            }
            bool seen = false;
            for (int j = 0; j < i; ++j) {
                seen = seen || mFonts[j] == font;
            }
            if (!seen) {
                ReleaseFont(font);
            }
        }
        delete[] mFonts;
        mFonts = nullptr;
    }
    ReleaseFont(mFont);
}

void Text::FreeRuns() {
    SafeReleaseBlock(mRunStarts);
    SafeReleaseBlock(mRunStyles);
    mRunCount = 0;
}

void Text::FreeLines() {
    SafeReleaseBlock(mLines);
    SafeReleaseBlock(mLineWidths);
}

const Font* Text::GetFontAt(int32_t index) const {
    if (!HasRuns() || mFonts == nullptr) {
        return mFont;
    }
    int r = 0;
    // The final run start is an end marker, so r stops at the second-to-last entry. Example:
    // starts {0,4,9} map index 6 and index 9 to run 1.
    while (r + 1 < mRunCount - 1 && mRunStarts[r + 1] <= index) {
        ++r;
    }
    const int style = mRunStyles[r];
    // A style outside the table, or a missing table entry, falls back to the main font.
    if (style < 0 || style >= mFontCount || mFonts[style] == nullptr) {
        return mFont;
    }
    return mFonts[style];
}

void Text::SetCaption(String* caption, bool parseTags) {
    SafeRelease(mCaption);
    // A null caption becomes an empty string, so mCaption is never null afterwards.
    mCaption = caption != nullptr ? caption : new String();
    mLength = mCaption->GetLength();
    // Runs belong to the text they were made from.
    FreeRuns();
    // Masking comes before tag parsing and wrapping, so those steps see the masked text when the
    // component is hidden.
    HideText();
    if (parseTags) {
        CreateSegments();
    }
    WrapText();
    Invalidate();
}

const String* Text::GetCaption() const {
    return mHidden && mRealCaption != nullptr ? mRealCaption : mCaption;
}

void Text::SetFont(const Font* font) {
    if (font == mFont) {
        return;
    }
    mFont = font;
    // A null font clears the main font without rewrapping; WrapText and drawing then do nothing.
    if (font == nullptr) {
        return;
    }
    WrapText();
    Invalidate();
    // With a table, entry 0 follows the main font. Without one, only the count is set to one.
    if (mFonts != nullptr && mFontCount > 0) {
        mFonts[0] = font;
    } else {
        mFontCount = 1;
    }
}

void Text::SetMultipleFonts(const Font** fonts, int16_t count) {
    mFontCount = count;
    delete[] mFonts;
    mFonts = nullptr;
    // A null or empty list drops the table but keeps the current main font.
    if (fonts == nullptr || count <= 0) {
        mFontCount = 0;
        WrapText();
        Invalidate();
        return;
    }
    // The first font of the list becomes the main font.
    mFont = fonts[0];
    mFonts = new const Font*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
        mFonts[i] = fonts[i];
    }
    WrapText();
    Invalidate();
}

void Text::SetAlignment(DisplayContext::Alignment alignment) {
    if (alignment != mAlignment) {
        mAlignment = alignment;
        Invalidate();
    }
}

void Text::SetOpacity(int16_t opacity) {
    if (opacity != mOpacity) {
        mOpacity = opacity;
        Invalidate();
    }
}

void Text::SetWordWrap(bool wrap) {
    if (wrap != mWordWrap) {
        mWordWrap = wrap;
        WrapText();
        Invalidate();
    }
}

void Text::SetHidden(bool hidden) {
    if (hidden == mHidden) {
        return;
    }
    mHidden = hidden;
    if (hidden) {
        HideText();
    } else if (mRealCaption != nullptr) {
        SafeRelease(mCaption);
        mCaption = mRealCaption;
        mRealCaption = nullptr;
        mLength = mCaption->GetLength();
    }
    WrapText();
    Invalidate();
}

int16_t Text::GetLineWidth(int line) const {
    if (mLineWidths == nullptr || line < 0 || line >= mLineCount) {
        return 0;
    }
    return mLineWidths[line];
}

int16_t Text::GetLineHeight() const {
    return mFont != nullptr ? static_cast<int16_t>(mFont->GetLineHeight()) : int16_t{0};
}

void Text::HideText() {
    if (!mHidden || mCaption == nullptr) {
        return;
    }
    // A previously saved real caption is released before the current one takes its place.
    SafeRelease(mRealCaption);
    mRealCaption = mCaption;
    mCaption = new String();
    for (int32_t i = 0; i < mLength; ++i) {
        mCaption->InsertCharAt(i, kMaskCharacter);
    }
}

void Text::CreateSegments() {
    FreeRuns();
    // Captions of three characters or fewer get no runs.
    if (mCaption == nullptr || mCaption->GetLength() <= 3 ||
        mCaption->GetLength() > kMaxStyledLength) {
        return;
    }
    // The run arrays hold a quarter of the length plus two entries.
    const int32_t capacity = mCaption->GetLength() / 4 + 2;
    auto* starts = new int16_t[static_cast<size_t>(capacity)];
    auto* styles = new int8_t[static_cast<size_t>(capacity)];
    // Parsing works on a copy, which then replaces the caption, and mLength is taken again from
    // it.
    auto* copy = new String(*mCaption);
    const int n = copy->ParseTaggedString(starts, reinterpret_cast<signed char*>(styles), capacity);
    SafeRelease(mCaption);
    mCaption = copy;
    mLength = mCaption->GetLength();
    // Two entries or fewer are not kept, so such text draws in the main font only.
    if (n > 2) {
        mRunStarts = new int16_t[static_cast<size_t>(n)];
        mRunStyles = new int8_t[static_cast<size_t>(n)];
        for (int i = 0; i < n; ++i) {
            mRunStarts[i] = starts[i];
            mRunStyles[i] = styles[i];
        }
        mRunCount = n;
    }
    delete[] starts;
    delete[] styles;
}

int32_t* Text::WidthTableFor(const Font* font) const {
    // The cache is keyed by the font, its blob and its atlas. A change in any of them resets every
    // entry to kUnknownWidth.
    const void* key[3] = {font,
                          font != nullptr ? static_cast<const void*>(font->GetBlob()) : nullptr,
                          font != nullptr ? static_cast<const void*>(font->GetAtlas()) : nullptr};
    if (mWidthTable == nullptr) {
        mWidthTable = new int32_t[LineBreaker::kWidthTableSize];
        // A new table clears the first key slot so that a real font never matches it before the
        // table is filled.
        mWidthTableKey[0] = nullptr;
    }
    if (key[0] != mWidthTableKey[0] || key[1] != mWidthTableKey[1] || key[2] != mWidthTableKey[2]) {
        std::fill(mWidthTable, mWidthTable + LineBreaker::kWidthTableSize,
                  LineBreaker::kUnknownWidth);
        std::copy(key, key + 3, mWidthTableKey);
    }
    return mWidthTable;
}

int32_t Text::WrapString(const Font* font, int width, Array<int32_t>& records) const {
    // One font for the whole caption: its widths by character are kept for the next wrap.
    const TextMetrics metrics(*this, font, GetRunCount() > 2 ? nullptr : WidthTableFor(font));
    const char16_t* units = mCaption != nullptr ? mCaption->GetData() : nullptr;
    return LineBreaker::WrapString(units, mCaption != nullptr ? mLength : 0, width, metrics,
                                   records);
}

void Text::WrapText() {
    if (!mWordWrap) {
        // Without wrapping, the caption is one line and its exact width is measured.
        mLineCount = 1;
        ComputeLineWidth(true);
        return;
    }
    // Wrapping is skipped while runs lack a font table, or when there is no width or main font.
    // The previous lines are kept in that case.
    if ((HasRuns() && mFonts == nullptr) || GetWidth() <= 0 || mFont == nullptr) {
        return;
    }
    Array<int32_t> records(LineBreaker::kRecordGrowth);
    const int32_t n = WrapString(mFont, GetWidth(), records);
    // There are n+1 line records: the one past the last line gives OnDraw the start position it
    // checks against mLength.
    auto* lines = new int32_t[static_cast<size_t>(n + 1)];
    auto* widths = new int16_t[static_cast<size_t>(n)];
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t* record = &records[k * LineBreaker::kRecordSize];
        lines[k] = PackLine(record[0], record[1]);
        if (k < n) {
            widths[k] = static_cast<int16_t>(record[2]);
        }
    }
    FreeLines();
    mLines = lines;
    mLineWidths = widths;
    // The wrap width is stored before SetSize, so a rect change triggered by the resize sees the
    // same width and does not wrap again.
    mWrapWidth = GetWidth();
    mLineCount = static_cast<int16_t>(n);
    const int lineHeight = mFont->GetLineHeight();
    // Single-font text drops the leading after the last line. Example: 3 lines of height 20 with
    // leading 4 give a height of 56.
    const int height = HasRuns() ? n * lineHeight : n * lineHeight - mFont->GetLeading();
    SetSize(GetWidth(), static_cast<int16_t>(height));
}

void Text::ComputeLineWidth(bool exact) {
    if (mCaption == nullptr) {
        mLength = 0;
    }
    if (mFont == nullptr) {
        return;
    }
    // Trailing spaces and code-29 characters are cut from mLength itself, so drawing leaves them
    // out as well.
    while (mLength > 0 && (mCaption->GetCharAt(mLength - 1) == kSpace ||
                           mCaption->GetCharAt(mLength - 1) == kCode29)) {
        --mLength;
    }
    int32_t width = 0;
    if (mLength > 0) {
        if (HasRuns()) {
            for (int32_t i = 0; i < mLength; ++i) {
                const Font* font = GetFontAt(i);
                width +=
                    font->GetCharWidth(mCaption->GetCharAt(i), i == 0, i == mLength - 1, exact);
            }
        } else {
            width = mFont->GetLineWidth(*mCaption, 0, mLength, exact, true);
        }
    }
    // Only one width is kept, and the line records are freed, leaving mLines null.
    FreeLines();
    mLineWidths = new int16_t[1];
    mLineWidths[0] = static_cast<int16_t>(width);
}

void Text::OnRectChange() {
    // Rewraps only when the width differs from the one last wrapped to.
    if (mWordWrap && GetWidth() != mWrapWidth) {
        WrapText();
    }
}

void Text::OnVisibilityChange() {
    if (IsVisible() && mWordWrap) {
        Invalidate();
    }
}

void Text::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != Channel::kOpacity) {
        Component::ControlValue(channel, set, controller);
        return;
    }
    if (controller == nullptr) {
        return;
    }
    if (!set) {
        controller->SetValue(static_cast<int32_t>(mOpacity));
        return;
    }
    SetOpacity(static_cast<int16_t>(controller->GetLongValue()));
}

void Text::OnDrawMultiFont(DisplayContext& context, int32_t start, int32_t end, int16_t x,
                           int16_t y, int16_t width, int16_t height, int16_t lineWidth) const {
    (void)height;
    // The alignment offset is computed once for the whole line, then each part is drawn after the
    // one before.
    auto drawX =
        static_cast<int16_t>(x + DisplayContext::GetAlignmentOffsetX(mAlignment, width, lineWidth));
    const int mainAscent = mFont->GetAscent();
    bool firstPart = true;
    for (int r = 0; r + 1 < mRunCount; ++r) {
        // Clips run r, which spans from its start to one before the next run's start, to the range
        // [start, end].
        const int32_t partStart = mRunStarts[r] > start ? mRunStarts[r] : start;
        const int32_t runEnd = mRunStarts[r + 1] - 1;
        const int32_t partEnd = runEnd < end ? runEnd : end;
        if (partEnd < partStart) {
            continue;
        }
        const Font* font = GetFontAt(partStart);
        const int32_t count = partEnd - partStart + 1;
        const int partWidth =
            font->GetLineWidth(*mCaption, partStart, count, partEnd == end, firstPart);
        const int recede =
            firstPart ? 0 : font->GetCharRecede(mCaption->GetCharAt(partStart), false);
        // Each part is lowered by the main font's ascent minus its own, so baselines line up.
        // Example: main ascent 12 and part ascent 9 draw the part 3 pixels lower.
        context.DrawString(
            *mCaption, drawX, static_cast<int16_t>(y + mainAscent - font->GetAscent()),
            static_cast<int16_t>(partWidth), static_cast<int16_t>(font->GetLineHeight()), *font,
            mAlignment, partStart, count, static_cast<int16_t>(partWidth - recede), mOpacity);
        drawX = static_cast<int16_t>(drawX + partWidth);
        firstPart = false;
    }
}

void Text::OnDraw(DisplayContext& context) const {
    if (mCaption == nullptr || mLength <= 0 || mCaption->IsEmpty() || mFont == nullptr) {
        return;
    }
    const int16_t lineHeight = GetLineHeight();
    if (mWordWrap && mLineCount > 1 && mLines != nullptr) {
        if (HasRuns()) {
            for (int k = 0; k < mLineCount; ++k) {
                OnDrawMultiFont(context, LineStart(mLines[k]), LineEnd(mLines[k]), GetLeft(),
                                static_cast<int16_t>(GetTop() + k * lineHeight), GetWidth(),
                                lineHeight, mLineWidths[k]);
                // Stops when the next line record starts at or past the text length.
                if (LineStart(mLines[k + 1]) >= mLength) {
                    break;
                }
            }
            return;
        }
        context.DrawMultilineString(*mCaption, mLines, mLineCount, GetLeft(), GetTop(), GetWidth(),
                                    GetHeight(), 0, mFont, mAlignment, mLineWidths, mOpacity);
        return;
    }
    // This is the single-line path, which also serves wrapped text of one line.
    const int16_t lineWidth = mLineWidths != nullptr ? mLineWidths[0] : int16_t{0};
    if (HasRuns()) {
        OnDrawMultiFont(context, 0, mLength - 1, GetLeft(), GetTop(), GetWidth(), GetHeight(),
                        lineWidth);
        return;
    }
    context.DrawString(*mCaption, GetLeft(), GetTop(), GetWidth(), GetHeight(), *mFont, mAlignment,
                       0, mLength, lineWidth, mOpacity);
}

void Text::OnSerialize(Package& package) {
    Component::OnSerialize(package);
    SafeRelease(mCaption);
    // The caption reference uses type 35. A missing caption becomes an empty string.
    mCaption = static_cast<String*>(package.SerializePointer(35, false, false));
    if (mCaption == nullptr) {
        mCaption = new String();
    }
    mLength = mCaption->GetLength();
    mFont = static_cast<const Font*>(package.SerializePointer(Font::kTypeId, false, false));
    int8_t alignment = 0;
    package.SerializeBytes(&alignment, 1);
    mAlignment = static_cast<DisplayContext::Alignment>(alignment);
    int16_t count = 0;
    package.SerializeBytes(&count, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // A negative count becomes zero. A count of 0 or 1 builds no table; only a larger count reads
    // the extra fonts, puts the main font in entry 0 and parses tag runs.
    mFontCount = count > 0 ? count : 0;
    if (count > 1) {
        mFonts = new const Font*[static_cast<size_t>(count)]();
        mFonts[0] = mFont;
        for (int i = 1; i < count; ++i) {
            mFonts[i] =
                static_cast<const Font*>(package.SerializePointer(Font::kTypeId, false, false));
            if (package.IsReadFailing()) {
                return;
            }
        }
        // Unlike SetCaption, runs are parsed here before the hidden flag is read, so the tags come
        // from the real caption.
        CreateSegments();
    }
    uint8_t hidden = 0;
    package.SerializeBytes(&hidden, 1);
    mHidden = hidden != 0;
    if (mHidden) {
        HideText();
    }
    package.SerializeBytes(&mOpacity, 2);
    uint8_t wrap = 0;
    package.SerializeBytes(&wrap, 1);
    mWordWrap = wrap != 0;
    if (package.IsReadFailing()) {
        return;
    }
    // Wrapping runs only once every field has been read successfully.
    WrapText();
}

void RegisterTextTypes() {
    TypeTable::RegisterClass<Text>(Text::kTypeId, Component::kTypeId);
    Text::AsClass();
    // Gives the scroller the way to get a Text's line height.
    Scroller::SetTextLineHeightFunction(&TextLineHeight);
}
