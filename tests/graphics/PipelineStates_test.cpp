/*
 * Checks that PipelineStates, run against a real OpenGL ES 1.1 context, records each distinct draw
 * state as a line of space-separated name=number fields. It also checks that the warm-up, given
 * such lines, draws each one again and leaves the context's settings and viewport as they were.
 * Recording is switched on with SetRecording before any draw and read back through Recorded. Warm
 * takes lines parsed by ParseList from the bundled pipelines.txt or written in the test, and
 * reports each skipped line as a reason string in the errors vector it is given. Describe turns
 * the current context state into a line, so a context can be compared before and after a warm-up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/GL.h"
#include "graphics/PipelineStates.h"
#include "tests/support/GLContext.h"

// The pipeline states of draws on real OpenGL ES 1.1: what recording reads of a draw, and the
// warm-up that draws each listed state again.
namespace {

using PipelineStatesTest = test::GLTest;

// Reads the whole bundled pipelines.txt into one string and hands it to ParseList. A missing file
// leaves the stream empty, so the result is whatever ParseList gives for an empty string.
std::vector<std::string> ListedStates() {
    std::ifstream file(std::string(TARNWICK_BUNDLE_DIR) + "/pipelines.txt");
    std::stringstream text;
    text << file.rdbuf();
    return PipelineStates::ParseList(text.str());
}

// Pads both the line and the field with spaces so that only a whole field matches. For example,
// "blend=1" does not match inside "xblend=1", and "tex0.min=9728" does not match inside
// "tex0.min=97280".
bool Has(const std::string& line, const std::string& field) {
    return (" " + line + " ").find(" " + field + " ") != std::string::npos;
}

// A draw as the mesh renderer makes it: positions, colours and texture coordinates interleaved
// in one buffer object, an RGBA 4-4-4-4 texture of 8 x 4 texels, blended.
struct InterleavedDraw {
    // GL names from GenTextures and GenBuffers. They stay 0 until the constructor runs.
    GLuint texture = 0;
    GLuint buffer = 0;

    InterleavedDraw() {
        gl::GenTextures(1, &texture);
        gl::BindTexture(GL_TEXTURE_2D, texture);
        // The texel value fills all 8 x 4 = 32 texels. Both sides are powers of two and only level
        // 0 is uploaded, which is why the test expects tex0.potw=1, tex0.poth=1 and tex0.levels=1.
        const std::vector<uint16_t> texels(8 * 4, 0xF00F);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                       texels.data());
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::Enable(GL_TEXTURE_2D);
        gl::Enable(GL_BLEND);
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
        // x, y, z as floats, then RGBA bytes, then s, t: 24 bytes a vertex.
        struct Vertex {
            float position[3];
            uint8_t colour[4];
            float uv[2];
        };
        const Vertex vertices[3] = {{{-1, -1, 0}, {255, 255, 255, 255}, {0, 0}},
                                    {{1, -1, 0}, {255, 255, 255, 255}, {1, 0}},
                                    {{-1, 1, 0}, {255, 255, 255, 255}, {0, 1}}};
        gl::GenBuffers(1, &buffer);
        gl::BindBuffer(GL_ARRAY_BUFFER, buffer);
        gl::BufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        // With a buffer bound to GL_ARRAY_BUFFER, the pointer arguments are byte offsets into that
        // buffer. Positions start at 0, colours at 12 (after three 4-byte floats) and texture
        // coordinates at 16, which gives vertex.stride=24, color.offset=12 and
        // texcoord0.offset=16.
        gl::VertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
        gl::ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex),
                         reinterpret_cast<const void*>(offsetof(Vertex, colour)));
        gl::TexCoordPointer(2, GL_FLOAT, sizeof(Vertex),
                            reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        gl::EnableClientState(GL_VERTEX_ARRAY);
        gl::EnableClientState(GL_COLOR_ARRAY);
        gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    void Draw() {
        // The indices come from client memory as GL_UNSIGNED_SHORT and the primitive is
        // GL_TRIANGLES, which the recorded line shows as index=5123 and mode=4.
        constexpr GLushort kIndices[3] = {0, 1, 2};
        gl::DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, kIndices);
    }
};

TEST_F(PipelineStatesTest, ARecordedDrawNamesItsStateAndOnlyANewStateAddsALine) {
    // Recording has to be on before the first draw, or that draw leaves no line.
    PipelineStates::SetRecording(true);
    InterleavedDraw draw;
    draw.Draw();
    draw.Draw(); // nothing changed: the same line
    std::vector<std::string> lines = PipelineStates::Recorded();
    // Two draws with identical state produce exactly one line, so recording drops a state it has
    // already seen.
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    // Fields carry GL enum values as decimal numbers. For example, the BlendFunc(GL_SRC_ALPHA,
    // GL_ONE) set in the constructor appears as blend.src=770 blend.dst=1.
    for (const char* field :
         {"mode=4", "index=5123", "blend=1", "blend.src=770", "blend.dst=1", "tex0.format=6408",
          "tex0.type=32819", "tex0.potw=1", "tex0.poth=1", "tex0.levels=1", "tex0.min=9728",
          "tex0.env=8448", "vertex.size=3", "vertex.buffer=1", "vertex.stride=24",
          "color.offset=12", "color.type=5121", "texcoord0.offset=16"}) {
        EXPECT_TRUE(Has(line, field)) << field << " in " << line;
    }
    // No switch that is off, and nothing of the second unit, which has no texture.
    EXPECT_FALSE(Has(line, "alphatest=1")) << line;
    // A plain substring search is enough here because any field of the second unit would start
    // with "tex1.".
    EXPECT_EQ(line.find("tex1."), std::string::npos) << line;

    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw.Draw();
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE); // back to the first state
    draw.Draw();
    // Recorded still holds the first line, so the list accumulates across calls. The draw after
    // switching back to GL_ONE matches that first line and adds nothing, which leaves exactly two.
    lines = PipelineStates::Recorded();
    ASSERT_EQ(lines.size(), 2u);
    // Exactly one of the two lines may carry the original destination factor. The other holds the
    // GL_ONE_MINUS_SRC_ALPHA state.
    EXPECT_TRUE(Has(lines[0], "blend.dst=1") != Has(lines[1], "blend.dst=1"));
}

TEST_F(PipelineStatesTest, EveryListedStateIsDrawnAgainExactlyAsListedAndNotRecorded) {
    std::vector<std::string> lines = ListedStates();
    // Guards against an empty or nearly empty list file, which would let the round-trip check pass
    // without exercising anything.
    ASSERT_GT(lines.size(), 10u);
    // States the list may come to hold: mipmaps (more than a 4 x 4 texture has), sides that are
    // not powers of two, lights, an interleaved buffer, lines and points, a paletted texture
    // with its levels.
    lines.insert(
        lines.end(),
        {"mode=4 index=0 lighting=1 cull=1 light0=2 light1=1 vertex.size=3 vertex.type=5126 "
         "vertex.stride=24 vertex.buffer=1 vertex.offset=0 normal.size=3 normal.type=5126 "
         "normal.stride=24 normal.buffer=1 normal.offset=12",
         "mode=1 index=5121 fog=1 fog.mode=9729 vertex.size=2 vertex.type=5122 vertex.stride=0 "
         "vertex.buffer=0 vertex.offset=0",
         "mode=0 index=0 depthtest=1 depthtest.func=515 depthtest.nowrite=1 vertex.size=3 "
         "vertex.type=5132 vertex.stride=0 vertex.buffer=0 vertex.offset=0",
         "mode=4 index=5123 tex0.matrix=1 tex0.format=6406 tex0.type=5121 tex0.potw=0 "
         "tex0.poth=1 tex0.levels=3 tex0.min=9987 tex0.mag=9729 tex0.wraps=33071 tex0.wrapt=10497 "
         "tex0.env=8449 vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 "
         "vertex.offset=0 texcoord0.size=2 texcoord0.type=5126 texcoord0.stride=0 "
         "texcoord0.buffer=0 texcoord0.offset=-1",
         "mode=4 index=5123 tex0.format=6408 tex0.type=32819 tex0.potw=1 tex0.poth=0 "
         "tex0.levels=6 tex0.min=9985 tex0.mag=9729 tex0.wraps=10497 tex0.wrapt=10497 "
         "tex0.env=8448 vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 "
         "vertex.offset=0 texcoord0.size=2 texcoord0.type=5126 texcoord0.stride=0 "
         "texcoord0.buffer=0 texcoord0.offset=-1",
         "mode=5 index=5123 tex0.format=35728 tex0.type=0 tex0.potw=1 tex0.poth=1 tex0.levels=2 "
         "tex0.min=9984 tex0.mag=9728 tex0.wraps=10497 tex0.wrapt=10497 tex0.env=7681 "
         "vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 vertex.offset=0 "
         "texcoord0.size=2 texcoord0.type=5126 texcoord0.stride=0 texcoord0.buffer=0 "
         "texcoord0.offset=-1"});
    // Recording is on during the warm-up so the test can show that warm-up draws never reach
    // Recorded and that the flag is switched back on afterwards.
    PipelineStates::SetRecording(true);
    std::vector<std::string> errors;
    std::vector<std::string> drawnAs;
    // Warm returns the number of lines it drew. Every line, listed or added, must be drawn.
    EXPECT_EQ(PipelineStates::Warm(lines, &errors, &drawnAs), static_cast<int>(lines.size()));
    // The streamed message runs only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // drawnAs gets one description per drawn line. Equality with the input means each draw
    // reproduced its line field for field and in order.
    EXPECT_EQ(drawnAs, lines);
    EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(PipelineStates::Recorded().empty());
    EXPECT_TRUE(PipelineStates::IsRecording());
}

// The state the warm-up sets up, as numbers.
std::vector<GLint> SettableState() {
    std::vector<GLint> values;
    // Integer state that a warm-up may change. Each entry starts as -1, so a name the context does
    // not fill still compares equal between two calls.
    for (GLenum name : {GL_BLEND_SRC, GL_BLEND_DST, GL_ALPHA_TEST_FUNC, GL_DEPTH_FUNC,
                        GL_SHADE_MODEL, GL_FOG_MODE, GL_ARRAY_BUFFER_BINDING, GL_TEXTURE_BINDING_2D,
                        GL_ACTIVE_TEXTURE, GL_CLIENT_ACTIVE_TEXTURE, GL_MATRIX_MODE,
                        GL_UNPACK_ALIGNMENT, GL_STENCIL_FUNC, GL_LOGIC_OP_MODE}) {
        GLint value = -1;
        gl::GetIntegerv(name, &value);
        values.push_back(value);
    }
    GLint viewport[4] = {};
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    values.insert(values.end(), viewport, viewport + 4);
    // Four colour write-mask flags followed by the depth write mask.
    GLboolean masks[5] = {};
    gl::GetBooleanv(GL_COLOR_WRITEMASK, masks);
    gl::GetBooleanv(GL_DEPTH_WRITEMASK, masks + 4);
    values.insert(values.end(), masks, masks + 5);
    // Reads the texture environment mode of both units. The loop ends on GL_TEXTURE0 so that the
    // active unit is left as a fresh context has it. GL_ACTIVE_TEXTURE was already read before the
    // loop changed it.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        gl::ActiveTexture(unit);
        GLint mode = 0;
        gl::GetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        values.push_back(mode);
    }
    // Four components of light 0's position followed by its spot cutoff. Floats are narrowed into
    // the GLint vector.
    GLfloat light[5] = {};
    gl::GetLightfv(GL_LIGHT0, GL_POSITION, light);
    gl::GetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, light + 4);
    values.insert(values.end(), light, light + 5);
    return values;
}

TEST_F(PipelineStatesTest, TheWarmUpLeavesTheStateOfAFreshContextAndItsViewport) {
    // A viewport other than the full surface, so the check below shows the warm-up puts back the
    // caller's viewport and not a default one.
    gl::Viewport(0, 0, 320, 480);
    // A description of the untouched context, taken before the warm-up, to compare against
    // afterwards.
    const std::string fresh = PipelineStates::Describe(GL_TRIANGLES, 0);
    const std::vector<GLint> state = SettableState();
    std::vector<std::string> lines = ListedStates();
    // Adds a lit draw from a buffer object, so restoring lights and the GL_ARRAY_BUFFER binding is
    // exercised even if the list lacks such a state.
    lines.push_back("mode=4 index=0 lighting=1 light0=4 vertex.size=3 vertex.type=5126 "
                    "vertex.stride=0 vertex.buffer=1 vertex.offset=0");
    PipelineStates::Warm(lines);
    EXPECT_EQ(PipelineStates::Describe(GL_TRIANGLES, 0), fresh);
    // Covers settings Describe does not report, such as the viewport, write masks, matrix mode and
    // light 0.
    EXPECT_EQ(SettableState(), state);

    // What the warm-up drew sits in the corner it was given, and a clear takes it away.
    gl::ClearColor(0, 0, 0, 1);
    // A clear obeys the scissor box and colour write mask. Every pixel coming back opaque black
    // therefore also shows the warm-up left neither restricting the clear.
    gl::Clear(GL_COLOR_BUFFER_BIT);
    const auto pixels = Context().ReadPixels();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](const auto& p) {
        return p == test::GLContext::Rgba{0, 0, 0, 255};
    }));
}

TEST_F(PipelineStatesTest, LinesItCannotReadOrSetUpAreSkippedWithTheirReason) {
    // Ten lines fail and one succeeds. Errors are expected in line order, and each must start with
    // the reason given below.
    const std::vector<std::string> lines = {
        "blend=1",                    // no primitive
        "mode=4 blend",               // a field without a value
        "mode=4 index=0 blend.src=x", // a value that is not a number
        "mode=4 index=0",             // nothing to draw with
        "mode=4 index=0 tex0.format=37492 tex0.type=0 tex0.env=8448 vertex.size=2 "
        "vertex.type=5126 vertex.stride=0 vertex.buffer=0 vertex.offset=0", // a compressed format
        "mode=4 index=0 tex0.format=6408 tex0.type=5121 tex0.levels=9 tex0.env=8448 "
        "vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 vertex.offset=0",
        "mode=4 index=0 vertex.size=1 vertex.type=5126 vertex.stride=0 vertex.buffer=0 "
        "vertex.offset=0",
        "mode=4 index=0 vertex.size=3 vertex.type=5126 vertex.stride=16 vertex.buffer=0 "
        "vertex.offset=0 color.size=4 color.type=5126 color.stride=16 color.buffer=0 "
        "color.offset=12", // colours that run past their vertex
        "mode=4 index=0 vertex.size=2 vertex.type=5126 vertex.stride=100000 vertex.buffer=0 "
        "vertex.offset=0",
        "mode=4 index=0 vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 "
        "vertex.offset=4096", // positions far beyond their vertex
        "mode=4 index=0 vertex.size=2 vertex.type=5126 vertex.stride=0 vertex.buffer=0 "
        "vertex.offset=0", // the one good line
    };
    std::vector<std::string> errors;
    // Only the last line is drawable, so Warm returns 1.
    EXPECT_EQ(PipelineStates::Warm(lines, &errors), 1);
    const std::vector<std::string> reasons = {"no mode field: ",
                                              "not a name=number field: blend: ",
                                              "not a name=number field: blend.src=x",
                                              "no vertex array: ",
                                              "no format this warm-up can create for tex0: ",
                                              "more than 8 levels for tex0: ",
                                              "the vertex array is out of range: ",
                                              "the color array is out of range: ",
                                              "the vertex array is out of range: ",
                                              "the vertex array is out of range: "};
    ASSERT_EQ(errors.size(), reasons.size());
    for (size_t i = 0; i < reasons.size(); ++i) {
        // rfind with position 0 only finds the reason at the very start, making this a starts-with
        // test. The text after the reason is not checked.
        EXPECT_EQ(errors[i].rfind(reasons[i], 0), 0u) << errors[i];
    }
    // Skipped lines must not leave a GL error behind, so rejection happens before any bad call
    // reaches GL.
    EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(PipelineStatesList, CommentsAndBlankLinesAreNotStates) {
    // Comment lines starting with '#', empty lines and whitespace-only lines are dropped. Trailing
    // "\r" and spaces are trimmed off the kept lines.
    EXPECT_EQ(PipelineStates::ParseList("# states\n\nmode=4 index=0\r\n  \nmode=5 index=0 \n"),
              (std::vector<std::string>{"mode=4 index=0", "mode=5 index=0"}));
}

} // namespace
