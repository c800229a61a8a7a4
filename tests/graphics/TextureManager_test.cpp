/*
 * Tests how pixel format codes map to OpenGL formats, and how GLTextureManager uploads
 * BitmapImplementor pixels on an 8 × 8 GL context. GetGLPixelFormats is checked row by row. The
 * upload tests fill an 8 × 8 bitmap whose left four columns hold one value and right four another.
 * Draw makes the bitmap fetch its texture object, then draws it over the whole view on blue.
 * Pixels at columns 1 and 6 are read back with alpha dropped. The gl call counters are reset in
 * SetUp and read with GetStats to check which GL calls an upload made.
 */
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/Palette.h"
#include "graphics/TextureManager.h"
#include "tests/support/GLContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using test::GLContext;
using Rgba = GLContext::Rgba;

// These are the three outputs expected from GetGLPixelFormats for one code.
struct FormatRow {
    PixelFormat::Type code;
    int internalFormat;
    int format;
    int type;
};

TEST(GetGLPixelFormats, MapsEveryCode) {
    const FormatRow rows[] = {
        {PixelFormat::RGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {PixelFormat::RGB888, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        {PixelFormat::RGBA5551, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
        {PixelFormat::RGBA4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {PixelFormat::RGBA8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {PixelFormat::A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        // Paletted rows leave the format output as it was (-7 here).
        {PixelFormat::I8_RGB565, GL_PALETTE8_R5_G6_B5_OES, -7, GL_UNSIGNED_SHORT_5_6_5},
        {PixelFormat::I8_RGBA8888, GL_PALETTE8_RGBA8_OES, -7, GL_UNSIGNED_SHORT_5_6_5},
        {PixelFormat::I8_RGBA5551, GL_PALETTE8_RGB5_A1_OES, -7, GL_UNSIGNED_SHORT_5_6_5},
        {PixelFormat::RGB555, GL_RGB, 0, GL_UNSIGNED_SHORT_5_6_5},
        {PixelFormat::RGBA5658, GL_RGB, 0, GL_UNSIGNED_SHORT_5_6_5},
    };
    for (const FormatRow& row : rows) {
        // The outputs start at -7 so a row can show an output the function leaves untouched, as
        // the paletted rows do for format.
        int internalFormat = -7, format = -7, type = -7;
        GetGLPixelFormats(row.code, internalFormat, format, type);
        // The code is printed in hex on failure to name the row.
        EXPECT_EQ(internalFormat, row.internalFormat) << std::hex << row.code;
        EXPECT_EQ(format, row.format) << std::hex << row.code;
        EXPECT_EQ(type, row.type) << std::hex << row.code;
    }
}

// A context of 8 x 8 pixels: an 8 x 8 texture drawn over it shows one texel per pixel.
class TextureUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mContext.IsValid()) << mContext.Error();
        // This makes each test count only its own GL calls.
        gl::ResetStats();
    }

    // Draws the bitmap's texture over the whole view on a blue background.
    void Draw(BitmapImplementor& bitmap) {
        gl::ClearColor(0, 0, 1, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        // GetTextureObject is what creates and uploads the texture here, and -1 means none was
        // made.
        ASSERT_NE(bitmap.GetTextureObject(), -1);
        bitmap.UseDefaultParameters();
        // The strip covers clip space from -1 to 1, and the texture coordinates map texel column 0
        // to the left edge, so texel columns 0 to 3 fill pixel columns 0 to 3.
        const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        const GLfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
        gl::Enable(GL_TEXTURE_2D);
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl::VertexPointer(2, GL_FLOAT, 0, quad);
        gl::TexCoordPointer(2, GL_FLOAT, 0, uv);
        gl::Color4f(1, 1, 1, 1);
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Alpha is zeroed so comparisons ignore what the framebuffer keeps in it.
    static Rgba Rgb(const Rgba& p) { return Rgba{p.r, p.g, p.b, 0}; }

    GLContext mContext{8, 8};
};

struct UploadCase {
    const char* name;
    PixelFormat::Type format;
    // These are bytes in the order the format stores them, copied once per pixel.
    std::vector<uint8_t> left;  // one pixel of the left half
    std::vector<uint8_t> right; // one pixel of the right half
    Rgba leftSeen;              // colours over a blue background (alpha ignored)
    Rgba rightSeen;
};

// Every direct upload format: an 8 x 8 image, left half one pixel value, right half another.
TEST_F(TextureUploadTest, EveryDirectFormatShowsItsColours) {
    const UploadCase cases[] = {
        {"RGB565", PixelFormat::RGB565, {0x00, 0xF8}, {0xE0, 0x07}, {255, 0, 0, 0}, {0, 255, 0, 0}},
        // Stored blue, green, red.
        {"RGB888",
         PixelFormat::RGB888,
         {0x00, 0x00, 0xFF},
         {0xFF, 0x00, 0x00},
         {255, 0, 0, 0},
         {0, 0, 255, 0}},
        // Green opaque; a transparent pixel shows the background.
        {"RGBA5551",
         PixelFormat::RGBA5551,
         {0xC1, 0x07},
         {0xC0, 0x07},
         {0, 255, 0, 0},
         {0, 0, 255, 0}},
        {"RGBA4444",
         PixelFormat::RGBA4444,
         {0x0F, 0xF0},
         {0xF0, 0x00},
         {255, 0, 0, 0},
         {0, 0, 255, 0}},
        // Stored alpha, blue, green, red.
        {"RGBA8888",
         PixelFormat::RGBA8888,
         {0xFF, 0x00, 0xFF, 0x00},
         {0x00, 0xFF, 0xFF, 0xFF},
         {0, 255, 0, 0},
         {0, 0, 255, 0}},
        // White at the texel's alpha over the background.
        {"A8", PixelFormat::A8, {0xFF}, {0x00}, {255, 255, 255, 0}, {0, 0, 255, 0}},
    };
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapImplementor bitmap;
        bitmap.SetFlags(c.format);
        bitmap.SetSize(8, 8);
        // Pixel i starts at byte i × bpp, in row-major order.
        const int bpp = PixelFormat::GetBytesPerPixel(c.format);
        for (int i = 0; i < 64; ++i) {
            // i % 8 is the column, so columns 0 to 3 take the left value and 4 to 7 the right.
            const auto& pixel = i % 8 < 4 ? c.left : c.right;
            std::memcpy(bitmap.GetPixels() + i * bpp, pixel.data(), pixel.size());
        }
        Draw(bitmap);
        EXPECT_EQ(GLTextureManager::Get()->GetLastUploadError(), GLuint{GL_NO_ERROR});
        // Column 1 lies in the left half and column 6 in the right half; row 3 is an arbitrary
        // middle row.
        EXPECT_EQ(Rgb(mContext.PixelAt(1, 3)), c.leftSeen);
        EXPECT_EQ(Rgb(mContext.PixelAt(6, 3)), c.rightSeen);
    }
}

struct PalettedCase {
    const char* name;
    PixelFormat::Type format;
    PixelFormat::Type entryFormat;
    std::vector<uint8_t> entries; // entry 0 and entry 1
    Rgba seen0;
    Rgba seen1;
};

TEST_F(TextureUploadTest, EveryPalettedFormatShowsItsPaletteColours) {
    const PalettedCase cases[] = {
        {"I8_RGB565",
         PixelFormat::I8_RGB565,
         PixelFormat::RGB565,
         {0x1F, 0x00, 0x00, 0xF8},
         {0, 0, 255, 0},
         {255, 0, 0, 0}},
        {"I8_RGBA8888",
         PixelFormat::I8_RGBA8888,
         PixelFormat::RGBA8888,
         {0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00},
         {0, 255, 0, 0},
         {0, 0, 255, 0}},
        {"I8_RGBA5551",
         PixelFormat::I8_RGBA5551,
         PixelFormat::RGBA5551,
         {0x01, 0xF8, 0x00, 0xF8},
         {255, 0, 0, 0},
         {0, 0, 255, 0}},
    };
    for (const PalettedCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapImplementor bitmap;
        bitmap.SetFlags(c.format);
        bitmap.SetSize(8, 8);
        for (int i = 0; i < 64; ++i) {
            // Paletted pixels are one index byte each. Index 0 fills the left half and index 1 the
            // right half.
            bitmap.GetPixels()[i] = static_cast<signed char>(i % 8 < 4 ? 0 : 1);
        }
        auto* palette = new Palette;
        palette->SetEntries(c.entryFormat, 2, c.entries.data());
        bitmap.SetPalette(palette); // stored only: nothing is prepared yet
        // Until the bitmap is drawn, no upload buffer exists.
        EXPECT_EQ(bitmap.GetUploadBuffer(), nullptr);
        Draw(bitmap);
        EXPECT_EQ(GLTextureManager::Get()->GetLastUploadError(), GLuint{GL_NO_ERROR});
        // Paletted formats reach OpenGL ES through exactly one CompressedTexImage2D call.
        EXPECT_EQ(gl::GetStats().Of(gl::Function::CompressedTexImage2D), 1u);
        EXPECT_EQ(Rgb(mContext.PixelAt(1, 3)), c.seen0);
        EXPECT_EQ(Rgb(mContext.PixelAt(6, 3)), c.seen1);
        // Stats are reset before the next case so that each case counts its own upload call.
        gl::ResetStats();
    }
}

// A direct-colour bitmap with a palette and a colour key: the keyed entry becomes transparent.
TEST_F(TextureUploadTest, ColourKeyBecomesTransparent) {
    BitmapImplementor bitmap;
    // Even with RGB565 set, the pixels are written as one index byte each into the palette below.
    bitmap.SetFlags(PixelFormat::RGB565 | Bitmap::ColorKeyFlag);
    bitmap.SetColorKey(Color888{255, 0, 255});
    bitmap.SetSize(8, 8);
    for (int i = 0; i < 64; ++i) {
        bitmap.GetPixels()[i] = static_cast<signed char>(i % 8 < 4 ? 0 : 1);
    }
    const uint16_t entries[2] = {0xF81F, 0x07E0}; // magenta (the key), green
    auto* palette = new Palette;
    palette->SetEntries(PixelFormat::RGB565, 2, entries);
    bitmap.SetPalette(palette);
    Draw(bitmap);
    // The key needs an alpha bit, so the upload switches to RGBA5551.
    EXPECT_EQ(bitmap.GetUploadFormat(), PixelFormat::RGBA5551);
    // The keyed entry is transparent, so the left half shows the blue background.
    EXPECT_EQ(Rgb(mContext.PixelAt(1, 3)), (Rgba{0, 0, 255, 0}));
    EXPECT_EQ(Rgb(mContext.PixelAt(6, 3)), (Rgba{0, 255, 0, 0}));
}

// 64 x 32 with an RGB565 palette: 512 palette bytes then 2048 indices, accepted by the driver
// (it checks the image size of compressed uploads).
TEST_F(TextureUploadTest, PalettedUploadSizeIsFullPalettePlusIndices) {
    BitmapImplementor bitmap;
    bitmap.SetFlags(PixelFormat::I8_RGB565 | Bitmap::KeepPixelsFlag);
    bitmap.SetSize(64, 32);
    const uint16_t entry = 0xFFFF;
    auto* palette = new Palette;
    palette->SetEntries(PixelFormat::RGB565, 1, &entry);
    bitmap.SetPalette(palette);
    ASSERT_NE(bitmap.GetTextureObject(), -1);
    // Only one entry is set, yet the palette area is 256 entries × 2 bytes = 512. The indices add
    // 64 × 32 × 1 = 2048.
    EXPECT_EQ(bitmap.GetUploadBufferSize(), 512 + 2048);
    EXPECT_EQ(bitmap.GetGLInternalFormat(), GL_PALETTE8_R5_G6_B5_OES);
    EXPECT_EQ(bitmap.GetGLFormat(), 0);
    EXPECT_EQ(GLTextureManager::Get()->GetLastUploadError(), GLuint{GL_NO_ERROR});
}

TEST_F(TextureUploadTest, NullPixelsMakeNoTexture) {
    BitmapImplementor bitmap;
    // Null pixels make LoadTexture return -1 before any texture name is generated.
    EXPECT_EQ(GLTextureManager::Get()->LoadTexture(&bitmap, nullptr, 8, 8, PixelFormat::RGB565),
              -1);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::GenTextures), 0u);
}

// An indexed upload without a palette has nothing to size its palette area: refused.
TEST_F(TextureUploadTest, IndexedUploadWithoutPaletteIsRefused) {
    BitmapImplementor bitmap;
    bitmap.SetFlags(PixelFormat::I8_RGB565);
    bitmap.SetSize(8, 8);
    // The bitmap has no palette, so it gets no texture and no name.
    EXPECT_EQ(bitmap.GetTextureObject(), -1);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::GenTextures), 0u);
    // The prepared buffer stays for the next attempt.
    EXPECT_NE(bitmap.GetUploadBuffer(), nullptr);
}

