/*
 * Builds a small bitmap font package in memory, loads it in two header versions, and checks
 * metrics, line measuring, glyph placement, string validation and failed loads of corrupt bytes.
 * FontPackage writes the glyph table once and the atlas refers to it. LoadedFont keeps the bytes,
 * stream and package alive as long as the font is used. Most tests record the drawn sections
 * through RecordingContext with a placeholder atlas bitmap. FontGLTest swaps in GlyphBitmap, a
 * real texture with one colour per glyph, and reads the drawn pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Component.h"
#include "graphics/Font.h"
#include "graphics/GLDisplayContext.h"
#include "tests/support/GLContext.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"
#include "tests/support/TextureBitmap.h"

namespace {

using test::RecordingContext;

// Glyphs of the test font: code, advance, drawn width, recede. Each glyph's pixels start at
// source column 10 x its index, so a drawn section names its glyph.
struct GlyphDef {
    char16_t code;
    int16_t advance;
    int16_t drawn;
    int16_t recede;
};
// Order matters: a glyph's index is its position here, and SourceOf and FontPackage both derive
// its source column as 10 × index, so A at index 2 starts at column 20.
const std::vector<GlyphDef> kGlyphs = {
    {u' ', 4, 2, 0}, {u'-', 4, 3, 0}, {u'A', 8, 7, 1}, {u'B', 6, 5, 0}, {u'V', 8, 8, 0},
};

int SourceOf(char16_t code) {
    for (size_t i = 0; i < kGlyphs.size(); ++i) {
        if (kGlyphs[i].code == code) {
            return static_cast<int>(i) * 10;
        }
    }
    // -1 for a code not in the table; it never equals a recorded srcX.
    return -1;
}

// A package holding one Font: a bitmap font blob of the given header version (with the pair
// (A, V) of -2 in version 4), its glyph table shared with the atlas.
std::vector<uint8_t> FontPackage(int version) {
    std::vector<BitmapMapElement> records;
    for (size_t i = 0; i < kGlyphs.size(); ++i) {
        const GlyphDef& g = kGlyphs[i];
        // Height 12 is the number of glyph rows the GL probes below expect. Source x 10 × i ties
        // each record to its column band in GlyphBitmap.
        records.push_back({static_cast<int16_t>(i * 10), 0, g.drawn, 12, g.recede, 0, g.advance,
                           static_cast<int16_t>(g.code)});
    }
    signed char header[17] = {};
    header[0] = static_cast<signed char>(version);
    header[1] = 20; // line height
    header[2] = 4;  // leading
    header[3] = 14; // ascent
    header[5] = 15; // baseline
    header[15] = 1;
    header[16] = 2;

    PackageWriter w;
    w.Entry().Inline(Font::kTypeId);
    w.Inline(VnBitmapFontBlob::kTypeId);
    w.Inline(BitmapMapBlob::kTypeId, false)
        .Int16(static_cast<int16_t>(records.size()))
        .InPlace(records.data(), records.size() * sizeof(BitmapMapElement));
    w.Int32(0).InPlace(header, sizeof(header));
    if (version >= 4) {
        // The key packs the first character in the high 16 bits and the second in the low 16, so
        // (A, V) moves V two pixels toward A. Only version 4 and later write a pair count and
        // pair.
        const int32_t pair[2] = {(int32_t{u'A'} << 16) | u'V', -2};
        w.Int16(1).Inline(VnKerningPair::kTypeId, false).InPlace(pair, sizeof(pair));
    }
    // The atlas refers to the glyph table already written inside the font blob instead of holding
    // a copy of its own; the first test checks that both return the same pointer.
    w.Inline(BitmapMap::kTypeId).OwnRef(2).Null();
    w.Null().Null().Null();
    return w.Finish();
}

// bytes is declared before stream, so the vector is filled before the stream is pointed at its
// data; reversing the members would hand the stream an empty buffer.
struct LoadedFont {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    Font* font = nullptr;

    explicit LoadedFont(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        // Registered before SyncLoad, which builds the objects from the type ids that FontPackage
        // wrote.
        RegisterBitmapTypes();
        RegisterFontTypes();
        package.SyncLoad(stream);
        // Null when the load fails, as in the corrupt-package tests; the atlas setup below is then
        // skipped.
        font = static_cast<Font*>(package.GetEntryPoint(0));
        if (font != nullptr && font->GetAtlas() != nullptr) {
            // The atlas image: never uploaded, only named by the recorded sections.
            font->GetAtlas()->SetBitmap(new BitmapImplementor());
        }
    }
    ~LoadedFont() { package.Unload(); }
};

class FontTest : public ::testing::Test {
protected:
    // Each test gets both versions freshly loaded. v4 has the (A, V) pair and v3 has none, so
    // comparing them isolates the kerning and the version-dependent baseline.
    LoadedFont v4{FontPackage(4)};
    LoadedFont v3{FontPackage(3)};
};

TEST_F(FontTest, LoadsFromPackageBytesWithTheGlyphTableShared) {
    ASSERT_TRUE(v4.package.IsLoaded());
    ASSERT_NE(v4.font, nullptr);
    auto* blob = AsKind<VnBitmapFontBlob>(v4.font->GetBlob());
    ASSERT_NE(blob, nullptr);
    // Shared, not copied: the atlas's map blob and the font blob's glyph table are the same
    // object.
    EXPECT_EQ(v4.font->GetAtlas()->GetBitmapMapBlob(), blob->GetGlyphTable());
    EXPECT_EQ(blob->GetKerningPairCount(), 1);
    auto* blob3 = AsKind<VnBitmapFontBlob>(v3.font->GetBlob());
    ASSERT_NE(blob3, nullptr);
    EXPECT_EQ(blob3->GetKerningPairCount(), 0);
    // FindGlyph returns the table index: V is fifth, so index 4.
    EXPECT_EQ(blob->FindGlyph(u'V'), 4);
    EXPECT_EQ(blob->FindGlyph(u'Z'), VnBitmapFontBlob::kNoGlyph);
}

TEST_F(FontTest, MeasuresLines) {
    struct Case {
        const char* name;
        std::u16string text;
        bool exact;
        int v4;
        int v3;
    };
    // Exact widths end with the last measured glyph's drawn width instead of its advance. "AB\n"
    // is A's advance 8 plus B's drawn 5, giving 13. "AZ" ends at A's drawn 7 because Z adds
    // nothing. A soft hyphen measures as '-' (drawn 3) only in last place.
    const std::vector<Case> cases = {
        {"one character: drawn width", u"A", true, 7, 7},
        {"not exact: advance", u"A", false, 8, 8},
        {"recede of every character but the first", u"BA", true, 6 + 7 + 1, 14},
        {"trailing line feed not measured", u"AB\n", true, 8 + 5, 13},
        {"soft hyphen in the middle: nothing", u"B\u00ADB", true, 6 + 5, 11},
        {"soft hyphen at the end: a hyphen", u"B\u00AD", true, 6 + 3, 9},
        {"non-breaking space measures as a space", u"B\u00A0B", true, 6 + 4 + 5, 15},
        {"kerning (A, V) only from version 4", u"AV", true, 8 - 2 + 8, 16},
        {"unknown characters measure nothing", u"AZ", true, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String text(c.text.c_str());
        // Start 0 and count -1 measure to the end of the text.
        EXPECT_EQ(v4.font->GetLineWidth(text, 0, -1, c.exact, true), c.v4);
        EXPECT_EQ(v3.font->GetLineWidth(text, 0, -1, c.exact, true), c.v3);
    }
    const String text(u"BAB");
    // In "BAB" from index 1, count 0 gives 0 and count 1 measures A alone at its drawn width 7.
    // From index 2, a count of 50 is cut to the final B, whose drawn width is 5.
    EXPECT_EQ(v4.font->GetLineWidth(text, 1, 0, true, true), 0);
    EXPECT_EQ(v4.font->GetLineWidth(text, 1, 1, true, true), 7);
    // Ranges beyond the text are cut to it.
    EXPECT_EQ(v4.font->GetLineWidth(text, 2, 50, true, true), 5);
}

TEST_F(FontTest, DrawsGlyphsWithRecedeAndKerning) {
    struct Case {
        const char* name;
        std::u16string text;
        LoadedFont* font;
        std::vector<std::pair<char16_t, int>> drawn; // glyph and its pixels' left edge
    };
    // The pen starts at x 10. A advances 8, so V lands at 18 in version 3 and at 18 - 2 = 16 in
    // version 4, and B follows 8 further on. A glyph with a recede is drawn that many pixels
    // further right: in BA, A sits at 10 + 6 + 1 = 17.
    const std::vector<Case> cases = {
        {"version 4 kerns (A, V)", u"AVB", &v4, {{u'A', 10}, {u'V', 16}, {u'B', 24}}},
        {"version 3 does not", u"AVB", &v3, {{u'A', 10}, {u'V', 18}, {u'B', 26}}},
        {"recede after the first glyph", u"BA", &v4, {{u'B', 10}, {u'A', 17}}},
        {"soft hyphen in the middle draws nothing", u"B\u00ADB", &v4, {{u'B', 10}, {u'B', 16}}},
        {"soft hyphen at the end draws a hyphen", u"B\u00AD", &v4, {{u'B', 10}, {u'-', 16}}},
        {"non-breaking space draws a space", u"B\u00A0", &v4, {{u'B', 10}, {u' ', 16}}},
        {"line feed draws nothing", u"B\n", &v4, {{u'B', 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext context;
        const String text(c.text.c_str());
        const Font& font = *c.font->font;
        font.GetBlob()->DrawString(*font.GetAtlas(), context, text, 10, 5, 0, -1, 255);
        ASSERT_EQ(context.sections.size(), c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            // srcX names the drawn glyph, because each glyph's pixels start at its own source
            // column.
            EXPECT_EQ(context.sections[i].srcX, SourceOf(c.drawn[i].first)) << i;
            EXPECT_EQ(context.sections[i].x, c.drawn[i].second) << i;
            // Every section keeps the given y of 5; no vertical offset is added per glyph.
            EXPECT_EQ(context.sections[i].y, 5);
        }
    }
}

TEST_F(FontTest, CountZeroDrawsNothing) {
    RecordingContext context;
    const String text(u"AB");
    // Count 0 means no characters, unlike -1, which means up to the end.
    v4.font->GetBlob()->DrawString(*v4.font->GetAtlas(), context, text, 0, 0, 0, 0, 255);
    EXPECT_TRUE(context.sections.empty());
}

TEST_F(FontTest, MetricsLeadingAndBaseline) {
    auto* b4 = AsKind<VnBitmapFontBlob>(v4.font->GetBlob());
    auto* b3 = AsKind<VnBitmapFontBlob>(v3.font->GetBlob());
    for (VnBitmapFontBlob* blob : {b4, b3}) {
        EXPECT_EQ(blob->GetLineHeight(), 20);
        EXPECT_EQ(blob->GetLeading(), 4);
        EXPECT_EQ(blob->GetAscent(), 14);
        EXPECT_EQ(blob->GetBaseline(), 15);
        EXPECT_EQ(blob->GetGlowOffset(), 3);
        // SetLeading changes the reported line height (20 - 4 + 2 = 18), but GetLeading still
        // reads the header byte. In version 4 the baseline also moves by 2, from 15 to 13, while
        // version 3 keeps 15.
        blob->SetLeading(2);
        EXPECT_EQ(blob->GetLineHeight(), 18);
        EXPECT_EQ(blob->GetLeading(), 4); // the stored byte stays
    }
    EXPECT_EQ(b4->GetBaseline(), 13);
    EXPECT_EQ(b3->GetBaseline(), 15);
    EXPECT_EQ(v4.font->GetGlowOffset(), 3);
}

TEST_F(FontTest, ValidateStringAppliesNoMapping) {
    const VnFontBlob* blob = v4.font->GetBlob();
    const String good(u"AB V-");
    const String lineFeed(u"A\n");
    const String nbsp(u"A\u00A0");
    // Characters are checked against the glyph table as they stand: line feed and non-breaking
    // space have no glyph, even though measuring and drawing map them.
    EXPECT_TRUE(blob->ValidateString(&good));
    EXPECT_FALSE(blob->ValidateString(&lineFeed));
    EXPECT_FALSE(blob->ValidateString(&nbsp));
}

TEST_F(FontTest, ContextDrawStringAlignsInsideTheBox) {
    // The context's string drawing with alignment inside the box.
    RecordingContext context;
    const String text(u"AB");
    context.DrawString(text, 0, 0, 100, 20, *v4.font, DisplayContext::kAlignRight, 0, -1, 13, 255);
    ASSERT_EQ(context.sections.size(), 2u);
    // Right aligned in a box 100 wide: "AB" is 8 + 5 = 13 wide, so A starts at 100 - 13 = 87.
    EXPECT_EQ(context.sections[0].x, 87);
}

TEST(FontPackage, CorruptPairCountFailsTheLoadCleanly) {
    std::vector<uint8_t> bytes = FontPackage(4);
    // Make the pair count negative: it follows the 17 header bytes.
    const signed char header[3] = {4, 20, 4};
    auto at = std::search(bytes.begin(), bytes.end(), header, header + 3);
    ASSERT_NE(at, bytes.end());
    // The first match of the bytes 4, 20, 4 is taken as the header start. The version 4 pair count
    // is the int16 right after the 17 header bytes, and 0xFFFF makes it -1.
    const size_t countAt = static_cast<size_t>(at - bytes.begin()) + 17;
    bytes[countAt] = 0xFF;
    bytes[countAt + 1] = 0xFF;
    LoadedFont loaded(bytes);
    // The package must report the failure instead of reading a negative number of pairs.
    EXPECT_FALSE(loaded.package.IsLoaded());
    EXPECT_TRUE(loaded.package.HasLoadFailed());
}

TEST(FontPackage, TruncatedFontFailsTheLoadCleanly) {
    std::vector<uint8_t> bytes = FontPackage(4);
    // With its last 5 bytes dropped, the package is shorter than its contents need.
    bytes.resize(bytes.size() - 5);
    LoadedFont loaded(bytes);
    EXPECT_FALSE(loaded.package.IsLoaded());
}

// The glyph atlas as a real texture: glyph i fills source columns 10 i .. 10 i + 9 with a
// colour of its own.
class GlyphBitmap : public test::TextureBitmap {
public:
    static test::GLContext::Rgba ColourOf(int glyph) {
        // Glyph 2 (A), for example, gets (140, 115, 100). The five glyphs differ in every channel,
        // so a probe tells which glyph covered it.
        const uint8_t c = static_cast<uint8_t>(60 + 40 * glyph);
        return {c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(glyph * 50), 255};
    }

    GlyphBitmap() : TextureBitmap(64, 16, 64, 16) {}

protected:
    void FillTexels(std::vector<uint8_t>& texels) const override {
        for (int y = 0; y < 16; ++y) {
            // Columns 0-49 hold the five glyphs; the rest of the 64-wide texture is left unfilled.
            for (int x = 0; x < 50; ++x) {
                const auto c = ColourOf(x / 10);
                uint8_t* t = ImageTexel(texels, x, y);
                t[0] = c.r;
                t[1] = c.g;
                t[2] = c.b;
                t[3] = c.a;
            }
        }
    }
};

class FontGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        for (LoadedFont* font : {&v4, &v3}) {
            // The placeholder bitmap set by LoadedFont is deleted before the real texture bitmap
            // replaces it.
            delete font->font->GetAtlas()->GetBitmap();
            font->font->GetAtlas()->SetBitmap(new GlyphBitmap());
        }
        context = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        context->InitializeGL();
        context->BeginScene();
    }
    void TearDown() override {
        // The display context goes first. The packages then unload while GL still exists, and
        // GLTest::TearDown runs last.
        context.reset();
        // The atlases release their textures while the GL context still exists.
        v4.package.Unload();
        v3.package.Unload();
        test::GLTest::TearDown();
    }

    LoadedFont v4{FontPackage(4)};
    LoadedFont v3{FontPackage(3)};
    std::unique_ptr<GLDisplayContext> context;
};

TEST_F(FontGLTest, StringIsReadBackInTheExpectedPixels) {
    const String text(u"AVB");
    context->DrawString(text, 10, 5, 100, 20, *v4.font, DisplayContext::kAlignLeft, 0, -1, 0, 255);
    context->DrawString(text, 10, 40, 100, 20, *v3.font, DisplayContext::kAlignLeft, 0, -1, 0, 255);
    // DrawString only queues quads; this flush draws them before the read-back.
    context->FlushRenderRequests2D();
    const auto colour = [](char16_t code) { return GlyphBitmap::ColourOf(SourceOf(code) / 10); };
    const test::GLContext::Rgba black{0, 0, 0, 255};
    // In version 4, column 16 is both A's last column and V's first; V is drawn later, so the
    // probe there expects V. Row 17 is one past the 12 glyph rows that start at y 5.
    struct Probe {
        int x, y;
        test::GLContext::Rgba expected;
    };
    // Version 4: A at 10..16, V kerned two pixels closer at 16..23, B at 24..28.
    // Version 3: A at 10..16, V at 18..25, B at 26..30. Glyphs are 12 rows high.
    const std::vector<Probe> probes = {
        {10, 5, colour(u'A')},  {15, 16, colour(u'A')}, {16, 10, colour(u'V')},
        {23, 10, colour(u'V')}, {24, 10, colour(u'B')}, {28, 10, colour(u'B')},
        {29, 10, black},        {9, 10, black},         {12, 17, black},
        {16, 45, colour(u'A')}, {18, 45, colour(u'V')}, {25, 45, colour(u'V')},
        {26, 45, colour(u'B')}, {31, 45, black},
    };
    const std::vector<test::GLContext::Rgba> frame = Context().ReadPixels();
    for (const Probe& p : probes) {
        // The read-back is top row first, 320 pixels a row, matching the screen coordinates used
        // for drawing.
        const auto got = frame[static_cast<size_t>(p.y) * 320 + p.x];
        EXPECT_NEAR(got.r, p.expected.r, 1) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.expected.g, 1) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.expected.b, 1) << p.x << "," << p.y;
    }
}

} // namespace
