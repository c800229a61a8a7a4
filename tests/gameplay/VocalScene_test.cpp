#include <gtest/gtest.h>

#include <vector>

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/GameManagerFactory.h"
#include "game/PackageEntries.h"
#include "game/PackageScene.h"
#include "game/SceneFactory.h"
#include "game/SceneOrder.h"
#include "game/Utilities.h"
#include "gameplay/GameSceneRenderer.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/HitListener.h"
#include "gameplay/vocals/PitchLine.h"
#include "gameplay/vocals/VocalGameSceneIntroOutroAnimator.h"
#include "gameplay/vocals/VoiceCarpet.h"
#include "gameplay/vocals/VoiceElement.h"
#include "gameplay/vocals/VoiceStreakFeedbackBanner.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"
#include "tests/gameplay/VocalSceneTestSupport.h"
#include "tests/gameplay/VocalTestSupport.h"

// The vocal scene and its display objects over the real packages of the built bundle, on a
// manual clock: the touch bands, the pitch line's states, frames and shadows, the carpet's
// overdrive timing, the streak banners, sustain ticks, and a built-in song played to its end
// by a script that taps every cue through the scene's pen input.
namespace {

using vocaltest::Gem;
using vocaltest::VocalWorld;

TEST(VocalBands, TouchesMapToBandsKeysAndTracks) {
    const VocalGameScene scene;
    struct Case {
        int16_t x;
        int16_t y;
        int32_t key;
        int32_t track;
    };
    const Case cases[] = {
        {160, 228, 18, 127}, {0, 475, 9, 124},    {100, 414, 9, 124},  {100, 413, 12, 125},
        {100, 352, 12, 125}, {100, 351, 15, 126}, {100, 290, 15, 126}, {100, 289, 18, 127},
        {161, 300, -1, -1},  {100, 227, -1, -1},  {100, 476, -1, -1},  {-1, 300, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, scene.PenToKey(c.x, c.y)) << c.x << ", " << c.y;
        EXPECT_EQ(c.track, VocalGameScene::KeyToTrack(c.key)) << c.x << ", " << c.y;
    }
    // The keys of the direction pad reach the same tracks; 17 (the instrument scene's
    // overdrive key) reaches none.
    const std::pair<int32_t, int32_t> keys[] = {{8, 124},  {10, 124}, {11, 125}, {13, 125},
                                                {14, 126}, {16, 126}, {17, -1},  {7, -1}};
    for (const auto& [key, track] : keys) {
        EXPECT_EQ(track, VocalGameScene::KeyToTrack(key)) << key;
    }
}

class VocalSceneTest : public VocalWorld {};

TEST_F(VocalSceneTest, ThePitchLineFollowsHitsMissesReleasesAndContexts) {
    Hold(PitchLine::kPackage);
    PitchLine line;
    line.GetEntryPoints();
    line.Initialize();
    const PackageId id = static_cast<PackageId>(PitchLine::kPackage);
    const auto button = [&](int i) {
        return PackageEntries::As<IndexedSprite>(id, i)->GetCurrentFrame();
    };
    const auto glow = [&](int i) {
        return PackageEntries::As<IndexedSprite>(id, 46 + i)->GetCurrentFrame();
    };
    auto* context = PackageEntries::As<TimerSequence>(id, 5);
    ASSERT_NE(nullptr, context);

    enum Event { kHit, kMiss, kRelease, kWait, kContext };
    struct Step {
        Event event;
        int32_t value; // track, ms waited or context
        int32_t states[4];
        uint32_t shadows; // bit i: shadow 16 + i
        int32_t buttonFrames[4];
        int32_t glowFrames[4];
    };
    const Step steps[] = {
        {kHit, 124, {1, 0, 0, 0}, 0b0100001, {2, 1, 1, 1}, {1, 0, 0, 0}},
        {kRelease, 124, {0, 0, 0, 0}, 0b0000001, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kMiss, 126, {0, 0, 2, 0}, 0b0000001, {1, 1, 1, 1}, {0, 0, 1, 0}},
        {kRelease, 126, {0, 0, 3, 0}, 0b0000001, {1, 1, 1, 1}, {0, 0, 0, 0}},
        // The miss animation returns the track to idle once it has run past 230 ms.
        {kWait, 224, {0, 0, 3, 0}, 0b0000001, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kWait, 16, {0, 0, 0, 0}, 0b0000001, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kHit, 127, {0, 0, 0, 1}, 0b0000100, {1, 1, 1, 2}, {0, 0, 0, 1}},
        {kHit, 126, {0, 0, 1, 1}, 0b0010000, {1, 1, 2, 2}, {0, 0, 1, 1}},
        {kMiss, 125, {0, 2, 1, 1}, 0b0000000, {1, 1, 2, 2}, {0, 1, 1, 1}},
        {kRelease, 127, {0, 2, 1, 0}, 0b0000011, {1, 1, 2, 1}, {0, 1, 1, 0}},
        // Into the clap look: every track released, the shadows as they were.
        {kContext, 1, {0, 0, 0, 0}, 0b0000011, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kContext, 1, {0, 0, 0, 0}, 0b0000011, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kHit, 125, {0, 0, 0, 0}, 0b0000011, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {kContext, 0, {0, 0, 0, 0}, 0b0000011, {1, 1, 1, 1}, {0, 0, 0, 0}},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        switch (s.event) {
        case kHit:
            line.OnNoteHit(s.value);
            break;
        case kMiss:
            line.OnNoteMissed(s.value);
            break;
        case kRelease:
            line.OnTrackReleased(s.value);
            break;
        case kWait:
            for (int32_t t = 0; t < s.value; t += kTick) {
                Tick();
            }
            break;
        case kContext: {
            const int32_t before = context->GetTotalTime();
            const bool change = s.value != line.GetPitchLineContext();
            line.SetPitchLineContext(static_cast<PitchLine::PitchLineContext>(s.value));
            if (!change) {
                EXPECT_EQ(before, context->GetTotalTime()); // the same context changes nothing
            } else if (s.value == PitchLine::kClaps) {
                EXPECT_EQ(0, context->GetTotalTime());
                EXPECT_EQ(VnFixed::FromFloat(1.0f), context->GetTimeFlowSpeed());
            } else {
                // Back to the cues: played backwards from 264 ms.
                EXPECT_EQ(PitchLine::kContextAnimationEndMs, context->GetTotalTime());
                EXPECT_EQ(VnFixed::FromFloat(-1.0f), context->GetTimeFlowSpeed());
            }
            break;
        }
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.states[i], line.GetTrackState(i)) << "track " << i;
            EXPECT_EQ(s.buttonFrames[i], button(i)) << "button " << i;
            EXPECT_EQ(s.glowFrames[i], glow(i)) << "glow " << i;
        }
        for (int i = 0; i < PitchLine::kShadowCount; ++i) {
            const bool shown = (s.shadows >> i) & 1;
            EXPECT_EQ(shown, line.IsShadowVisible(i)) << "shadow " << 16 + i;
            EXPECT_EQ(shown, PackageEntries::As<IndexedSprite>(id, 16 + i)->IsVisible());
        }
    }
    // In the clap look a hit lit the clap button; a release puts it back.
    EXPECT_EQ(7, PackageEntries::As<IndexedSprite>(id, 4)->GetCurrentFrame());
    line.Unload();
}

TEST_F(VocalSceneTest, TheClapLookShowsHitsOnTheClapButton) {
    Hold(PitchLine::kPackage);
    PitchLine line;
    line.GetEntryPoints();
    line.Initialize();
    const PackageId id = static_cast<PackageId>(PitchLine::kPackage);
    auto* clapButton = PackageEntries::As<IndexedSprite>(id, 4);
    auto* clapLight = PackageEntries::As<IndexedSprite>(id, 50);
    line.SetPitchLineContext(PitchLine::kClaps);
    const std::pair<int32_t, int32_t> expected[] = {{8, 1}, {7, 0}, {8, 1}};
    line.OnNoteHit(126);
    EXPECT_EQ(expected[0],
              std::make_pair(clapButton->GetCurrentFrame(), clapLight->GetCurrentFrame()));
    line.OnTrackReleased(126);
    EXPECT_EQ(expected[1],
              std::make_pair(clapButton->GetCurrentFrame(), clapLight->GetCurrentFrame()));
    line.OnNoteMissed(124);
    EXPECT_EQ(expected[2],
              std::make_pair(clapButton->GetCurrentFrame(), clapLight->GetCurrentFrame()));
    line.Unload();
}

TEST_F(VocalSceneTest, TheCarpetEmitsAndStaysRegisteredOnlyForTheFirst800MsOfAnOverdrive) {
    Hold(VoiceCarpet::kPackage);
    struct Case {
        const char* name;
        int32_t endAt; // ms after the start
        // (ms after the start, registered, emitting, overdrive look)
        std::vector<std::tuple<int32_t, bool, bool, bool>> checks;
    };
    const Case cases[] = {
        {"an overdrive ending after 100 ms",
         96,
         {{96, true, false, true},
          {448, true, false, true},
          {464, true, false, false},
          {800, true, false, false},
          {816, false, false, false}}},
        {"a long overdrive",
         1600,
         {{800, true, true, true},
          {816, true, false, true},
          {1600, true, false, true},
          {1952, true, false, true},
          {1968, false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceCarpet carpet;
        carpet.GetEntryPoints();
        carpet.Initialize();
        carpet.OnOverdriveStart();
        EXPECT_TRUE(carpet.IsRegistered());
        EXPECT_TRUE(carpet.IsEmittingParticles());
        size_t next = 0;
        for (int32_t t = kTick; t <= 2000 && next < c.checks.size(); t += kTick) {
            Tick();
            if (t == c.endAt) {
                carpet.OnOverdriveEnd();
            }
            const auto& [at, registered, emitting, look] = c.checks[next];
            if (t == at) {
                EXPECT_EQ(registered, carpet.IsRegistered()) << "at " << t;
                EXPECT_EQ(emitting, carpet.IsEmittingParticles()) << "at " << t;
                EXPECT_EQ(look, carpet.IsOverdriveLookShown()) << "at " << t;
                ++next;
            }
        }
        EXPECT_EQ(c.checks.size(), next);
        carpet.Unload();
    }
}

// The golden layer over the carpet: worn through the animated copy at full opacity while the
// overdrive shows, faded with the end animation and taken off 368 ms after the end; an
// overdrive starting again during that fade keeps it at full opacity.
TEST_F(VocalSceneTest, TheGoldenLayerShowsWithTheOverdriveAndSurvivesARestartDuringItsFade) {
    Hold(VoiceCarpet::kPackage);
    struct Case {
        const char* name;
        int32_t restartAt; // ms after the start, -1 for none
        // (ms after the start, layer shown, the copy worn, the copy's opacity or -1)
        std::vector<std::tuple<int32_t, bool, bool, int32_t>> checks;
    };
    const Case cases[] = {
        {"one overdrive ending after 96 ms",
         -1,
         {{96, true, true, 255}, {448, true, true, -1}, {464, false, false, -1}}},
        {"a restart 208 ms after the end",
         304,
         {{304, true, true, 255}, {704, true, true, 255}, {1600, true, true, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceCarpet carpet;
        carpet.GetEntryPoints();
        carpet.Initialize();
        ASSERT_NE(nullptr, carpet.GetAnimatedAppearance());
        ASSERT_NE(nullptr, carpet.GetParticleSystem());
        EXPECT_TRUE(carpet.GetParticleSystem()->IsEmissionPaused());
        carpet.OnOverdriveStart();
        EXPECT_FALSE(carpet.GetParticleSystem()->IsEmissionPaused());
        EXPECT_TRUE(carpet.IsLayerShown());
        size_t next = 0;
        for (int32_t t = kTick; t <= 2000 && next < c.checks.size(); t += kTick) {
            Tick();
            if (t == 96) {
                carpet.OnOverdriveEnd();
            }
            if (t == c.restartAt) {
                carpet.OnOverdriveStart();
            }
            const auto& [at, shown, copy, opacity] = c.checks[next];
            if (t == at) {
                EXPECT_EQ(shown, carpet.IsLayerShown()) << "at " << t;
                EXPECT_EQ(copy, carpet.GetLayerAppearance() == carpet.GetAnimatedAppearance())
                    << "at " << t;
                if (opacity >= 0) {
                    EXPECT_EQ(opacity, carpet.GetAnimatedAppearance()->GetOpacity()) << "at " << t;
                }
                ++next;
            }
        }
        EXPECT_EQ(c.checks.size(), next);
        carpet.Unload();
    }
}

TEST_F(VocalSceneTest, TheDangerOverlayShowsWhileTheCrowdIsInDanger) {
    Hold(VoiceCarpet::kPackage);
    VoiceCarpet carpet;
    carpet.GetEntryPoints();
    carpet.Initialize();
    auto* overlay = PackageEntries::As<Viewport>(static_cast<PackageId>(VoiceCarpet::kPackage), 4);
    auto* separators =
        PackageEntries::As<Viewport>(static_cast<PackageId>(VoiceCarpet::kPackage), 7);
    EXPECT_FALSE(overlay->IsVisible());
    carpet.OnDanger();
    EXPECT_TRUE(overlay->IsVisible());
    carpet.OnExitDanger();
    EXPECT_FALSE(overlay->IsVisible());
    carpet.ShowPitchlineSeparators(false);
    EXPECT_FALSE(separators->IsVisible());
    carpet.ShowPitchlineSeparators(true);
    EXPECT_TRUE(separators->IsVisible());
    carpet.Unload();
}

TEST_F(VocalSceneTest, BannersShowAt10_20And30HitsInARowAndGoOnAReset) {
    Hold(VoiceStreakFeedbackBanner::kPackage);
    VoiceStreakFeedbackBanner banner;
    banner.GetEntryPoints();
    banner.Initialize();
    auto* banners = PackageEntries::As<Viewport>(
        static_cast<PackageId>(VoiceStreakFeedbackBanner::kPackage), 0);
    ASSERT_NE(nullptr, banners);
    const auto shown = [&](int i) {
        Tick();
        return banners->GetChild(i)->IsVisible();
    };
    struct Step {
        int32_t hits; // -1: the run is broken
        int32_t current;
        bool visible[3];
    };
    const Step steps[] = {
        {10, 0, {true, false, false}},   {15, 0, {true, false, false}},
        {20, 1, {false, true, false}},   {25, 1, {false, true, false}},
        {-1, -1, {false, false, false}}, {30, 2, {false, false, true}},
        {12, 2, {false, false, true}},
    };
    for (const Step& s : steps) {
        if (s.hits == -1) {
            banner.OnStreakMeterResetEvent();
        } else {
            banner.OnStreakMeterChangedEvent(s.hits);
        }
        EXPECT_EQ(s.current, banner.GetCurrentBanner()) << s.hits;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.visible[i], shown(i)) << s.hits << ", banner " << i;
            EXPECT_EQ(i != s.current, banner.GetBanner(i)->IsPaused())
                << s.hits << ", banner " << i;
        }
    }
    banner.Unload();
}

TEST_F(VocalSceneTest, TheIntroLasts4000MsAndTheOutroEndsItselfAfter967Ms) {
    UseChart(vocaltest::VocalChart({{1000, 0, 124}}));
    Hold(VocalGameScene::kPackage);
    VocalGameSceneIntroOutroAnimator animator;
    animator.GetEntryPoints();
    animator.Initialize(false);
    animator.StartIntro(0);
    for (int32_t t = 0; t <= 4000; t += kTick) {
        EXPECT_FALSE(animator.IsIntroOver()) << t;
        animator.OnTime(t, kTick);
    }
    EXPECT_TRUE(animator.IsIntroOver());
    // The outro runs in global time and takes itself out of it once over.
    animator.StartOutro();
    EXPECT_TRUE(animator.IsRegisteredInGlobalTime());
    int32_t ticks = 0;
    while (animator.IsRegisteredInGlobalTime() && ticks < 200) {
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(animator.IsOutroPlaying());
    EXPECT_EQ(61, ticks); // the first tick past 967 ms
    animator.Unload();
}

TEST_F(VocalSceneTest, ASustainCountsOneTickPerSixteenthHoweverOftenTheMessageComes) {
    UseChart(vocaltest::VocalChart({{1000, 2000, 124}}));
    VocalGameScene* scene = Enter();
    PlayIntro(*scene);
    while (scene->GetSongTime() < 1000) {
        Frame(*scene);
    }
    const int32_t element = Utilities::InstrumentMerge(0, TWTypes::kVocals);
    scene->OnMsg(nullptr, TWTypes::kMsgGemHit, element);
    EXPECT_EQ(1125, scene->GetNextTickTime(0)); // the start and one sixteenth
    int32_t last = 0;
    while (scene->GetSongTime() < 2000) {
        Frame(*scene);
        for (int i = 0; i < 3; ++i) {
            scene->OnMsg(nullptr, TWTypes::kMsgSustainTick, element);
        }
        last = scene->GetSongTime();
    }
    // One tick for each sixteenth boundary passed: 1125, 1250, ... before the last time.
    const int32_t expected = (last - 1000 - 1) / 125;
    EXPECT_EQ(expected, scene->GetHitListener()->GetHitCount(TWTypes::kSustainTick));
}

TEST_F(VocalSceneTest, PitchLineContextMessagesAreTakenByTheVocalScene) {
    UseChart(vocaltest::VocalChart({{1000, 0, vocaltest::kClap}, {2000, 0, 124}}));
    VocalGameScene* scene = Enter();
    // The first element is a clap: the scene opened in the clap look.
    EXPECT_EQ(PitchLine::kClaps, scene->GetPitchLine().GetPitchLineContext());
    EXPECT_EQ(1, scene->OnMsg(nullptr, TWTypes::kMsgPitchLineContextChanged, 0));
    EXPECT_EQ(PitchLine::kCues, scene->GetPitchLine().GetPitchLineContext());
}

// A live band whose local singer can fail and be saved.
class SingerBand : public gameplaytest::FixedBand {
public:
    SingerBand() {
        localInstrument = TWTypes::kVocals;
        assigned[3] = true;
    }
    int32_t GetDifficultyLocal() const override { return TWTypes::kEasy; }
    bool IsFailedLocal() const override { return failed; }
    bool CanBeSavedLocal() const override { return failed; }
    bool failed = false;
};

TEST_F(VocalSceneTest, AFailedSingerTapsNothingUntilSavedAndThenPlaysOnlyWhatLies3500MsAhead) {
    SingerBand band;
    // Cues a second apart from 1 s to 12 s.
    std::vector<Gem> gems;
    for (int32_t t = 1000; t <= 12000; t += 1000) {
        gems.push_back({t, 0, 124});
    }
    UseChart(vocaltest::VocalChart(gems), TWTypes::kMultiplayerLive);
    VocalGameScene* scene = Enter();
    ASSERT_EQ(GameScene::kWaitingForBand, scene->GetGameState());
    scene->OnMsg(nullptr, TWTypes::kMsgGameStartV1, 100);
    PlayIntro(*scene);
    while (scene->GetSongTime() < 1500) {
        Frame(*scene);
    }
    VoiceElementsManager& elements = scene->GetElementsManager();
    ASSERT_EQ(12, elements.GetElementCount());
    band.failed = true;
    scene->OnFailed(TWTypes::kVocals);
    for (int32_t i = 0; i < elements.GetElementCount(); ++i) {
        EXPECT_EQ(VoiceElement::kHidden, elements.GetElement(i)->GetState()) << i;
    }
    // A tap on the next cue's band in its zone plays nothing.
    while (scene->GetSongTime() < 2000) {
        Frame(*scene);
    }
    const int32_t hitsBefore = scene->GetHitListener()->GetHitCount(TWTypes::kHitGem);
    scene->OnPenDown(nullptr, 0, 80, 445);
    scene->OnPenUp(nullptr, 0, 80, 445);
    EXPECT_EQ(hitsBefore, scene->GetHitListener()->GetHitCount(TWTypes::kHitGem));

    // Saved at about 2 s: what lies beyond the carpet's right edge 3500 ms later plays again.
    const int32_t savedAt = scene->GetSongTime();
    scene->OnSavior();
    band.failed = false;
    const int32_t edge = (savedAt + 3500) * 20 / 125 + VoiceElement::kVisibleAhead;
    for (int32_t i = 0; i < elements.GetElementCount(); ++i) {
        const VoiceElement& element = *elements.GetElement(i);
        const bool ahead = element.GetCarpetStart() > edge;
        EXPECT_EQ(ahead ? VoiceElement::kWaiting : VoiceElement::kHidden, element.GetState()) << i;
    }
    // The first of them is played by a tap in its zone.
    int32_t first = 0;
    while (first < 12 && elements.GetElement(first)->GetState() != VoiceElement::kWaiting) {
        ++first;
    }
    ASSERT_EQ(7, first); // the cue at 8 s
    while (elements.GetHitIndex() != first && scene->GetSongTime() < 14000) {
        Frame(*scene);
    }
    scene->OnPenDown(nullptr, 0, 80, 445);
    EXPECT_EQ(hitsBefore + 1, scene->GetHitListener()->GetHitCount(TWTypes::kHitGem));
}

// The program's manager factory: the game scenes of the gameplay library, stand-ins else.
class ProgramLikeFactory : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        BaseScene* scene = GameplayScenes::NewScene(order);
        return scene != nullptr ? scene : GameManagerFactory::NewScene(order);
    }
};

TEST_F(VocalSceneTest, TheVocalCommandOpensTheVocalSceneThroughTheTransitionsAndLeavesNothingHeld) {
    UseChart(vocaltest::VocalChart({{1000, 0, 124}, {2000, 0, 125}}));
    ProgramLikeFactory factory;
    GameManagerFactory* previous = GameManagerFactory::Install(&factory);
    BaseScene* scene = SceneFactory::CreateScene(CommandIds::cmdGotoVocalGameScene, &stack);
    auto* vocal = dynamic_cast<VocalGameScene*>(scene);
    ASSERT_NE(nullptr, vocal);
    EXPECT_EQ(81, scene->GetSceneId());
    EXPECT_EQ(PackageIds::kVocalScene, scene->GetPackageId());
    EXPECT_TRUE(scene->HasFlag(BaseScene::kGameScene));

    stack.Push(scene);
    transitions.EnqueueTransition(scene);
    for (int i = 0; i < 100 && scene->GetTransitionState() != BaseScene::kActiveState; ++i) {
        Tick();
    }
    ASSERT_EQ(BaseScene::kActiveState, scene->GetTransitionState());
    // The package's root is drawn by the game scene's renderer inside the scene's view.
    ASSERT_NE(nullptr, vocal->GetPackage());
    GameSceneRenderer* renderer = vocal->GameScene::GetView();
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ(renderer, vocal->GetRootComponent()->GetViewport());
    EXPECT_EQ(static_cast<BaseScene*>(vocal)->GetView(), renderer->GetViewport());
    EXPECT_EQ(2, vocal->GetElementsManager().GetElementCount());
    EXPECT_NE(nullptr, library->GetPreLoadedPackage(static_cast<PackageId>(PitchLine::kPackage)));

    // A menu replaces it: the scene is unloaded and its packages are given back.
    SceneOrder order;
    order.screen = SceneOrder::kOptionsMenu;
    order.packageId = PackageIds::kOptions;
    order.flags = BaseScene::kMenu;
    BaseScene* menu = new PackageScene(order);
    stack.Push(menu);
    transitions.EnqueueTransition(menu);
    for (int i = 0; i < 100 && menu->GetTransitionState() != BaseScene::kActiveState; ++i) {
        Tick();
    }
    ASSERT_EQ(BaseScene::kActiveState, menu->GetTransitionState());
    EXPECT_EQ(nullptr, vocal->GetPackage());
    for (uint32_t id : {packages::kVocalScene, packages::kPitchLine, packages::kVoiceCarpet,
                        packages::kVoiceElements}) {
        EXPECT_EQ(nullptr, library->GetPreLoadedPackage(static_cast<PackageId>(id)))
            << std::hex << id;
    }
    GameManagerFactory::Install(previous);
}

// The script: each frame, every element in its hit zone that is not played yet is tapped on
// its band (claps on a band of their own choice) through the scene's pen input; a held cue
// keeps its finger down until the carpet has passed its end, a tap is released on the next
// frame.
TEST_F(VocalSceneTest, ABuiltInSongPlayedByAScriptThatTapsEveryCueScoresEveryCue) {
    UseBuiltinSong(0, TWTypes::kEasy);
    VocalGameScene* scene = Enter();
    VoiceElementsManager& elements = scene->GetElementsManager();
    const int32_t count = elements.GetElementCount();
    ASSERT_GT(count, 10);
    const int16_t bandY[4] = {445, 383, 321, 259}; // tracks 124-127
    std::vector<bool> tapped(count, false);
    int32_t held = -1; // the element under the finger
    int32_t claps = 0;
    PlayIntro(*scene);
    for (int frame = 0; frame < 20000 && scene->GetGameState() == GameScene::kPlaying; ++frame) {
        Frame(*scene);
        if (held >= 0 && !elements.GetElement(held)->IsActive()) {
            scene->OnPenUp(nullptr, 0, 80, 0);
            held = -1;
        }
        const int32_t hit = elements.GetHitIndex();
        if (held == -1 && hit >= 0 && !tapped[hit] && elements.GetElement(hit)->IsPlayable()) {
            const int32_t track = elements.GetVoiceElementTargetTrack(hit);
            const int32_t band = track == vocaltest::kClap ? claps++ % 4 : track - 124;
            scene->OnPenDown(nullptr, 0, 80, bandY[band]);
            tapped[hit] = true;
            held = hit;
        }
    }
    EXPECT_EQ(GameScene::kSongOver, scene->GetGameState());
    const HitListener& hits = *scene->GetHitListener();
    EXPECT_EQ(count, hits.GetHitCount(TWTypes::kHitGem));
    EXPECT_EQ(0, hits.GetHitCount(TWTypes::kMissedGem));
    EXPECT_EQ(0, hits.GetHitCount(TWTypes::kEmptyTouch));
    EXPECT_EQ(count, hits.GetMaxConsecutiveHits());
    const TWScore& score = *session->Session().GetScore();
    EXPECT_EQ(100, score.GetGemSuccessPercent());
    EXPECT_GT(score.GetPoints(), 0);
    EXPECT_GT(hits.GetHitCount(TWTypes::kSustainTick), 0);
}

} // namespace
