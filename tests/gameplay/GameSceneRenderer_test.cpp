#include <gtest/gtest.h>

#include <memory>

#include "gameplay/GameSceneRenderer.h"
#include "gameplay/GameSceneRenderingState.h"
#include "graphics/GLDisplayContext.h"
#include "graphics/Shape.h"
#include "tests/support/GLContext.h"

// The game scene's view drawn through OpenGL ES and read back: a full-screen red tree, a
// blue square inside the tree behind the red, and a green square outside the tree.
namespace {

using Rgba = test::GLContext::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// Equal within one step of each channel (an opaque shape blends to 254).
::testing::AssertionResult Near(Rgba actual, Rgba expected) {
    const auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ")";
}

Shape* NewShape(Color888 colour, int16_t x, int16_t y, int16_t w, int16_t h) {
    auto* shape = new Shape();
    shape->SetRect(x, y, w, h);
    shape->SetColor(colour);
    shape->SetOpacity(255);
    return shape;
}

class GameSceneRendererTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
        view.SetRect(0, 0, 320, 480);
        blue = NewShape(Color888{0, 0, 255}, 100, 100, 40, 40);
        blue->SetViewport(&view); // back-most
        NewShape(Color888{255, 0, 0}, 0, 0, 320, 480)->SetViewport(&view);
        green.SetRect(10, 10, 40, 40);
        green.SetColor(Color888{0, 255, 0});
        green.SetOpacity(255);
    }
    void TearDown() override {
        display.reset();
        test::GLTest::TearDown();
    }
    // One frame: cleared to black, the view drawn, read back at the green and blue squares.
    std::pair<Rgba, Rgba> Frame() {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(Color888{0, 0, 0});
        view.OnDraw(*display);
        display->FlushRenderRequests2D();
        return {Context().PixelAt(20, 20), Context().PixelAt(110, 110)};
    }

    std::unique_ptr<GLDisplayContext> display;
    GameSceneRenderingState state;
    GameSceneRenderer view{&state};
    Shape green;
    Shape* blue = nullptr;
};

TEST_F(GameSceneRendererTest, MarkedComponentsAreDrawnOnTopOfTheTreeEveryFrame) {
    struct Case {
        const char* name;
        bool valid;
        bool invalidated;
        Rgba atGreen;
        Rgba atBlue;
    };
    const Case cases[] = {
        {"valid and invalidated", true, true, kGreen, kBlue},
        {"not invalidated: only the tree", true, false, kRed, kRed},
        {"no such component (the vocal scene)", false, true, kRed, kRed},
    };
    for (const Case& c : cases) {
        state.SetRenderedComponent(GameSceneRenderingState::kComponent0, &green, c.valid,
                                   c.invalidated);
        state.SetRenderedComponent(GameSceneRenderingState::kComponent1, blue, c.valid,
                                   c.invalidated);
        // Two frames in a row: nothing in the tree changed for the second.
        for (int frame = 0; frame < 2; ++frame) {
            const auto [atGreen, atBlue] = Frame();
            EXPECT_TRUE(Near(atGreen, c.atGreen)) << c.name << " frame " << frame;
            EXPECT_TRUE(Near(atBlue, c.atBlue)) << c.name << " frame " << frame;
        }
    }
}

TEST_F(GameSceneRendererTest, UnloadForgetsTheComponentsButKeepsTheMarks) {
    state.SetRenderedComponent(GameSceneRenderingState::kComponent0, &green, true, true);
    state.Unload();
    EXPECT_EQ(state.GetRenderedComponent(GameSceneRenderingState::kComponent0), nullptr);
    EXPECT_FALSE(state.IsRenderedComponentUpdateRequired(GameSceneRenderingState::kComponent0));
    EXPECT_TRUE(Near(Frame().first, kRed));
    // Set again valid, the kept invalidated mark draws it at once.
    state.SetRenderedComponent(GameSceneRenderingState::kComponent0, &green, true, true);
    state.SetIsInvalidated(GameSceneRenderingState::kComponent0, false);
    state.Unload();
    state.SetRenderedComponent(GameSceneRenderingState::kComponent0, &green, true, false);
    state.SetIsInvalidated(GameSceneRenderingState::kComponent0, true);
    EXPECT_TRUE(Near(Frame().first, kGreen));
}

} // namespace