// A format OpenGL refuses still gets its name, and the refusal is reported.
TEST_F(TextureUploadTest, RefusedUploadKeepsNameAndReportsError) {
    struct Seen {
        int32_t texture = -1;
        uint32_t error = 0;
    } seen;
    GLTextureManager::Get()->SetUploadErrorListener(
        [](int32_t texture, uint32_t error, void* user) {
            static_cast<Seen*>(user)->texture = texture;
            static_cast<Seen*>(user)->error = error;
        },
        &seen);
    BitmapImplementor bitmap;
    bitmap.SetFlags(PixelFormat::RGB555);
    bitmap.SetSize(8, 8);
    const int32_t name = bitmap.GetTextureObject();
    // The listener is cleared right away because seen is a local that later uploads must not write
    // through.
    GLTextureManager::Get()->SetUploadErrorListener(nullptr, nullptr);
    ASSERT_NE(name, -1);
    // RGB555 maps to format 0 in the table above, which OpenGL refuses. The bitmap still owns the
    // name it was given.
    EXPECT_TRUE(bitmap.OwnsTexture());
    EXPECT_NE(GLTextureManager::Get()->GetLastUploadError(), GLuint{GL_NO_ERROR});
    EXPECT_EQ(seen.texture, name);
    EXPECT_EQ(seen.error, GLTextureManager::Get()->GetLastUploadError());
}

TEST_F(TextureUploadTest, UnloadDeletesTheTexture) {
    BitmapImplementor bitmap;
    // With no flags set, the bitmap still gets a texture once it has a size.
    bitmap.SetSize(8, 8);
    const int32_t name = bitmap.GetTextureObject();
    ASSERT_NE(name, -1);
    // gl::IsTexture confirms the name is live before the release and gone after it.
    EXPECT_TRUE(gl::IsTexture(static_cast<GLuint>(name)));
    bitmap.ReleaseTexture();
    EXPECT_EQ(bitmap.GetTexture(), -1);
    EXPECT_FALSE(gl::IsTexture(static_cast<GLuint>(name)));
}

} // namespace
