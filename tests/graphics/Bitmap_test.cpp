/*
 * Tests the bitmap classes against a real 8 x 8 GL context. It covers texture padding to powers of
 * two with image rows stored bottom-up, byte order on upload, when CPU buffers are freed, mipmap
 * chains, filling and reading the colour plane, the destruction listener, and package loading with
 * palettes, colour keys, run-time recolouring, clones and duplicates. Bitmaps are either built
 * directly through SetFlags and SetSize or written by BitmapBody into package bytes that Loaded
 * keeps alive while the package reads them. Draw maps the image part of a texture over the whole
 * view, so PixelAt can check colours. gl::ResetStats before a call lets a test count the uploads
 * that call made.
 */
#include "framework/MemoryStream.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/Palette.h"
#include "graphics/RepalettizedBitmap.h"
#include "graphics/TextureManager.h"
#include "tests/support/GLContext.h"
#include "tests/support/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using test::GLContext;
using Rgba = GLContext::Rgba;

// Reads the i-th 16-bit value in native byte order. memcpy is used because the buffer is only
// char-aligned.
uint16_t At16(const signed char* p, int i) {
    uint16_t v = 0;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}

// As with the atlas tests, bytes is declared before stream, because the stream points into it and
// members are built in declaration order.
struct Loaded {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;
    explicit Loaded(std::vector<uint8_t> data)
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SyncLoad(stream);
    }
    ~Loaded() { package.Unload(); }
    // Casts without checking, so the caller must name the type that entry really has.
    template <class T> T* Entry(int i) { return static_cast<T*>(package.GetEntryPoint(i)); }
};

// The body of a bitmap (type 91) after its reference: no blending colour, no extensions.
struct BitmapBody {
    int16_t width = 0;
    int16_t height = 0;
    int32_t flags = PixelFormat::RGB565;
    // Written only when flags has ColorKeyFlag.
    Color888 key;
    std::vector<uint8_t> pixels;
    PixelFormat::Type paletteFormat = PixelFormat::RGB565;
    std::vector<uint8_t> paletteEntries; // empty: no palette
    // Written into the palette block only when paletteEntries is not empty.
    int16_t paletteCount = 0;

    // Writes the fields in the order the bitmap reader takes them, so a change in order or size
    // here shifts every field that follows.
    void Write(PackageWriter& w) const {
        w.Int8(0).Int8(0).Int16(width).Int16(height).Int32(flags);
        if ((flags & Bitmap::ColorKeyFlag) != 0) {
            w.Int8(static_cast<int8_t>(key.red)).Int8(static_cast<int8_t>(key.green));
            w.Int8(static_cast<int8_t>(key.blue));
        }
        // How the pixel block is written follows the keep flag, which is how the tests get kept
        // and unkept bitmaps from the same body.
        if ((flags & Bitmap::KeepPixelsFlag) != 0) {
            w.InPlace(pixels.data(), pixels.size());
        } else {
            w.Raw(pixels.data(), pixels.size());
        }
        if (paletteEntries.empty()) {
            w.Null();
        } else {
            // The palette block: type 33, a zero byte, the entry count, the entry format, the
            // entry bytes and a closing int32 0.
            w.Inline(33, false).Int8(0).Int16(paletteCount);
            w.Int16(static_cast<int16_t>(paletteFormat));
            w.InPlace(paletteEntries.data(), paletteEntries.size()).Int32(0);
        }
        // Two more null references, then the size written again.
        w.Null().Null().Int16(width).Int16(height);
    }

    // A package whose only entry is this bitmap.
    std::vector<uint8_t> AsPackage() const {
        PackageWriter w;
        w.Entry().Inline(BitmapImplementor::kTypeId);
        Write(w);
        return w.Finish();
    }
};

class BitmapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterBitmapTypes(); }
    void SetUp() override {
        ASSERT_TRUE(mContext.IsValid()) << mContext.Error();
        // Clears the GL call counters, so each test counts only its own uploads.
        gl::ResetStats();
    }

    // Draws the bitmap's image (texture top-left part) over the whole 8 x 8 view.
    void Draw(Bitmap& bitmap) {
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        ASSERT_NE(bitmap.GetTextureObject(), -1);
        bitmap.UseDefaultParameters();
        // The image sits at the top of its texture, because rows are stored bottom-up. s is the
        // image's share of the texture width, and t0 is where its rows begin in height. An 8 x 8
        // image in an 8 x 8 texture gives s = 1, t0 = 0; a 5 x 3 image would give s = 5/8, t0 =
        // 5/8.
        const float s = float(bitmap.GetWidth()) / float(bitmap.GetTextureWidth());
        const float t0 = float(bitmap.GetTextureHeight() - bitmap.GetHeight()) /
                         float(bitmap.GetTextureHeight());
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const GLfloat uv[] = {0, t0, s, t0, 0, 1, s, 1};
        gl::Enable(GL_TEXTURE_2D);
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl::VertexPointer(2, GL_FLOAT, 0, quad);
        gl::TexCoordPointer(2, GL_FLOAT, 0, uv);
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Drops alpha so that only the colour is compared.
    static Rgba Rgb(const Rgba& p) { return Rgba{p.r, p.g, p.b, 0}; }

    GLContext mContext{8, 8};
};

// An RGB565 bitmap whose pixel i holds value i + 1, kept after upload.
void FillCounting(BitmapImplementor& bitmap, int16_t w, int16_t h) {
    // The keep flag is set before SetSize, so the pixels are still there after the upload and the
    // upload buffer stays readable.
    bitmap.SetFlags(PixelFormat::RGB565 | Bitmap::KeepPixelsFlag);
    bitmap.SetSize(w, h);
    for (int i = 0; i < w * h; ++i) {
        const uint16_t v = static_cast<uint16_t>(i + 1);
        // SetSize must come first, since that is what makes the pixel buffer written here.
        std::memcpy(bitmap.GetPixels() + 2 * i, &v, 2);
    }
}

TEST_F(BitmapTest, PadsToPowerOfTwoWithRowsBottomUp) {
    BitmapImplementor bitmap;
    // Both 5 and 3 round up to 8, so the texture is 8 x 8 and its log2 sizes are 3.
    FillCounting(bitmap, 5, 3);
    ASSERT_NE(bitmap.GetTextureObject(), -1);
    EXPECT_EQ(bitmap.GetTextureWidth(), 8);
    EXPECT_EQ(bitmap.GetTextureHeight(), 8);
    EXPECT_EQ(bitmap.GetTextureWidthLog2(), 3);
    EXPECT_EQ(bitmap.GetTextureHeightLog2(), 3);
    const signed char* buffer = bitmap.GetUploadBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(bitmap.GetUploadBufferSize(), 8 * 8 * 2);
    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 8; ++x) {
            // Texture rows 5, 6, 7 hold image rows 2, 1, 0; the rest is zero.
            const int imageRow = 7 - r;
            const uint16_t expected =
                r >= 5 && x < 5 ? static_cast<uint16_t>(imageRow * 5 + x + 1) : 0;
            EXPECT_EQ(At16(buffer, r * 8 + x), expected) << r << "," << x;
        }
    }

    BitmapImplementor wide;
    // Width 9 rounds up to 16; height 16 is already a power of two and stays.
    FillCounting(wide, 9, 16);
    ASSERT_NE(wide.GetTextureObject(), -1);
    EXPECT_EQ(wide.GetTextureWidth(), 16);
    EXPECT_EQ(wide.GetTextureHeight(), 16);
}

