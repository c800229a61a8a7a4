/*
 * Tests the atlas type read from package bytes, with an 8 x 8 GL context so its bitmap can make a
 * texture. Each test builds the package with PackageWriter, loads it through Loaded and casts
 * entry point 0 to BitmapMap. Drawing goes into a RecordingContext, which keeps one section per
 * blit, so the tests can check where each element lands and which source part it takes. The
 * element records, mirroring, the context offset, clipping, tiling and a rejected negative count
 * are each checked against numbers worked out from the record table below.
 */
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/DisplayContext.h"
#include "tests/support/GLContext.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::RecordingContext;

// Members are built in the order they are declared, so bytes must come before stream: the stream
// points into bytes.data() and would read freed memory if bytes were built later or dropped first.
struct Loaded {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    // Unloads the package while the bytes it was read from are still alive.
    ~Loaded() { package.Unload(); }
};

// An atlas with two elements over an 8 x 8 RGB565 bitmap, read from package bytes.
std::vector<uint8_t> AtlasPackage() {
    // One row of eight values per element, as the getters below read them: source left, source
    // top, source width, source height, offset x, offset y, public (cell) width, public (cell)
    // height. Element 0 is a 10 x 6 image at (1, 2) placed at (2, 3) in a 16 x 12 cell; element 1
    // is a 4 x 4 image at (20, 0) filling a 4 x 4 cell.
    const int16_t records[2][8] = {
        {1, 2, 10, 6, 2, 3, 16, 12},
        {20, 0, 4, 4, 0, 0, 4, 4},
    };
    PackageWriter w;
    w.Entry().Inline(BitmapMap::kTypeId);
    // The element count 2 is written before the records, which follow as raw int16 values.
    w.Inline(BitmapMapBlob::kTypeId, false).Int16(2).InPlace(records, sizeof records);
    // The bitmap body: two zero bytes, then its 8 x 8 size and the RGB565 format, then 8 * 8 * 2
    // bytes of pixels.
    w.Inline(BitmapImplementor::kTypeId).Int8(0).Int8(0).Int16(8).Int16(8);
    w.Int32(PixelFormat::RGB565);
    const std::vector<uint8_t> pixels(8 * 8 * 2, 0x55);
    w.Raw(pixels.data(), pixels.size());
    // Three null references, then the size written a second time, closing the bitmap body.
    w.Null().Null().Null().Int16(8).Int16(8);
    return w.Finish();
}

class AtlasTest : public ::testing::Test {
protected:
    // Registered once for the whole suite, so the package reader can build the atlas and bitmap
    // types it meets.
    static void SetUpTestSuite() { RegisterBitmapTypes(); }
    // Every test loads a bitmap that uploads a texture, so it stops early without a working GL
    // context.
    void SetUp() override { ASSERT_TRUE(mContext.IsValid()) << mContext.Error(); }
    test::GLContext mContext{8, 8};
};

TEST_F(AtlasTest, ReadsElementsAndBitmapFromPackage) {
    Loaded loaded(AtlasPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* atlas = static_cast<BitmapMap*>(loaded.package.GetEntryPoint(0));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetTypeID(), 37);
    EXPECT_EQ(atlas->GetBitmapCount(), 2);
    ASSERT_NE(atlas->GetBitmap(), nullptr);
    EXPECT_EQ(atlas->GetBitmap()->GetWidth(), 8);
    EXPECT_NE(atlas->GetBitmap()->GetTexture(), -1);
    EXPECT_EQ(atlas->GetSourceLeftAt(1), 20);
    EXPECT_EQ(atlas->GetSourceWidthAt(0), 10);
    EXPECT_EQ(atlas->GetOffsetYAt(0), 3);
    EXPECT_EQ(atlas->GetPublicSizeXAt(0), 16);
    EXPECT_EQ(atlas->GetPublicSizeYAt(1), 4);
    // Indexes outside 0..1 read as 0 rather than failing.
    EXPECT_EQ(atlas->GetSourceLeftAt(2), 0);
    EXPECT_EQ(atlas->GetSourceLeftAt(-1), 0);
}

