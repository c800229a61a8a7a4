#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "graphics/GLDisplayContext.h"
#include "tests/gameplay/VocalSceneTestSupport.h"
#include "tests/support/GLContext.h"

// The vocal world with a real headless GL context of the screen's size: the scene's view
// drawn through OpenGL ES and read back.
namespace vocaltest {

using Rgba = test::GLContext::Rgba;

// Equal within a few steps of each channel (16-bit textures and blending round).
inline ::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance = 12) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
           << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
           << int(expected.b) << ")";
}

class VocalGLWorld : public VocalWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        VocalWorld::SetUp();
        display = std::make_unique<GLDisplayContext>(VideoMode(320, 480, 16));
        display->InitializeGL();
    }
    void TearDown() override {
        VocalWorld::TearDown();
        display.reset();
    }
    // The scene's view drawn over a screen cleared to `previous`.
    void Draw(VocalGameScene& scene, Color888 previous = Color888{0, 0, 0}) {
        display->BeginScene();
        display->SetAbsoluteClippingRect(0, 0, 320, 480);
        display->ClearFullscreen(previous);
        static_cast<BaseScene&>(scene).GetView()->OnDraw(*display);
        display->FlushRenderRequests2D();
    }

    test::GLContext gl{320, 480};
    std::unique_ptr<GLDisplayContext> display;
};

} // namespace vocaltest