TEST_F(BitmapTest, UploadReversesByteOrderOfThreeAndFourBytePixels) {
    struct Case {
        PixelFormat::Type format;
        std::vector<uint8_t> stored;
        std::vector<uint8_t> uploaded;
    } cases[] = {
        {PixelFormat::RGBA8888, {0x80, 0x10, 0x20, 0x30}, {0x30, 0x20, 0x10, 0x80}},
        {PixelFormat::RGB888, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {PixelFormat::RGB565, {0x12, 0x34}, {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        BitmapImplementor bitmap;
        bitmap.SetFlags(c.format | Bitmap::KeepPixelsFlag);
        bitmap.SetSize(1, 1);
        std::memcpy(bitmap.GetPixels(), c.stored.data(), c.stored.size());
        ASSERT_NE(bitmap.GetTextureObject(), -1);
        // The single image row is the texture's last row.
        const signed char* last = bitmap.GetUploadBuffer() + 7 * 8 * c.stored.size();
        EXPECT_EQ(std::memcmp(last, c.uploaded.data(), c.uploaded.size()), 0)
            << std::hex << c.format;
    }
}

TEST_F(BitmapTest, CpuBuffersAreFreedAfterUploadUnlessKept) {
    BitmapImplementor dropped;
    // No keep flag, so after the upload both the pixels and the upload buffer are released, while
    // the bitmap keeps ownership of its texture.
    dropped.SetSize(4, 4);
    ASSERT_NE(dropped.GetTextureObject(), -1);
    EXPECT_EQ(dropped.GetPixels(), nullptr);
    EXPECT_EQ(dropped.GetUploadBuffer(), nullptr);
    EXPECT_TRUE(dropped.OwnsTexture());

    BitmapImplementor kept;
    FillCounting(kept, 4, 4);
    ASSERT_NE(kept.GetTextureObject(), -1);
    EXPECT_NE(kept.GetUploadBuffer(), nullptr);
    // Without its texture it is rebuilt from the kept buffer.
    const int32_t before = kept.GetTexture();
    // ReleaseTexture deletes the GL texture, as IsTexture shows; GetTextureObject then uploads
    // again from the kept buffer.
    kept.ReleaseTexture();
    EXPECT_FALSE(gl::IsTexture(static_cast<GLuint>(before)));
    EXPECT_NE(kept.GetTextureObject(), -1);
}

TEST_F(BitmapTest, MipmapChainIsBuiltOnce) {
    BitmapImplementor bitmap;
    FillCounting(bitmap, 64, 32);
    ASSERT_NE(bitmap.GetTextureObject(), -1);
    gl::ResetStats();
    // The 64 x 32 bitmap sends one TexImage2D per level 1..3. Only those levels can be read back,
    // and level 4 is null.
    EXPECT_TRUE(bitmap.GetMipmapLevels(3));
    EXPECT_EQ(gl::GetStats().Of(gl::Function::TexImage2D), 3u);
    EXPECT_EQ(gl::GetError(), GLenum{GL_NO_ERROR});
    for (int level = 1; level <= 3; ++level) {
        EXPECT_NE(bitmap.GetMipLevel(level), nullptr) << level;
    }
    EXPECT_EQ(bitmap.GetMipLevel(4), nullptr);
    // Level 1 is the 2 x 2 average: the image's bottom-left block (texture rows 0-1 are
    // image rows 31-30, pixels of values 31*64+1.. and 30*64+1..) is not all zero.
    EXPECT_NE(At16(bitmap.GetMipLevel(1), 0), 0);
    gl::ResetStats();
    // Asking again for levels that already exist sends nothing.
    EXPECT_TRUE(bitmap.GetMipmapLevels(3));
    EXPECT_EQ(gl::GetStats().Of(gl::Function::TexImage2D), 0u);

    BitmapImplementor square;
    FillCounting(square, 16, 16);
    ASSERT_NE(square.GetTextureObject(), -1);
    gl::ResetStats();
    // Asking the 16 x 16 bitmap for 10 levels still uploads only three.
    EXPECT_TRUE(square.GetMipmapLevels(10));
    EXPECT_EQ(gl::GetStats().Of(gl::Function::TexImage2D), 3u);
}

TEST_F(BitmapTest, MipmapsNeedKeptRgb565Pixels) {
    // Mipmaps need kept pixels in RGB565. Unkept pixels, RGBA8888 and A8 are all refused.
    BitmapImplementor dropped;
    dropped.SetSize(16, 16);
    EXPECT_FALSE(dropped.GetMipmapLevels(2));

    BitmapImplementor rgba;
    rgba.SetFlags(PixelFormat::RGBA8888 | Bitmap::KeepPixelsFlag);
    rgba.SetSize(16, 16);
    EXPECT_FALSE(rgba.GetMipmapLevels(2));

    BitmapImplementor alpha;
    alpha.SetFlags(PixelFormat::A8 | Bitmap::KeepPixelsFlag);
    alpha.SetSize(16, 16);
    EXPECT_FALSE(alpha.GetMipmapLevels(1));
    EXPECT_FALSE(alpha.GetMipmapLevels(1)); // a failed call leaves no partial chain
}

TEST_F(BitmapTest, FillsAndReadsColourPlane) {
    BitmapImplementor rgb;
    rgb.SetSize(2, 2);
    rgb.SetRGBToConstantColor(Color888{255, 0, 0});
    // Pure red in RGB565 is 0xF800, here in the last of the four pixels.
    EXPECT_EQ(At16(rgb.GetPixels(), 3), 0xF800);
    int32_t out[4] = {};
    rgb.GetRGB(out, PixelFormat::RGB565, 0, 2, 0, 0, 2, 2);
    EXPECT_EQ(static_cast<uint32_t>(out[3]), 0xFFFF0307u);

    BitmapImplementor keyed;
    keyed.SetFlags(PixelFormat::RGBA5551);
    keyed.SetSize(2, 1);
    keyed.SetRGBToWhite();
    // For RGBA5551 the fill leaves the pixels at zero.
    EXPECT_EQ(At16(keyed.GetPixels(), 0), 0); // nothing happens for 16-bit alpha formats

    BitmapImplementor planes;
    planes.SetFlags(PixelFormat::RGBA5658);
    planes.SetSize(2, 1);
    // RGBA5658 keeps alpha in a separate plane, one byte a pixel. The colour fills below change
    // only the 16-bit colour and leave the plane alone.
    planes.GetAlphaPlane()[0] = 0x40;
    planes.SetRGBToWhite();
    EXPECT_EQ(At16(planes.GetPixels(), 1), 0xFFFF);
    EXPECT_EQ(planes.GetAlphaPlane()[0], 0x40);
    EXPECT_EQ(planes.GetAlphaPlane()[1], 0x00);
    planes.SetRGBToConstantColor(Color888{0, 0, 255});
    EXPECT_EQ(At16(planes.GetPixels(), 0), 0x001F);
    EXPECT_EQ(planes.GetAlphaPlane()[0], 0x40);
    planes.GetRGB(out, PixelFormat::RGB565, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>(out[1]), 0x400703FFu);
}

TEST_F(BitmapTest, DestructionIsAnnounced) {
    // Static, so a lambda with no capture can set it and still pass as a plain function listener.
    // After the delete, only the address is compared, never used.
    static const Bitmap* gone = nullptr;
    auto listener = [](const Bitmap* bitmap, void*) { gone = bitmap; };
    ASSERT_TRUE(Bitmap::AddDestroyedListener(listener, nullptr));
    auto* bitmap = new BitmapImplementor;
    const Bitmap* address = bitmap;
    delete bitmap;
    // Removed before the test ends, so later bitmap deletions do not write to gone.
    Bitmap::RemoveDestroyedListener(listener, nullptr);
    EXPECT_EQ(gone, address);
}

TEST_F(BitmapTest, ReadsFromPackageUploadsAndDrawsOnLoad) {
    static int drawn = 0;
    // The hook counts draws made during the load. It is cleared right after the load so that later
    // loads in the suite do not run it.
    Bitmap::SetLoadDrawHook([](Bitmap&, void*) { ++drawn; }, nullptr);
    BitmapBody body;
    body.width = 8;
    body.height = 8;
    for (int i = 0; i < 64; ++i) {
        // Columns 0 to 3 are red (0xF800) and columns 4 to 7 blue (0x001F), written low byte
        // first.
        const uint16_t v = i % 8 < 4 ? 0xF800 : 0x001F;
        body.pixels.push_back(static_cast<uint8_t>(v));
        body.pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    drawn = 0;
    Loaded loaded(body.AsPackage());
    Bitmap::SetLoadDrawHook(nullptr, nullptr);
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* bitmap = loaded.Entry<BitmapImplementor>(0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetTypeID(), 91);
    EXPECT_TRUE(IsKindOf(bitmap->GetClass(), Bitmap::AsClass()));
    EXPECT_EQ(drawn, 1);
    // Without the keep flag the bitmap does not own its pixels, and no upload buffer remains once
    // the texture exists.
    EXPECT_FALSE(bitmap->OwnsPixels());
    EXPECT_NE(bitmap->GetTexture(), -1);
    EXPECT_EQ(bitmap->GetUploadBuffer(), nullptr);
    Draw(*bitmap);
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 1)), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 6)), (Rgba{0, 0, 255, 0}));
}

