#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gameplay/looks/AnimatedOpacityAppearance.h"
#include "graphics/GL.h"
#include "graphics/IndexBuffer.h"
#include "graphics/MeshQueue.h"
#include "graphics/RenderState.h"
#include "graphics/Texture2D.h"
#include "graphics/VertexBuffer.h"
#include "tests/support/GLContext.h"
#include "tests/support/TextureBitmap.h"

// Appearances that program the texture combiners themselves, followed in the same flush of the
// mesh queue by plain appearances: on real OpenGL ES 1.1, read back, the plain quads show their
// own texture's colour whatever combiner state the appearance before them left on units 0 and 1.
namespace {

using Rgba = test::GLContext::Rgba;

class SolidBitmap : public test::OneColourBitmap {
public:
    explicit SolidBitmap(Rgba colour) : OneColourBitmap(colour.r, colour.g, colour.b, colour.a) {}
};

// A quad over the screen columns [left, right) in clip space, with texture coordinates for
// two units.
struct Quad {
    SimpleVertexBuffer vertices{4};
    IndexBuffer indices;

    Quad(float left, float right) : indices(IndexBuffer::kTriangles, kIndices, 6) {
        const float xs[4] = {left, right, right, left};
        const float ys[4] = {-1, -1, 1, 1};
        for (short v = 0; v < 4; ++v) {
            vertices.SetVertexPos(
                v, FVec3(VnFixed::FromFloat(xs[v]), VnFixed::FromFloat(ys[v]), VnFixed(0)));
            for (long set = 0; set < 2; ++set) {
                vertices.SetVertexTexCoord(v, set, VnFixed(0), VnFixed(0));
            }
        }
    }
    static constexpr uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
};

bool SameColour(Rgba a, Rgba b) {
    const auto close = [](int x, int y) { return x - y <= 2 && y - x <= 2; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

class TextureEnvironmentTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        RegisterRenderStateTypes();
        for (Rgba colour : {kRed, kBlue, kGreen, kYellow}) {
            auto texture = std::make_unique<Texture>();
            texture->SetImage(new SolidBitmap(colour));
            textures.push_back(std::move(texture));
        }
        source.SetTexture(0, textures[0].get());
        source.SetTexture(1, textures[1].get());
    }
    void TearDown() override {
        // The textures are the test's; the appearances only point at them.
        source.SetTexture(0, nullptr);
        source.SetTexture(1, nullptr);
        textures.clear(); // their GL names go while the context is current
        GLTest::TearDown();
    }

    // Draws the opacity appearance at opacity 0 on the right half, then the plain one on the
    // left half, in one flush (the layers order them); returns the left half's pixel.
    Rgba DrawAfter(Appearance& opacity, Appearance& plain) {
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadIdentity();
        gl::MatrixMode(GL_MODELVIEW);
        opacity.SetLayer(0);
        plain.SetLayer(1);
        Quad right(0.0f, 1.0f);
        Quad left(-1.0f, 0.0f);
        MeshQueue queue;
        queue.SetTextureUnitsCount(2);
        for (auto [quad, appearance] : {std::pair{&right, &opacity}, std::pair{&left, &plain}}) {
            MeshRenderRequest* request = queue.EnqueueMeshRenderRequest();
            request->vertexBuffer = &quad->vertices;
            request->indexBuffer = &quad->indices;
            request->lightable = false;
            request->SetAppearance(appearance);
        }
        queue.Flush(nullptr);
        EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return Context().PixelAt(80, 240);
    }

    static constexpr Rgba kRed{200, 0, 0, 64};
    static constexpr Rgba kBlue{0, 0, 200, 255};
    static constexpr Rgba kGreen{0, 200, 0, 255};
    static constexpr Rgba kYellow{200, 200, 0, 255};

    std::vector<std::unique_ptr<Texture>> textures;
    Appearance source;
};

TEST_F(TextureEnvironmentTest, PlainAppearanceAfterAnOpacityAppearanceShowsItsTexture) {
    using Make = std::function<std::unique_ptr<Appearance>(Appearance const&)>;
    auto make = [](auto tag) -> Make {
        using T = typename decltype(tag)::type;
        return [](Appearance const& from) { return std::make_unique<T>(from); };
    };
    struct Kind {
        const char* name;
        Make make;
        int unit0Texture; // the texture the set-up binds on unit 0
    };
    const Kind kinds[] = {
        {"cross-fade", make(std::type_identity<AnimatedOpacityAppearance>{}), 1},
        {"cross-fade, alpha of texture 0",
         make(std::type_identity<AnimatedOpacityAppearanceAlphaTGA>{}), 1},
        {"cross-fade with transparency",
         make(std::type_identity<AnimatedOpacityAppearanceWithTransparency>{}), 1},
        {"single texture", make(std::type_identity<AnimatedOpacitySingleTextureAppearance>{}), 0},
        {"single texture, vertex alpha",
         make(std::type_identity<AnimatedOpacitySingleTextureWithVertexColorAppearance>{}), 0},
    };
    const Rgba colours[] = {kRed, kBlue, kGreen, kYellow};
    for (const Kind& kind : kinds) {
        // Plain appearances: the very texture still bound on unit 0 (nothing to rebind), another
        // texture with the same flags, and two textures where unit 1 replaces unit 0's colour.
        struct Plain {
            const char* name;
            int texture0;
            int texture1; // -1: none
            Rgba expected;
        };
        const std::vector<Plain> plains = {
            {"same texture", kind.unit0Texture, -1, colours[kind.unit0Texture]},
            {"other texture", 2, -1, kGreen},
            {"two textures", 2, 3, kYellow},
        };
        for (const Plain& p : plains) {
            std::unique_ptr<Appearance> opacity = kind.make(source);
            Appearance plain;
            plain.SetTexture(0, textures[p.texture0].get());
            if (p.texture1 >= 0) {
                plain.SetTexture(1, textures[p.texture1].get());
            }
            const Rgba pixel = DrawAfter(*opacity, plain);
            EXPECT_TRUE(SameColour(pixel, p.expected))
                << kind.name << " then " << p.name << ": got (" << int(pixel.r) << ", "
                << int(pixel.g) << ", " << int(pixel.b) << ")";
            plain.SetTexture(0, nullptr);
            plain.SetTexture(1, nullptr);
        }
    }
}

} // namespace
