#include "graphics/GLDisplayContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/Camera.h"
#include "graphics/GL.h"
#include "tests/support/GLContext.h"
#include "tests/support/TextureBitmap.h"

namespace {

using Rgba = test::GLContext::Rgba;
using Pixel = std::function<Rgba(int x, int y)>;

// A direct-colour bitmap piece with its own RGBA texture, laid out as the display context
// expects: padded to a power of two, the image bottom row first at the top of the padded
// height. `pixel` gives the colour of image position (x, y) of the whole picture; the piece
// shows the part starting at (originX, originY).
class TestBitmap : public test::TextureBitmap {
public:
    TestBitmap(int width, int height, Pixel pixel, int originX = 0, int originY = 0)
        : TextureBitmap(width, height, Padded(width), Padded(height)), mPixel(std::move(pixel)),
          mOriginX(originX), mOriginY(originY) {}

    void AttachRight(TestBitmap* extension) {
        mHorizontalExtension = extension;
        mTotalWidth = static_cast<int16_t>(mTotalWidth + extension->GetWidth());
    }
    void AttachBelow(TestBitmap* extension) {
        mVerticalExtension = extension;
        mTotalHeight = static_cast<int16_t>(mTotalHeight + extension->GetHeight());
    }

protected:
    void FillTexels(std::vector<uint8_t>& texels) const override {
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                const Rgba c = mPixel(mOriginX + x, mOriginY + y);
                uint8_t* t = ImageTexel(texels, x, y);
                t[0] = c.r;
                t[1] = c.g;
                t[2] = c.b;
                t[3] = c.a;
            }
        }
    }

private:
    // The texture size for an image size: a power of two, at least 8.
    static int Padded(int size) {
        int padded = 8;
        while (padded < size) {
            padded *= 2;
        }
        return padded;
    }

    Pixel mPixel;
    int mOriginX;
    int mOriginY;
};

// Every image position has its own colour.
Rgba Gradient(int x, int y) {
    return Rgba{static_cast<uint8_t>(40 + 12 * x), static_cast<uint8_t>(40 + 12 * y), 200, 255};
}

constexpr Rgba kBlack{0, 0, 0, 255};

