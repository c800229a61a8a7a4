/*
 * Checks the test GL context that the graphics tests draw into. It covers the version and
 * extensions the context reports, the row order of read-back, how the gl:: forwarders count calls
 * by category and by function, and that paletted textures and framebuffer objects really render.
 * The last test makes its own context at a given size instead of using the fixture's.
 */
#include "graphics/GL.h"
#include "tests/support/GLContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using test::GLContext;
using Rgba = GLContext::Rgba;

class GLContextTest : public test::GLTest {};

TEST_F(GLContextTest, IsOpenGLES11WithPalettedTexturesAndFramebufferObjects) {
    const std::string version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    // rfind from position 0 is a prefix test: the version string must start with the ES
    // common-profile 1.1 name.
    EXPECT_EQ(version.rfind("OpenGL ES-CM 1.1", 0), 0u) << version;
    EXPECT_TRUE(Context().HasExtension("GL_OES_compressed_paletted_texture"));
    EXPECT_TRUE(Context().HasExtension("GL_OES_framebuffer_object"));
    // This name is a prefix of the supported framebuffer_object one, so HasExtension must match
    // whole names, not substrings.
    EXPECT_FALSE(Context().HasExtension("GL_OES_framebuffer"));
    EXPECT_TRUE(gl::HasExtensionEntries());
}

TEST_F(GLContextTest, ClearIsReadBackTopRowFirst) {
    EXPECT_EQ(Context().Width(), 320);
    EXPECT_EQ(Context().Height(), 480);
    gl::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    // Green only in the top 10 rows (GL's origin is bottom-left).
    gl::Enable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y 470-479 are the top 10 rows of the 480-high view, and
    // they read back as rows 0-9.
    gl::Scissor(0, 470, 320, 10);
    gl::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    gl::Disable(GL_SCISSOR_TEST);

    const std::vector<Rgba> pixels = Context().ReadPixels();
    ASSERT_EQ(pixels.size(), 320u * 480u);
    // The index is y × 320 + x: 0 is top-left, 9 × 320 + 319 is the end of row 9, and 10 × 320 is
    // the first red pixel.
    EXPECT_EQ(pixels[0], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels[9 * 320 + 319], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels[10 * 320], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(5, 5), (Rgba{0, 255, 0, 255}));
    // PixelAt uses the same top-first rows, so y 479 is the bottom row, which is still red.
    EXPECT_EQ(Context().PixelAt(5, 479), (Rgba{255, 0, 0, 255}));
}

TEST_F(GLContextTest, ForwardersCountDrawStateAndOtherCalls) {
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::VertexPointer(2, GL_FLOAT, 0, quad);
    gl::Color4f(0, 0, 1, 1);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::GetError();

    // The two DrawArrays count as draws and EnableClientState, VertexPointer and Color4f as the
    // three state calls. GetError is the one other call. Enable stays 0 because EnableClientState
    // is counted under its own function.
    const gl::Stats& s = gl::GetStats();
    EXPECT_EQ(s.draw, 2u);
    EXPECT_EQ(s.state, 3u);
    EXPECT_EQ(s.other, 1u);
    EXPECT_EQ(s.resource, 0u);
    EXPECT_EQ(s.Of(gl::Function::DrawArrays), 2u);
    EXPECT_EQ(s.Of(gl::Function::Enable), 0u);
    EXPECT_STREQ(gl::FunctionName(gl::Function::DrawArrays), "DrawArrays");
    // The quad spans -1 to 1 in both axes, so the centre pixel of the view is blue.
    EXPECT_EQ(Context().PixelAt(160, 240), (Rgba{0, 0, 255, 255}));

    gl::ResetStats();
    EXPECT_EQ(gl::GetStats().Total(), 0u);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::DrawArrays), 0u);
}

// An 8-bit paletted texture drawn over the whole view through an RGB565
// framebuffer object: both extensions work for real.
TEST_F(GLContextTest, PalettedTextureDrawsIntoFramebufferObject) {
    GLuint fbo = 0, colour = 0;
    gl::GenFramebuffersOES(1, &fbo);
    gl::GenRenderbuffersOES(1, &colour);
    gl::BindRenderbufferOES(GL_RENDERBUFFER_OES, colour);
    gl::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, 64, 64);
    gl::BindFramebufferOES(GL_FRAMEBUFFER_OES, fbo);
    gl::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                   GL_RENDERBUFFER_OES, colour);
    // Without a complete framebuffer the later reads would not come from this renderbuffer.
    ASSERT_EQ(gl::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    gl::Viewport(0, 0, 64, 64);

    // 256-entry RGB565 palette (entry 1 red, entry 2 blue), then 8 x 8 indices:
    // the left half index 1, the right half index 2.
    std::vector<uint8_t> data(256 * 2 + 64, 0);
    // Palette entries are 2 bytes each, so entry 1 is at byte 2 and entry 2 at byte 4. The 64
    // index bytes start after the 512 palette bytes.
    const uint16_t red = 0xF800, blue = 0x001F;
    std::memcpy(&data[2], &red, 2);
    std::memcpy(&data[4], &blue, 2);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            data[512 + y * 8 + x] = x < 4 ? 1 : 2;
        }
    }
    GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    // Nearest filtering keeps each texel's exact palette colour, so the two halves don't mix at
    // the probed pixels.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::CompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE8_R5_G6_B5_OES, 8, 8, 0,
                             static_cast<GLsizei>(data.size()), data.data());
    ASSERT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));

    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
    gl::Enable(GL_TEXTURE_2D);
    gl::EnableClientState(GL_VERTEX_ARRAY);
    gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl::VertexPointer(2, GL_FLOAT, 0, quad);
    gl::TexCoordPointer(2, GL_FLOAT, 0, uv);
    gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    uint8_t left[4] = {}, right[4] = {};
    // Column 8 lies in the left half (index 1, red) and column 56 in the right half (index 2,
    // blue) of the 64-wide renderbuffer.
    gl::ReadPixels(8, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    gl::ReadPixels(56, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::CompressedTexImage2D), 1u);
    EXPECT_GE(gl::GetStats().resource, 5u);

    // Rebinding the default framebuffer before deleting sends later drawing back to the view.
    gl::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    gl::DeleteTextures(1, &texture);
    gl::DeleteRenderbuffersOES(1, &colour);
    gl::DeleteFramebuffersOES(1, &fbo);
}

TEST(GLContextSize, TakesTheGivenSize) {
    GLContext context(16, 8);
    ASSERT_TRUE(context.IsValid()) << context.Error();
    gl::ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    const std::vector<Rgba> pixels = context.ReadPixels();
    ASSERT_EQ(pixels.size(), 16u * 8u);
    // back() is the last pixel of the 16 × 8 read-back, so the clear reached the whole requested
    // size.
    EXPECT_EQ(pixels.back(), (Rgba{0, 0, 255, 255}));
}

} // namespace
