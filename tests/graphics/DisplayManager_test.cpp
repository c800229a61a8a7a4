#include "graphics/DisplayManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "application/Application.h"
#include "graphics/Bitmap.h"
#include "graphics/Component.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/Presenter.h"
#include "tests/support/GLContext.h"
#include "tests/support/ReadBackPresenter.h"
#include "tests/support/TextureBitmap.h"

namespace {

using Rgba = test::GLContext::Rgba;

// Presents into the test's GL context: counts the swaps and keeps the frame shown at each.
using ReadBackPresenter = test::ReadBackPresenter;

// A one-colour opaque bitmap with its own texture.
class SolidBitmap : public test::TextureBitmap {
public:
    SolidBitmap(Rgba colour) : TextureBitmap(8, 8, 8, 8), mColour(colour) {}
    // What a bitmap does once its pixels are loaded.
    void FinishLoading() { DrawOnLoad(); }

protected:
    void FillTexels(std::vector<uint8_t>& texels) const override {
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = mColour.r;
            texels[i + 1] = mColour.g;
            texels[i + 2] = mColour.b;
            texels[i + 3] = mColour.a;
        }
    }

private:
    Rgba mColour;
};

struct TestApp : Application {
    void OnLowMemoryWarning() override {}
};

// A filled box, or the bitmap stretched over the box when there is one.
struct Box : Component {
    Color888 colour;
    const Bitmap* bitmap = nullptr;
    void OnDraw(DisplayContext& context) const override {
        if (bitmap != nullptr) {
            context.DrawAbsoluteBitmapSection(*bitmap, context.GetOriginX() + GetLeft(),
                                              context.GetOriginY() + GetTop(), 0, 0, GetWidth(),
                                              GetHeight(), DisplayContext::kNoTransform, 255);
        } else {
            context.DrawRectangle(GetLeft(), GetTop(), GetWidth(), GetHeight(), true, colour.red,
                                  colour.green, colour.blue, 255);
        }
    }
};

Box* AddBox(Viewport& parent, int x, int y, int w, int h, Color888 colour,
            const Bitmap* bitmap = nullptr) {
    auto* box = new Box;
    box->colour = colour;
    box->bitmap = bitmap;
    box->SetRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                 static_cast<int16_t>(h));
    box->SetViewport(&parent);
    return box;
}

bool Near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

class DisplayManagerTest : public test::GLTest {};

