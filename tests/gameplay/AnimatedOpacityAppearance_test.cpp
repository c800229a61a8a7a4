/*
 * Draws each opacity appearance with a real GL context and compares the centre pixel with what its
 * formula predicts, then checks that opacity only moves through channel 6 and that an appearance
 * copied from the package one shares its textures. The fixture installs two solid one-texel
 * textures in a shared package appearance. Each case builds its appearance from that through a
 * factory and sets the opacity via a Controller. Draw then lays out the quad, the arrays and the
 * vertex colour before SetupTextureUnits sets the combiners.
 */
#include "gameplay/looks/AnimatedOpacityAppearance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/Controller.h"
#include "graphics/GL.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture2D.h"
#include "tests/support/GLContext.h"
#include "tests/support/TextureBitmap.h"

// The five combiner set-ups drawn on real OpenGL ES 1.1 and read back: a full-screen quad
// with two one-texel textures, a vertex colour, blending off, so the framebuffer holds the
// fragment's colour and alpha.
namespace {

using Rgba = test::GLContext::Rgba;

// Lets a texture image be made from one Rgba value.
class SolidBitmap : public test::OneColourBitmap {
public:
    explicit SolidBitmap(Rgba colour) : OneColourBitmap(colour.r, colour.g, colour.b, colour.a) {}
};

// The caller keeps the returned pointer and places it in the appearance's texture slots.
Texture* NewSolidTexture(Rgba colour) {
    auto* texture = new Texture();
    texture->SetImage(new SolidBitmap(colour));
    return texture;
}

::testing::AssertionResult Near(Rgba actual, Rgba expected) {
    // Allows 2 either way per channel for combiner rounding: o = 128 gives 200 x 128 / 255 ≈
    // 100.4, which may read as 100 or 101.
    const auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << ") expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ", " << int(expected.a) << ")";
}

// Returns a factory that builds a T from the package appearance, so cases of different classes fit
// one table under the base type.
template <class T>
std::function<std::unique_ptr<AnimatedOpacityAppearanceBase>(Appearance const&)> MakeOf() {
    return [](Appearance const& source) { return std::make_unique<T>(source); };
}

class AnimatedOpacityAppearanceTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The two textures differ in colour and alpha, so each formula's mix shows in every
        // channel: texture 0 is red with alpha 64, texture 1 is blue with full alpha.
        mTexture0 = NewSolidTexture({200, 0, 0, 64});
        mTexture1 = NewSolidTexture({0, 0, 200, 255});
        mPackageAppearance.SetTexture(0, mTexture0);
        mPackageAppearance.SetTexture(1, mTexture1);
    }
    void TearDown() override {
        // The package appearance owns (and deletes) both textures.
        mPackageAppearance.SetTexture(0, nullptr);
        mPackageAppearance.SetTexture(1, nullptr);
        delete mTexture0;
        delete mTexture1;
        GLTest::TearDown();
    }

    // Sets the opacity through channel 6 as an animation would, then draws a full-screen quad
    // with vertex colour (255, 255, 255, 160) and returns the pixel in the middle.
    Rgba Draw(AnimatedOpacityAppearanceBase& appearance, int32_t opacity) {
        Controller controller;
        // ControlValue reads the opacity from slot 0 of the controller's animated values.
        controller.GetAnimatedValue()[0] = opacity;
        appearance.ControlValue(AnimatedOpacityAppearanceBase::kOpacityChannel, true, &controller);

        gl::Disable(GL_BLEND);
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        // Identity matrices make the corners at -1 and 1 cover the whole viewport, so every pixel
        // gets the same fragment values.
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::MatrixMode(GL_MODELVIEW);
        gl::LoadIdentity();
        static const GLfloat kCorners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat kUv[] = {0, 0, 1, 0, 0, 1, 1, 1};
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::VertexPointer(2, GL_FLOAT, 0, kCorners);
        // Both units read the same full-range coordinates; with one-texel textures any coordinate
        // lands on the single texel.
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
            gl::ClientActiveTexture(unit);
            gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl::TexCoordPointer(2, GL_FLOAT, 0, kUv);
        }
        gl::Color4ub(255, 255, 255, 160);

        RenderStateImp state;
        state.SetTextureUnitsCount(2);
        // The test expects the appearance to report that its two-unit combiner set-up was applied.
        EXPECT_TRUE(appearance.SetupTextureUnits(&state));
        gl::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The error state is checked before the read-back, so a set-up GL refused fails the case
        // rather than yielding a stale pixel.
        EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Unit 1 off again so the next case starts from the default state.
        gl::ActiveTexture(GL_TEXTURE1);
        gl::Disable(GL_TEXTURE_2D);
        gl::ActiveTexture(GL_TEXTURE0);
        return Context().PixelAt(160, 240);
    }

    Texture* mTexture0 = nullptr;
    Texture* mTexture1 = nullptr;
    Appearance mPackageAppearance;
};

