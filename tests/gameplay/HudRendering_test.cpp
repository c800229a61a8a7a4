#include <gtest/gtest.h>

#include <functional>

#include "gameplay/hud/BandScoreMultiplier.h"
#include "gameplay/hud/StarRating.h"
#include "tests/gameplay/VocalGLTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The head-up display of a game scene drawn through OpenGL ES from the bundle's packages and
// read back: the stage behind everything (nothing of the previous screen stays), the crowd
// meter's bar, the score box, the five stars filling and flashing, and the banners' captions
// the right way up.
namespace {

using vocaltest::Near;
using vocaltest::Rgba;

constexpr Rgba kStale{255, 0, 0, 255};
constexpr Rgba kPanel{34, 38, 58, 255};
constexpr Rgba kEmptyStar{70, 72, 96, 255};
constexpr Rgba kFullStar{255, 176, 46, 255};

class HudRenderingTest : public vocaltest::VocalGLWorld {
protected:
    // The scene drawn over a screen the previous scene left all red, without clearing it.
    void DrawOverStaleScreen(VocalGameScene& scene) { Draw(scene, Color888{255, 0, 0}); }
    VocalGameScene* Playing() {
        UseChart(vocaltest::VocalChart({{6000, 0, 125}}));
        VocalGameScene* scene = Enter();
        PlayIntro(*scene);
        return scene;
    }
};

TEST_F(HudRenderingTest, TheStageCoversTheScreenBehindTheDisplay) {
    VocalGameScene* scene = Playing();
    const AnimatedBackground& background = scene->GetAnimatedBackground();
    ASSERT_NE(0, background.GetVenuePackageId());
    DrawOverStaleScreen(*scene);
    const std::vector<Rgba> pixels = gl.ReadPixels();
    int stale = 0;
    for (const Rgba& p : pixels) {
        stale += p == kStale ? 1 : 0;
    }
    EXPECT_EQ(0, stale);
    // The stage shows above the carpet: its wall is not the scene's flat backdrop.
    int stagePixels = 0;
    for (int y = 20; y < 220; y += 20) {
        stagePixels += Near(gl.PixelAt(300, y), {18, 20, 32, 255}, 4) ? 0 : 1;
    }
    EXPECT_GE(stagePixels, 8);
}

TEST_F(HudRenderingTest, TheStageStepsOneFrameATickAndCarriesTheRest) {
    VocalGameScene* scene = Playing();
    auto& background = const_cast<AnimatedBackground&>(scene->GetAnimatedBackground());
    background.Initialize();
    background.SetBackgroundSequenceType(0, 1000000);
    background.OnTime(scene->GetSongTime(), 200);
    EXPECT_EQ(1, background.GetFrame());
    EXPECT_EQ(117, background.GetFrameClock());
    // Four frames loop.
    for (int i = 0; i < 3; ++i) {
        background.OnTime(scene->GetSongTime(), 83);
    }
    EXPECT_EQ(0, background.GetFrame());
}

TEST_F(HudRenderingTest, CrowdMeterScoreAndStarsAreDrawnFromTheirPackages) {
    VocalGameScene* scene = Playing();
    DrawOverStaleScreen(*scene);
    // The crowd bar starts at 83 %: green from y 185 up to 80 on screen (meter at 4, 8; bar at
    // 4, 177 - h inside it, 12 wide), the empty bar's panel above.
    const Rgba bar = gl.PixelAt(14, 180);
    EXPECT_GT(bar.g, 150);
    EXPECT_LT(bar.r, 150);
    EXPECT_TRUE(Near(gl.PixelAt(14, 70), kPanel));
    // The score box: its panel, with the score's digits at its right end.
    int light = 0;
    for (int y = 10; y < 34; ++y) {
        for (int x = 290; x < 310; ++x) {
            light += gl.PixelAt(x, y).r > 180 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 4);
    // Five empty stars under the score.
    for (int i = 0; i < StarRating::kStarCount; ++i) {
        EXPECT_TRUE(Near(gl.PixelAt(214 + 22 * i, 53), kEmptyStar)) << "star " << i;
    }

    // Two stars earned, the third filled to seven tenths.
    scene->OnMsg(nullptr, TWTypes::kMsgStarGained, 0);
    scene->OnMsg(nullptr, TWTypes::kMsgStarGained, 0);
    scene->OnMsg(nullptr, TWTypes::kMsgStarProgress, 7);
    const StarRating& stars = scene->GetStarRating();
    EXPECT_EQ(2, stars.GetStarsShown());
    EXPECT_TRUE(stars.IsFlashing(1));
    EXPECT_EQ(stars.GetTexture(7), stars.GetStarAppearance(2)->GetTexture(1));
    EXPECT_EQ(stars.GetFlashAppearance(1), stars.GetShownAppearance(1));
    // The flash ends on the first tick past 332 ms; the stars then wear the full texture.
    for (int t = 0; t <= 340; t += 16) {
        Frame(*scene);
    }
    EXPECT_FALSE(stars.IsFlashing(0));
    EXPECT_FALSE(stars.IsFlashing(1));
    EXPECT_EQ(stars.GetStarAppearance(1), stars.GetShownAppearance(1));
    EXPECT_EQ(stars.GetTexture(StarRating::kFullTexture),
              stars.GetStarAppearance(1)->GetTexture(0));
    DrawOverStaleScreen(*scene);
    EXPECT_TRUE(Near(gl.PixelAt(214, 53), kFullStar)) << "star 0";
    EXPECT_TRUE(Near(gl.PixelAt(236, 53), kFullStar)) << "star 1";
    EXPECT_FALSE(Near(gl.PixelAt(258, 53), kFullStar)) << "star 2";
    EXPECT_TRUE(Near(gl.PixelAt(280, 53), kEmptyStar)) << "star 3";
}

// A caption of Latin letters without descenders stands upright when its glyphs weigh more
// in the lower half of their height (the x-height letters) than in the upper half (only
// capitals, ascenders and digits reach it); upside down it is the other way round.
struct GlyphWeight {
    int upper = 0;
    int lower = 0;
};
struct Area {
    int x, y, width, height;
};
GlyphWeight WeighGlyphs(const test::GLContext& gl, Area box,
                        const std::function<bool(Rgba)>& isGlyph) {
    std::vector<int> rows;
    int first = -1, last = -1;
    for (int y = box.y; y < box.y + box.height; ++y) {
        int count = 0;
        for (int x = box.x; x < box.x + box.width; ++x) {
            count += isGlyph(gl.PixelAt(x, y)) ? 1 : 0;
        }
        rows.push_back(count);
        if (count > 0) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    GlyphWeight weight;
    for (int y = first; first >= 0 && y <= last; ++y) {
        (2 * y < first + last ? weight.upper : weight.lower) +=
            rows[static_cast<size_t>(y - box.y)];
    }
    return weight;
}

TEST_F(HudRenderingTest, BannerCaptionsStandUpright) {
    VocalGameScene* scene = Playing();
    BandScoreMultiplier band;
    band.GetEntryPoints();
    const auto accent = [](Rgba p) { return p.r > 200 && p.g > 120 && p.g < 220 && p.b < 120; };
    const auto white = [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    struct Case {
        const char* name;
        std::function<void()> show;
        Area box;
        std::function<bool(Rgba)> isGlyph;
    };
    const Case cases[] = {
        // "Band x2", the second of four rows of its picture.
        {"band multiplier", [&] { band.Update(2); }, {96, 150, 128, 32}, accent},
        // "Unison bonus!", the fourth of eight rows of the banners' picture.
        {"unison title",
         [&] { scene->OnMsg(nullptr, TWTypes::kMsgUnisonStarted, 0); },
         {32, 128, 256, 32},
         white},
    };
    for (const Case& c : cases) {
        c.show();
        // Both drop in within 400 ms.
        for (int t = 0; t <= 800; t += 16) {
            Frame(*scene);
        }
        DrawOverStaleScreen(*scene);
        const GlyphWeight weight = WeighGlyphs(gl, c.box, c.isGlyph);
        EXPECT_GT(weight.lower, 40) << c.name;
        EXPECT_GT(weight.lower, weight.upper * 3 / 2) << c.name << ": upper " << weight.upper;
    }
    band.Unload();
}

// The streak meter drawn: a new multiplier shows large over the display's middle first, then
// as the digit in the box (the meter's box lies at 240, 64, 72 x 72; its digits are white).
TEST_F(HudRenderingTest, TheStreakMeterShowsItsFeedbackThenItsDigit) {
    VocalGameScene* scene = Playing();
    const auto whiteIn = [this](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const Rgba p = gl.PixelAt(x, y);
                count += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        }
        return count;
    };
    const auto feedback = [&] { return whiteIn(100, 90, 220, 126); };
    const auto box = [&] { return whiteIn(258, 82, 294, 118); };
    DrawOverStaleScreen(*scene);
    EXPECT_EQ(0, feedback());
    EXPECT_EQ(0, box());
    scene->OnMsg(nullptr, TWTypes::kMsgMultiplierIncreased, 2);
    Tick(300);
    DrawOverStaleScreen(*scene);
    EXPECT_GT(feedback(), 30);
    EXPECT_EQ(0, box());
    Tick(900);
    DrawOverStaleScreen(*scene);
    EXPECT_EQ(0, feedback());
    EXPECT_GT(box(), 30);
}

} // namespace
