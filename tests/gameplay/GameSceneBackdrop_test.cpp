#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gameplay/InstrumentsGLTestSupport.h"

// The instrument scene over the real bundle drawn over a screen the previous scene left red,
// without clearing it: the stage fills every pixel the highway and the display leave, so
// nothing of the previous screen stays.
namespace {

using Rgba = instrumentstest::InstrumentSceneGLTest::Rgba;

class GameSceneBackdrop : public instrumentstest::InstrumentSceneGLTest {
protected:
    GameSceneBackdrop() : InstrumentSceneGLTest("backdrop", TWTypes::kEasy) {}
};

TEST_F(GameSceneBackdrop, NoPixelOfThePreviousScreenStaysBehindTheHighway) {
    InstrumentsGameScene* scene = Enter();
    ASSERT_TRUE(scene->IsLoaded());
    for (int i = 0; i < 30; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_NE(0, scene->GetAnimatedBackground().GetVenuePackageId());
    const std::vector<Rgba> pixels = Draw(*scene, Color888{255, 0, 0});
    int stale = 0;
    for (const Rgba& p : pixels) {
        stale += p == Rgba{255, 0, 0, 255} ? 1 : 0;
    }
    EXPECT_EQ(0, stale);
    scene->Unload();
}

} // namespace