bool Near(Rgba a, Rgba b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Compares a screen rectangle of the read-back frame with the expected colour of each pixel.
::testing::AssertionResult Matches(const std::vector<Rgba>& frame, int left, int top, int w, int h,
                                   const std::function<Rgba(int, int)>& expected,
                                   int tolerance = 1) {
    for (int y = top; y < top + h; ++y) {
        for (int x = left; x < left + w; ++x) {
            const Rgba got = frame[static_cast<size_t>(y) * 320 + x];
            const Rgba want = expected(x, y);
            if (!Near(got, want, tolerance)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g)
                       << "," << int(got.b) << ", expected " << int(want.r) << "," << int(want.g)
                       << "," << int(want.b);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class GLDisplayContextTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        mContext = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        mContext->InitializeGL();
        mContext->BeginScene();
        gl::ResetStats();
    }
    void TearDown() override {
        mContext.reset();
        test::GLTest::TearDown();
    }
    GLDisplayContext& Ctx() { return *mContext; }

    std::unique_ptr<GLDisplayContext> mContext;
};

constexpr int Flags(int transform, int opacity) {
    return (transform << 16) | opacity;
}

TEST_F(GLDisplayContextTest, SectionsClipMirrorSplitTileAndBlendOnScreen) {
    TestBitmap image(16, 16, Gradient);
    // The same 16 x 16 picture split into four 8 x 8 pieces: main, right, lower, and the
    // right piece's lower piece.
    TestBitmap main(8, 8, Gradient, 0, 0);
    TestBitmap right(8, 8, Gradient, 8, 0);
    TestBitmap lower(8, 8, Gradient, 0, 8);
    TestBitmap rightLower(8, 8, Gradient, 8, 8);
    right.AttachBelow(&rightLower);
    main.AttachRight(&right);
    main.AttachBelow(&lower);
    ASSERT_EQ(main.GetTotalWidth(), 16);
    ASSERT_EQ(main.GetTotalHeight(), 16);

    Ctx().ClearFullscreen(Color888{0, 0, 0});

    // Mirrored sections clipped on the left (and top): the cut is taken from the far end of
    // the source. Screen columns 10-25 are clipped to 20-25.
    Ctx().SetAbsoluteClippingRect(20, 20, 300, 460);
    Ctx().DrawBitmapSection(image, 10, 20, 0, 0, 16, 16, Flags(2, 255));
    Ctx().DrawBitmapSection(image, 40, 10, 0, 0, 16, 16, Flags(3, 255));
    // Split bitmap across both seams, plain and turned half way.
    Ctx().DrawBitmapSection(main, 100, 100, 3, 3, 10, 10, Flags(0, 255));
    Ctx().DrawBitmapSection(main, 150, 100, 3, 3, 10, 10, Flags(3, 255));
    Ctx().DrawBitmapSection(main, 200, 100, 3, 5, 10, 10, Flags(2, 255));
    // Tiles of period 12 with the image at (4, 4) inside each cell: only 8 x 8 of the
    // 12 x 12 section fit a cell.
    Ctx().DrawTiledBitmapSection(image, 12, 12, 4, 4, 0, 0, 12, 12, 200, 200, 30, 30,
                                 Flags(0, 255));
    // Opacity 200 over black: alpha 201/256.
    Ctx().DrawBitmapSection(image, 30, 300, 0, 0, 16, 16, Flags(0, 200));
    // A filled rectangle cut to the clip rectangle.
    Ctx().SetAbsoluteClippingRect(50, 400, 20, 20);
    Ctx().DrawRectangle(40, 390, 50, 50, true, 255, 255, 255, 255);
    Ctx().FlushRenderRequests2D();

    const std::vector<Rgba> frame = Context().ReadPixels();
    EXPECT_TRUE(Matches(frame, 10, 20, 10, 16, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 20, 20, 6, 16,
                        [](int x, int y) { return Gradient(15 - (x - 10), y - 20); }));
    EXPECT_TRUE(Matches(frame, 40, 10, 16, 10, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 40, 20, 16, 6,
                        [](int x, int y) { return Gradient(15 - (x - 40), 15 - (y - 10)); }));

    EXPECT_TRUE(Matches(frame, 100, 100, 10, 10,
                        [](int x, int y) { return Gradient(3 + x - 100, 3 + y - 100); }));
    EXPECT_TRUE(Matches(frame, 150, 100, 10, 10,
                        [](int x, int y) { return Gradient(12 - (x - 150), 12 - (y - 100)); }));
    EXPECT_TRUE(Matches(frame, 200, 100, 10, 10,
                        [](int x, int y) { return Gradient(12 - (x - 200), 5 + y - 100); }));
    EXPECT_TRUE(Matches(frame, 99, 99, 1, 12, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 110, 99, 1, 12, [](int, int) { return kBlack; }));

    EXPECT_TRUE(Matches(frame, 196, 196, 38, 38, [](int x, int y) {
        if (x < 200 || y < 200 || x >= 230 || y >= 230) {
            return kBlack;
        }
        const int mx = (x - 200) % 12;
        const int my = (y - 200) % 12;
        return mx >= 4 && my >= 4 ? Gradient(mx - 4, my - 4) : kBlack;
    }));

    EXPECT_TRUE(Matches(frame, 30, 300, 16, 16, [](int x, int y) {
        const Rgba c = Gradient(x - 30, y - 300);
        auto scale = [](uint8_t v) { return static_cast<uint8_t>(std::lround(v * 201.0 / 256.0)); };
        return Rgba{scale(c.r), scale(c.g), scale(c.b), 255};
    }));

    const Rgba white{254, 254, 254, 255};
    EXPECT_TRUE(Matches(frame, 50, 400, 20, 20, [&](int, int) { return white; }));
    EXPECT_TRUE(Matches(frame, 49, 395, 1, 30, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 70, 395, 1, 30, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 50, 420, 20, 1, [](int, int) { return kBlack; }));
}

TEST_F(GLDisplayContextTest, FullScreenRectangleClearsAndDepthClipCutsRotatedDrawing) {
    // Opacity 255 over exactly the screen is a colour-buffer clear.
    Ctx().DrawRectangle(0, 0, 320, 480, true, 0, 0, 255, 255);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::Clear), 1u);
    EXPECT_EQ(gl::GetStats().draw, 0u);
    EXPECT_TRUE(Near(Context().PixelAt(319, 479), Rgba{0, 0, 254, 255}));
    // Opacity 254 is drawn with blending instead.
    Ctx().DrawRectangle(0, 0, 320, 480, true, 0, 0, 255, 254);
    EXPECT_EQ(gl::GetStats().Of(gl::Function::Clear), 1u);
    EXPECT_EQ(gl::GetStats().draw, 1u);
    EXPECT_TRUE(gl::IsEnabled(GL_BLEND));
    Ctx().ClearFullscreen(Color888{0, 0, 0});

    // The clip rectangle in the depth buffer, then a square turned 45 degrees about the
    // rectangle's centre: it reaches well outside the rectangle but shows only inside.
    Ctx().SetAbsoluteClippingRect(100, 100, 50, 50);
    Ctx().DrawClipRectInZBuffer();
    Ctx().SetAbsoluteClippingRect(-15000, -15000, 30000, 30000);
    const float c = std::cos(0.785398f);
    const float s = std::sin(0.785398f);
    FMat44T<VnFixed> turn = FMat44T<VnFixed>::Identity();
    turn(0, 0) = VnFixed::FromFloat(c);
    turn(0, 1) = VnFixed::FromFloat(-s);
    turn(1, 0) = VnFixed::FromFloat(s);
    turn(1, 1) = VnFixed::FromFloat(c);
    turn(0, 3) = VnFixed::FromFloat(125.0f - (c * 125.0f - s * 125.0f));
    turn(1, 3) = VnFixed::FromFloat(125.0f - (s * 125.0f + c * 125.0f));
    Ctx().SetModelViewMatrix(turn);
    EXPECT_FALSE(Ctx().IsModelViewMatrixIdentity());
    Ctx().DrawRectangle(50, 50, 150, 150, true, 255, 0, 0, 255);
    Ctx().ClearClipRectInZBuffer();
    Ctx().SetModelViewMatrixToIdentity();
    EXPECT_TRUE(Ctx().IsModelViewMatrixIdentity());
    // After the clear, drawing outside the old rectangle shows again, and a second depth
    // clip keeps nothing of the first one.
    Ctx().SetAbsoluteClippingRect(0, 0, 320, 480);
    Ctx().DrawRectangle(0, 0, 10, 10, true, 0, 255, 0, 255);
    Ctx().SetAbsoluteClippingRect(200, 300, 20, 20);
    Ctx().DrawClipRectInZBuffer();
    Ctx().SetAbsoluteClippingRect(-15000, -15000, 30000, 30000);
    Ctx().DrawRectangle(0, 0, 300, 400, true, 0, 0, 255, 255);
    Ctx().ClearClipRectInZBuffer();

    const std::vector<Rgba> frame = Context().ReadPixels();
    EXPECT_TRUE(Matches(frame, 100, 100, 50, 50, [](int, int) { return Rgba{254, 0, 0, 255}; }));
    EXPECT_TRUE(Matches(frame, 90, 120, 10, 10, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 150, 120, 10, 10, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 120, 150, 10, 10, [](int, int) { return kBlack; }));
    EXPECT_TRUE(Matches(frame, 0, 0, 10, 10, [](int, int) { return Rgba{0, 254, 0, 255}; }));
    EXPECT_TRUE(Matches(frame, 200, 300, 20, 20, [](int, int) { return Rgba{0, 0, 254, 255}; }));
    EXPECT_TRUE(Matches(frame, 199, 299, 1, 22, [](int, int) { return kBlack; }));
}

