// Where the screen's picture stands in windows of other sizes, and which of its points a
// point of the window touches.

#include "host/TouchView.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureFitTest, ThePictureFitsTheWindowKeepingItsShapeInItsMiddle) {
    struct Case {
        int width, height;              // the window
        float left, top, right, bottom; // the picture in it
    } const cases[] = {
        {320, 480, 0, 0, 320, 480},            // its own size: the whole window
        {1024, 749, 262.33f, 0, 761.67f, 749}, // maximized: bars left and right
        {760, 360, 260, 0, 500, 360},          // wide
        {250, 660, 0, 142.5f, 250, 517.5f},    // narrow: bars above and below
        {640, 960, 0, 0, 640, 960},            // twice its size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const PictureFit fit(c.width, c.height, 320, 480);
        EXPECT_NEAR(fit.Left(), c.left, 0.01f);
        EXPECT_NEAR(fit.Top(), c.top, 0.01f);
        EXPECT_NEAR(fit.Left() + fit.Width(), c.right, 0.01f);
        EXPECT_NEAR(fit.Top() + fit.Height(), c.bottom, 0.01f);
    }
}

TEST(PictureFitTest, AWindowPointTouchesThePicturePointDrawnUnderIt) {
    // Maximized: the picture 499.33 x 749 from x = 262.33.
    const PictureFit fit(1024, 749, 320, 480);
    const float scale = 749.0f / 480.0f;
    struct Case {
        float x, y;
        bool inside;
        float pictureX, pictureY; // taken to the edge when outside
    } const cases[] = {
        {262.33f + 160 * scale, 84 * scale, true, 160, 84},   // the language menu's first row
        {262.33f + 100 * scale, 259 * scale, true, 100, 259}, // its last row
        {262.34f, 0, true, 0, 0},                             // the top left corner
        {761.6f, 748.9f, true, 319.9f, 479.9f},               // the bottom right corner
        {100, 84 * scale, false, 0, 84},                      // in the left bar
        {900, 300, false, 319.99f, 300 / scale},              // in the right bar
        {500, -5, false, (500 - 262.33f) / scale, 0},         // above the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        float x = -1;
        float y = -1;
        EXPECT_EQ(fit.ToPicture(c.x, c.y, x, y), c.inside);
        fit.ToPictureClamped(c.x, c.y, x, y);
        EXPECT_NEAR(x, c.pictureX, 0.1f);
        EXPECT_NEAR(y, c.pictureY, 0.1f);
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 320.0f);
        EXPECT_LT(y, 480.0f);
    }
}

} // namespace
