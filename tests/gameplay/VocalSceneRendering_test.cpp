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
    EXPECT_TRUE(Near(gl.PixelAt(cue.GetX() + 26 + 80 + 4, kCarpetTop + 92 - 14), kCarpet))
        << "after";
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
    EXPECT_TRUE(Near(gl.PixelAt(86 + 30, kCarpetTop + 92 - 14), {170, 235, 255, 255}))
        << "held body";
}

// The carpet runs under the pitch line, and a cue that reaches the line is still seen there:
// through the middle of its track's button on each side of the line, and a clap likewise
// through the clap button, also once a clap passage has come and gone (the buttons' flashes
// stay clear at rest).
TEST_F(VocalSceneRenderingTest, ACueAtThePitchLineIsSeenThroughItsTrackButton) {
    // Cues on track 126 at 2000 and 3000 ms, a clap between them at 2500 ms; nothing is tapped.
    UseChart(
        vocaltest::VocalChart({{2000, 250, 126}, {2500, 0, vocaltest::kClap}, {3000, 250, 126}}));
    VocalGameScene* scene = Enter();
    PlayIntro(*scene);
    VoiceElementsManager& elements = scene->GetElementsManager();
    const int trackY = kCarpetTop + 92;
    const auto gemSeen = [&](const VoiceElement& cue) {
        // The gem (52 pixels) centred on the line at x 86 within a few pixels.
        EXPECT_NEAR(cue.GetX() + 26, 86, 4);
        EXPECT_EQ(VoiceElement::kWaiting, cue.GetState());
        Draw(*scene);
        for (const int dx : {-8, 8}) {
            EXPECT_TRUE(Near(gl.PixelAt(cue.GetX() + 26 + dx, trackY + 6), kCue)) << dx;
        }
    };
    while (scene->GetSongTime() < 1990) {
        Frame(*scene);
    }
    gemSeen(*elements.GetElement(0));
    // The clap reaches the line with the clap look up.
    const VoiceElement& clap = *elements.GetElement(1);
    while (scene->GetSongTime() < 2490) {
        Frame(*scene);
    }
    EXPECT_NEAR(clap.GetX() + 22, 86, 4);
    EXPECT_EQ(VoiceElement::kWaiting, clap.GetState());
    Draw(*scene);
    EXPECT_TRUE(Near(gl.PixelAt(clap.GetX() + 22 + 10, kCarpetTop + 104 + 22 + 2), kClap));
    // Back to the four tracks.
    while (scene->GetSongTime() < 2990) {
        Frame(*scene);
    }
    gemSeen(*elements.GetElement(2));
}

} // namespace
