/*
 * Drives the fixed-function render state of the mesh path against a real GL context and counts GL
 * calls through gl::ResetStats and gl::GetStats. The path runs from an Appearance with textures
 * and a CompositingMode, through a MeshRenderRequest, into RenderStateImp. PrepareRenderingPhase
 * returns the pass count and ActivateRenderingPass binds the textures of one pass, so each pass
 * must be prepared before it is activated. MeshQueue does the same for queued requests on Flush.
 * Further checks cover appearance ordering, texture and geometry mode activation, buffers loaded
 * from package bytes through scene fixtures, and vertex colour packing.
 */
#include "graphics/RenderState.h"

#include <gtest/gtest.h>

#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/IndexBuffer.h"
#include "graphics/MeshQueue.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture2D.h"
#include "graphics/VertexBuffer.h"
#include "tests/graphics/SceneFixtures.h"
#include "tests/support/GLContext.h"

namespace {

using gl::Function;

class RenderStateTest : public test::GLTest {
protected:
    // Runs once before the suite's first test, ahead of any package loading or state activation
    // below.
    static void SetUpTestSuite() { RegisterRenderStateTypes(); }

    // A heap bitmap of one colour (owned by the texture it is given to).
    static Bitmap* MakeBitmap(bool keyed) {
        auto* bitmap = new BitmapImplementor();
        // The format code and the colour key flag share one flags word, so they are ORed together.
        bitmap->SetFlags(PixelFormat::RGB565 | (keyed ? Bitmap::ColorKeyFlag : 0));
        bitmap->SetSize(2, 2);
        Color888 white;
        white.red = white.green = white.blue = 255;
        bitmap->SetRGBToConstantColor(white);
        return bitmap;
    }
    static Texture* MakeTexture(bool keyed) {
        auto* texture = new Texture();
        texture->SetImage(MakeBitmap(keyed));
        return texture;
    }
    // Reads one integer of GL state. It returns 0 when the name fills nothing.
    static GLint Integer(GLenum name) {
        GLint value = 0;
        gl::GetIntegerv(name, &value);
        return value;
    }
};

TEST_F(RenderStateTest, SameAppearanceTwiceIssuesNoStateCall) {
    RenderStateImp state;
    state.SetTextureUnitsCount(2);
    Appearance appearance;
    appearance.SetTexture(0, MakeTexture(false));
    appearance.SetCompositingMode(new CompositingMode());
    MeshRenderRequest request;
    request.SetAppearance(&appearance);

    state.PrepareRenderingPhase(request);
    state.ActivateRenderingPass(&state, 0);
    // Stats are reset only after the second prepare, so the count covers just the second
    // activation. That activation must find every setting already in place and issue no GL call at
    // all.
    state.PrepareRenderingPhase(request);
    gl::ResetStats();
    state.ActivateRenderingPass(&state, 0);
    EXPECT_EQ(gl::GetStats().state, 0u);
    EXPECT_EQ(gl::GetStats().Total(), 0u);
}

TEST_F(RenderStateTest, KeyedTextureCutsWithTheAlphaTestInsteadOfBlending) {
    RenderStateImp state;
    state.SetTextureUnitsCount(2);
    Appearance appearance;
    appearance.SetTexture(0, MakeTexture(true));
    auto* mode = new CompositingMode();
    mode->SetBlending(CompositingMode::kAlpha);
    appearance.SetCompositingMode(mode);
    MeshRenderRequest request;
    request.SetAppearance(&appearance);
    // Blending is switched on directly so the check shows activation turning it off, rather than
    // finding it off already.
    gl::Enable(GL_BLEND);
    // Activation of the whole state comes before preparing and activating the pass.
    state.Activate(&state);
    state.PrepareRenderingPhase(request);
    state.ActivateRenderingPass(&state, 0);

    EXPECT_FALSE(gl::IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl::IsEnabled(GL_ALPHA_TEST));
    GLfloat ref = 0;
    gl::GetFloatv(GL_ALPHA_TEST_REF, &ref);
    // The reference is checked within 1e-6 of this exact value, not of a rounded 0.1.
    EXPECT_NEAR(ref, 0.0999908447265625f, 1e-6);
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);