TEST_F(GLDisplayContextTest, BatchesQuadsOfOneBitmapAndSetsStateOnlyOnChange) {
    TestBitmap a(16, 16, Gradient);
    TestBitmap b(16, 16, Gradient);
    const auto draws = [] { return gl::GetStats().Of(gl::Function::DrawElements); };

    // 49 sections of one bitmap: 48 quads in one call, then the last one.
    for (int i = 0; i < 49; ++i) {
        Ctx().DrawAbsoluteBitmapSection(a, (i % 7) * 20, (i / 7) * 20, 0, 0, 16, 16,
                                        DisplayContext::kNoTransform, 255);
    }
    EXPECT_EQ(draws(), 1u);
    EXPECT_EQ(Ctx().GetBatchQuadCount(), 1);
    Ctx().FlushRenderRequests2D();
    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(gl::GetStats().draw, 2u);

    // An opaque batch: replace mode and no colour array.
    GLint mode = 0;
    gl::GetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_REPLACE);
    EXPECT_FALSE(gl::IsEnabled(GL_COLOR_ARRAY));

    // The same again issues no state call of the context's own.
    gl::ResetStats();
    for (int i = 0; i < 3; ++i) {
        Ctx().DrawAbsoluteBitmapSection(a, i * 20, 0, 0, 0, 16, 16, DisplayContext::kNoTransform,
                                        255);
    }
    Ctx().FlushRenderRequests2D();
    Ctx().BeginScene();
    for (gl::Function f :
         {gl::Function::TexEnvf, gl::Function::Enable, gl::Function::Disable,
          gl::Function::EnableClientState, gl::Function::DisableClientState,
          gl::Function::VertexPointer, gl::Function::TexCoordPointer, gl::Function::Color4f,
          gl::Function::ShadeModel, gl::Function::LoadMatrixf}) {
        EXPECT_EQ(gl::GetStats().Of(f), 0u) << gl::FunctionName(f);
    }
    EXPECT_EQ(draws(), 1u);

    // One translucent quad turns the whole batch to modulation with per-corner alpha.
    Ctx().DrawAbsoluteBitmapSection(a, 0, 0, 0, 0, 16, 16, DisplayContext::kNoTransform, 255);
    Ctx().DrawAbsoluteBitmapSection(a, 20, 0, 0, 0, 16, 16, DisplayContext::kNoTransform, 200);
    EXPECT_FALSE(Ctx().IsBatchOpaque());
    EXPECT_FLOAT_EQ(Ctx().GetBatchColours(0)[3], 1.0f);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(Ctx().GetBatchColours(1)[4 * corner + 3], 201.0f / 256.0f);
    }
    Ctx().FlushRenderRequests2D();
    gl::GetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_TRUE(gl::IsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(Ctx().IsBatchOpaque());

    // A horizontally mirrored section has u running from srcX + w down to srcX.
    Ctx().DrawAbsoluteBitmapSection(a, 0, 0, 2, 0, 8, 4, DisplayContext::kMirrorHorizontal, 255);
    const float* uv = Ctx().GetBatchTexCoords(0);
    EXPECT_FLOAT_EQ(uv[0], 10.0f / 16.0f);
    EXPECT_FLOAT_EQ(uv[2], 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f);
    EXPECT_FLOAT_EQ(uv[5], 12.0f / 16.0f);

    // Alternating bitmaps flush before every change.
    gl::ResetStats();
    for (int i = 0; i < 4; ++i) {
        Ctx().DrawAbsoluteBitmapSection(i % 2 ? b : a, 0, 0, 0, 0, 4, 4,
                                        DisplayContext::kNoTransform, 255);
    }
    EXPECT_EQ(draws(), 3u);
    Ctx().FlushRenderRequests2D();
    EXPECT_EQ(draws(), 4u);

    // A rectangle of opacity 0 draws nothing and leaves the batch pending; a destroyed
    // bitmap takes its pending quads with it.
    {
        TestBitmap doomed(8, 8, Gradient);
        Ctx().DrawAbsoluteBitmapSection(doomed, 0, 0, 0, 0, 4, 4, DisplayContext::kNoTransform,
                                        255);
        gl::ResetStats();
        Ctx().DrawRectangle(0, 0, 10, 10, true, 255, 0, 0, 0);
        EXPECT_EQ(Ctx().GetBatchQuadCount(), 1);
        EXPECT_EQ(gl::GetStats().Total(), 0u);
    }
    EXPECT_EQ(Ctx().GetBatchQuadCount(), 0);
    EXPECT_EQ(Ctx().GetBatchBitmap(), nullptr);
    Ctx().FlushRenderRequests2D();
    EXPECT_EQ(draws(), 0u);
}