TEST_F(AtlasTest, PlacesMirroredElementsInsideTheirCell) {
    Loaded loaded(AtlasPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* atlas = static_cast<BitmapMap*>(loaded.package.GetEntryPoint(0));
    struct Case {
        bool flipX, flipY;
        int x, y, transform;
    } cases[] = {
        {false, false, 102, 53, 0},
        {true, false, 104, 53, 2}, // 100 + 16 - 10 - 2
        {false, true, 102, 53, 1}, // 50 + 12 - 6 - 3
        {true, true, 104, 53, 3},
    };
    for (const Case& c : cases) {
        RecordingContext dc;
        // The context offset (5, 7) is added to every destination, so each expected x and y below
        // is shifted by it.
        dc.OffsetBy(5, 7);
        // With a flip, the offset is counted from the far side of the cell. For flipX, x = 100 +
        // 16 - 10 - 2 = 104. The transform records the flips: 2 for x, 1 for y, 3 for both.
        atlas->DrawElementAt(0, dc, 100, 50, c.flipX, c.flipY, 128);
        ASSERT_EQ(dc.sections.size(), 1u);
        const auto& s = dc.sections[0];
        EXPECT_EQ(s.bitmap, atlas->GetBitmap());
        EXPECT_EQ(s.x, c.x + 5);
        EXPECT_EQ(s.y, c.y + 7);
        EXPECT_EQ(s.srcX, 1);
        EXPECT_EQ(s.srcY, 2);
        EXPECT_EQ(s.w, 10);
        EXPECT_EQ(s.h, 6);
        EXPECT_EQ(s.transform, c.transform);
        EXPECT_EQ(s.opacity, 128);
    }
}

TEST_F(AtlasTest, IndexOutOfRangeDrawsNothing) {
    Loaded loaded(AtlasPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* atlas = static_cast<BitmapMap*>(loaded.package.GetEntryPoint(0));
    RecordingContext dc;
    for (int index : {-1, 2, 1000}) {
        // Both overloads are tried: the plain one, and the area one with an area size and tiling
        // flags.
        atlas->DrawElementAt(index, dc, 0, 0, false, false, 255);
        atlas->DrawElementAt(index, dc, 0, 0, 40, 40, false, false, 255, true, true);
    }
    EXPECT_TRUE(dc.sections.empty());
}

TEST_F(AtlasTest, ElementsAreClippedToTheClipRectangle) {
    Loaded loaded(AtlasPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* atlas = static_cast<BitmapMap*>(loaded.package.GetEntryPoint(0));
    RecordingContext dc;
    dc.OffsetBy(5, 7);
    // Element 0 lands at (107, 60), 10 x 6; the clip keeps its right 6 columns.
    dc.SetAbsoluteClippingRect(111, 0, 100, 100);
    atlas->DrawElementAt(0, dc, 100, 50, false, false, 255);
    ASSERT_EQ(dc.sections.size(), 1u);
    EXPECT_EQ(dc.sections[0].x, 111);
    EXPECT_EQ(dc.sections[0].y, 60);
    EXPECT_EQ(dc.sections[0].srcX, 1 + 4);
    EXPECT_EQ(dc.sections[0].w, 6);
    // Wholly outside: nothing.
    dc.SetAbsoluteClippingRect(0, 0, 50, 50);
    atlas->DrawElementAt(0, dc, 100, 50, false, false, 255);
    // The clip ends at 50, well before x 107, so no section is added and the count stays at 1.
    EXPECT_EQ(dc.sections.size(), 1u);
}

TEST_F(AtlasTest, TilingRepeatsTheCellOverTheArea) {
    Loaded loaded(AtlasPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* atlas = static_cast<BitmapMap*>(loaded.package.GetEntryPoint(0));
    RecordingContext dc;
    // Element 1's cell is 4 wide, so a 12-wide area starting at x 10 takes three cells, at 10, 14
    // and 18.
    atlas->DrawElementAt(1, dc, 10, 20, 12, 4, false, false, 255, true, false);
    ASSERT_EQ(dc.sections.size(), 3u);
    EXPECT_EQ(dc.sections[2].x, 18);
    EXPECT_EQ(dc.sections[2].w, 4);
    EXPECT_EQ(dc.sections[2].opacity, 255);

    // An area that ends inside a cell shows the part of that cell that lies in the area.
    dc.sections.clear();
    // With a 10-wide area the area ends at 20, so the third cell at 18 keeps only 2 columns. Its
    // source still starts at the element's source left, 20.
    atlas->DrawElementAt(1, dc, 10, 20, 10, 4, false, false, 255, true, false);
    ASSERT_EQ(dc.sections.size(), 3u);
    EXPECT_EQ(dc.sections[2].x, 18);
    EXPECT_EQ(dc.sections[2].srcX, 20);
    EXPECT_EQ(dc.sections[2].w, 2);

    // Element 0 sits at (2, 3) in its 16 x 12 cell: tiled both ways over 32 x 12, each cell
    // shows the 10 x 6 image at its offset.
    dc.sections.clear();
    // A 32 x 12 area holds two 16 x 12 cells side by side. Each image sits at the cell's offset:
    // (2, 3) and (16 + 2, 3).
    atlas->DrawElementAt(0, dc, 0, 0, 32, 12, false, false, 255, true, true);
    ASSERT_EQ(dc.sections.size(), 2u);
    EXPECT_EQ(dc.sections[0].x, 2);
    EXPECT_EQ(dc.sections[0].y, 3);
    EXPECT_EQ(dc.sections[1].x, 18);
    EXPECT_EQ(dc.sections[1].w, 10);
    EXPECT_EQ(dc.sections[1].h, 6);
}

TEST_F(AtlasTest, NegativeCountFailsTheLoad) {
    PackageWriter w;
    w.Entry().Inline(BitmapMap::kTypeId);
    // A count of -3 with no records behind it; the load must fail rather than read a negative
    // number of records.
    w.Inline(BitmapMapBlob::kTypeId, false).Int16(-3);
    w.Null();
    Loaded loaded(w.Finish());
    EXPECT_TRUE(loaded.package.HasLoadFailed());
}

} // namespace
