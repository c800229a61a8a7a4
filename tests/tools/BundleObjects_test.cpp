// The bundle builder's numbering of objects within a package: an object written inline once
// and referred to afterwards, and objects made for one field only, which must stay apart
// whatever addresses the allocator hands out.

#include <gtest/gtest.h>

#include <memory>

#include "tools/bundle/Content.h"
#include "tools/bundle/FontRasteriser.h"
#include "tools/bundle/Objects.h"
#include "tools/packwriter/PackageWriter.h"

namespace {

using namespace bundle;

// An object made for one field and dropped right after it is written: the context still holds
// it, so its address cannot come back for the next object and have that one written as a
// reference to it. (Which addresses come back depends on the allocator and the build
// configuration; what the context holds does not.)
TEST(BundleObjectsTest, TheContextHoldsEveryObjectItNumberedUntilThePackageIsDone) {
    WriteContext context(kEnglish, {});
    PackageWriter w;
    std::weak_ptr<const Node> dropped;
    {
        Obj once = Int(7);
        dropped = once;
        w.Entry();
        RefTo(once, context)(w, true);
    }
    ASSERT_FALSE(dropped.expired());
    EXPECT_EQ(context.OwnIndex(dropped.lock().get()), 0);

    // A new object is its own object, never the dropped one's reference.
    const Obj next = Int(8);
    EXPECT_NE(next.get(), dropped.lock().get());
    EXPECT_EQ(context.OwnIndex(next.get()), -1);
}

// The pictures a font can draw for letters: each fills a fair part of its cell, stands on the
// baseline, and no two look alike, so a star, a fan and each instrument can be told apart.
TEST(BundleObjectsTest, PictureGlyphsAreDistinctAndFillTheirCells) {
    const GlyphIcon icons[] = {GlyphIcon::kStar, GlyphIcon::kFans,  GlyphIcon::kGuitar,
                               GlyphIcon::kBass, GlyphIcon::kDrums, GlyphIcon::kVocals};
    for (int ascent : {12, 16, 21}) {
        SCOPED_TRACE(ascent);
        RasterFont font;
        font.ascent = ascent;
        // A letter and a kerning pair of the face the first picture replaces.
        font.glyphs.push_back({u'a', 7, 0, 8, 7, 8, std::vector<uint8_t>(56, 255)});
        font.pairs.push_back({u'a', u'a', -1});
        for (int i = 0; i < 6; ++i) {
            DrawIconGlyph(font, static_cast<char16_t>(u'a' + i), icons[i]);
        }
        ASSERT_EQ(font.glyphs.size(), 6u);
        EXPECT_TRUE(font.pairs.empty());
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const RasterGlyph& g = font.glyphs[static_cast<size_t>(i)];
            EXPECT_EQ(g.code, static_cast<char16_t>(u'a' + i));
            EXPECT_EQ(g.top, g.rows); // on the baseline
            EXPECT_EQ(g.rows, ascent - ascent / 6);
            long ink = 0;
            for (uint8_t c : g.coverage) {
                ink += c;
            }
            const double filled = static_cast<double>(ink) / (255.0 * g.width * g.rows);
            EXPECT_GT(filled, 0.25);
            EXPECT_LT(filled, 0.9);
            for (int j = 0; j < i; ++j) {
                const RasterGlyph& other = font.glyphs[static_cast<size_t>(j)];
                EXPECT_FALSE(other.width == g.width && other.coverage == g.coverage) << j;
            }
        }
    }
}

} // namespace
