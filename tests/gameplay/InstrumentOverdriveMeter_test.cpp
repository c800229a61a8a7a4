#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/Sprite.h"
#include "songs/TWTypes.h"
#include "tests/gameplay/InstrumentsGLTestSupport.h"

// The overdrive meter of the instrument scene over the real scene package, drawn through the
// real GL pipeline and read back: the fill bar grows with the energy from completed phrases,
// the ready indicator shows and keeps pulsing once the energy can be spent, and spending it
// hides the indicator while the fill drains.
namespace {

// The meter's fill colour and the row it lies on.
constexpr bundle::Rgb kFill{120, 230, 255};
constexpr int kFillTop = 45;
constexpr int kFillBottom = 51;

class InstrumentOverdriveMeter : public instrumentstest::InstrumentSceneGLTest {
protected:
    InstrumentOverdriveMeter() : InstrumentSceneGLTest("instrument-overdrive") {}

    // How far the fill reaches along the meter's row (its rightmost fill pixel + 1).
    int FillWidth(const InstrumentsGameScene& scene) {
        const std::vector<Rgba> frame = Draw(scene);
        int width = 0;
        for (int x = 0; x < 300; ++x) {
            if (Count(frame, x, kFillTop, x + 1, kFillBottom, kFill, 24) >=
                kFillBottom - kFillTop - 1) {
                width = x + 1;
            }
        }
        return width;
    }
    // Global time moves on (the ready animation runs in it).
    void Advance(TimeSystem& root, int32_t ms) {
        for (int32_t t = 0; t < ms; t += 10) {
            total += 10;
            root.OnTime(total, 10);
        }
    }
    int32_t total = 0;
};

TEST_F(InstrumentOverdriveMeter, TheFillFollowsTheEnergyAndTheReadyIndicatorPulsesUntilSpent) {
    TimeSystem root;
    SetGlobalTime(&root);
    InstrumentsGameScene* scene = Enter();
    for (int i = 0; i < 1000 && scene->GetGameState() != GameScene::kPlaying; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_EQ(GameScene::kPlaying, scene->GetGameState());
    auto* ready = PackageEntries::As<IndexedSprite>(scene->GetPackage(), 161);
    ASSERT_NE(ready, nullptr);

    // Empty: the fill's stub only, no indicator.
    const int empty = FillWidth(*scene);
    EXPECT_GE(empty, 5);
    EXPECT_LE(empty, 12);
    EXPECT_FALSE(ready->IsVisible());

    // One phrase: a quarter of the range more; not yet ready.
    scene->OnMsg(nullptr, TWTypes::kMsgPhraseCompleted, 0);
    const int quarter = FillWidth(*scene);
    EXPECT_NEAR(quarter, 7 + 306 / 4, 4);
    EXPECT_FALSE(ready->IsVisible());

    // Two: half, ready; the indicator shows and its pulse goes on past its first round.
    scene->OnMsg(nullptr, TWTypes::kMsgPhraseCompleted, 0);
    EXPECT_NEAR(FillWidth(*scene), 7 + 306 / 2, 4);
    EXPECT_TRUE(ready->IsVisible());
    std::vector<int32_t> frames;
    for (int i = 0; i < 12; ++i) {
        Advance(root, 150);
        frames.push_back(ready->GetCurrentFrame());
    }
    // 600 ms a pulse, the bright frame its second half: it comes back round after round.
    EXPECT_EQ(frames[1], 1);
    EXPECT_EQ(frames[5], 1);
    EXPECT_EQ(frames[9], 1);
    EXPECT_EQ(frames[3], 0);
    EXPECT_EQ(frames[11], 0);

    // Spent (the overdrive key): the indicator goes, and the fill drains as the song plays.
    scene->OnKeyUp(17);
    EXPECT_TRUE(scene->GetOverdriveMeter().IsActivated());
    EXPECT_FALSE(ready->IsVisible());
    for (int i = 0; i < 120; ++i) {
        scene->OnTime(0, 16);
    }
    EXPECT_LT(FillWidth(*scene), 7 + 306 / 2 - 4);
    scene->Unload();
    SetGlobalTime(nullptr);
}

// The five stars, the meter's fill and its ready lamp each stay whole at every fill, read from
// the frame: the fill runs unbroken to its width, the lamp shows its whole disc once the energy
// can be spent, and the stars lie off the meter's rows with the same pixels at every fill.
TEST_F(InstrumentOverdriveMeter, TheStarsTheFillAndTheLampNeverCoverEachOther) {
    constexpr bundle::Rgb kEmptyStar{70, 72, 96};
    constexpr int kMeterTop = 40;
    constexpr int kMeterBottom = 56;
    // The lamp's box at the meter's right end.
    constexpr int kLampLeft = 304;
    TimeSystem root;
    SetGlobalTime(&root);
    InstrumentsGameScene* scene = Enter();
    for (int i = 0; i < 1000 && scene->GetGameState() != GameScene::kPlaying; ++i) {
        scene->OnTime(0, 16);
    }
    ASSERT_EQ(GameScene::kPlaying, scene->GetGameState());
    int starPixels = -1;
    // Empty, then a quarter more with each completed phrase, up to full.
    for (int phrases = 0; phrases <= 4; ++phrases) {
        SCOPED_TRACE(phrases);
        if (phrases > 0) {
            scene->OnMsg(nullptr, TWTypes::kMsgPhraseCompleted, 0);
        }
        const std::vector<Rgba> frame = Draw(*scene);
        // The fill, unbroken along its middle row from the meter's left end.
        int run = 0;
        while (run < 320 && Count(frame, run, 48, run + 1, 49, kFill, 24) == 1) {
            ++run;
        }
        EXPECT_NEAR(run, 7 + 306 * phrases / 4, 4);
        // The lamp, lit or bright, over its whole disc (radius 7 in a 16-pixel box).
        if (phrases >= 2) {
            int lamp = 0;
            for (int y = kMeterTop; y < kMeterBottom; ++y) {
                for (int x = kLampLeft; x < 320; ++x) {
                    const Rgba& p = At(frame, x, y);
                    lamp += Count(frame, x, y, x + 1, y + 1, kFill, 60) == 1 ||
                            std::min({p.r, p.g, p.b}) > 230;
                }
            }
            EXPECT_GE(lamp, 140);
        }
        // The stars: none of their pixels on the meter's rows, and as many at every fill.
        EXPECT_EQ(Count(frame, 0, kMeterTop, 320, kMeterBottom, kEmptyStar, 10), 0);
        const int stars = Count(frame, 0, 0, 320, 100, kEmptyStar, 10);
        EXPECT_GT(stars, 5 * 40);
        if (starPixels >= 0) {
            EXPECT_EQ(stars, starPixels);
        }
        starPixels = stars;
    }
    scene->Unload();
    SetGlobalTime(nullptr);
}

} // namespace
