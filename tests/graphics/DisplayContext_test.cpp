#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "framework/String.h"
#include "framework/VnMath.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Component.h"
#include "graphics/DisplayContext.h"
#include "graphics/Font.h"
#include "graphics/FontBlob.h"
#include "graphics/GLDisplayContext.h"
#include "tests/support/RecordingContext.h"

namespace {

using test::RecordingContext;

// Only its address is used: the recording context never reads the pixels.
class NoPixels : public Bitmap {
public:
    explicit NoPixels(int w = 64, int h = 64) {
        mWidth = mTotalWidth = static_cast<int16_t>(w);
        mHeight = mTotalHeight = static_cast<int16_t>(h);
    }
    void SetRGBToConstantColor(Color888) override {}
    void SetRGBToBlack() override {}
    void SetRGBToWhite() override {}
    void SetSize(int16_t, int16_t) override {}
    void Clone(const Bitmap&) override {}
    void Duplicate(const Bitmap&) override {}
    void GetRGB(int32_t*, PixelFormat::Type, int, int, int, int, int, int) override {}
    const Palette* GetPalette() const override { return nullptr; }
    void SetPalette(const Palette*) override {}
    int32_t GetTextureObject() override { return -1; }
    bool GetMipmapLevels(int) override { return false; }
    void UseDefaultParameters() override {}
};

constexpr int Flags(int transform, int opacity) {
    return (transform << 16) | opacity;
}

TEST(DisplayContextSections, ClippingMovesTheSourceFromTheRightEnd) {
    struct Case {
        int transform;
        int srcX, srcY, w, h; // recorded source rectangle
        int x, y;             // recorded screen corner
    };
    // A 40 x 30 section at relative (5, 8) with the origin at (10, 20): on screen
    // (15, 28)-(55, 58); the clip rectangle cuts 10 columns on the left and 4 rows on top.
    const Case cases[] = {
        {0, 110, 204, 30, 26, 25, 32}, // plain: the cut columns are the first of the source
        {1, 110, 200, 30, 26, 25, 32}, // vertical mirror: the cut rows are the last
        {2, 100, 204, 30, 26, 25, 32}, // horizontal mirror: the cut columns are the last
        {3, 100, 200, 30, 26, 25, 32},
        {5, 110, 204, 30, 26, 25, 32}, // a quarter-turn code: a 30 x 40 request taken 40 x 30,
                                       // drawn unmirrored
    };
    NoPixels bitmap(512, 512);
    for (const Case& c : cases) {
        RecordingContext context;
        context.OffsetBy(10, 20);
        context.SetAbsoluteClippingRect(25, 32, 300, 300);
        const int w = c.transform >= 4 ? 30 : 40;
        const int h = c.transform >= 4 ? 40 : 30;
        context.DrawBitmapSection(bitmap, 5, 8, 100, 200, static_cast<int16_t>(w),
                                  static_cast<int16_t>(h), Flags(c.transform, 180));
        ASSERT_EQ(context.sections.size(), 1u) << c.transform;
        const auto& s = context.sections[0];
        EXPECT_EQ(s.srcX, c.srcX) << c.transform;
        EXPECT_EQ(s.srcY, c.srcY) << c.transform;
        EXPECT_EQ(s.w, c.w) << c.transform;
        EXPECT_EQ(s.h, c.h) << c.transform;
        EXPECT_EQ(s.x, c.x) << c.transform;
        EXPECT_EQ(s.y, c.y) << c.transform;
        EXPECT_EQ(s.opacity, 180);
        EXPECT_EQ(s.transform, c.transform <= 3 ? c.transform : 0);
    }
}

TEST(DisplayContextSections, NothingOutsideTheClipAndNoClipSkipsClipping) {
    NoPixels bitmap;
    RecordingContext context;
    context.SetAbsoluteClippingRect(100, 100, 50, 50);
    context.DrawBitmapSection(bitmap, 0, 0, 0, 0, 100, 100, Flags(0, 255));
    context.DrawBitmapSection(bitmap, 150, 120, 0, 0, 10, 10, Flags(0, 255));
    EXPECT_TRUE(context.sections.empty());
    context.SetNoClip(true);
    context.DrawBitmapSection(bitmap, 0, 0, 0, 0, 20, 20, Flags(0, 255));
    ASSERT_EQ(context.sections.size(), 1u);
    EXPECT_EQ(context.sections[0].w, 20);
}

TEST(DisplayContextSections, TilesShowOnlyWhatFallsInsideEachCell) {
    NoPixels bitmap;
    RecordingContext context;
    context.OffsetBy(3, 3);
    // Cells of 10 x 10 over 28 x 10 pixels; the 8 x 8 image sits at (5, 4) in each cell, so
    // 5 x 6 of it shows per cell, and the third cell is cut at its column 8.
    context.DrawTiledBitmapSection(bitmap, 10, 10, 5, 4, 16, 16, 8, 8, 7, 7, 28, 10, Flags(2, 255));
    ASSERT_EQ(context.sections.size(), 3u);
    const int xs[] = {15, 25, 35};
    const int ws[] = {5, 5, 3};
    for (int i = 0; i < 3; ++i) {
        const auto& s = context.sections[i];
        EXPECT_EQ(s.x, xs[i]);
        EXPECT_EQ(s.y, 14);
        EXPECT_EQ(s.w, ws[i]);
        EXPECT_EQ(s.h, 6);
        // Mirrored: the image columns cut at the cell's end are the first of the source.
        EXPECT_EQ(s.srcX, 16 + 8 - ws[i]);
        EXPECT_EQ(s.srcY, 16);
        EXPECT_TRUE(s.noClip);
    }
    EXPECT_FALSE(context.IsNoClip());
}

TEST(DisplayContextSections, SplitBitmapPiecesTileTheDestination) {
    NoPixels main(8, 8);
    NoPixels right(8, 8);
    // Pieces know their own size; the total is what the owner of the pieces sets.
    struct Split : NoPixels {
        Split(Bitmap* r) : NoPixels(8, 8) {
            mHorizontalExtension = r;
            mTotalWidth = 16;
        }
    } split(&right);
    for (int transform : {0, 2}) {
        RecordingContext context;
        context.DrawAbsoluteBitmapSectionWithHExtension(
            split, 100, 50, 5, 0, 6, 4, static_cast<DisplayContext::BmpTransform>(transform), 255);
        ASSERT_EQ(context.sections.size(), 2u);
        const auto& first = context.sections[0];
        const auto& second = context.sections[1];
        EXPECT_EQ(first.x, 100);
        EXPECT_EQ(second.x, first.x + first.w);
        EXPECT_EQ(first.w + second.w, 6);
        const auto& fromMain = transform == 0 ? first : second;
        const auto& fromRight = transform == 0 ? second : first;
        EXPECT_EQ(fromMain.bitmap, &split);
        EXPECT_EQ(fromMain.srcX, 5);
        EXPECT_EQ(fromMain.w, 3);
        EXPECT_EQ(fromRight.bitmap, &right);
        EXPECT_EQ(fromRight.srcX, 0);
        EXPECT_EQ(fromRight.w, 3);
    }
}

TEST(DisplayContextShapes, ArcAnglesAreMovedThenNormalised) {
    struct Case {
        int start, sweep, from, count;
    };
    const Case cases[] = {
        {30, -90, 300, 90},                    // covers 300 to 30
        {10, -90, 280, 90},                    // moved below zero, then normalised
        {-30, 60, 330, 60},  {0, 400, 0, 360}, // beyond a turn: a whole turn
        {45, -400, 45, 360},
    };
    for (const Case& c : cases) {
        RecordingContext context;
        // An ellipse box 40 x 41, so the circle shortcut does not apply.
        context.GenericDrawArc(0, 0, 40, 41, static_cast<int16_t>(c.start),
                               static_cast<int16_t>(c.sweep), false, Color888{}, 255);
        std::set<std::pair<int, int>> expected;
        for (int i = 0; i < c.count; ++i) {
            const int a = (c.from + i) % 360;
            expected.insert(
                {20 + ((20 * VnMath::Cos1024(a)) >> 10), 20 - ((20 * VnMath::Sin1024(a)) >> 10)});
        }
        EXPECT_EQ(context.PixelPositions(), expected) << c.start << " " << c.sweep;
    }
    // A full turn of a circle box uses the circle: symmetric points only.
    RecordingContext circle;
    circle.GenericDrawArc(0, 0, 40, 40, 0, 360, false, Color888{}, 255);
    EXPECT_TRUE(circle.PixelPositions().count({40, 20}));
    EXPECT_TRUE(circle.PixelPositions().count({0, 20}));
    EXPECT_TRUE(circle.PixelPositions().count({20, 0}));
    EXPECT_TRUE(circle.PixelPositions().count({20, 40}));
}

TEST(DisplayContextShapes, FilledTriangleHasOneLinePerRow) {
    RecordingContext context;
    context.OffsetBy(100, 100);
    context.GenericFillAbsoluteTriangle(110, 100, 100, 120, 130, 130, Color888{}, 255);
    ASSERT_EQ(context.lines.size(), 30u);
    for (size_t i = 0; i < context.lines.size(); ++i) {
        EXPECT_EQ(context.lines[i].y1, static_cast<int>(i)); // relative rows 0..29
        EXPECT_EQ(context.lines[i].y1, context.lines[i].y2);
    }
    // The last row runs from the long edge to the lower short edge (8.8 fixed-point walk).
    EXPECT_EQ(context.lines[29].x1, 29);
    EXPECT_EQ(context.lines[29].x2, 27);
}

// A decoration that records whether clipping was off while it was drawn.
struct NoClipProbe : Component {
    std::vector<bool>* seen;
    explicit NoClipProbe(std::vector<bool>* s) : seen(s) {}
    void OnDraw(DisplayContext& context) const override { seen->push_back(context.IsNoClip()); }
};

TEST(DisplayContextStrings, BoxInsideTheClipIsDrawnWithoutClipping) {
    std::vector<bool> seen;
    Font font;
    font.SetBackground(new NoClipProbe(&seen));
    const String text(u"Hello");
    RecordingContext context;
    context.SetAbsoluteClippingRect(0, 0, 100, 100);
    context.DrawString(text, 10, 10, 50, 20, font, DisplayContext::kAlignLeft, 0, -1, 30, 255);
    context.DrawString(text, 80, 10, 50, 20, font, DisplayContext::kAlignLeft, 0, -1, 30, 255);
    context.DrawString(text, 200, 10, 50, 20, font, DisplayContext::kAlignLeft, 0, -1, 30, 255);
    context.DrawString(text, 10, 10, 50, 20, font, DisplayContext::kAlignLeft, 5, -1, 30, 255);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(context.IsNoClip());
}

// A font blob that records the character runs it is asked to draw: 20-pixel lines, 4 of
// them leading.
class RunRecordingBlob : public VnFontBlob {
public:
    struct Run {
        int start, count, y;
    };
    std::vector<Run>* runs;
    explicit RunRecordingBlob(std::vector<Run>* r) : runs(r) {}