TEST_F(DisplayManagerTest, RendersTheTreeBackMostFirstAndSwapsOncePerRenderedFrame) {
    ReadBackPresenter presenter(Context());
    DisplayManager manager(&presenter);
    DisplayManager::SetInstance(&manager);
    const VideoMode phone(320, 480, 16);
    ASSERT_TRUE(manager.Initialize(phone, phone, false));
    EXPECT_EQ(DisplayManager::GetVideoModeRectProxy(), VnRect(0, 0, 320, 480));
    EXPECT_EQ(DisplayManager::GetMainDisplayContext(), manager.GetContext());

    TestApp app;
    app.SetRect(0, 0, 320, 480);
    SolidBitmap blue(Rgba{0, 0, 255, 255});
    AddBox(app, 0, 0, 320, 480, Color888{0, 0, 0});
    AddBox(app, 10, 10, 100, 100, Color888{255, 0, 0});
    AddBox(app, 60, 60, 100, 100, Color888{0, 255, 0});
    // The last child only queues a quad: it shows because the batch is flushed before the
    // buffer swap.
    AddBox(app, 200, 200, 8, 8, Color888{}, &blue);

    app.RequestRedraw();
    manager.RenderApplication();
    EXPECT_EQ(presenter.swaps, 1);
    EXPECT_FALSE(app.IsRedrawNeeded());
    ASSERT_EQ(presenter.frame.size(), 320u * 480u);
    auto at = [&](int x, int y) { return presenter.frame[static_cast<size_t>(y) * 320 + x]; };
    EXPECT_TRUE(Near(at(30, 30), Rgba{254, 0, 0, 255}));
    EXPECT_TRUE(Near(at(80, 80), Rgba{0, 254, 0, 255})); // drawn later, on top
    EXPECT_TRUE(Near(at(203, 203), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(Near(at(300, 20), Rgba{0, 0, 0, 255}));

    for (int frame = 0; frame < 2; ++frame) {
        manager.RenderApplication();
    }
    EXPECT_EQ(presenter.swaps, 3);

    // A change of screen size reorients the same context; the device mode stays.
    DisplayContext* context = manager.GetContext();
    ASSERT_TRUE(manager.Initialize(manager.GetDeviceMode(), VideoMode(480, 320, 16), false));
    EXPECT_EQ(manager.GetContext(), context);
    EXPECT_EQ(manager.GetVideoMode(), VideoMode(480, 320, 16));
    EXPECT_EQ(manager.GetVideoModeRect(), VnRect(0, 0, 480, 320));
    EXPECT_EQ(manager.GetDeviceMode(), phone);
    EXPECT_TRUE(context->ApplicationIsLandscape());
    auto* gl = dynamic_cast<GLDisplayContext*>(context);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->GetProjectionState(), GLDisplayContext::kNotSetUp);
    manager.ChangeVideoModeSize(320, 480);
    EXPECT_EQ(manager.GetContext(), context);
    EXPECT_EQ(manager.GetVideoModeRect(), VnRect(0, 0, 320, 480));
    EXPECT_EQ(presenter.swaps, 3);

    DisplayManager::SetInstance(nullptr);
}

// A bitmap loaded between two frames is drawn once on the main context, at once and with
// colour writes off: the quads queued before it still show, and it leaves no pixel in the
// frame, nor in the next one where nothing covers the top-left corner.
TEST_F(DisplayManagerTest, TheLoadTimeDrawReachesGLButLeavesNoPixel) {
    ReadBackPresenter presenter(Context());
    DisplayManager manager(&presenter);
    DisplayManager::SetInstance(&manager);
    const VideoMode phone(320, 480, 16);
    ASSERT_TRUE(manager.Initialize(phone, phone, false));
    auto* gl = dynamic_cast<GLDisplayContext*>(manager.GetContext());
    ASSERT_NE(gl, nullptr);

    TestApp app;
    app.SetRect(0, 0, 320, 480);
    SolidBitmap blue(Rgba{0, 0, 255, 255});
    AddBox(app, 200, 200, 8, 8, Color888{}, &blue);
    app.RequestRedraw();
    manager.RenderApplication();
    auto at = [&](const std::vector<Rgba>& frame, int x, int y) {
        return frame[static_cast<size_t>(y) * 320 + x];
    };
    const Rgba corner = at(presenter.frame, 3, 3);
    ASSERT_FALSE(Near(corner, Rgba{255, 255, 0, 255}));

    // A quad left queued from the frame's drawing is drawn before the loaded bitmap.
    gl->SetAbsoluteClippingRect(0, 0, 320, 480);
    gl->DrawAbsoluteBitmapSection(blue, 100, 100, 0, 0, 8, 8, DisplayContext::kNoTransform, 255);
    SolidBitmap loaded(Rgba{255, 255, 0, 255});
    gl::ResetStats();
    loaded.FinishLoading();
    EXPECT_EQ(gl::GetStats().Of(gl::Function::DrawElements), 2u);
    EXPECT_EQ(gl->GetBatchQuadCount(), 0);
    const std::vector<Rgba> now = Context().ReadPixels();
    EXPECT_TRUE(Near(at(now, 103, 103), Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(Near(at(now, 3, 3), corner));

    app.RequestRedraw();
    manager.RenderApplication();
    EXPECT_TRUE(Near(at(presenter.frame, 3, 3), corner));
    EXPECT_TRUE(Near(at(presenter.frame, 203, 203), Rgba{0, 0, 255, 255}));

    DisplayManager::SetInstance(nullptr);
}

TEST(DisplayManager, WithoutContextAnswersEmpty) {
    DisplayManager manager;
    EXPECT_EQ(manager.GetContext(), nullptr);
    EXPECT_EQ(manager.GetVideoModeRect(), VnRect());
    EXPECT_EQ(DisplayManager::GetInstance(), nullptr);
    EXPECT_EQ(DisplayManager::GetMainDisplayContext(), nullptr);
    manager.RenderApplication(); // nothing to draw with, nothing happens
}

} // namespace
