#include <gtest/gtest.h>

#include <vector>

#include "framework/TimeSystem.h"
#include "game/ParticleGenerator.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/VocalStreakMeter.h"
#include "gameplay/vocals/PitchLine.h"
#include "gameplay/vocals/VoiceElement.h"
#include "gameplay/vocals/VoiceStreakFeedbackBanner.h"
#include "tests/gameplay/VocalSceneTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The vocal scene's streak meter and the pitch line's sparks, in the scene over the real
// packages of the built bundle, played through the scene's pen input on a manual clock.
namespace {

using vocaltest::Gem;
using vocaltest::VocalWorld;

constexpr int16_t kBandY[4] = {445, 383, 321, 259}; // tracks 124-127

class VocalStreakMeterTest : public VocalWorld {
protected:
    // The game's pool of particles, as the game registry makes it.
    ParticleGenerator particles;

    VocalStreakMeter& Meter(VocalGameScene& scene) {
        return *static_cast<VocalStreakMeter*>(scene.GetStreakMeter());
    }
    // Plays frames until the scene's hit zone holds an element not yet tapped, or the song
    // ends; returns that element or -1.
    int32_t NextPlayable(VocalGameScene& scene, std::vector<bool>& seen) {
        VoiceElementsManager& elements = scene.GetElementsManager();
        for (int frame = 0; frame < 2000 && scene.GetGameState() == GameScene::kPlaying; ++frame) {
            Frame(scene);
            const int32_t hit = elements.GetHitIndex();
            if (hit >= 0 && !seen[hit] && elements.GetElement(hit)->IsPlayable()) {
                seen[hit] = true;
                return hit;
            }
        }
        return -1;
    }
    void Tap(VocalGameScene& scene, int32_t track) {
        scene.OnPenDown(nullptr, 0, 80, kBandY[track - 124]);
        Frame(scene);
        scene.OnPenUp(nullptr, 0, 80, 0);
    }
};

TEST_F(VocalStreakMeterTest, DigitsAndBannersAt10_20And30HitsAndAResetOnAMiss) {
    // 31 cues 400 ms apart on track 124; the last one is let pass.
    std::vector<Gem> gems;
    for (int32_t i = 0; i < 31; ++i) {
        gems.push_back({1000 + 400 * i, 0, 124});
    }
    UseChart(vocaltest::VocalChart(gems));
    VocalGameScene* scene = Enter();
    VocalStreakMeter& meter = Meter(*scene);
    // The box starts hidden, the wheel empty, in the normal atlas.
    EXPECT_EQ(0, meter.GetShownDigit());
    EXPECT_EQ(0, meter.GetWheelFrame());
    ASSERT_NE(nullptr, meter.GetBoxBitmap(StreakMeter::kNormalBox));
    ASSERT_NE(nullptr, meter.GetBoxBitmap(StreakMeter::kMaximumBox));
    EXPECT_EQ(meter.GetBoxBitmap(StreakMeter::kNormalBox), meter.GetBoxBitmapMap());
    PlayIntro(*scene);

    struct Expected {
        int32_t hits;
        int32_t digit;        // shown multiplier (0 none)
        int32_t runningDigit; // the digit animation running (-1 none)
        int32_t wheel;
        int32_t banner;
        bool maximum;
    };
    const Expected table[] = {
        {1, 0, -1, 1, -1, false},  {9, 0, -1, 9, -1, false},   {10, 2, 0, 10, 0, false},
        {11, 2, 0, 1, 0, false},   {19, 2, 0, 9, 0, false},    {20, 3, 1, 10, 1, false},
        {21, 3, 1, 1, 1, false},   {30, 4, 2, 10, 2, true},
    };
    std::vector<bool> seen(gems.size(), false);
    int32_t hits = 0;
    for (const Expected& e : table) {
        while (hits < e.hits) {
            const int32_t element = NextPlayable(*scene, seen);
            ASSERT_GE(element, 0) << hits;
            Tap(*scene, 124);
            ++hits;
        }
        ASSERT_EQ(e.hits, scene->GetHitListener()->GetCurrentConsecutiveHits());
        EXPECT_EQ(e.digit, meter.GetShownDigit()) << e.hits;
        EXPECT_EQ(e.runningDigit, meter.GetRunningDigit()) << e.hits;
        EXPECT_EQ(e.wheel, meter.GetWheelFrame()) << e.hits;
        EXPECT_EQ(e.banner, scene->GetStreakBanner().GetCurrentBanner()) << e.hits;
        EXPECT_EQ(e.maximum, meter.IsMaxReached()) << e.hits;
        EXPECT_EQ(meter.GetBoxBitmap(e.maximum ? StreakMeter::kMaximumBox : StreakMeter::kNormalBox),
                  meter.GetBoxBitmapMap())
            << e.hits;
        // A digit shown by a rise plays its whole animation, feedback included.
        EXPECT_EQ(0, meter.GetDigitStartTime()) << e.hits;
    }
    // The last cue passes untapped: the digit goes, the wheel empties, the box is normal
    // again, the banner goes and the red glow runs.
    ASSERT_GE(NextPlayable(*scene, seen), 0);
    for (int i = 0; i < 60 && scene->GetHitListener()->GetCurrentConsecutiveHits() > 0; ++i) {
        Frame(*scene);
    }
    EXPECT_EQ(0, scene->GetHitListener()->GetCurrentConsecutiveHits());
    EXPECT_EQ(0, meter.GetShownDigit());
    EXPECT_EQ(-1, meter.GetRunningDigit());
    EXPECT_EQ(0, meter.GetWheelFrame());
    EXPECT_FALSE(meter.IsMaxReached());
    EXPECT_EQ(meter.GetBoxBitmap(StreakMeter::kNormalBox), meter.GetBoxBitmapMap());
    EXPECT_EQ(-1, scene->GetStreakBanner().GetCurrentBanner());
    TimeSystem* lost = meter.GetAnimation(StreakMeter::kGlowLost);
    ASSERT_NE(nullptr, lost);
    EXPECT_TRUE(lost->IsRegisteredInGlobalTime());
}

// Messages a singer's meter takes at once: a reset or overdrive shows its digit past the
// feedback part (825 ms), or past the feedback and box parts (1056 ms) when a digit was
// shown; overdrive shows its sprite.
TEST_F(VocalStreakMeterTest, DigitsShownAtOnceSkipTheirFeedback) {
    UseChart(vocaltest::VocalChart({{1000, 0, 124}}));
    VocalGameScene* scene = Enter();
    VocalStreakMeter& meter = Meter(*scene);
    struct Step {
        int32_t message;
        int32_t parameter;
        int32_t digit;
        int32_t start;
        bool overdrive;
    };
    const Step steps[] = {
        {TWTypes::kMsgMultiplierReset, 2, 2, VocalStreakMeter::kSkipFeedbackMs, false},
        {TWTypes::kMsgOverdriveMultiplierOn, 4, 4, VocalStreakMeter::kSkipFeedbackAndBoxMs, true},
        {TWTypes::kMsgOverdriveMultiplierOff, 2, 2, VocalStreakMeter::kSkipFeedbackAndBoxMs, false},
        {TWTypes::kMsgMultiplierIncreased, 3, 3, 0, false},
        {TWTypes::kMsgStreakMeterReset, 0, 0, 0, false},
        {TWTypes::kMsgOverdriveMultiplierOn, 6, 6, VocalStreakMeter::kSkipFeedbackMs, true},
        {TWTypes::kMsgOverdriveMultiplierOff, 1, 0, 0, false},
    };
    for (const Step& s : steps) {
        scene->OnMsg(nullptr, s.message, s.parameter);
        EXPECT_EQ(s.digit, meter.GetShownDigit()) << s.message << ", " << s.parameter;
        EXPECT_EQ(s.start, meter.GetDigitStartTime()) << s.message << ", " << s.parameter;
        EXPECT_EQ(s.overdrive, meter.IsOverdriveShown()) << s.message << ", " << s.parameter;
    }
}

// The sparks: emitted only while a held cue is sung on pitch, paused on its release, and
// released with their sprites when the scene unloads.
TEST_F(VocalStreakMeterTest, SparksSprayOnlyWhileAHeldCueIsSungOnPitch) {
    // A plain cue, then a cue held for 1.5 s on track 126.
    UseChart(vocaltest::VocalChart({{1000, 0, 124}, {2000, 1500, 126}}));
    VocalGameScene* scene = Enter();
    PitchLine& line = scene->GetPitchLine();
    ASSERT_NE(nullptr, line.GetSparks(0));
    ASSERT_NE(nullptr, line.GetSparks(1));
    const auto sparks = [&] { return line.GetSparks(0)->GetCount() + line.GetSparks(1)->GetCount(); };
    PlayIntro(*scene);
    std::vector<bool> seen(2, false);

    // A plain cue hit and a press on a band with nothing to sing spray nothing.
    ASSERT_EQ(0, NextPlayable(*scene, seen));
    Tap(*scene, 124);
    Tap(*scene, 127);
    for (int i = 0; i < 10; ++i) {
        Frame(*scene);
    }
    EXPECT_EQ(0, sparks());

    // The held cue sung on pitch sprays from its track at x 86, leftwards.
    ASSERT_EQ(1, NextPlayable(*scene, seen));
    scene->OnPenDown(nullptr, 0, 80, kBandY[2]);
    for (int i = 0; i < 20; ++i) {
        Frame(*scene);
    }
    EXPECT_GT(line.GetSparks(0)->GetCount(), 0);
    EXPECT_GT(line.GetSparks(1)->GetCount(), 0);
    EXPECT_FALSE(line.GetSparks(0)->IsEmissionPaused());
    const ParticleVector& source = line.GetSparkEffect(0)->GetSourcePosition();
    EXPECT_EQ(PitchLine::kX, source.x);
    EXPECT_EQ(92, source.y);

    // Released: the emission pauses, the sparks already out fly on.
    scene->OnPenUp(nullptr, 0, 80, 0);
    Frame(*scene);
    EXPECT_TRUE(line.GetSparks(0)->IsEmissionPaused());
    EXPECT_TRUE(line.GetSparks(1)->IsEmissionPaused());
    const int32_t out = sparks();
    for (int i = 0; i < 10; ++i) {
        Frame(*scene);
    }
    EXPECT_EQ(out, sparks());

    // Unloaded with sparks still out: the systems go before the package's viewport.
    scene->Unload();
    EXPECT_EQ(nullptr, line.GetSparks(0));
    EXPECT_EQ(nullptr, line.GetSparks(1));
    scene->DeleteView();
    entered = nullptr;
}

} // namespace
