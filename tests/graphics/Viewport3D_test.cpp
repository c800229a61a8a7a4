#include "graphics/Viewport3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/IndexBuffer.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/PixelFormat.h"
#include "graphics/RenderState.h"
#include "graphics/Texture2D.h"
#include "graphics/TransformViewport.h"
#include "graphics/VertexBuffer.h"
#include "graphics/Viewport.h"
#include "tests/graphics/SceneFixtures.h"
#include "tests/graphics/TestHosts.h"
#include "tests/support/GLContext.h"

namespace {

using Rgba = test::GLContext::Rgba;

VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}

class Viewport3DTest : public test::GLTest {
protected:
    static void SetUpTestSuite() { RegisterViewport3DTypes(); }
    void SetUp() override {
        test::GLTest::SetUp();
        mDisplay = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        mDisplay->InitializeGL();
        mDisplay->ActivateZBuffer(true);
        mDisplay->BeginScene();
        mDisplay->SetAbsoluteClippingRect(0, 0, 320, 480);
        mDisplay->ClearFullscreen(Color888{0, 0, 0});
    }
    void TearDown() override {
        mDisplay.reset();
        test::GLTest::TearDown();
    }

    // A red quad (without colours when not `coloured`) of half size 1 at distance 5 in
    // front of the eye.
    static Node* RedQuadScene(bool coloured = true) {
        auto* vertices = new SimpleVertexBuffer(4);
        const auto quad = scene::QuadPositions();
        for (short v = 0; v < 4; ++v) {
            vertices->SetVertexPos(v, FVec3(F(quad[v].x), F(quad[v].y), F(quad[v].z)));
            if (coloured) {
                vertices->SetVertexColor(v, 0, -1, 0, 0);
            }
        }
        const auto indices = scene::QuadIndices();
        auto* mesh = new MeshNode();
        mesh->SetGeometry(vertices, new IndexBuffer(IndexBuffer::kTriangles, indices.data(), 6));
        mesh->SetBoundingSphere(Sphere(FVec3(F(0), F(0), F(0)), F(1.5f)));
        auto* root = new TranslationNode();
        root->SetPosition(FVec3(F(0), F(0), F(-5)));
        root->SetChild(mesh);
        return root;
    }

    // The quad scene facing +z, lit: its normals point at the eye.
    static Node* LitQuadScene(bool coloured = true) {
        Node* scene = RedQuadScene(coloured);
        auto* mesh = static_cast<MeshNode*>(static_cast<TranslationNode*>(scene)->GetChild());
        for (short v = 0; v < 4; ++v) {
            mesh->GetVertexBuffer()->SetVertexNormal(v, FVec3(F(0), F(0), F(1)));
        }
        mesh->SetIsLightable(true);
        return scene;
    }
    // The view of the tests (240 x 240 at (40, 60), half height 1) showing `scene`, lit by
    // a directional light of `light` along -z and no ambient light.
    static void ShowLit(Viewport3D& view, Node* scene, Color888 light) {
        view.SetRect(40, 60, 240, 240);
        view.SetWindowHalfHeight(F(1));
        view.SetSceneGraph(scene);
        GLWindowImp& camera = view.GetCameraWindow();
        camera.SetAmbientLightColor(Color888{0, 0, 0});
        camera.SetDirectionalLightColor(light);
        camera.SetDirectionalLightDirection(FVec3(F(0), F(0), F(-1)));
    }

    std::unique_ptr<GLDisplayContext> mDisplay;
};

