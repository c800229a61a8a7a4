/*
 * Tests text layout, word wrap, hidden captions, style runs in several fonts, reading a text from
 * a package, and scrolling a text. TextPackage builds an in-memory package with two bitmap fonts
 * and a wrapped text. The fixture loads that package for each test and gives each font's atlas a
 * BitmapImplementor. MakeText builds heap texts in font 0. Drawing goes into a RecordingContext,
 * and the tests check its recorded sections (one per drawn glyph in every case here) for position
 * and source column; SourceOf maps a source column back to its glyph.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Component.h"
#include "graphics/Font.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

namespace {

using test::RecordingContext;

// Glyphs of both test fonts: 'a' and 'b' advance 5 and draw 4, ' ' advances 4, '*' is 5
// wide. Glyph i's pixels start at source column 10 x i; font 1's glyphs lie 50 rows lower.
struct GlyphDef {
    char16_t code;
    // advance is how far the pen moves after the glyph; drawn is the pixel width written into the
    // glyph record. A line's width is the advances of all but its last glyph plus that glyph's
    // drawn width.
    int16_t advance;
    int16_t drawn;
};
const std::vector<GlyphDef> kGlyphs = {
    {u' ', 4, 2}, {u'*', 5, 5}, {u'-', 4, 3}, {u'a', 5, 4}, {u'b', 5, 4}};

// The atlas column is the glyph's index in kGlyphs times 10. For example, 'a' is at index 3, so
// its column is 30. A character not in the table gives -1, which matches no recorded section.
int SourceOf(char16_t code) {
    for (size_t i = 0; i < kGlyphs.size(); ++i) {
        if (kGlyphs[i].code == code) {
            return static_cast<int>(i) * 10;
        }
    }
    return -1;
}

// Writes a version 3 font: the Font, its blob, the glyph table and the atlas (four objects
// from `first`).
void WriteFont(PackageWriter& w, int first, int ascent, int16_t sourceTop) {
    std::vector<BitmapMapElement> records;
    for (size_t i = 0; i < kGlyphs.size(); ++i) {
        const GlyphDef& g = kGlyphs[i];
        // The source column i × 10 matches SourceOf. sourceTop moves every glyph of a font down
        // together, so font 1's sections can be told apart by srcY. 12 is the same for every
        // glyph.
        records.push_back({static_cast<int16_t>(i * 10), sourceTop, g.drawn, 12, 0, 0, g.advance,
                           static_cast<int16_t>(g.code)});
    }
    // The first byte is the version 3 and the fourth is the ascent. Bytes after the sixth stay
    // zero.
    signed char header[17] = {3, 20, 4, static_cast<signed char>(ascent), 0, 15};
    w.Inline(Font::kTypeId).Inline(VnBitmapFontBlob::kTypeId);
    // The glyph table is written inline as an int16 count followed by the raw records.
    w.Inline(BitmapMapBlob::kTypeId, false)
        .Int16(static_cast<int16_t>(records.size()))
        .InPlace(records.data(), records.size() * sizeof(BitmapMapElement));
    w.Int32(0).InPlace(header, sizeof(header));
    // Objects are counted from first in the order they were inlined, so first + 2 is the glyph
    // table written above.
    w.Inline(BitmapMap::kTypeId).OwnRef(first + 2).Null();
    w.Null().Null().Null();
}

// Entries: font 0 (ascent 14), font 1 (ascent 10), and a wrapped text in font 0.
std::vector<uint8_t> TextPackage() {
    PackageWriter w;
    w.Entry();
    WriteFont(w, 0, 14, 0);
    w.Entry();
    // Font 0 takes objects 0 to 3, so font 1 starts at 4. Its lower ascent and its rows 50 lower
    // are what RunsInSeveralFontsShareOneBaseline measures.
    WriteFont(w, 4, 10, 50);
    w.Entry().Inline(Text::kTypeId);
    // ReadFromPackageAndDrawnLineByLine sees this rectangle as x 10, y 20, width 12. With width
    // 12, "ab ab" (5 + 5 + 4 + 5 + 4 = 23) cannot fit on one line, so each "ab" gets its own line.
    w.Int16(10).Int16(20).Int16(12).Int16(0).Int8(1); // rectangle, visible
    w.Inline(35, false).StringBody(u"ab ab ab");
    // OwnRef(0) points the text at font 0's Font object.
    w.OwnRef(0).Int8(0).Int16(1); // main font, left, one font
    w.Int8(0).Int16(255).Int8(1); // not hidden, opaque, word wrap
    return w.Finish();
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types are registered before SyncLoad so the reader can build the package's objects.
        RegisterBitmapTypes();
        RegisterFontTypes();
        RegisterTextTypes();
        stream.SetMemoryStream(reinterpret_cast<signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size()));
        package.SyncLoad(stream);
        ASSERT_TRUE(package.IsLoaded());
        for (int i = 0; i < 2; ++i) {
            fonts[i] = static_cast<Font*>(package.GetEntryPoint(i));
            // The atlas receives a bitmap implementor before any text is drawn with the font.
            fonts[i]->GetAtlas()->SetBitmap(new BitmapImplementor());
        }
    }
    void TearDown() override { package.Unload(); }

    // A heap text in font 0 (fonts lie in the package, so the text leaves them there).
    std::unique_ptr<Text> MakeText(const std::u16string& caption, int16_t width, bool wrap) {
        auto text = std::make_unique<Text>();
        text->SetRect(0, 0, width, 20);
        text->SetWordWrap(wrap);
        text->SetFont(fonts[0]);
        text->SetCaption(new String(caption.c_str()), false);
        return text;
    }

    std::vector<uint8_t> bytes = TextPackage();
    MemoryStream stream;
    Package package;
    Font* fonts[2] = {};
};

TEST_F(TextTest, TwoWordsWrapAtTheSpace) {
    // Each word is 4 × 5 + 4 = 24 wide. Adding a space and the second word needs 25 + 4 + 24 = 53,
    // which is more than 30, so the text breaks at the space.
    auto text = MakeText(u"aaaaa aaaaa", 30, true);
    ASSERT_EQ(text->GetNbLines(), 2);
    const int32_t* lines = text->GetLines();
    EXPECT_EQ(lines[0] & 0xFFFF, 0);
    EXPECT_EQ(lines[0] >> 16, 4);
    EXPECT_EQ(lines[1] & 0xFFFF, 6);
    EXPECT_EQ(lines[1] >> 16, 10);
    EXPECT_EQ(text->GetLineWidth(0), 24);
    // The height is lines times the line height of 20, less 4: 2 × 20 − 4 = 36. Three lines give
    // 56.
    EXPECT_EQ(text->GetHeight(), 2 * 20 - 4);
}

TEST_F(TextTest, ThreeLinesTakeTheLineHeightMinusTheLeading) {
    auto text = MakeText(u"aaaaa aaaaa aaaaa", 30, true);
    EXPECT_EQ(text->GetNbLines(), 3);
    EXPECT_EQ(text->GetHeight(), 56);
    RecordingContext context;
    text->OnDraw(context);
    ASSERT_EQ(context.sections.size(), 15u);
    EXPECT_EQ(context.sections[0].y, 0);
    EXPECT_EQ(context.sections[5].y, 20);
    EXPECT_EQ(context.sections[10].y, 40);
    // Narrowing the component rewraps it.
    text->SetSize(300, text->GetHeight());
    // At width 300 the whole caption (3 × 25 + 2 × 4 = 83) fits on one line, so the height is 20 −
    // 4 = 16.
    EXPECT_EQ(text->GetNbLines(), 1);
    EXPECT_EQ(text->GetHeight(), 16);
}

TEST_F(TextTest, SingleLineDropsTrailingSpacesAndAligns) {
    auto text = MakeText(u"ab  ", 100, false);
    EXPECT_EQ(text->GetLength(), 2);
    EXPECT_EQ(text->GetLineWidth(0), 5 + 4);
    text->SetAlignment(DisplayContext::kAlignCentre);
    RecordingContext context;
    text->OnDraw(context);
    ASSERT_EQ(context.sections.size(), 2u);
    // Centring puts the 9-wide line at (100 − 9) >> 1 = 45.
    EXPECT_EQ(context.sections[0].x, (100 - 9) >> 1);
    EXPECT_EQ(context.sections[0].srcX, SourceOf(u'a'));
    EXPECT_EQ(context.sections[1].srcX, SourceOf(u'b'));
}

TEST_F(TextTest, HiddenTextShowsAsterisks) {
    auto text = MakeText(u"", 100, false);
    text->SetHidden(true);
    text->SetCaption(new String(u"abbab"), false);
    // The displayed caption has one '*' per character, while GetCaption keeps the real characters.
    EXPECT_EQ(std::u16string(text->GetDisplayedCaption()->GetData()), u"*****");
    EXPECT_EQ(std::u16string(text->GetCaption()->GetData()), u"abbab");
    RecordingContext context;
    text->OnDraw(context);
    ASSERT_EQ(context.sections.size(), 5u);
    for (const auto& section : context.sections) {
        EXPECT_EQ(section.srcX, SourceOf(u'*'));
    }
    text->SetHidden(false);
    EXPECT_EQ(std::u16string(text->GetDisplayedCaption()->GetData()), u"abbab");
}

TEST_F(TextTest, RunsInSeveralFontsShareOneBaseline) {
    auto text = MakeText(u"", 100, false);
    const Font* table[2] = {fonts[0], fonts[1]};
    text->SetMultipleFonts(table, 2);
    // "<1>" switches to font 1 of the table and "</>" switches back. With the last argument true
    // the tags are parsed and removed from the caption.
    text->SetCaption(new String(u"ab<1>ab</>ab"), true);
    EXPECT_EQ(std::u16string(text->GetCaption()->GetData()), u"ababab");
    text->SetTopLeft(0, 30);
    RecordingContext context;
    text->OnDraw(context);
    ASSERT_EQ(context.sections.size(), 6u);
    int expectedX = 0;
    for (size_t i = 0; i < 6; ++i) {
        const bool inFont1 = i == 2 || i == 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(context.sections[i].srcY, inFont1 ? 50 : 0);
        // The main font's ascent is 14, font 1's is 10: font 1 sits 4 pixels lower.
        EXPECT_EQ(context.sections[i].y, inFont1 ? 34 : 30);
        EXPECT_EQ(context.sections[i].x, expectedX);
        // Both fonts share kGlyphs, so every 'a' and 'b' moves the pen by 5 in either font.
        expectedX += 5;
    }
}

TEST_F(TextTest, HostileStyleTagsStayInBounds) {
    const char16_t pieces[] = {u'<', u'>', u'/', u'1', u'9', u'0', u'a', u'b', u' ', u'\n'};
    // The fixed seed makes a failing round repeat.
    std::mt19937 random(7);
    const Font* table[2] = {fonts[0], fonts[1]};
    for (int round = 0; round < 400; ++round) {
        std::u16string caption;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            caption.push_back(pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]);
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);
        auto text = MakeText(u"", 30, round % 2 == 0);
        text->SetMultipleFonts(table, 2);
        text->SetCaption(new String(caption.c_str()), true);
        RecordingContext context;
        text->OnDraw(context);
        // The only bound checked is that no caption draws more sections than it has characters.
        // Even rounds wrap and odd rounds do not.
        EXPECT_LE(context.sections.size(), caption.size());
    }
    // A style without a font falls back to the main font.
    auto text = MakeText(u"", 100, false);
    text->SetMultipleFonts(table, 2);
    text->SetCaption(new String(u"ab<9>ab</>"), true);
    // Index 2 is the first 'a' after the tag in the stripped caption "abab". The table holds only
    // fonts 0 and 1.
    EXPECT_EQ(text->GetFontAt(2), fonts[0]);
}

TEST_F(TextTest, ReadFromPackageAndDrawnLineByLine) {
    auto* text = static_cast<Text*>(package.GetEntryPoint(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetFont(), fonts[0]);
    EXPECT_TRUE(text->IsWordWrap());
    EXPECT_EQ(text->GetNbLines(), 3);
    EXPECT_EQ(text->GetHeight(), 56);
    EXPECT_EQ(text->GetLineHeight(), 20);
    RecordingContext context;
    text->OnDraw(context);
    // Three lines of "ab" give 6 sections, starting at the text's top, 20, and 20 pixels apart.
    ASSERT_EQ(context.sections.size(), 6u);
    EXPECT_EQ(context.sections[0].x, 10);
    EXPECT_EQ(context.sections[0].y, 20);
    EXPECT_EQ(context.sections[2].y, 40);
    EXPECT_EQ(context.sections[4].y, 60);
}

TEST_F(TextTest, EmptyCaptionOrNoFontDrawsNothing) {
    auto text = MakeText(u"", 100, false);
    RecordingContext context;
    text->OnDraw(context);
    // This Text has no font and MakeText's caption is empty, so neither draw may record anything.
    Text noFont;
    noFont.SetCaption(new String(u"ab"), false);
    noFont.OnDraw(context);
    EXPECT_TRUE(context.sections.empty());
}

TEST_F(TextTest, ScrollerStepsThroughATextLineByLine) {
    Scroller scroller;
    scroller.SetRect(0, 0, 100, 40);
    auto* window = new Viewport();
    window->SetRect(0, 0, 100, 40);
    window->SetViewport(&scroller);
    Text* text = MakeText(u"aaaaa aaaaa aaaaa aaaaa aaaaa", 30, true).release();
    text->SetViewport(window);
    // Five lines: 5 × 20 − 4 = 96.
    ASSERT_EQ(text->GetHeight(), 96);
    scroller.SetMaxNumElements(1);
    scroller.SetElementAt(0, text);
    scroller.SetNumElements(1);
    scroller.SetWindow(window);
    scroller.ResetScroller();
    // One line height per step, then the remaining room, then nothing.
    for (int expected : {20, 40, 56, 56}) {
        scroller.OnScrollEvent(1, true);
        EXPECT_EQ(window->GetOffset().y, expected);
    }
    scroller.OnScrollEvent(-1, true);
    // One step back from 56 is 56 − 20 = 36.
    EXPECT_EQ(window->GetOffset().y, 36);
}

} // namespace
