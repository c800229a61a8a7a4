#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/ParticleGenerator.h"
#include "gameplay/HitListener.h"
#include "gameplay/hud/VocalStreakMeter.h"
#include "gameplay/vocals/PitchLine.h"
#include "gameplay/vocals/VoiceElement.h"
#include "gameplay/vocals/VoiceStreakFeedbackBanner.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"
#include "tests/gameplay/VocalGLTestSupport.h"
#include "tests/gameplay/VocalSceneTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The vocal scene's streak meter and the pitch line's sparks, in the scene over the real
// packages of the built bundle, played through the scene's pen input on a manual clock; the
// sparks also drawn through OpenGL ES and read back.
namespace {

using vocaltest::Gem;
using vocaltest::VocalWorld;

constexpr int16_t kBandY[4] = {445, 383, 321, 259}; // tracks 124-127

// A singer playing the scene of `World` (without or with a real GL context).
template <class World> class Singing : public World {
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
            this->Frame(scene);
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
        this->Frame(scene);
        scene.OnPenUp(nullptr, 0, 80, 0);
    }
};
using VocalStreakMeterTest = Singing<VocalWorld>;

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
        {1, 0, -1, 1, -1, false}, {9, 0, -1, 9, -1, false}, {10, 2, 0, 10, 0, false},
        {11, 2, 0, 1, 0, false},  {19, 2, 0, 9, 0, false},  {20, 3, 1, 10, 1, false},
        {21, 3, 1, 1, 1, false},  {30, 4, 2, 10, 2, true},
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
        EXPECT_EQ(
            meter.GetBoxBitmap(e.maximum ? StreakMeter::kMaximumBox : StreakMeter::kNormalBox),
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
    const auto sparks = [&] {
        return line.GetSparks(0)->GetCount() + line.GetSparks(1)->GetCount();
    };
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

// The meter's looks in the scene package, read at times around the parts of its animations:
// the large feedback caption until 825 ms, then the digit in the box; the box coming in,
// blinking as its digit changes and going out; the red glow resting hidden at 990 ms; the
// overdrive halo pulsing.
class VocalStreakMeterLookTest : public VocalStreakMeterTest {
protected:
    static constexpr int32_t kFading = 1000; // box opacity strictly between 0 and 255
    static constexpr int32_t kDigitCount = VocalStreakMeter::kDigits;

    struct Pose {
        int32_t caption; // the feedback caption shown (0-4 for x2, x3, x4, x6, x8), -1 none
        int32_t digit;   // the digit shown in the box, -1 none
        bool burst;
        int32_t box; // -1 hidden, else its opacity (kFading: on its way)
        bool redGlow;
        bool overdrive;
        bool operator==(const Pose&) const = default;
    };

    void TakeLooks() {
        const auto id = static_cast<PackageId>(packages::kVocalScene);
        for (int32_t i = 0; i < kDigitCount; ++i) {
            captions[i] = PackageEntries::As<Text>(id, 50 + i);
            digits[i] = PackageEntries::As<Text>(id, 55 + i);
            ASSERT_NE(nullptr, captions[i]);
            ASSERT_NE(nullptr, digits[i]);
        }
        burst = PackageEntries::As<Sprite>(id, 49);
        redGlow = PackageEntries::As<Sprite>(id, 60);
        box = PackageEntries::As<IndexedSprite>(id, 18);
        overdrive = PackageEntries::As<IndexedSprite>(id, 16);
        ASSERT_NE(nullptr, burst);
        ASSERT_NE(nullptr, redGlow);
        ASSERT_NE(nullptr, box);
        ASSERT_NE(nullptr, overdrive);
    }
    // The one visible text of a set (-1 none, -2 more than one).
    static int32_t Shown(Text* const* texts) {
        int32_t shown = -1;
        for (int32_t i = 0; i < kDigitCount; ++i) {
            if (texts[i]->IsVisible()) {
                shown = shown == -1 ? i : -2;
            }
        }
        return shown;
    }
    Pose Look() const {
        int32_t boxLook = -1;
        if (box->IsVisible()) {
            const int32_t opacity = box->GetOpacity();
            boxLook = opacity > 0 && opacity < 255 ? kFading : opacity;
        }
        return {Shown(captions), Shown(digits),        burst->IsVisible(),
                boxLook,         redGlow->IsVisible(), overdrive->IsVisible()};
    }

    Text* captions[kDigitCount] = {};
    Text* digits[kDigitCount] = {};
    Sprite* burst = nullptr;
    Sprite* redGlow = nullptr;
    IndexedSprite* box = nullptr;
    IndexedSprite* overdrive = nullptr;
};

TEST_F(VocalStreakMeterLookTest, FeedbackBoxDigitsGlowAndHaloFollowTheClock) {
    UseChart(vocaltest::VocalChart({{1000, 0, 124}}));
    VocalGameScene* scene = Enter();
    TakeLooks();
    struct Step {
        int32_t message; // 0: none, only time passes
        int32_t parameter;
        int32_t ms; // then this much time
        Pose pose;
    };
    const Step steps[] = {
        // The box the scene cleared at its start has gone out.
        {0, 0, 300, {-1, -1, false, -1, false, false}},
        // The first multiplier: its caption large with the burst, the box out of sight...
        {TWTypes::kMsgMultiplierIncreased, 2, 100, {0, -1, true, -1, false, false}},
        {0, 0, 600, {0, -1, true, -1, false, false}},
        // ...then from 825 ms the digit in the box as it comes in, fully in by 1056 ms.
        {0, 0, 200, {-1, 0, false, kFading, false, false}},
        {0, 0, 300, {-1, 0, false, 255, false, false}},
        // A rise: the box stays, blinks as the new digit lands at 825 ms.
        {TWTypes::kMsgMultiplierIncreased, 3, 100, {1, -1, true, 255, false, false}},
        {0, 0, 840, {-1, 1, false, kFading, false, false}},
        {0, 0, 260, {-1, 1, false, 255, false, false}},
        // A miss in overdrive: the digit at once, no feedback; the red glow flares.
        {TWTypes::kMsgMultiplierReset, 2, 100, {-1, 0, false, 255, true, false}},
        {TWTypes::kMsgOverdriveMultiplierOn, 4, 100, {-1, 2, false, 255, true, true}},
        // The glow rests hidden at 990 ms; the halo stays while overdrive lasts.
        {0, 0, 800, {-1, 2, false, 255, false, true}},
        // Overdrive over at multiplier 1: the digit goes, the box goes out.
        {TWTypes::kMsgOverdriveMultiplierOff, 1, 100, {-1, -1, false, kFading, false, false}},
        {0, 0, 200, {-1, -1, false, -1, false, false}},
        // Overdrive from no digit: the box comes in with its digit already there.
        {TWTypes::kMsgOverdriveMultiplierOn, 6, 100, {-1, 3, false, kFading, false, true}},
        {0, 0, 300, {-1, 3, false, 255, false, true}},
    };
    int32_t elapsed = 0;
    for (const Step& step : steps) {
        if (step.message != 0) {
            scene->OnMsg(nullptr, step.message, step.parameter);
            elapsed = 0;
        }
        Tick(step.ms);
        elapsed += step.ms;
        const Pose pose = Look();
        EXPECT_EQ(step.pose, pose) << "message " << step.message << " (" << step.parameter << ") + "
                                   << elapsed << " ms: caption " << pose.caption << ", digit "
                                   << pose.digit << ", burst " << pose.burst << ", box " << pose.box
                                   << ", red glow " << pose.redGlow << ", halo " << pose.overdrive;
    }
    // The halo pulses: bright on the beat, dimmer between.
    EXPECT_EQ(130, overdrive->GetOpacity());
    Tick(400);
    EXPECT_EQ(255, overdrive->GetOpacity());
}

// The feedback caption slides from the middle of the display into the box before it goes.
TEST_F(VocalStreakMeterLookTest, TheFeedbackCaptionSlidesIntoTheBox) {
    UseChart(vocaltest::VocalChart({{1000, 0, 124}}));
    VocalGameScene* scene = Enter();
    TakeLooks();
    scene->OnMsg(nullptr, TWTypes::kMsgMultiplierIncreased, 8);
    const Text& caption = *captions[4];
    Tick(400);
    const int16_t startX = caption.GetLeft(), startY = caption.GetTop();
    Tick(250); // 650 ms
    EXPECT_GT(caption.GetLeft(), startX);
    EXPECT_LT(caption.GetTop(), startY);
    Tick(170); // 820 ms: over the box (the meter's box viewport lies at 240, 64, 72 x 72)
    EXPECT_TRUE(caption.IsVisible());
    const int16_t centreX = static_cast<int16_t>(caption.GetLeft() + caption.GetWidth() / 2);
    const int16_t centreY = static_cast<int16_t>(caption.GetTop() + caption.GetHeight() / 2);
    EXPECT_NEAR(276, centreX, 3);
    EXPECT_NEAR(100, centreY, 3);
    Tick(10);
    EXPECT_FALSE(caption.IsVisible());
    EXPECT_TRUE(digits[4]->IsVisible());
}

// The sparks on the screen: the pixels the pitch line's particle viewport adds to a frame
// (the same frame drawn with and without it) while a held cue is sung on pitch, and none
// once the cue is released or completed and the sparks out have lived their 2 s.
using VocalSparksGLTest = Singing<vocaltest::VocalGLWorld>;

TEST_F(VocalSparksGLTest, SparksShowOnTheScreenOnlyWhileAHeldCueIsSung) {
    constexpr int16_t kPitchLineX = 86; // on the screen, as on the carpet
    constexpr int16_t kCarpetTop = 228;
    enum class End { kRelease, kCompletion };
    struct Case {
        const char* name;
        int32_t duration; // of the held cue on track 126
        End end;
    };
    const Case cases[] = {{"released", 1500, End::kRelease}, {"completed", 500, End::kCompletion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseChart(vocaltest::VocalChart({{2000, c.duration, 126}}));
        VocalGameScene* scene = Enter();
        Viewport* sparkView =
            PackageEntries::As<Viewport>(static_cast<PackageId>(packages::kPitchLine), 15);
        ASSERT_NE(nullptr, sparkView);
        const PitchLine& line = scene->GetPitchLine();
        struct SparkPixels {
            int count = 0;
            int right = -1; // the rightmost spark pixel's x
            int top = 480;
        };
        // Each look is drawn twice and the second frame read: the display's 3D pieces take
        // some GL state from the frame before, so a frame after one with sparks differs in
        // more than the sparks.
        const auto sparkPixels = [&] {
            Draw(*scene);
            Draw(*scene);
            const std::vector<vocaltest::Rgba> with = gl.ReadPixels();
            sparkView->SetVisible(false);
            Draw(*scene);
            Draw(*scene);
            sparkView->SetVisible(true);
            const std::vector<vocaltest::Rgba> without = gl.ReadPixels();
            SparkPixels found;
            for (size_t i = 0; i < with.size(); ++i) {
                if (!(with[i] == without[i])) {
                    ++found.count;
                    found.right = std::max(found.right, static_cast<int>(i % 320));
                    found.top = std::min(found.top, static_cast<int>(i / 320));
                }
            }
            return found;
        };
        PlayIntro(*scene);
        EXPECT_EQ(0, sparkPixels().count);

        std::vector<bool> seen(1, false);
        ASSERT_EQ(0, NextPlayable(*scene, seen));
        scene->OnPenDown(nullptr, 0, 80, kBandY[2]);
        for (int i = 0; i < 20; ++i) {
            Frame(*scene);
        }
        // Sparks fly leftwards from the pitch line, over the carpet.
        const SparkPixels sung = sparkPixels();
        EXPECT_GT(sung.count, 20);
        EXPECT_LE(sung.right, kPitchLineX + 6);
        EXPECT_GE(sung.top, kCarpetTop);

        if (c.end == End::kRelease) {
            scene->OnPenUp(nullptr, 0, 80, 0);
        } else {
            // Held on: the cue completes under the finger.
            for (int i = 0; i < 100 && !line.GetSparks(0)->IsEmissionPaused(); ++i) {
                Frame(*scene);
            }
        }
        ASSERT_TRUE(line.GetSparks(0)->IsEmissionPaused());
        ASSERT_TRUE(line.GetSparks(1)->IsEmissionPaused());
        for (int t = 0; t <= 2100; t += kTick) {
            Frame(*scene);
        }
        EXPECT_EQ(0, sparkPixels().count);
        if (c.end == End::kCompletion) {
            scene->OnPenUp(nullptr, 0, 80, 0);
        }
        // The next case enters a scene of its own.
        scene->Unload();
        scene->DeleteView();
        entered = nullptr;
        stack.PopAll();
    }
}

} // namespace