TEST_F(AnimatedOpacityAppearanceTest, EachCombinerSetUpMixesAsItsFormulaSays) {
    using Make = std::function<std::unique_ptr<AnimatedOpacityAppearanceBase>(Appearance const&)>;
    // With o = 128 / 255 ≈ 0.502, the cross-fade gives 200 x 0.498 ≈ 100 red and 200 x 0.502 ≈ 100
    // blue. The transparency alpha is (128 + 31.9) x 160 / 255 ≈ 100, and the single-texture
    // alphas are 64 x 0.502 ≈ 32 and 160 x 0.502 ≈ 80.
    struct Case {
        const char* name;
        Make make;
        int32_t opacity;
        Rgba expected;
    };
    // T0 = (200, 0, 0, 64), T1 = (0, 0, 200, 255), vertex alpha 160, o = opacity / 255.
    const Case cases[] = {
        {"cross-fade, o = 0 shows texture 0",
         MakeOf<AnimatedOpacityAppearance>(),
         0,
         {200, 0, 0, 160}},
        {"cross-fade, o = 128 half of each",
         MakeOf<AnimatedOpacityAppearance>(),
         128,
         {100, 0, 100, 160}},
        {"cross-fade, o = 255 shows texture 1",
         MakeOf<AnimatedOpacityAppearance>(),
         255,
         {0, 0, 200, 160}},
        {"alpha of texture 0", MakeOf<AnimatedOpacityAppearanceAlphaTGA>(), 128, {100, 0, 100, 64}},
        // alpha (255 x o + 64 x (1 - o)) x 160 / 255
        {"colour and transparency",
         MakeOf<AnimatedOpacityAppearanceWithTransparency>(),
         128,
         {100, 0, 100, 100}},
        {"single texture fades its alpha",
         MakeOf<AnimatedOpacitySingleTextureAppearance>(),
         128,
         {200, 0, 0, 32}},
        {"single texture with vertex alpha",
         MakeOf<AnimatedOpacitySingleTextureWithVertexColorAppearance>(),
         128,
         {200, 0, 0, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds its own appearance from the same package appearance, so all of them
        // see the same two textures.
        std::unique_ptr<AnimatedOpacityAppearanceBase> appearance = c.make(mPackageAppearance);
        EXPECT_TRUE(Near(Draw(*appearance, c.opacity), c.expected));
    }
}

TEST_F(AnimatedOpacityAppearanceTest, OpacityGoesThroughChannelSixOnly) {
    AnimatedOpacitySingleTextureAppearance appearance(mPackageAppearance);
    // A new appearance starts at opacity 0 and holds the source's texture pointers themselves.
    EXPECT_EQ(appearance.GetOpacity(), 0);
    EXPECT_EQ(appearance.GetTexture(0), mTexture0);
    Controller controller;
    controller.GetAnimatedValue()[0] = 77;
    // Channel 5 is ignored, so the opacity stays 0.
    appearance.ControlValue(5, true, &controller);
    EXPECT_EQ(appearance.GetOpacity(), 0);
    appearance.ControlValue(6, true, &controller);
    EXPECT_EQ(appearance.GetOpacity(), 77);
    appearance.SetOpacity(90);
    // With false the value goes the other way: the appearance's opacity is written into the
    // controller's current value.
    appearance.ControlValue(6, false, &controller);
    EXPECT_EQ(controller.GetCurrentValue()[0], 90);
    // A null controller leaves the opacity as it was.
    appearance.ControlValue(6, true, nullptr);
    EXPECT_EQ(appearance.GetOpacity(), 90);
}

TEST_F(AnimatedOpacityAppearanceTest, TheCopyReleasesNothingItShares) {
    {
        // The copy shares the source's texture pointers, and its destructor runs at the closing
        // brace.
        AnimatedOpacityAppearance copy(mPackageAppearance);
        EXPECT_EQ(copy.GetTexture(1), mTexture1);
    }
    // Still alive and drawable after the copy is gone.
    AnimatedOpacityAppearance again(mPackageAppearance);
    // At 255 only texture 1's blue shows, with the vertex alpha of 160.
    EXPECT_TRUE(Near(Draw(again, 255), {0, 0, 200, 160}));
}

} // namespace