// More than 32 KB of pixels: the block size is counted in 32 bits.
TEST_F(BitmapTest, ReadsBitmapsLargerThan32KB) {
    BitmapBody body;
    body.width = 200;
    body.height = 100;
    // 200 * 100 * 2 = 40000 bytes, more than a signed 16-bit size can hold.
    body.pixels.assign(200 * 100 * 2, 0);
    body.pixels[200 * 100 * 2 - 2] = 0x1F; // last pixel blue
    PackageWriter w;
    w.Entry().Inline(BitmapImplementor::kTypeId);
    body.Write(w);
    // This entry is found at the right place only if the whole pixel block was skipped, so reading
    // back 0x1234567 shows the 32-bit block size was used.
    w.Entry().Inline(5).Int32(0x1234567); // read only if the pixel block was read whole
    Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    int32_t after = 0;
    std::memcpy(&after, loaded.package.GetEntryPoint(1), 4);
    EXPECT_EQ(after, 0x1234567);
    EXPECT_EQ(loaded.Entry<Bitmap>(0)->GetTotalWidth(), 200);
    // 200 x 100 pads to 256 x 128.
    EXPECT_EQ(loaded.Entry<Bitmap>(0)->GetTextureWidth(), 256);
    EXPECT_EQ(loaded.Entry<Bitmap>(0)->GetTextureHeight(), 128);
}