TEST_F(Viewport3DTest, MeshAppearsInTheReadBackPixels) {
    Viewport3D view;
    view.SetRect(40, 60, 240, 240);
    view.SetWindowHalfHeight(F(1));
    view.SetSceneGraph(RedQuadScene());
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();

    // Half size 1 at distance 5 with a half height of 1: 24 pixels each side of the centre.
    EXPECT_EQ(Context().PixelAt(160, 180), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(160 + 20, 180 - 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(160 + 30, 180), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(45, 65), (Rgba{0, 0, 0, 255}));
    EXPECT_GE(gl::GetStats().Of(gl::Function::DrawElements), 1u);
}

TEST_F(Viewport3DTest, TexturedQuadShowsItsTextureAndLightingShadesALitMesh) {
    // A quad read from package bytes with texture coordinates; the texture is a green
    // bitmap given to the mesh's appearance.
    PackageWriter w;
    w.Entry().Inline(TranslationNode::kTypeId).Int8(0);
    w.Inline(MeshNode::kTypeId).Int8(0).Int8(0).Int8(1);
    w.Inline(28, false);
    scene::VertexBufferBody(w, scene::QuadPositions(), {}, {0, 0, 1, 0, 1, 1, 0, 1});
    w.Inline(50, false);
    scene::IndexBufferBody(w, scene::QuadIndices());
    w.Inline(44, true);
    scene::AppearanceBody(w, 0);
    w.Float(0).Float(0).Float(0).Float(1.5f).Int8(0);
    w.Float(0).Float(0).Float(-5);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* root = loaded.Entry<TranslationNode>(0);
    auto* mesh = static_cast<MeshNode*>(root->GetChild());
    auto* bitmap = new BitmapImplementor();
    bitmap->SetFlags(PixelFormat::RGB565);
    bitmap->SetSize(8, 8);
    bitmap->SetRGBToConstantColor(Color888{0, 255, 0});
    auto* texture = new Texture();
    texture->SetImage(bitmap);
    mesh->GetAppearance()->SetTexture(0, texture);

    Viewport3D view;
    view.SetRect(40, 60, 240, 240);
    view.SetWindowHalfHeight(F(1));
    view.SetSceneGraph(root);
    view.OnDraw(*mDisplay);
    // Drawn twice: the texture name exists from the first frame on, and the second frame
    // binds it with its environment.
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    EXPECT_EQ(Context().PixelAt(160, 180), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Context().PixelAt(45, 65), (Rgba{0, 0, 0, 255}));
    view.SetSceneGraph(nullptr); // the package owns the scene
    mesh->GetAppearance()->SetTexture(0, nullptr);
    SafeRelease(texture);
}

TEST_F(Viewport3DTest, LitMeshIsShadedByTheDirectionalLight) {
    // Lit, the vertex colours are the material: a white light shining straight at the red
    // quad shows it red; from behind, with no ambient light at all, it is black.
    Viewport3D view;
    ShowLit(view, LitQuadScene(), Color888{255, 255, 255});
    GLWindowImp& camera = view.GetCameraWindow();
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    const Rgba front = Context().PixelAt(160, 180);
    EXPECT_GT(front.r, 240);
    EXPECT_EQ(front.g, 0);
    EXPECT_EQ(front.b, 0);
    camera.SetDirectionalLightDirection(FVec3(F(0), F(0), F(1)));
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    EXPECT_EQ(Context().PixelAt(160, 180), (Rgba{0, 0, 0, 255}));
}

TEST_F(Viewport3DTest, LitMeshWithoutColoursIsWhite) {
    // No colours of its own: the material is white, whatever colour GL was left with.
    Viewport3D view;
    ShowLit(view, LitQuadScene(false), Color888{0, 255, 0});
    gl::Color4f(1.0f, 0.0f, 1.0f, 1.0f);
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    const Rgba front = Context().PixelAt(160, 180);
    EXPECT_EQ(front.r, 0);
    EXPECT_GT(front.g, 240);
    EXPECT_EQ(front.b, 0);
}

TEST_F(Viewport3DTest, EachLitMeshIsLitInItsOwnOrientation) {
    // Mesh A turned 45 degrees about y on the left, mesh B unturned on the right and drawn
    // last; the light shines along -z. A's normal meets the light at 45 degrees.
    auto makeQuad = [](float x, float turn) {
        Node* scene = LitQuadScene();
        auto* translation = static_cast<TranslationNode*>(scene);
        translation->SetPosition(FVec3(F(x), F(0), F(-5)));
        auto* mesh = static_cast<MeshNode*>(translation->GetChild());
        auto* rotation = new RotationNode();
        rotation->SetOrientation(
            FQuaternion(F(std::cos(turn / 2)), F(0), F(std::sin(turn / 2)), F(0)));
        rotation->SetChild(mesh);
        translation->SetChild(rotation);
        return scene;
    };
    auto* group = new GroupNode();
    group->InsertChild(makeQuad(-1.5f, 0.785398f));
    group->InsertChild(makeQuad(1.5f, 0.0f));
    Viewport3D view;
    ShowLit(view, group, Color888{255, 255, 255});
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    const int straight = Context().PixelAt(160 + 36, 180).r; // B
    const int turned = Context().PixelAt(160 - 36, 180).r;   // A
    EXPECT_GT(straight, 240);
    // The red of the vertex colours times cos 45 degrees, and no ambient light.
    EXPECT_NEAR(turned, 0.7071 * 255, 4);
    EXPECT_EQ(Context().PixelAt(160 - 36, 180).g, 0);
}

// A one-colour texture of a bitmap made at run time.
Texture* SolidTexture(Color888 colour) {
    auto* bitmap = new BitmapImplementor();
    bitmap->SetFlags(PixelFormat::RGB565);
    bitmap->SetSize(8, 8);
    bitmap->SetRGBToConstantColor(colour);
    auto* texture = new Texture();
    texture->SetImage(bitmap);
    return texture;
}

// After a mesh with two textures the second texture unit is off again: a one-texture
// mesh drawn next and the 2D drawing after the 3D view show their own colours.
TEST_F(Viewport3DTest, SecondTextureUnitIsSwitchedOffAfterItsMesh) {
    auto makeQuad = [](float x, int8_t layer, Texture* first, Texture* second) {
        auto* vertices = new SimpleVertexBuffer(4);
        const auto quad = scene::QuadPositions();
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (short v = 0; v < 4; ++v) {
            vertices->SetVertexPos(v, FVec3(F(quad[v].x), F(quad[v].y), F(quad[v].z)));
            vertices->SetVertexTexCoord(v, 0, F(uv[v][0]), F(uv[v][1]));
        }
        const auto indices = scene::QuadIndices();
        auto* mesh = new MeshNode();
        mesh->SetGeometry(vertices, new IndexBuffer(IndexBuffer::kTriangles, indices.data(), 6));
        mesh->SetBoundingSphere(Sphere(FVec3(F(0), F(0), F(0)), F(1.5f)));
        auto* appearance = new Appearance();
        appearance->SetLayer(layer);
        appearance->SetTexture(0, first);
        appearance->SetTexture(1, second);
        mesh->SetAppearance(appearance);
        auto* node = new TranslationNode();
        node->SetPosition(FVec3(F(x), F(0), F(-5)));
        node->SetChild(mesh);
        return node;
    };
    // The two-texture quad (white, then red on unit 1, which replaces) draws first.
    auto* group = new GroupNode();
    group->InsertChild(
        makeQuad(-1.5f, -1, SolidTexture({255, 255, 255}), SolidTexture({255, 0, 0})));
    group->InsertChild(makeQuad(1.5f, 0, SolidTexture({255, 255, 255}), nullptr));
    Viewport3D view;
    view.SetRect(40, 60, 240, 240);
    view.SetWindowHalfHeight(F(1));
    view.SetSceneGraph(group);
    BitmapImplementor white;
    white.SetFlags(PixelFormat::RGB565);
    white.SetSize(8, 8);
    white.SetRGBToWhite();
    // Twice: texture names exist from the first frame on, the second binds them in full.
    for (int frame = 0; frame < 2; ++frame) {
        mDisplay->BeginScene();
        mDisplay->ClearFullscreen(Color888{0, 0, 0});
        view.OnDraw(*mDisplay);
        mDisplay->DrawAbsoluteBitmapSection(white, 10, 400, 0, 0, 8, 8,
                                            DisplayContext::kNoTransform, 255);
        mDisplay->FlushRenderRequests2D();
    }
    EXPECT_EQ(Context().PixelAt(160 - 36, 180), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(160 + 36, 180), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(Context().PixelAt(14, 404), (Rgba{255, 255, 255, 255}));
}

TEST_F(Viewport3DTest, WindowRegionFollowsTheAspectRatio) {
    Viewport3D view;
    view.SetRect(0, 0, 320, 240);
    view.SetWindowHalfHeight(F(1));
    ASSERT_TRUE(view.EnsureCorrectWindowParameters(0, 0, 320, 480, 0, 0));
    Box2t<VnFixed> const& region = view.GetCameraWindow().GetWindowRegion();
    EXPECT_FLOAT_EQ(region.minX.ToFloat(), -4.0f / 3.0f);
    EXPECT_FLOAT_EQ(region.maxX.ToFloat(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(region.minY.ToFloat(), -1.0f);
    EXPECT_FLOAT_EQ(region.maxY.ToFloat(), 1.0f);
    EXPECT_FLOAT_EQ(view.GetCameraWindow().GetBackZ().ToFloat(), -30.0f);
    EXPECT_FLOAT_EQ(view.GetCameraWindow().GetFrontZ().ToFloat(), -0.25f);

    // A half width set afterwards wins: the height follows the aspect ratio.
    view.SetWindowHalfWidth(F(2));
    EXPECT_FALSE(view.IsWindowValid());
    ASSERT_TRUE(view.EnsureCorrectWindowParameters(0, 0, 320, 480, 0, 0));
    EXPECT_FLOAT_EQ(view.GetCameraWindow().GetWindowRegion().maxY.ToFloat(), 1.5f);

    // Nothing changed: the window is not set up again.
    view.GetCameraWindow().SetWindowRegion(Box2t<VnFixed>(F(0), F(0), F(1), F(1)));
    ASSERT_TRUE(view.EnsureCorrectWindowParameters(0, 0, 320, 480, 0, 0));
    EXPECT_FLOAT_EQ(view.GetCameraWindow().GetWindowRegion().maxY.ToFloat(), 1.0f);
    // Another clip: set up again.
    ASSERT_TRUE(view.EnsureCorrectWindowParameters(0, 0, 320, 470, 0, 0));
    EXPECT_FLOAT_EQ(view.GetCameraWindow().GetWindowRegion().maxY.ToFloat(), 1.5f);
    // Moving the component invalidates the window.
    view.SetRect(10, 0, 320, 240);
    EXPECT_FALSE(view.IsWindowValid());
}

// Scrolling the parent moves the view on screen without telling it; the picture follows.
TEST_F(Viewport3DTest, FollowsAScrollingParent) {
    Viewport parent;
    parent.SetRect(0, 0, 320, 480);
    auto* view = new Viewport3D();
    view->SetRect(40, 60, 240, 240);
    view->SetWindowHalfHeight(F(1));
    view->SetSceneGraph(RedQuadScene());
    view->SetViewport(&parent);
    struct Case {
        int16_t scrollX, scrollY;
        int centreX, centreY; // the quad's centre on screen, 24 pixels each side
    } const cases[] = {{0, 0, 160, 180}, {0, 40, 160, 140}, {-30, -25, 190, 205}, {0, 0, 160, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scrollY);
        parent.OffsetTo(c.scrollX, c.scrollY);
        mDisplay->ClearFullscreen(Color888{0, 0, 0});
        parent.OnDraw(*mDisplay);
        mDisplay->FlushRenderRequests2D();
        EXPECT_EQ(Context().PixelAt(c.centreX, c.centreY), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(Context().PixelAt(c.centreX, c.centreY - 30), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(Context().PixelAt(c.centreX + 30, c.centreY), (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(Viewport3DTest, OutsideTheClipNothingIsDrawnOrFlushed) {
    Viewport3D view;
    view.SetRect(400, 0, 100, 100);
    view.SetWindowHalfHeight(F(1));
    view.SetSceneGraph(RedQuadScene());
    gl::ResetStats();
    view.OnDraw(*mDisplay);
    EXPECT_EQ(gl::GetStats().draw, 0u);
    EXPECT_FALSE(view.IsWindowValid());
}

TEST_F(Viewport3DTest, PackageFormSetsTheEye) {
    PackageWriter w;
    w.Entry().Inline(Viewport3D::kTypeId);
    w.Int16(0).Int16(0).Int16(100).Int16(80).Int8(1);
    w.Float(1).Float(2).Float(3).Float(1).Float(0).Float(0).Float(0);
    w.Null();
    w.Float(50).Float(0.5f).Float(0).Float(0).Float(0).Float(1);
    scene::Loaded loaded(w.Finish());
    ASSERT_TRUE(loaded.package.IsLoaded());
    auto* view = loaded.Entry<Viewport3D>(0);
    EXPECT_FLOAT_EQ(view->GetCameraWindow().GetEyePosition().y.ToFloat(), 2.0f);
    EXPECT_EQ(view->GetWidth(), 100);
    ASSERT_TRUE(view->EnsureCorrectWindowParameters(0, 0, 320, 480, 0, 0));
    EXPECT_FLOAT_EQ(view->GetCameraWindow().GetBackZ().ToFloat(), -50.0f);
    EXPECT_FLOAT_EQ(view->GetCameraWindow().GetWindowRegion().maxX.ToFloat(), 1.25f);
}

// A child that fills its rectangle.
class Box : public Component {
public:
    void OnDraw(DisplayContext& context) const override {
        context.DrawRectangle(GetLeft(), GetTop(), GetWidth(), GetHeight(), true, 255, 0, 0, 255);
    }
};

TEST_F(Viewport3DTest, QuarterTurnedTransformViewportClipsItsChild) {
    VnTransformViewport view;
    view.SetRect(100, 100, 100, 100);
    view.SetClipping(true);
    view.SetPassThrough(false);
    auto* box = new Box();
    box->SetPassThrough(false);
    box->SetRect(-50, -30, 200, 60);
    box->SetViewport(&view);
    const float h = std::sqrt(0.5f);
    view.SetRotation(FQuaternion(F(h), F(0), F(0), F(h)));
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();

    // Turned, the box covers x 70..130 and y 50..250; only the viewport's part shows.
    const Rgba black{0, 0, 0, 255};
    auto redish = [](Rgba p) { return p.r > 200 && p.g == 0 && p.b == 0; };
    EXPECT_TRUE(redish(Context().PixelAt(115, 150))) << int(Context().PixelAt(115, 150).r);
    EXPECT_TRUE(redish(Context().PixelAt(105, 195)));
    EXPECT_EQ(Context().PixelAt(85, 150), black);
    EXPECT_EQ(Context().PixelAt(115, 220), black);
    EXPECT_EQ(Context().PixelAt(115, 80), black);
    EXPECT_EQ(Context().PixelAt(150, 150), black);
    // The hit test maps the point back through the turn.
    EXPECT_EQ(view.GetHitTestComponent(115, 150), box);
    EXPECT_EQ(view.GetHitTestComponent(150, 150), &view);
}

// Rotation and scale animated through their channels ask for a redraw when they change.
TEST(TransformViewportChannels, RotationAndScaleRequestARedraw) {
    test::CountingHost host;
    ComponentHost* previous = SetComponentHost(&host);
    const float h = std::sqrt(0.5f);
    struct Case {
        int channel;
        FQuaternion rotation;
        FVec3 scale;
        int redraws;
    } const cases[] = {
        {Channel::kContentRotation, FQuaternion(F(h), F(0), F(0), F(h)), FVec3(F(1), F(1), F(1)),
         1},
        {Channel::kContentRotation, FQuaternion(F(1), F(0), F(0), F(0)), FVec3(F(1), F(1), F(1)),
         0},
        {Channel::kContentScale, FQuaternion(F(1), F(0), F(0), F(0)), FVec3(F(2), F(2), F(1)), 1},
        {Channel::kContentScale, FQuaternion(F(1), F(0), F(0), F(0)), FVec3(F(1), F(1), F(1)), 0},
    };
    for (const Case& c : cases) {
        VnTransformViewport view;
        view.SetRect(0, 0, 100, 100);
        // The controller's value in its own encoding, as a report gives it.
        Controller controller;
        controller.SetIsAbsolute(true);
        if (c.channel == Channel::kContentRotation) {
            controller.SetValue(c.rotation);
        } else {
            controller.SetValue(c.scale);
        }
        std::copy_n(controller.GetCurrentValue(), Controller::kComponents,
                    controller.GetAnimatedValue());
        host.redraws = 0;
        view.ControlValue(c.channel, true, &controller);
        EXPECT_EQ(host.redraws, c.redraws) << c.channel;
        EXPECT_EQ(view.GetScale().x.ToFloat(), c.scale.x.ToFloat());
    }
    SetComponentHost(previous);
}

TEST_F(Viewport3DTest, IdentityTransformViewportDrawsLikeAPlainViewport) {
    VnTransformViewport view;
    view.SetRect(100, 100, 100, 100);
    view.SetClipping(true);
    view.OffsetTo(10, 0);
    view.SetPassThrough(false);
    auto* box = new Box();
    box->SetPassThrough(false);
    box->SetRect(0, 0, 50, 50);
    box->SetViewport(&view);
    view.OnDraw(*mDisplay);
    mDisplay->FlushRenderRequests2D();
    auto redish = [](Rgba p) { return p.r > 200 && p.g == 0 && p.b == 0; };
    EXPECT_TRUE(redish(Context().PixelAt(100, 120)));
    EXPECT_TRUE(redish(Context().PixelAt(139, 149)));
    EXPECT_EQ(Context().PixelAt(141, 120), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Context().PixelAt(99, 120), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(view.GetHitTestComponent(120, 120), box);
    EXPECT_EQ(view.GetHitTestComponent(145, 120), &view);
}

} // namespace