TEST_F(GLDisplayContextTest, ModesKeepMatrixStacksBalancedAndOrientationRebuildsProjection) {
    GLWindowImp window;
    const auto depth = [](GLenum which) {
        GLint value = 0;
        gl::GetIntegerv(which, &value);
        return value;
    };
    ASSERT_EQ(Ctx().GetProjectionState(), GLDisplayContext::k2DMode);
    // 2D entered from the start pushed nothing: the 3D mode pops nothing.
    Ctx().SetWindow(&window);
    EXPECT_EQ(window.GetMeshQueue(), &Ctx().GetMeshQueue());
    Ctx().Set3DMode();
    EXPECT_EQ(Ctx().GetProjectionState(), GLDisplayContext::k3DMode);
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), 1);
    // From 3D the 2D mode keeps both matrices, the next 3D mode takes them back.
    Ctx().Set2DMode();
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), 2);
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), 2);
    Ctx().Set3DMode();
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), 1);
    // A change of orientation between a push and its pop leaves the stacks balanced too.
    Ctx().Set2DMode();
    Ctx().UpdateOrientation(VideoMode(480, 320, 16));
    Ctx().BeginScene();
    Ctx().Set3DMode();
    Ctx().Set2DMode();
    Ctx().Set3DMode();
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), 1);
    EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
    Ctx().SetWindow(nullptr);

    // The next scene after a reorientation builds the pixel projection for the new size.
    Ctx().SetDeviceMode(VideoMode(480, 320, 16));
    gl::ResetStats();
    Ctx().BeginScene();
    EXPECT_EQ(Ctx().GetClipWidth(), 480);
    EXPECT_EQ(Ctx().GetClipHeight(), 320);
    GLfloat projection[16] = {};
    gl::GetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 480.0f);
    EXPECT_FLOAT_EQ(projection[5], -2.0f / 320.0f);
    EXPECT_FLOAT_EQ(projection[12], -1.0f);
    EXPECT_FLOAT_EQ(projection[13], 1.0f);
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 480);
    EXPECT_EQ(viewport[3], 320);

    // The model-view matrix comes back truncated to 16.16.
    FMat44T<VnFixed> m = FMat44T<VnFixed>::Identity();
    m.m[12] = VnFixed::FromFloat(0.1f);
    Ctx().SetModelViewMatrix(m);
    EXPECT_FLOAT_EQ(Ctx().GetModelViewMatrix().m[12].ToFloat(), 6553.0f / 65536.0f);
    EXPECT_EQ(Ctx().GetDisplayAPI(), 6);
}