    int GetLineHeight() const override { return 20; }
    void DrawString(const BitmapMap&, DisplayContext&, const String&, int16_t, int16_t y, int start,
                    int count, int16_t) const override {
        runs->push_back({start, count, y});
    }
    int GetLineWidth(const BitmapMap&, const String&, int, int, bool, bool) const override {
        return 0;
    }
    int GetCharWidth(const BitmapMap&, char16_t, bool, bool, bool) const override { return 0; }
    int GetCharHeight(const BitmapMap&, char16_t, bool) const override { return 0; }
    void SetLeading(signed char) override {}
    signed char GetLeading() const override { return 4; }
};

int32_t LineRecord(int first, int last) {
    return static_cast<int32_t>((static_cast<uint32_t>(last & 0xFFFF) << 16) |
                                static_cast<uint32_t>(first & 0xFFFF));
}

TEST(DisplayContextStrings, EmptyLinesDrawNoCharacters) {
    std::vector<RunRecordingBlob::Run> runs;
    Font font;
    font.SetBlobAndAtlas(new RunRecordingBlob(&runs), new BitmapMap());
    // A wrapped text that starts with a line break: the first line is empty (it ends one
    // before index 0), then "ab", another empty line, then "cd".
    const String text(u"\nab\n\ncd");
    const int32_t lines[] = {LineRecord(0, -1), LineRecord(1, 2), LineRecord(4, 3),
                             LineRecord(5, 6)};
    const int16_t widths[] = {0, 12, 0, 12};
    RecordingContext context;
    context.DrawMultilineString(text, lines, 4, 10, 10, 100, 200, 0, &font,
                                DisplayContext::kAlignLeft, widths, 255);
    ASSERT_EQ(runs.size(), 4u);
    const int expected[4][3] = {{0, 0, 10}, {1, 2, 30}, {4, 0, 50}, {5, 2, 70}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, expected[i][0]) << i;
        EXPECT_EQ(runs[i].count, expected[i][1]) << i;
        EXPECT_EQ(runs[i].y, expected[i][2]) << i;
    }
    EXPECT_FALSE(context.IsNoClip());
}

} // namespace
