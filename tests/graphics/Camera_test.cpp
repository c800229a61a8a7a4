/*
 * Tests for the GL camera window and the picking helpers. They check the default projection matrix
 * and how screen rotation turns it, and how a clip rectangle trims both the screen rect and the
 * window region. They also check how each game orientation maps a rectangle to a GL viewport, that
 * the viewport and light colour reach GL state, the model-to-eye transform, and segment tests
 * against spheres and triangles. Tests that read GL state run under the GLTest fixture; the others
 * use a bare GLWindowImp. Inputs are built in VnFixed from floats through F and V and read back
 * with ToFloat.
 */
#include "graphics/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/GL.h"
#include "graphics/GLDisplayContext.h"
#include "tests/support/GLContext.h"

namespace {

// Converts a float to the fixed-point type that the camera and picking calls take; results come
// back through ToFloat, so most checks use a tolerance.
VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}
FVec3 V(float x, float y, float z) {
    return FVec3(F(x), F(y), F(z));
}

TEST(CameraWindow, ProjectionDefaults) {
    GLWindowImp window;
    FMat44 const& p = window.GetProjectionMatrix();
    EXPECT_FLOAT_EQ(p.m[0].ToFloat(), 1.0f);
    // Entry 5 over entry 0 gives the 4:3 ratio between the vertical and horizontal scales.
    EXPECT_FLOAT_EQ(p.m[5].ToFloat(), 4.0f / 3.0f);
    // Entries 10 and 14 match the OpenGL perspective terms -(f+n)/(f-n) and -2fn/(f-n) with n =
    // 0.05 and f = 200: that is -200.05/199.95 and -(2 * 200 * 0.05 = 20)/199.95.
    EXPECT_NEAR(p.m[10].ToFloat(), -200.05f / 199.95f, 1e-6);
    EXPECT_NEAR(p.m[14].ToFloat(), -20.0f / 199.95f, 1e-6);
    EXPECT_FLOAT_EQ(p.m[11].ToFloat(), -1.0f);
    // The default screen rotation leaves the frustum as it is.
    EXPECT_NEAR(p.m[1].ToFloat(), 0.0f, 1e-4); // sin(6.2831726) is about -1.3e-5
    EXPECT_NEAR(p.m[4].ToFloat(), 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(p.m[15].ToFloat(), 0.0f);
}

TEST(CameraWindow, ScreenRotationTurnsProjectionOnlyWhenChanged) {
    GLWindowImp window;
    const float before = window.GetProjectionMatrix().m[0].ToFloat();
    window.SetScreenRotation(F(static_cast<float>(M_PI / 2)));
    FMat44 const& p = window.GetProjectionMatrix();
    EXPECT_NEAR(p.m[0].ToFloat(), 0.0f, 1e-4);
    // A quarter turn moves the horizontal scale from entry 0 into entry 1, so entry 0 drops to
    // about zero and |entry 1| equals the old entry 0; the sign is not checked.
    EXPECT_NEAR(std::fabs(p.m[1].ToFloat()), before, 1e-5);
}

class ClipRect : public test::GLTest {};

TEST_F(ClipRect, EqualClipChangesNothingAndLowerTopCutsTheRegion) {
    GLDisplayContext context(VideoMode(320, 480, 16));
    context.SetAbsoluteClippingRect(0, 0, 320, 480);
    GLWindowImp window;
    window.Init(&context);
    window.SetScreenRect(VnRect(0, 0, 320, 480));
    // The region is 1.5 units tall over 480 rows, which is 0.003125 per row.
    window.SetWindowRegion(Box2t<VnFixed>(F(-1), F(-0.75f), F(1), F(0.75f)));
    // A clip equal to the screen rect leaves the screen rect and the region unchanged.
    window.SetClipRect(VnRect(0, 0, 320, 480));
    EXPECT_FLOAT_EQ(window.GetScreenRect()[1], 0.0f);
    EXPECT_FLOAT_EQ(window.GetWindowRegion().maxY.ToFloat(), 0.75f);

    // Clipping from row 120 moves the screen top to 119.5 and lowers the region top by 119.5 *
    // 0.003125 = 0.3734375; the bottom and sides stay because the clip reaches the screen's bottom
    // and full width.
    window.SetClipRect(VnRect(0, 120, 320, 360));
    EXPECT_FLOAT_EQ(window.GetScreenRect()[1], 119.5f);
    EXPECT_NEAR(window.GetWindowRegion().maxY.ToFloat(), 0.75f - 0.3734375f, 1e-6);
    EXPECT_FLOAT_EQ(window.GetWindowRegion().minY.ToFloat(), -0.75f);
    EXPECT_FLOAT_EQ(window.GetWindowRegion().minX.ToFloat(), -1.0f);
    EXPECT_FLOAT_EQ(window.GetWindowRegion().maxX.ToFloat(), 1.0f);
}

TEST(CameraWindow, ViewportForEachGameOrientation) {
    const float rect[4] = {10.0f, 20.0f, 110.0f, 70.0f}; // 100 x 50 at (10, 20)
    // Orientations 1 and 0 flip y against the 480 height (480 - 20 - 50 = 410), 4 keeps the rect,
    // and 8 swaps x with y and width with height. Orientation 2 swaps and flips, giving x = 320 -
    // 20 - 50 = 250 and y = 480 - 10 - 100 = 370.
    struct Case {
        int orientation;
        int expected[4];
    } cases[] = {
        {1, {10, 480 - 20 - 50, 100, 50}},
        {2, {320 - 20 - 50, 480 - 10 - 100, 50, 100}},
        {4, {10, 20, 100, 50}},
        {8, {20, 10, 50, 100}},
        {0, {10, 410, 100, 50}},
    };
    for (const Case& c : cases) {
        int out[4];
        GLWindowImp::ComputeViewport(c.orientation, rect, 320, 480, out);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i], c.expected[i]) << "orientation " << c.orientation << " item " << i;
        }
    }
}