// Bitmaps made at run time have no texture until they are first drawn; a tint shows at
// every opacity. Each case is drawn from a run-time bitmap and from a texture bitmap.
TEST_F(GLDisplayContextTest, RunTimeBitmapsAndTintsAreDrawn) {
    struct Case {
        Color888 colour; // the bitmap's pixels
        bool tinted;
        Color888 tint;
        int opacity;
        Rgba expected; // over black
    } const cases[] = {
        {{255, 255, 255}, false, {}, 255, {255, 255, 255, 255}},
        {{0, 255, 0}, false, {}, 255, {0, 255, 0, 255}},
        {{255, 255, 255}, true, {255, 0, 0}, 255, {254, 0, 0, 255}},
        {{255, 255, 255}, true, {0, 128, 64}, 255, {0, 128, 64, 255}},
        {{255, 255, 255}, true, {255, 0, 0}, 127, {127, 0, 0, 255}},
        {{255, 255, 255}, false, {}, 127, {127, 127, 127, 255}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        BitmapImplementor runTime;
        runTime.SetFlags(PixelFormat::RGB565);
        runTime.SetSize(10, 6);
        runTime.SetRGBToConstantColor(c.colour);
        ASSERT_EQ(runTime.GetTexture(), -1);
        const Rgba texel{c.colour.red, c.colour.green, c.colour.blue, 255};
        TestBitmap texture(10, 6, [&](int, int) { return texel; });
        for (Bitmap* bitmap : {static_cast<Bitmap*>(&runTime), static_cast<Bitmap*>(&texture)}) {
            bitmap->SetBlendingColor(c.tint);
            bitmap->SetIsBlendingColor(c.tinted);
            Ctx().ClearFullscreen(Color888{0, 0, 0});
            Ctx().DrawAbsoluteBitmapSection(*bitmap, 100, 100, 0, 0, 10, 6,
                                            DisplayContext::kNoTransform,
                                            static_cast<int16_t>(c.opacity));
            Ctx().FlushRenderRequests2D();
            const std::vector<Rgba> frame = Context().ReadPixels();
            EXPECT_TRUE(Matches(
                frame, 100, 100, 10, 6, [&](int, int) { return c.expected; }, 2))
                << (bitmap == &runTime ? "run time" : "texture");
            EXPECT_TRUE(Matches(frame, 110, 100, 1, 6, [](int, int) { return kBlack; }));
        }
    }
}

TEST_F(GLDisplayContextTest, MeshQueueGrowsAndKeepsQueuedRequests) {
    EXPECT_EQ(Ctx().GetMeshQueue().GetCapacity(), 0);
    std::vector<MeshRenderRequest*> slots;
    for (int i = 0; i < 32; ++i) {
        MeshRenderRequest* request = Ctx().EnqueueMeshRenderRequest();
        request->lightable = (i % 3) == 0;
        slots.push_back(request);
        EXPECT_EQ(Ctx().GetMeshQueue().GetCapacity(), 32);
    }
    // The 33rd request grows the queue by one step of 32.
    MeshRenderRequest* extra = Ctx().EnqueueMeshRenderRequest();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(Ctx().GetMeshQueue().GetCapacity(), 64);
    EXPECT_EQ(Ctx().GetMeshQueue().GetCount(), 33);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(&Ctx().GetMeshQueue().GetRequest(i), slots[i]);
        EXPECT_EQ(slots[i]->lightable, (i % 3) == 0);
    }
    // Requests without buffers draw nothing; the flush empties the queue and keeps the slots.
    Ctx().EndScene();
    EXPECT_EQ(Ctx().GetMeshQueue().GetCount(), 0);
    EXPECT_EQ(Ctx().EnqueueMeshRenderRequest(), slots[0]);
    EXPECT_EQ(Ctx().GetMeshQueue().GetCapacity(), 64);
    // Filling the second step and one more grows to 96.
    for (int i = 1; i < 65; ++i) {
        Ctx().EnqueueMeshRenderRequest();
    }
    EXPECT_EQ(Ctx().GetMeshQueue().GetCount(), 65);
    EXPECT_EQ(Ctx().GetMeshQueue().GetCapacity(), 96);
    Ctx().GetMeshQueue().Clear();
}

} // namespace