    // The same appearance with a plain texture blends as asked.
    Appearance plain;
    plain.SetTexture(0, MakeTexture(false));
    auto* blending = new CompositingMode();
    blending->SetBlending(CompositingMode::kAlpha);
    plain.SetCompositingMode(blending);
    request.SetAppearance(&plain);
    // Same request and same state object, so the switch back to blending has to come from the
    // texture no longer being keyed.
    state.PrepareRenderingPhase(request);
    state.ActivateRenderingPass(&state, 0);
    EXPECT_TRUE(gl::IsEnabled(GL_BLEND));
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
}

TEST_F(RenderStateTest, BlendTable) {
    struct Case {
        CompositingMode::BlendMode mode;
        GLint src, dst;
    } cases[] = {
        {CompositingMode::kAlpha, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {CompositingMode::kAlphaAdd, GL_SRC_ALPHA, GL_ONE},
        {CompositingMode::kModulate, GL_DST_COLOR, GL_ZERO},
        {CompositingMode::kModulateX2, GL_DST_COLOR, GL_SRC_COLOR},
    };
    for (const Case& c : cases) {
        CompositingMode mode;
        mode.SetBlending(c.mode);
        // The first argument is the previous mode. With nullptr there is no previous mode, so each
        // row starts from scratch.
        CompositingMode::Activate(nullptr, &mode, true, false);
        EXPECT_TRUE(gl::IsEnabled(GL_BLEND)) << c.mode;
        EXPECT_EQ(Integer(GL_BLEND_SRC), c.src) << c.mode;
        EXPECT_EQ(Integer(GL_BLEND_DST), c.dst) << c.mode;
    }
    CompositingMode replace;
    // A default CompositingMode does not blend.
    CompositingMode::Activate(nullptr, &replace, true, false);
    EXPECT_FALSE(gl::IsEnabled(GL_BLEND));

    // Between two replace modes nothing is set, not even a new threshold.
    CompositingMode other;
    other.SetAlphaThreshold(VnFixed::FromFloat(0.5f));
    gl::ResetStats();
    CompositingMode::Activate(&replace, &other, false, false);
    EXPECT_EQ(gl::GetStats().Of(Function::AlphaFunc), 0u);
}

TEST_F(RenderStateTest, OrderByLayerThenTexture) {
    Appearance low, high, textured;
    low.SetLayer(-1);
    textured.SetTexture(0, MakeTexture(false));
    high.SetTexture(0, MakeTexture(false));
    high.SetLayer(0);
    low.SetTexture(0, MakeTexture(false));
    // A lower layer sorts first whatever the textures: low has layer -1 and a texture yet precedes
    // the untextured default.
    EXPECT_EQ(low.CompareTo(Appearance()), -1);
    EXPECT_EQ(Appearance().CompareTo(low), 1);
    // On equal layers, untextured sorts before textured.
    EXPECT_EQ(Appearance().CompareTo(textured), -1);
    EXPECT_EQ(textured.CompareTo(Appearance()), 1);
    EXPECT_EQ(textured.CompareTo(textured), 0);
    // Textured ones by texture name.
    const int order = textured.CompareTo(high);
    EXPECT_NE(order, 0);
    // The order between two textured appearances comes from their texture names, and CompareTo is
    // antisymmetric.
    EXPECT_EQ(high.CompareTo(textured), -order);

    // A request without appearance sorts like the default appearance.
    MeshRenderRequest none, withLow;
    withLow.SetAppearance(&low);
    // A request without an appearance compares as a default one, so it sorts after the layer -1
    // request.
    EXPECT_EQ(none.CompareTo(withLow), 1);
    EXPECT_EQ(withLow.CompareTo(none), -1);
}

TEST_F(RenderStateTest, FirstActivationCreatesTheNameButNotTheEnvironment) {
    Texture* texture = MakeTexture(false);
    gl::ResetStats();
    // The first activation, with no previous texture, creates the GL texture and sets its
    // parameters. The environment is not set until a later activation.
    Texture::Activate(nullptr, texture, false);
    EXPECT_NE(texture->GetTextureObject(), 0u);
    EXPECT_GE(gl::GetStats().Of(Function::TexParameterf), 4u); // filters and wraps
    EXPECT_EQ(gl::GetStats().Of(Function::TexEnvf), 0u);
    gl::ResetStats();
    Texture::Activate(nullptr, texture, false);
    // A second activation issues exactly one TexEnvf.
    EXPECT_EQ(gl::GetStats().Of(Function::TexEnvf), 1u);
    // Releases the texture. Nothing else in this test holds it.
    SafeRelease(texture);
}

TEST_F(RenderStateTest, PassesFollowTheTextureUnits) {
    Appearance appearance;
    appearance.SetTexture(0, MakeTexture(false));
    appearance.SetTexture(1, MakeTexture(false));
    MeshRenderRequest request;
    request.SetAppearance(&appearance);
    RenderStateImp two;
    two.SetTextureUnitsCount(2);
    // Two textures fit in one pass on two units. With one unit each texture needs its own pass,
    // giving 2.
    EXPECT_EQ(two.PrepareRenderingPhase(request), 1);
    RenderStateImp one;
    one.SetTextureUnitsCount(1);
    EXPECT_EQ(one.PrepareRenderingPhase(request), 2);
    // Pass 1 starts at texture 1 and binds that texture to unit 0.
    one.ActivateRenderingPass(&one, 1);
    EXPECT_EQ(one.GetPassFirstTexture(), 1);
    EXPECT_EQ(one.GetPassTextureCount(), 1);
    EXPECT_EQ(one.GetBoundTexture(0), appearance.GetTexture(1));
    MeshRenderRequest none;
    // A request without an appearance still needs one pass.
    EXPECT_EQ(one.PrepareRenderingPhase(none), 1);
}

TEST_F(RenderStateTest, ForcedSingleTextureUnitDrawsTwoPasses) {
    SimpleVertexBuffer vertices(3);
    for (short v = 0; v < 3; ++v) {
        // Sets one texture coordinate set on each vertex, so both texture passes have coordinates.
        vertices.SetVertexTexCoord(v, 0, VnFixed(0), VnFixed(0));
    }
    const uint16_t indices[] = {0, 1, 2};
    IndexBuffer triangles(IndexBuffer::kTriangles, indices, 3);
    Appearance appearance;
    appearance.SetTexture(0, MakeTexture(false));
    appearance.SetTexture(1, MakeTexture(false));

    MeshQueue queue;
    queue.SetTextureUnitsCount(1);
    MeshRenderRequest* request = queue.EnqueueMeshRenderRequest();
    request->vertexBuffer = &vertices;
    request->indexBuffer = &triangles;
    request->SetAppearance(&appearance);
    gl::ResetStats();
    queue.Flush(nullptr);
    // One unit and two textures draw the same triangles twice, one DrawElements per pass.
    EXPECT_EQ(gl::GetStats().Of(Function::DrawElements), 2u);
    // The depth function after the two-pass flush is GL_LESS.
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(queue.GetCount(), 0);
    // After a flush the render state holds no appearance.
    EXPECT_EQ(queue.GetRenderState().GetAppearance(), nullptr);

    MeshQueue wide;
    wide.SetTextureUnitsCount(2);
    request = wide.EnqueueMeshRenderRequest();
    request->vertexBuffer = &vertices;
    request->indexBuffer = &triangles;
    request->SetAppearance(&appearance);
    gl::ResetStats();
    wide.Flush(nullptr);
    // With two units both textures fit in one pass, so one draw.
    EXPECT_EQ(gl::GetStats().Of(Function::DrawElements), 1u);
}

TEST_F(RenderStateTest, GeometryModeFromPackageBytes) {
    struct Case {
        int8_t culling;
        int expected;
        GLint face;
    } cases[] = {{2, 2, GL_FRONT}, {5, 1, GL_BACK}, {1, 1, GL_BACK}};
    for (const Case& c : cases) {
        PackageWriter w;
        // The culling byte followed by four more bytes. The rows after it show the resulting mode
        // is smooth and perspective-nicest.
        w.Entry().Inline(GeometryMode::kTypeId).Int8(c.culling).Int8(1).Int8(0).Int8(0).Int8(1);
        scene::Loaded loaded(w.Finish());
        ASSERT_TRUE(loaded.package.IsLoaded());
        auto* mode = loaded.Entry<GeometryMode>(0);
        EXPECT_EQ(mode->GetCulling(), c.expected);
        EXPECT_TRUE(mode->IsSmooth());
        EXPECT_TRUE(mode->IsPerspectiveNicest());
        GeometryMode::Activate(nullptr, mode, true);
        EXPECT_TRUE(gl::IsEnabled(GL_CULL_FACE));
        EXPECT_EQ(Integer(GL_CULL_FACE_MODE), c.face);
    }
}

TEST_F(RenderStateTest, BuffersFromPackageBytesDrawAStrip) {
    PackageWriter w;
    w.Entry().Inline(SimpleVertexBuffer::kTypeId);
    // Four positions, no colours, and one texture coordinate set of four (u, v) pairs. Vertex 2
    // gets (1, 1), as read back below.
    scene::VertexBufferBody(w, scene::QuadPositions(), {}, {0, 0, 1, 0, 1, 1, 0, 1});
    w.Entry().Inline(IndexBuffer::kTypeId);
    // Five strip indices. The second argument is not checked here.
    scene::IndexBufferBody(w, {0, 1, 3, 2, 3}, 1);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* vertices = loaded.Entry<SimpleVertexBuffer>(0);
    auto* indices = loaded.Entry<IndexBuffer>(1);
    EXPECT_EQ(vertices->GetVertexCount(), 4);
    EXPECT_FALSE(vertices->IsDynamic());
    EXPECT_EQ(vertices->GetNumTexCoordSets(), 1);
    EXPECT_FLOAT_EQ(vertices->GetVertexTexCoordU(2, 0).ToFloat(), 1.0f);
    FVec3 p;
    vertices->GetVertexPos(2, p);
    EXPECT_FLOAT_EQ(p.x.ToFloat(), 1.0f);
    EXPECT_EQ(indices->GetCount(), 5);

    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    // The buffers carry no colours, so the current colour set here paints the quad green.
    gl::Color4f(0, 1, 0, 1);
    gl::ResetStats();
    vertices->UseVertexBuffer(nullptr, 0, nullptr, false);
    indices->UseIndexBuffer(nullptr, false);
    EXPECT_EQ(gl::GetStats().Of(Function::DrawElements), 1u);
    // The strip 0 1 3 2 3 covers the whole quad (the last triangle is degenerate).
    EXPECT_EQ(Context().PixelAt(40, 40), (test::GLContext::Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Context().PixelAt(280, 440), (test::GLContext::Rgba{0, 255, 0, 255}));
}

TEST_F(RenderStateTest, CorruptBuffersFailToLoad) {
    {
        PackageWriter w;
        w.Entry().Inline(IndexBuffer::kTypeId).Int8(0).Int32(-3);
        scene::Loaded loaded(w.Finish());
        EXPECT_TRUE(loaded.package.HasLoadFailed());
    }
    {
        PackageWriter w;
        // A vertex count of -2 must fail the package load.
        w.Entry().Inline(SimpleVertexBuffer::kTypeId).Int16(-2).Int8(0).Int8(0).Int8(0).Int8(0);
        w.Int32(0);
        scene::Loaded loaded(w.Finish());
        EXPECT_TRUE(loaded.package.HasLoadFailed());
    }
}

TEST_F(RenderStateTest, VertexColoursAndDefaultChannel) {
    SimpleVertexBuffer buffer(2);
    buffer.SetVertexColor(0, 0, 10, 20, 30);
    // Without alpha the top byte is 0xFF, followed by red 10 (0x0A), green 20 (0x14) and blue 30
    // (0x1E).
    EXPECT_EQ(buffer.GetVertexColor(0, 0), 0xFF0A141Eu);
    buffer.SetColoursHaveAlpha(true);
    buffer.SetVertexColor(1, 0, 1, 2, 3, 4);
    // With alpha the fourth value fills the top byte: (1, 2, 3, 4) packs to 0x04010203.
    EXPECT_EQ(buffer.GetVertexColor(1, 0), 0x04010203u);
    // Channel 1 becomes a default set that reads as opaque white. It raises the set count to 2 and
    // sets kDefaultColour.
    buffer.SetDefaultColorChannel(1);
    EXPECT_EQ(buffer.GetNumColorSets(), 2);
    EXPECT_EQ(buffer.GetVertexColor(1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(buffer.GetFlags() & VertexBufferImp::kDefaultColour);
}

} // namespace