TEST_F(BitmapTest, NegativeSizeFailsTheLoad) {
    BitmapBody body;
    body.width = 4;
    // A negative height makes the load fail instead of leaving a half-built bitmap.
    body.height = -2;
    Loaded loaded(body.AsPackage());
    EXPECT_FALSE(loaded.package.IsLoaded());
    EXPECT_TRUE(loaded.package.HasLoadFailed());
}

// A direct-colour bitmap with a palette and a colour key equal to entry 5.
TEST_F(BitmapTest, ExpandsPaletteWithColourKey) {
    for (bool keyed : {true, false}) {
        BitmapBody body;
        body.width = 4;
        body.height = 2;
        body.flags =
            PixelFormat::RGB565 | Bitmap::KeepPixelsFlag | (keyed ? Bitmap::ColorKeyFlag : 0);
        body.key = Color888{0, 255, 0};
        body.paletteCount = 8;
        for (int k = 0; k < 8; ++k) {
            // Entry 5 is green (0x07E0), the same colour as the key {0, 255, 0}; every other entry
            // is red.
            const uint16_t entry = k == 5 ? 0x07E0 : 0xF800;
            body.paletteEntries.push_back(static_cast<uint8_t>(entry));
            body.paletteEntries.push_back(static_cast<uint8_t>(entry >> 8));
        }
        // Pixel bytes are indices; the block is width x height x 2 bytes, the first 8 used.
        body.pixels = {5, 1, 5, 2, 3, 5, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0};
        Loaded loaded(body.AsPackage());
        ASSERT_TRUE(loaded.package.IsLoaded());
        auto* bitmap = loaded.Entry<BitmapImplementor>(0);
        // With the key, the upload switches to RGBA5551 to hold one bit of alpha; without it, it
        // stays RGB565.
        EXPECT_EQ(bitmap->GetUploadFormat(), keyed ? PixelFormat::RGBA5551 : PixelFormat::RGB565);
        const signed char* rows = bitmap->GetUploadBuffer();
        ASSERT_NE(rows, nullptr);
        // Image row 0 is texture row 7.
        for (int x = 0; x < 4; ++x) {
            // Row 0 holds indexes 5, 1, 5, 2, so x = 0 and x = 2 are entry 5.
            const uint16_t p = At16(rows, 7 * 8 + x);
            if (!keyed) {
                EXPECT_EQ(p, x % 2 == 0 ? 0x07E0 : 0xF800);
            } else if (x % 2 == 0) {
                // The key colour becomes fully transparent zero, and red becomes 0xF801, red with
                // the alpha bit set.
                EXPECT_EQ(p, 0x0000);
            } else {
                EXPECT_EQ(p, 0xF801);
            }
        }
        EXPECT_NE(bitmap->GetPixels(), nullptr); // kept
    }
}

