#include <gtest/gtest.h>

#include "gameplay/vocals/VoiceCue.h"
#include "tests/gameplay/VocalGLTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The vocal scene drawn through OpenGL ES from the bundle's packages and read back: the
// carpet under the four bands, the pitch line at x 86 of the carpet, a held cue (gem and
// body) and a clap where the carpet position puts them.
namespace {

using vocaltest::Near;
using vocaltest::Rgba;

constexpr int kCarpetTop = 228;
constexpr Rgba kCarpet{26, 30, 54, 255};
constexpr Rgba kCue{90, 180, 255, 255};
constexpr Rgba kClap{255, 150, 60, 255};

class VocalSceneRenderingTest : public vocaltest::VocalGLWorld {};

TEST_F(VocalSceneRenderingTest, TheCarpetThePitchLineAndTheElementsAreDrawnWhereTheCarpetPutsThem) {
    // A held cue on track 126 at 2000 ms (80 pixels of body) and a clap at 2600 ms.
    UseChart(vocaltest::VocalChart({{2000, 500, 126}, {2600, 0, vocaltest::kClap}}));
    VocalGameScene* scene = Enter();
    PlayIntro(*scene);
    while (scene->GetSongTime() < 1700) {
        Frame(*scene);
    }
    const int32_t position = scene->GetSongTime() * 20 / 125; // 120 beats a minute
    VoiceElementsManager& elements = scene->GetElementsManager();
    const auto& cue = static_cast<const VoiceCue&>(*elements.GetElement(0));
    const VoiceElement& clap = *elements.GetElement(1);
    // The cue reaches the pitch line at carpet position 320, the clap at 416.
    ASSERT_EQ(320 - 26 + 86 - position, cue.GetX());
    ASSERT_EQ(92 - 26, cue.GetY());
    ASSERT_EQ(416 - 22 + 86 - position, clap.GetX());
    ASSERT_EQ(104, clap.GetY());
    Draw(*scene);

    // The gem (52 pixels) left of its body, the body 44 high from the gem's centre on.
    const int gemX = cue.GetX() + 14;
    const int gemY = kCarpetTop + cue.GetY() + 34;
    EXPECT_TRUE(Near(gl.PixelAt(gemX, gemY), kCue)) << "gem";
    const int bodyX = cue.GetX() + 26 + 50;
    EXPECT_TRUE(Near(gl.PixelAt(bodyX, kCarpetTop + 92 - 14), kCue)) << "body";
    // Past the body's end: the carpet.
    EXPECT_TRUE(Near(gl.PixelAt(cue.GetX() + 26 + 80 + 4, kCarpetTop + 92 - 14), kCarpet)) << "after";
    // The clap: a diamond of 44 pixels.
    EXPECT_TRUE(Near(gl.PixelAt(clap.GetX() + 10, kCarpetTop + 104 + 22), kClap)) << "clap";
    // The carpet between the tracks, and the pitch line (light, over the carpet) at x 86.
    EXPECT_TRUE(Near(gl.PixelAt(300, kCarpetTop + 60), kCarpet)) << "carpet";
    const Rgba line = gl.PixelAt(86, kCarpetTop + 60);
    EXPECT_GT(line.r, 150);
    EXPECT_GT(line.b, 150);
    // Above the carpet: the scene's background, no element.
    EXPECT_FALSE(Near(gl.PixelAt(gemX, kCarpetTop - 10), kCue));

    // Once the carpet has moved the cue under the pitch line and it is held, its body starts
    // at the line.
    while (scene->GetSongTime() < 2000) {
        Frame(*scene);
    }
    ASSERT_TRUE(scene->OnPenDown(nullptr, 0, 80, 321) == false);
    ASSERT_TRUE(cue.IsActive());
    for (int i = 0; i < 8; ++i) {
        Frame(*scene);
    }
    EXPECT_EQ(86, cue.GetBodyX());
    Draw(*scene);
    EXPECT_TRUE(Near(gl.PixelAt(86 + 30, kCarpetTop + 92 - 14), {170, 235, 255, 255})) << "held body";
}

} // namespace