class CameraGL : public test::GLTest {};

TEST_F(CameraGL, SetProjectionSetsTheViewportAndLightColoursReachGL) {
    GLDisplayContext context(VideoMode(320, 480, 16));
    GLWindowImp window;
    window.Init(&context);
    window.SetScreenRect(VnRect(10, 20, 100, 50));
    window.SetProjection();
    GLint viewport[4];
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    // The screen rect gives the same viewport as orientation 1 in the table above: y = 480 - 20 -
    // 50 = 410.
    EXPECT_EQ(viewport[1], 410);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);

    Color888 colour;
    colour.red = 255;
    colour.green = 128;
    window.SetDirectionalLightColor(colour);
    GLfloat diffuse[4];
    gl::GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    // Each 0-255 channel becomes 16.16 fixed by integer division, 128 * 65536 / 255 = 32896, and
    // then a float, 32896 / 65536 ≈ 0.50195.
    EXPECT_NEAR(diffuse[1], (128 * 65536 / 255) / 65536.0f, 1e-6);
    EXPECT_FLOAT_EQ(diffuse[2], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
}

TEST(CameraWindow, WithoutDisplayContextNothingIsQueued) {
    GLWindowImp window;
    // Draw with no display context given through Init returns false.
    EXPECT_FALSE(window.Draw(nullptr, false, 16));
}

TEST(CameraWindow, ModelViewCombinesEyeAndModel) {
    GLWindowImp window;
    window.SetEye(V(0, 0, 5), FQuaternion(F(1), F(0), F(0), F(0)));
    WindowImp::ModelTransform& model = window.CurrentModel();
    model.position = V(1, 0, 0);
    model.scaling = V(2, 2, 2);
    // The model is edited in place through the reference, and ModelPositionChanged is called
    // before ModelToEye reads it.
    window.ModelPositionChanged();
    FVec3 out;
    // The point is scaled by 2 and moved by the model position to x = 3, and the eye at z = 5 puts
    // z at 0 - 5 = -5.
    window.ModelToEye(V(1, 0, 0), out);
    EXPECT_FLOAT_EQ(out.x.ToFloat(), 3.0f);
    EXPECT_FLOAT_EQ(out.z.ToFloat(), -5.0f);
}

TEST(Picking, SegmentAgainstSphere) {
    // Along the axis the sphere spans z = -4 to -6, so a forward segment from the origin must be
    // at least 4 long to touch it. A centre behind an outside origin misses even with a long
    // segment.
    const Sphere sphere(V(0, 0, -5), F(1));
    const FVec3 forward = V(0, 0, -1);
    struct Case {
        FVec3 origin;
        FVec3 direction;
        float length;
        bool hit;
        const char* what;
    } cases[] = {
        {V(0, 0, 0), forward, 10.0f, true, "straight through"},
        {V(0, 0, 0), forward, 3.0f, false, "too short"},
        {V(0, 0, 0), forward, 4.0f, true, "ends on the surface"},
        {V(0, 0, -5), forward, 0.5f, true, "starts inside"},
        {V(0, 0, -5.5f), V(0, 0, 1), 1.0f, true, "inside, pointing away"},
        {V(0, 0, -7), forward, 10.0f, false, "centre behind the origin, origin outside"},
        {V(0, 0, -6), forward, 10.0f, true, "centre behind, origin on the surface"},
        {V(2, 0, 0), forward, 10.0f, false, "passes beside"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentIntersection::SegmentIntersectsSphere(c.origin, c.direction, F(c.length),
                                                               sphere),
                  c.hit)
            << c.what;
    }
}

TEST(Picking, TriangleWithCulling) {
    const FVec3 p0 = V(-1, -1, -2), p1 = V(1, -1, -2), p2 = V(0, 1, -2);
    const FVec3 origin = V(0, 0, 0), direction = V(0, 0, -1);
    VnFixed t, u, v;
    // Counter-clockwise as seen from the origin: hit at distance 2.
    ASSERT_TRUE(
        SegmentIntersection::IntersectTriangleWithCull(origin, direction, p0, p1, p2, t, u, v));
    EXPECT_FLOAT_EQ(t.ToFloat(), 2.0f);
    // The axis meets the plane at (0, 0, -2), so t = 2. Solving p0 + u(p1 - p0) + v(p2 - p0) = (0,
    // 0) gives -1 + 2v = 0, so v = 0.5, and -1 + 2u + v = 0, so u = 0.25.
    EXPECT_NEAR(u.ToFloat(), 0.25f, 1e-6);
    EXPECT_NEAR(v.ToFloat(), 0.5f, 1e-6);
    // Clockwise: never hit.
    EXPECT_FALSE(
        SegmentIntersection::IntersectTriangleWithCull(origin, direction, p0, p2, p1, t, u, v));
    // Parallel to the direction.
    EXPECT_FALSE(SegmentIntersection::IntersectTriangleWithCull(origin, V(1, 0, 0), V(0, -1, -1),
                                                                V(0, 1, -1), V(0, 0, -3), t, u, v));
    // Beside the triangle.
    EXPECT_FALSE(
        SegmentIntersection::IntersectTriangleWithCull(V(3, 0, 0), direction, p0, p1, p2, t, u, v));
}

} // namespace