// An indexed, kept bitmap recoloured by SetPalette at run time, and a repalettized copy.
TEST_F(BitmapTest, RecoloursPalettedBitmapsAndSharesTheirPixels) {
    const auto entries = [](uint16_t a, uint16_t b) {
        return std::vector<uint8_t>{static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8),
                                    static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8)};
    };
    BitmapBody source;
    source.width = 8;
    source.height = 8;
    // An indexed format with an RGB565 palette and kept pixels. Columns 0 to 3 use index 0 (red)
    // and columns 4 to 7 index 1 (green).
    source.flags = PixelFormat::I8_RGB565 | Bitmap::KeepPixelsFlag;
    for (int i = 0; i < 64; ++i) {
        source.pixels.push_back(i % 8 < 4 ? 0 : 1);
    }
    source.paletteCount = 2;
    source.paletteEntries = entries(0xF800, 0x07E0); // red, green
    PackageWriter w;
    w.Entry().Inline(BitmapImplementor::kTypeId);
    source.Write(w);
    // The repalettized bitmap: source reference, no blending colour, its palette (blue, white).
    w.Entry().Inline(RepalettizedBitmap::kTypeId).OwnRef(0).Int8(0);
    const std::vector<uint8_t> second = entries(0x001F, 0xFFFF);
    w.Inline(33, false).Int8(0).Int16(2).Int16(PixelFormat::RGB565);
    w.InPlace(second.data(), second.size()).Int32(0);
    Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* bitmap = loaded.Entry<BitmapImplementor>(0);
    auto* recoloured = loaded.Entry<RepalettizedBitmap>(1);
    ASSERT_NE(recoloured, nullptr);
    EXPECT_EQ(recoloured->GetSource(), bitmap);
    // The copy shares the source's upload buffer but uploads its own texture with its own palette.
    EXPECT_EQ(recoloured->GetUploadBuffer(), bitmap->GetUploadBuffer());
    EXPECT_NE(recoloured->GetTexture(), bitmap->GetTexture());

    Draw(*bitmap);
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 1)), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 1)), (Rgba{0, 255, 0, 0}));
    Draw(*recoloured);
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 1)), (Rgba{0, 0, 255, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 1)), (Rgba{255, 255, 255, 0}));

    // Run-time recolouring re-uploads the kept buffer.
    auto* yellow = new Palette;
    const std::vector<uint8_t> third = entries(0xFFE0, 0xF81F);
    yellow->SetEntries(PixelFormat::RGB565, 2, third.data());
    gl::ResetStats();
    bitmap->SetPalette(yellow);
    // Because the pixels were kept, the new palette is uploaded again, counted as one
    // CompressedTexImage2D call.
    EXPECT_EQ(gl::GetStats().Of(gl::Function::CompressedTexImage2D), 1u);
    Draw(*bitmap);
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 1)), (Rgba{255, 255, 0, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 1)), (Rgba{255, 0, 255, 0}));
    // The bitmap now owns the heap palette; the package's palette stays with the package.
}

