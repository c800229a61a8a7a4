/*
 * Checks Sprite and IndexedSprite: sizing from the bitmap unless tiled, and which bitmaps a sprite
 * frees when it owns or borrows them. It also covers draw flags, the sections drawn for mirroring,
 * tiling and atlas frames, redraws driven by controller channels, and reading both kinds of sprite
 * from a package. The fixture registers the bitmap and sprite types and installs a CountingHost
 * for each test, putting back the previous host afterwards. FreedLog observes bitmap destruction,
 * so ownership is checked by which bitmaps die and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/Controller.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/ComponentHost.h"
#include "graphics/DisplayContext.h"
#include "graphics/IndexedSprite.h"
#include "graphics/Messages.h"
#include "graphics/Sprite.h"
#include "tests/graphics/TestHosts.h"
#include "tests/support/GLContext.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

namespace {

using test::RecordingContext;

using test::CountingHost;

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBitmapTypes();
        RegisterSpriteTypes();
        // The host is global; the previous one is kept so TearDown can restore it for later tests.
        previous = SetComponentHost(&host);
    }
    void TearDown() override { SetComponentHost(previous); }

    // A bitmap with only a size set, which is all the sizing and drawing tests read.
    static Bitmap* MakeBitmap(int16_t width, int16_t height) {
        auto* bitmap = new BitmapImplementor();
        bitmap->SetTotalSize(width, height);
        return bitmap;
    }

    // An atlas of five frames; frame i has the public size (10 + i) x (20 + i).
    static BitmapMap* MakeAtlas(int frames) {
        std::vector<BitmapMapElement> records;
        for (int i = 0; i < frames; ++i) {
            records.push_back({static_cast<int16_t>(i * 16), 0, 8, 8, 1, 2,
                               static_cast<int16_t>(10 + i), static_cast<int16_t>(20 + i)});
        }
        auto* table = new BitmapMapBlob();
        // The table and the bitmap are handed to the atlas once it is built; MakeAtlas(0) gives an
        // atlas with no frames.
        table->SetElements(records.data(), static_cast<int16_t>(frames));
        auto* atlas = new BitmapMap();
        atlas->SetBitmapMapBlob(table);
        atlas->SetBitmap(MakeBitmap(80, 8));
        return atlas;
    }

    // The bitmaps destroyed while it lives, in order.
    struct FreedLog {
        std::vector<const Bitmap*> freed;
        // Adding the listener is expected to succeed; the destructor removes it so no notification
        // reaches a destroyed log.
        FreedLog() { EXPECT_TRUE(Bitmap::AddDestroyedListener(&Note, this)); }
        ~FreedLog() { Bitmap::RemoveDestroyedListener(&Note, this); }
        static void Note(const Bitmap* bitmap, void* self) {
            static_cast<FreedLog*>(self)->freed.push_back(bitmap);
        }
    };

    CountingHost host;
    ComponentHost* previous = nullptr;
};

TEST_F(SpriteTest, SizesToTheBitmapUnlessTiled) {
    Sprite untiled;
    untiled.SetRect(5, 6, 1, 1);
    untiled.SetOwnedBitmap(MakeBitmap(32, 16));
    // An untiled sprite takes the bitmap's 32 x 16 in place of its 1 x 1 rectangle.
    EXPECT_EQ(untiled.GetWidth(), 32);
    EXPECT_EQ(untiled.GetHeight(), 16);

    Sprite tiled;
    tiled.SetRect(0, 0, 100, 50);
    tiled.SetTileableX(true);
    tiled.SetOwnedBitmap(MakeBitmap(32, 16));
    // A tiled sprite keeps its 100-wide rectangle until SizeToBitmap is called.
    EXPECT_EQ(tiled.GetWidth(), 100);
    tiled.SizeToBitmap();
    EXPECT_EQ(tiled.GetWidth(), 32);
}

// Which bitmaps a sprite frees: its own (handed over) when they are replaced or the sprite
// goes, never one its caller keeps (a picture rows share). Leak checks catch the other half.
TEST_F(SpriteTest, ReleasesOnlyTheBitmapsItOwns) {
    // kOwn hands the bitmap over through SetOwnedBitmap; kLend passes it with SetBitmap and the
    // caller keeps it. The Null variants pass no bitmap.
    enum Op { kOwn, kLend, kOwnNull, kLendNull };
    struct Step {
        Op op;
        int bitmap;                  // index into the case's bitmaps, -1 for none
        std::vector<int> freedAfter; // bitmaps freed so far, in order
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> freedAtEnd; // after the sprite is destroyed
    };
    const std::vector<Case> cases = {
        {"own replaced by own", {{kOwn, 0, {}}, {kOwn, 1, {0}}}, {0, 1}},
        {"own replaced by lent", {{kOwn, 0, {}}, {kLend, 1, {0}}}, {0}},
        {"own given up for none", {{kOwn, 0, {}}, {kLendNull, -1, {0}}}, {0}},
        {"own set again", {{kOwn, 0, {}}, {kOwn, 0, {}}, {kLend, 0, {}}}, {0}},
        {"lent replaced by lent", {{kLend, 0, {}}, {kLend, 1, {}}}, {}},
        {"lent taken back", {{kLend, 0, {}}, {kLendNull, -1, {}}, {kOwnNull, -1, {}}}, {}},
        {"lent then handed over", {{kLend, 0, {}}, {kOwn, 0, {}}}, {0}},
    };
    FreedLog freed;
    std::vector<const Bitmap*>& log = freed.freed;
    for (const Case& c : cases) {
        log.clear();
        // Two bitmaps; whichever the sprite does not free is freed here afterwards.
        Bitmap* bitmaps[2] = {MakeBitmap(4, 4), MakeBitmap(8, 8)};
        auto names = [&](std::vector<int> const& indexes) {
            std::vector<const Bitmap*> out;
            for (int i : indexes) {
                out.push_back(bitmaps[i]);
            }
            return out;
        };
        {
            Sprite sprite;
            for (const Step& step : c.steps) {
                Bitmap* b = step.bitmap >= 0 ? bitmaps[step.bitmap] : nullptr;
                // Every step, lent or owned, must make the bitmap the current one; this is checked
                // below along with the freed log.
                step.op == kOwn || step.op == kOwnNull ? sprite.SetOwnedBitmap(b)
                                                       : sprite.SetBitmap(b);
                EXPECT_EQ(log, names(step.freedAfter)) << c.name;
                EXPECT_EQ(sprite.GetBitmap(), b) << c.name;
            }
        }
        EXPECT_EQ(log, names(c.freedAtEnd)) << c.name;
        // Bitmaps the sprite did not free belong to the test, which deletes them itself.
        for (Bitmap* b : bitmaps) {
            if (std::find(log.begin(), log.end(), b) == log.end()) {
                delete b;
            }
        }
    }
}

TEST_F(SpriteTest, DrawFlagsCarryOpacityMirrorsAndTiling) {
    struct Case {
        bool flipX, flipY, tileX, tileY;
        int16_t opacity;
        int flags;
    };
    // Opacity sits in the low bits and each mirror or tile option adds its own bit; for example,
    // flip x with opacity 128 gives 0x20000 | 128.
    const std::vector<Case> cases = {
        {false, false, false, false, 255, 255},
        {true, false, false, false, 128, 0x20000 | 128},
        {false, true, false, false, 255, 0x10000 | 255},
        {true, true, false, false, 255, 0x30000 | 255},
        {false, false, true, false, 255, 0x80000 | 255},
        {false, false, false, true, 255, 0x100000 | 255},
        {false, false, false, false, -1, static_cast<int>(0xFFE0FFFF)},
    };
    for (const Case& c : cases) {
        Sprite sprite;
        sprite.SetFlipX(c.flipX);
        sprite.SetFlipY(c.flipY);
        sprite.SetTileableX(c.tileX);
        sprite.SetTileableY(c.tileY);
        sprite.SetOpacity(c.opacity);
        EXPECT_EQ(sprite.GetDrawFlags(), c.flags);
    }
}

TEST_F(SpriteTest, DrawsItsSectionMirroredOrTiled) {
    Sprite sprite;
    sprite.SetOwnedBitmap(MakeBitmap(32, 16));
    sprite.SetRect(10, 20, 20, 16);
    {
        RecordingContext context;
        sprite.OnDraw(context);
        ASSERT_EQ(context.sections.size(), 1u);
        const auto& s = context.sections[0];
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 20);
        // The 20 x 16 rectangle takes a single section starting at source x 0 of the 32-wide
        // bitmap.
        EXPECT_EQ(s.srcX, 0);
        EXPECT_EQ(s.w, 20);
        EXPECT_EQ(s.h, 16);
        EXPECT_EQ(s.transform, DisplayContext::kNoTransform);
        EXPECT_EQ(s.opacity, 255);
    }
    {
        sprite.SetFlipX(true);
        RecordingContext context;
        sprite.OnDraw(context);
        ASSERT_EQ(context.sections.size(), 1u);
        EXPECT_EQ(context.sections[0].transform, DisplayContext::kMirrorHorizontal);
        // Mirroring is turned off again so the next blocks start unmirrored.
        sprite.SetFlipX(false);
    }
    {
        sprite.SetTileableX(true);
        // The rectangle is set after tiling is enabled, so it keeps its width. 96 / 32 gives three
        // sections, at x 0, 32 and 64.
        sprite.SetRect(0, 0, 96, 16);
        RecordingContext context;
        sprite.OnDraw(context);
        ASSERT_EQ(context.sections.size(), 3u);
        EXPECT_EQ(context.sections[1].x, 32);
        EXPECT_EQ(context.sections[2].x, 64);
    }
    {
        sprite.SetOpacity(0);
        RecordingContext context;
        sprite.OnDraw(context);
        // Zero opacity draws no section at all.
        EXPECT_TRUE(context.sections.empty());
    }
}

TEST_F(SpriteTest, OpacityChannelRedrawsOnlyOnChange) {
    Sprite sprite;
    Controller controller;
    controller.SetIsAbsolute(true);
    sprite.ControlValue(Channel::kOpacity, false, &controller);
    EXPECT_EQ(controller.GetCurrentValue()[0], 255);

    host.redraws = 0;
    // The controller read back 255, so writing 255 is no change and no redraw; 100 is a change and
    // causes one.
    controller.GetAnimatedValue()[0] = 255;
    sprite.ControlValue(Channel::kOpacity, true, &controller);
    EXPECT_EQ(host.redraws, 0);
    controller.GetAnimatedValue()[0] = 100;
    sprite.ControlValue(Channel::kOpacity, true, &controller);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(sprite.GetOpacity(), 100);

    // Tiling changes show only at the next redraw.
    host.redraws = 0;
    // A tiling change does not request a redraw by itself.
    sprite.SetTileableX(true);
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(SpriteTest, FramesWrapAndSizeTheSprite) {
    IndexedSprite sprite;
    sprite.SetBitmapMap(MakeAtlas(5));
    struct Case {
        int32_t index;
        int32_t frame;
    };
    // The frame is the index wrapped into 0..4, with negatives wrapped to positive: 7 gives 2, -1
    // gives 4, -6 gives 4 and 10 gives 0. The size follows each frame's public size.
    for (const Case& c : std::vector<Case>{{7, 2}, {0, 0}, {4, 4}, {-1, 4}, {-6, 4}, {10, 0}}) {
        sprite.SetCurrentFrame(c.index);
        EXPECT_EQ(sprite.GetCurrentFrame(), c.frame) << c.index;
        EXPECT_EQ(sprite.GetWidth(), 10 + c.frame);
        EXPECT_EQ(sprite.GetHeight(), 20 + c.frame);
    }
    sprite.SetTileableX(true);
    sprite.SetSize(100, 1);
    // Once tiled, the width set by SetSize stays at 100, while the height still follows frame 2's
    // 22.
    sprite.SetCurrentFrame(7);
    EXPECT_EQ(sprite.GetWidth(), 100);
    EXPECT_EQ(sprite.GetHeight(), 22);
}

TEST_F(SpriteTest, IndexedSpriteDrawsItsFrameMirrored) {
    IndexedSprite sprite;
    sprite.SetBitmapMap(MakeAtlas(5));
    sprite.SetCurrentFrame(3);
    sprite.SetTopLeft(100, 50);
    sprite.SetFlipX(true);
    RecordingContext context;
    sprite.OnDraw(context);
    ASSERT_EQ(context.sections.size(), 1u);
    // Frame 3: 8 pixels at offset (1, 2) in a 13-wide cell, mirrored inside the cell.
    EXPECT_EQ(context.sections[0].x, 100 + 13 - 8 - 1);
    EXPECT_EQ(context.sections[0].y, 52);
    EXPECT_EQ(context.sections[0].srcX, 48);
    EXPECT_EQ(context.sections[0].transform, DisplayContext::kMirrorHorizontal);
}

TEST_F(SpriteTest, EmptyAtlasDrawsNothing) {
    IndexedSprite sprite;
    sprite.SetRect(0, 0, 10, 10);
    sprite.SetBitmapMap(MakeAtlas(0));
    sprite.SetCurrentFrame(3);
    // With no frames, any index falls back to frame 0.
    EXPECT_EQ(sprite.GetCurrentFrame(), 0);
    RecordingContext context;
    sprite.OnDraw(context);
    IndexedSprite noAtlas;
    noAtlas.SetOwnedBitmap(MakeBitmap(4, 4));
    // An IndexedSprite with a plain bitmap but no atlas draws nothing either; both draws share one
    // context, which must stay empty.
    noAtlas.OnDraw(context);
    EXPECT_TRUE(context.sections.empty());
}

TEST_F(SpriteTest, FrameChannelRedrawsOnlyOnChange) {
    IndexedSprite sprite;
    sprite.SetBitmapMap(MakeAtlas(5));
    sprite.SetCurrentFrame(2);
    Controller controller;
    controller.SetIsAbsolute(true);
    sprite.ControlValue(Channel::kFrame, false, &controller);
    EXPECT_EQ(controller.GetCurrentValue()[0], 2);

    host.redraws = 0;
    // 7 wraps to frame 2, already current, so nothing is redrawn; frame 3 is a change and asks for
    // at least one redraw.
    controller.GetAnimatedValue()[0] = 7; // wraps to the current frame
    sprite.ControlValue(Channel::kFrame, true, &controller);
    EXPECT_EQ(host.redraws, 0);
    controller.GetAnimatedValue()[0] = 3;
    sprite.ControlValue(Channel::kFrame, true, &controller);
    EXPECT_GT(host.redraws, 0);
    EXPECT_EQ(sprite.GetCurrentFrame(), 3);
}

TEST_F(SpriteTest, ReadFromPackage) {
    std::vector<BitmapMapElement> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(
            {0, 0, 8, 8, 0, 0, static_cast<int16_t>(10 + i), static_cast<int16_t>(20 + i)});
    }
    PackageWriter w;
    // A plain sprite: its stored rectangle is kept; flags tile y and flip x; opacity 200.
    w.Entry().Inline(Sprite::kTypeId);
    // No bitmap is stored, so the stored 30 x 40 rectangle is kept. 200 passes through a signed
    // byte and reads back unsigned.
    w.Int16(1).Int16(2).Int16(30).Int16(40).Int8(1).Null().Int8(0x6).Int8(static_cast<int8_t>(200));
    // An indexed sprite at frame 7 of five frames.
    w.Entry().Inline(IndexedSprite::kTypeId);
    w.Int16(0).Int16(0).Int16(1).Int16(1).Int8(1).Null().Int8(0).Int8(static_cast<int8_t>(255));
    w.Inline(BitmapMap::kTypeId);
    // Each BitmapMapElement takes 16 bytes in the package, written in place after the count of 5.
    w.Inline(BitmapMapBlob::kTypeId, false).Int16(5).InPlace(records.data(), 16 * records.size());
    w.Null();
    // Frame 7 of five frames wraps to 2, which gives the 12 x 22 checked below.
    w.Int32(7);
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
    auto* sprite = static_cast<Sprite*>(package.GetEntryPoint(0));
    EXPECT_EQ(sprite->GetWidth(), 30);
    EXPECT_EQ(sprite->GetHeight(), 40);
    EXPECT_FALSE(sprite->IsTileableX());
    EXPECT_TRUE(sprite->IsTileableY());
    EXPECT_TRUE(sprite->GetFlipX());
    EXPECT_EQ(sprite->GetOpacity(), 200);
    auto* indexed = static_cast<IndexedSprite*>(package.GetEntryPoint(1));
    EXPECT_EQ(indexed->GetCurrentFrame(), 2);
    EXPECT_EQ(indexed->GetWidth(), 12);
    EXPECT_EQ(indexed->GetHeight(), 22);
    package.Unload();
}

// A sprite read with a package bitmap that shows a lent picture for a while (a leaderboard
// look) and then its own again: the package bitmap stays alive until the package unloads and
// is then destroyed once; the lent picture is never freed by the sprite.
TEST_F(SpriteTest, PackageBitmapShownAgainGoesBackToItsPackage) {
    // The package's bitmap creates its texture when read, so the load needs a live GL context; the
    // test stops here without one.
    test::GLContext gl; // the package bitmap makes its texture when read
    ASSERT_TRUE(gl.IsValid()) << gl.Error();
    PackageWriter w;
    w.Entry().Inline(Sprite::kTypeId);
    w.Int16(0).Int16(0).Int16(8).Int16(8).Int8(1);
    w.Inline(BitmapImplementor::kTypeId).Int8(0).Int8(0).Int16(8).Int16(8);
    w.Int32(PixelFormat::RGB565);
    const std::vector<uint8_t> pixels(8 * 8 * 2, 0x55);
    // The pixel data is two bytes per pixel, as the 8 x 8 RGB565 bitmap needs.
    w.Raw(pixels.data(), pixels.size());
    w.Null().Null().Null().Int16(8).Int16(8);
    w.Int8(0).Int8(static_cast<int8_t>(255));
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
    auto* sprite = static_cast<Sprite*>(package.GetEntryPoint(0));
    Bitmap* own = sprite->GetBitmap();
    ASSERT_NE(own, nullptr);
    // A bitmap read with the sprite is owned by it.
    EXPECT_TRUE(sprite->OwnsBitmap());

    FreedLog freed;
    std::vector<const Bitmap*>& log = freed.freed;
    // The lent bitmap stays with the test, which frees it itself.
    std::unique_ptr<Bitmap> lent(MakeBitmap(8, 8));
    sprite->SetBitmap(lent.get());
    EXPECT_TRUE(log.empty()); // a package's bitmap is not freed before its package unloads
    // Showing its own bitmap again does not free it either; it stays alive until the package
    // unloads.
    sprite->SetBitmap(own);
    EXPECT_TRUE(log.empty());
    package.Unload();
    // Unloading destroys the package's bitmap exactly once, and the lent one is not among the
    // freed.
    EXPECT_EQ(log, std::vector<const Bitmap*>{own});
}

} // namespace