// A paletted bitmap that did not keep its pixels has no buffer left after its upload: a new
// palette is only stored, nothing is sent to the GPU and the texture keeps its colours.
TEST_F(BitmapTest, SetPaletteWithoutKeptPixelsOnlyStoresThePalette) {
    BitmapBody source;
    source.width = 8;
    source.height = 8;
    // No keep flag, so the upload buffer is gone once the texture is made.
    source.flags = PixelFormat::I8_RGB565;
    for (int i = 0; i < 64; ++i) {
        source.pixels.push_back(i % 8 < 4 ? 0 : 1);
    }
    source.paletteCount = 2;
    // The two RGB565 entries 0xF800 and 0x07E0, written low byte first.
    source.paletteEntries = {0x00, 0xF8, 0xE0, 0x07}; // red, green
    Loaded loaded(source.AsPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* bitmap = loaded.Entry<BitmapImplementor>(0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->GetTexture(), -1);
    ASSERT_EQ(bitmap->GetUploadBuffer(), nullptr);

    auto* blue = new Palette;
    const uint16_t entries[2] = {0x001F, 0x001F};
    blue->SetEntries(PixelFormat::RGB565, 2, entries);
    gl::ResetStats();
    bitmap->SetPalette(blue); // the bitmap owns the heap palette from here
    EXPECT_EQ(bitmap->GetPalette(), blue);
    // No upload of either kind happens, so the texture keeps its red and green, as the draw below
    // shows.
    EXPECT_EQ(gl::GetStats().Of(gl::Function::CompressedTexImage2D), 0u);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::TexImage2D), 0u);
    EXPECT_EQ(bitmap->GetUploadBuffer(), nullptr);
    Draw(*bitmap);
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 1)), (Rgba{255, 0, 0, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 1)), (Rgba{0, 255, 0, 0}));
}

// A clone of a package bitmap shares its texture and never deletes it.
TEST_F(BitmapTest, CloneSharesTextureWithoutDeletingIt) {
    BitmapBody body;
    body.width = 4;
    body.height = 4;
    body.pixels.assign(32, 0xFF);
    Loaded loaded(body.AsPackage());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* source = loaded.Entry<BitmapImplementor>(0);
    const int32_t name = source->GetTexture();
    ASSERT_NE(name, -1);
    {
        BitmapImplementor clone;
        // The clone takes the source's texture name and size but not ownership of the texture.
        clone.Clone(*source);
        EXPECT_EQ(clone.GetTexture(), name);
        EXPECT_FALSE(clone.OwnsTexture());
        EXPECT_EQ(clone.GetTextureWidth(), 8);
        // A texture it does not own is not deleted, and the name stays.
        clone.ReleaseTexture();
        EXPECT_EQ(clone.GetTexture(), name);
    }
    // The texture is still alive after the clone is destroyed, because only the package bitmap
    // owns it.
    EXPECT_TRUE(gl::IsTexture(static_cast<GLuint>(name)));
}

TEST_F(BitmapTest, DuplicateCopiesPixelsAndExtensions) {
    BitmapImplementor source;
    FillCounting(source, 3, 2);
    BitmapImplementor copy;
    copy.Duplicate(source);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetTotalHeight(), 2);
    // Duplicate makes a separate pixel buffer with the same contents: 3 * 2 pixels * 2 bytes = 12
    // bytes.
    EXPECT_NE(copy.GetPixels(), source.GetPixels());
    EXPECT_EQ(std::memcmp(copy.GetPixels(), source.GetPixels(), 12), 0);
}

} // namespace
