#include <gtest/gtest.h>

#include <vector>

#include "game/CommandIds.h"
#include "game/RecordingEventTracker.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/HitListener.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/TWScore.h"
#include "tests/gameplay/GameSceneTestSupport.h"

// The game scene run headless on a manual clock, without audio (the clock runs free): its
// states from the start to the results, the score it writes, pause and resume, the start
// countdown of a live band, and the messages it routes.
namespace {

using gameplaytest::FixedBand;
using gameplaytest::GameSceneRig;
using gameplaytest::HeadlessGameScene;

constexpr int32_t kTick = 16;

// Ticks until the state changes or `limit` ms pass; the states seen, in order.
void TickUntil(HeadlessGameScene& scene, int32_t limit, std::vector<int32_t>& states,
               GameScene::GameState until) {
    for (int32_t t = 0; t < limit && scene.GetGameState() != until; t += kTick) {
        scene.OnTime(t, kTick);
        if (states.empty() || states.back() != scene.GetGameState()) {
            states.push_back(scene.GetGameState());
        }
    }
}

// Ticks through the intro of an entered scene.
void ReachPlay(HeadlessGameScene& scene) {
    std::vector<int32_t> states;
    TickUntil(scene, 5000, states, GameScene::kPlaying);
}

TEST(GameScene, ASongPlaysThroughIntroAndPlayToItsResultsAndFillsTheScore) {
    GameSceneRig rig(TWTypes::kQuickPlay, 4);
    rig.settings.SetAudioLagDeltaMs(40);
    HeadlessGameScene* scene = rig.NewScene();
    ASSERT_EQ(2249, scene->GetSongData().GetDuration()); // the last gem ends at 2250 ms
    std::vector<int32_t> states{scene->GetGameState()};
    scene->Enter();
    EXPECT_EQ(40 - HeadlessGameScene::kIntroMs, scene->GetSongTime());
    EXPECT_TRUE(scene->IsPauseButtonShown());

    TickUntil(*scene, 5000, states, GameScene::kPlaying);
    // The tick that ends the intro puts the song time exactly on the audio lag.
    EXPECT_EQ(40, scene->GetSongTime());
    for (int32_t i = 0; i < 3; ++i) {
        scene->GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kHitGem);
    }
    scene->OnMsg(nullptr, TWTypes::kMsgGemPassed, Utilities::InstrumentMerge(4, TWTypes::kGuitar));
    scene->GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kMissedGem);
    TickUntil(*scene, 5000, states, GameScene::kSongOver);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 6}), states);
    EXPECT_EQ(75, scene->GetScoreBox().GetShownPoints());

    // The song end repeats every tick; the score is written and the results asked for once.
    for (int32_t i = 0; i < 5; ++i) {
        scene->OnTime(0, kTick);
    }
    EXPECT_EQ(std::vector<int32_t>{CommandIds::cmdGotoQuickPlayResultScreen},
              rig.handler.Commands());
    const TWScore& score = *rig.session.Session().GetScore();
    EXPECT_TRUE(score.IsSongSucceeded());
    EXPECT_EQ(75, score.GetPoints());
    EXPECT_EQ(3, score.GetMaxStreak());
    EXPECT_EQ(75, score.GetGemSuccessPercent());
    EXPECT_EQ(TWTypes::kEasy, score.GetDifficulty());
    EXPECT_EQ(100, score.GetSongDurationCompletePercent());
    EXPECT_FALSE(scene->IsPauseButtonShown());
}

TEST(GameScene, EachSessionKindAsksForItsResultsScreen) {
    struct Case {
        int32_t session;
        int32_t command;
    };
    const Case cases[] = {
        {TWTypes::kCircuit, CommandIds::cmdGotoCircuitResultScreen},
        {TWTypes::kQuickPlay, CommandIds::cmdGotoQuickPlayResultScreen},
        {TWTypes::kLeaderboard, CommandIds::cmdGotoQuickPlayResultScreen},
        {TWTypes::kOpenJam, CommandIds::cmdGotoMultiPlayersResultScreen},
        {TWTypes::kInvite, CommandIds::cmdGotoMultiPlayersResultScreen},
        {TWTypes::kPrivateParty, CommandIds::cmdGotoMultiPlayersResultScreen},
        {TWTypes::kMultiplayerLive, CommandIds::cmdGotoMultiplayerLiveResultScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        GameSceneRig rig(c.session, 1);
        FixedBand band;
        HeadlessGameScene* scene = rig.NewScene();
        scene->Enter();
        scene->OnBandFailed();
        EXPECT_EQ(GameScene::kSongOver, scene->GetGameState());
        EXPECT_FALSE(rig.session.Session().GetScore()->IsSongSucceeded());
        EXPECT_EQ(std::vector<int32_t>{c.command}, rig.handler.Commands());
    }
}

TEST(GameScene, TheStartOfASongIsLoggedWithModeSongInstrumentAndDifficulty) {
    RecordingEventTracker events;
    TarnwickEventsTracker::SetFrameworkTracker(&events);
    TarnwickEventsTracker tracker;
    {
        GameSceneRig rig(TWTypes::kCircuit, 1);
        rig.NewScene();
    }
    TarnwickEventsTracker::SetFrameworkTracker(nullptr);
    ASSERT_EQ((std::vector<int32_t>{141, 142, 143, 144}), events.GetEventIds());
    const String texts[] = {
        TarnwickEventsTracker::GetEventStartModeString(TarnwickEventsTracker::kSoloTourMode),
        String(GameSceneRig::kSong),
        TarnwickEventsTracker::GetEventInstrumentString(TWTypes::kGuitar),
        TarnwickEventsTracker::GetEventDifficultyString(TWTypes::kEasy)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(15, events.GetEvents()[i].key1);
        EXPECT_TRUE(texts[i] == events.GetEvents()[i].value1) << i;
        EXPECT_EQ(-1, events.GetEvents()[i].key2);
    }
}

TEST(GameScene, TheResultsWaitUntilTheSceneIsReady) {
    GameSceneRig rig(TWTypes::kQuickPlay, 1);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    scene->SetTransitionState(0); // a transition still runs
    scene->OnSongOver(true);
    EXPECT_TRUE(rig.handler.Commands().empty());
    scene->SetTransitionState(BaseScene::kActiveState);
    scene->OnSongOver(true);
    EXPECT_EQ(std::vector<int32_t>{CommandIds::cmdGotoQuickPlayResultScreen},
              rig.handler.Commands());
}

// The way back from the pause menu: paused (8), unloaded, reloaded, initialised at the resume
// point 3000 ms before the resume time, ready to resume (2), the resume intro (7); a resume
// time below 3000 ms starts the song again (1, then the normal intro 3).
TEST(GameScene, PauseResumesThreeSecondsBeforeTheResumeTimeOrFromTheStart) {
    GameSceneRig rig(TWTypes::kQuickPlay, 40);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    ReachPlay(*scene);
    for (int32_t t = 0; t < 8000; t += kTick) {
        scene->OnTime(t, kTick);
    }
    const int32_t before = scene->GetSongTime();
    scene->OnCommand(CommandIds::cmdGotoPauseMenu);
    EXPECT_EQ(before, scene->pausedAt); // the lanes were brought up to date first
    EXPECT_EQ(before, scene->GetPauseTime());
    EXPECT_EQ(std::vector<int32_t>{CommandIds::cmdGotoPauseMenu}, rig.handler.Commands());
    std::vector<int32_t> states = {scene->GetGameState()};
    scene->Unload();

    struct Case {
        int32_t resumeTime;
        int32_t resumePoint;
    };
    const Case cases[] = {{7500, 4500}, {2999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resumeTime);
        if (scene->GetGameState() != GameScene::kPaused) {
            scene->Pause();
            scene->Unload();
        }
        scene->resumeTime = c.resumeTime;
        scene->Load();
        EXPECT_EQ(GameScene::kReloading, scene->GetGameState());
        EXPECT_EQ(c.resumePoint, scene->GetResumePoint());
        EXPECT_TRUE(scene->IsLoaded());
        scene->GetEntryPoints();
        scene->Initialize();
        states.push_back(scene->GetGameState());
        if (c.resumePoint > 0) {
            EXPECT_EQ(c.resumePoint - HeadlessGameScene::kIntroMs, scene->GetSongTime());
            EXPECT_EQ(scene->GetSongTime(), scene->GetResumeSongTime());
        }
        scene->ReceiveFocus();
        states.push_back(scene->GetGameState());
    }
    EXPECT_EQ((std::vector<int32_t>{8, 2, 7, 1, 3}), states);
}

// Reloaded (9) after the pause, the scene resumes (2, 7), then plays (4) with the music
// fading in by a tenth of its volume, the steps more than 150 ms apart.
TEST(GameScene, AfterTheResumeIntroTheMusicFadesInByATenthEvery150Ms) {
    GameSceneRig rig(TWTypes::kQuickPlay, 40);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    ReachPlay(*scene);
    scene->resumeTime = 9000;
    scene->Pause();
    scene->Unload();
    std::vector<int32_t> states = {scene->GetGameState()};
    scene->Load();
    states.push_back(scene->GetGameState());
    scene->GetEntryPoints();
    scene->Initialize();
    states.push_back(scene->GetGameState());
    scene->ReceiveFocus();
    TickUntil(*scene, 5000, states, GameScene::kPlaying);
    EXPECT_EQ((std::vector<int32_t>{8, 9, 2, 7, 4}), states);
    EXPECT_EQ(0, scene->GetFadeVolume());

    constexpr int32_t kFadeTick = 40;
    std::vector<int32_t> volumes;
    std::vector<int32_t> times;
    for (int32_t t = 0; t < 3000; t += kFadeTick) {
        const int32_t volume = scene->GetFadeVolume();
        scene->OnTime(t, kFadeTick);
        if (scene->GetFadeVolume() != volume) {
            volumes.push_back(scene->GetFadeVolume());
            times.push_back(t);
        }
    }
    EXPECT_EQ((std::vector<int32_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 255}), volumes);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GT(times[i] - times[i - 1], 150);
        EXPECT_LE(times[i] - times[i - 1], 150 + kFadeTick);
    }
}

TEST(GameScene, WithNothingLeftToPlayAResumeEndsTheSongAtOnce) {
    GameSceneRig rig(TWTypes::kQuickPlay, 4);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    ReachPlay(*scene);
    scene->Suspend();
    scene->pausable = false;
    scene->Unload();
    scene->Load();
    scene->GetEntryPoints();
    scene->Initialize();
    EXPECT_EQ(GameScene::kSongOver, scene->GetGameState());
    EXPECT_TRUE(rig.session.Session().GetScore()->IsSongSucceeded());
    EXPECT_EQ((std::vector<int32_t>{CommandIds::cmdGotoQuickPlayResultScreen}),
              rig.handler.Commands());
}

// A live band waits in state 0 for the start countdown; a tick that overshoots it is carried
// into the song time.
TEST(GameScene, ALiveBandStartsWhenTheCountdownRunsOutCarryingTheOvershoot) {
    GameSceneRig rig(TWTypes::kMultiplayerLive, 4);
    FixedBand band;
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    ASSERT_EQ(GameScene::kWaitingForBand, scene->GetGameState());
    EXPECT_FALSE(scene->IsPauseButtonShown());
    const int32_t start = scene->GetSongTime();
    scene->OnTime(0, 130); // no countdown yet: nothing moves
    EXPECT_EQ(start, scene->GetSongTime());
    scene->OnMsg(nullptr, TWTypes::kMsgGameStartV2, 100);
    scene->OnTime(0, 130);
    EXPECT_EQ(GameScene::kIntro, scene->GetGameState());
    // 30 ms lower for the overshoot, then the intro's own tick of 130 ms.
    EXPECT_EQ(start - 30 + 130, scene->GetSongTime());
    EXPECT_EQ(0, scene->GetCountdown());
}

// The countdown comes from a peer: beyond 10 s (or below 0) it is held to 0-10 s.
TEST(GameScene, APeersCountdownIsHeldToTenSeconds) {
    const int32_t cases[][2] = {{25000, 10000}, {-40, 0}, {7000, 7000}};
    for (const auto& c : cases) {
        GameSceneRig rig(TWTypes::kMultiplayerLive, 4);
        FixedBand band;
        HeadlessGameScene* scene = rig.NewScene();
        scene->Enter();
        scene->OnMsg(nullptr, TWTypes::kMsgGameStartV1, c[0]);
        EXPECT_EQ(c[1], scene->GetCountdown()) << c[0];
    }
}

// A band of four in which players 2 and 3 left: at the end each is given, in the live
// session's slot where the band's results read it, the band's points and its own share of its
// notes; a player whose chart had no notes gets 0 %.
class BandWithLeavers : public FixedBand {
public:
    bool Exists(int32_t player) const override { return player >= 0 && player < 4; }
    bool IsConnected(int32_t player) const override { return player < 2; }
    int32_t GetPlayerIdLocal() const override { return 0; }
    int32_t GetNoteHitCount(int32_t player) const override { return player == 2 ? 30 : 7; }
    int32_t GetSongNoteCount(int32_t player) const override { return player == 2 ? 40 : 0; }
    int32_t GetNoteStreakMax(int32_t player) const override { return player * 10; }
};

TEST(GameScene, PlayersWhoLeftTheBandAreScoredAtTheEndWithoutDividingByZero) {
    GameSceneRig rig(TWTypes::kMultiplayerLive, 4);
    BandWithLeavers band;
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    scene->OnMsg(nullptr, TWTypes::kMsgGameStartV1, 16);
    std::vector<int32_t> states{scene->GetGameState()};
    TickUntil(*scene, 10000, states, GameScene::kSongOver);
    EXPECT_EQ((std::vector<int32_t>{0, 3, 4, 6}), states);
    struct Case {
        int32_t player;
        int32_t percent;
        int32_t streak;
    };
    auto& live = static_cast<MultiplayerLiveSession&>(rig.session.Session());
    for (const Case& c : {Case{2, 75, 20}, Case{3, 0, 30}}) {
        const TWScore& left = *live.GetScore(c.player);
        EXPECT_EQ(rig.session.Session().GetScore()->GetPoints(), left.GetPoints()) << c.player;
        EXPECT_EQ(c.percent, left.GetGemSuccessPercent()) << c.player;
        EXPECT_EQ(c.streak, left.GetMaxStreak()) << c.player;
        EXPECT_FALSE(left.IsSongSucceeded());
        EXPECT_EQ(100, left.GetSongDurationCompletePercent());
    }
    // Player 1 is still connected: the band's results wait for its score, then open once.
    for (int32_t t = 0; t < 4; ++t) {
        scene->OnTime(10000 + t * kTick, kTick);
    }
    EXPECT_TRUE(rig.handler.Commands().empty());
    live.GetScore(1)->SetPoints(900);
    for (int32_t t = 0; t < 4; ++t) {
        scene->OnTime(20000 + t * kTick, kTick);
    }
    EXPECT_FALSE(rig.session.Session().GetScore()->IsFlawlessTeamworkAttained());
    EXPECT_EQ(std::vector<int32_t>{CommandIds::cmdGotoMultiplayerLiveResultScreen},
              rig.handler.Commands());
}

// The band fails mid-song after players 2 and 3 left, player 3 having sent its score first:
// player 2 is given this device's completion of the song, not an empty score's 0 %, player 3
// keeps the score it sent, and the band's completion is how far this device got.
TEST(GameScene, ABandFailingMidSongGivesALeaverTheSongsCompletionAndKeepsAScoreItSent) {
    GameSceneRig rig(TWTypes::kMultiplayerLive, 40);
    BandWithLeavers band;
    auto& live = static_cast<MultiplayerLiveSession&>(rig.session.Session());
    TWScore sent;
    sent.SetPoints(4321);
    sent.SetSongDurationCompletePercent(12);
    live.GetScore(3)->Assign(sent);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    scene->OnMsg(nullptr, TWTypes::kMsgGameStartV1, 16);
    ReachPlay(*scene);
    ASSERT_EQ(GameScene::kPlaying, scene->GetGameState());
    for (int32_t t = 0; t < 6000; t += kTick) {
        scene->OnTime(t, kTick);
    }
    scene->OnBandFailed();
    ASSERT_EQ(GameScene::kSongOver, scene->GetGameState());
    const int32_t duration = scene->GetSongData().GetDuration();
    const int32_t completion = scene->GetSongTime() * 100 / duration;
    ASSERT_GT(completion, 20);
    ASSERT_LT(completion, 50);
    const TWScore& own = *live.GetScore();
    EXPECT_FALSE(own.IsSongSucceeded());
    EXPECT_EQ(completion, own.GetSongDurationCompletePercent());
    const TWScore& left = *live.GetScore(2);
    EXPECT_FALSE(left.IsSongSucceeded());
    EXPECT_EQ(own.GetPoints(), left.GetPoints());
    EXPECT_EQ(completion, left.GetSongDurationCompletePercent());
    EXPECT_EQ(4321, live.GetScore(3)->GetPoints());
    EXPECT_EQ(12, live.GetScore(3)->GetSongDurationCompletePercent());
    EXPECT_EQ(completion, live.GetBandCompletePercent());
}

// A band of two, both still playing at the end; this device plays the easy chart.
class WholeBandOfTwo : public FixedBand {
public:
    bool Exists(int32_t player) const override { return player == 0 || player == 1; }
    bool IsConnected(int32_t player) const override { return Exists(player); }
    int32_t GetDifficultyLocal() const override { return TWTypes::kEasy; }
};

// The band's flawless teamwork is read from the scores in the live session: this device hit
// every gem, and the bandmate's score, as it arrived, decides.
TEST(GameScene, FlawlessTeamworkComesFromEveryBandmatesScoreInTheSession) {
    for (const int32_t bandmate : {100, 99}) {
        SCOPED_TRACE(bandmate);
        GameSceneRig rig(TWTypes::kMultiplayerLive, 4);
        WholeBandOfTwo band;
        auto& live = static_cast<MultiplayerLiveSession&>(rig.session.Session());
        HeadlessGameScene* scene = rig.NewScene();
        scene->Enter();
        scene->OnMsg(nullptr, TWTypes::kMsgGameStartV1, 16);
        ReachPlay(*scene);
        for (int32_t i = 0; i < 4; ++i) {
            scene->GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kHitGem);
        }
        std::vector<int32_t> states;
        TickUntil(*scene, 10000, states, GameScene::kSongOver);
        ASSERT_EQ(GameScene::kSongOver, scene->GetGameState());
        EXPECT_EQ(100, live.GetScore()->GetGemSuccessPercent());
        live.GetScore(1)->SetPoints(900);
        live.GetScore(1)->SetGemSuccessPercent(bandmate);
        for (int32_t t = 0; t < 4; ++t) {
            scene->OnTime(20000 + t * kTick, kTick);
        }
        ASSERT_EQ(std::vector<int32_t>{CommandIds::cmdGotoMultiplayerLiveResultScreen},
                  rig.handler.Commands());
        EXPECT_EQ(bandmate == 100, live.GetScore()->IsFlawlessTeamworkAttained());
    }
}

TEST(GameScene, OverdriveIsSpentByTheKeysOnlyWhilePlaying) {
    GameSceneRig rig(TWTypes::kQuickPlay, 40);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    for (int32_t i = 0; i < 2; ++i) {
        scene->OnMsg(nullptr, TWTypes::kMsgPhraseCompleted, 0);
    }
    ASSERT_TRUE(scene->CanUseEnergy());
    scene->OnTime(0, kTick);
    ASSERT_EQ(GameScene::kIntro, scene->GetGameState());
    scene->OnKeyUp(7);
    EXPECT_FALSE(scene->GetOverdriveMeter().IsActivated());
    ReachPlay(*scene);
    EXPECT_FALSE(scene->OnPenDown(nullptr, 0, 700, 0)); // key 7 pressed by a touch
    scene->OnPenUp(nullptr, 0, 0, 0);
    EXPECT_TRUE(scene->GetOverdriveMeter().IsActivated());
    EXPECT_EQ(2, scene->GetHitListener()->GetOverdriveMultiplier());
}

TEST(GameScene, AMutedMusicVolumeTurnsTheSynchronisationOff) {
    for (int16_t volume : {0, 200}) {
        GameSceneRig rig(TWTypes::kQuickPlay, 4);
        rig.settings.SetMusicVolume(volume);
        HeadlessGameScene* scene = rig.NewScene();
        scene->Enter();
        EXPECT_EQ(volume != 0, scene->GetSongClock().IsSyncEnabled()) << volume;
        std::vector<int32_t> states;
        TickUntil(*scene, 5000, states, GameScene::kPlaying);
        EXPECT_EQ(volume, scene->GetFadeVolume());
    }
}

TEST(GameScene, MissesMuteThePartTrackAndAHitBringsItBack) {
    GameSceneRig rig(TWTypes::kQuickPlay, 4);
    HeadlessGameScene* scene = rig.NewScene();
    scene->Enter();
    const int32_t gem = Utilities::InstrumentMerge(0, TWTypes::kGuitar);
    for (int32_t miss : {TWTypes::kMsgWrongTap, TWTypes::kMsgGemPassed}) {
        scene->OnMsg(nullptr, miss, gem);
        EXPECT_FALSE(scene->IsPartAudible());
        scene->OnMsg(nullptr, TWTypes::kMsgGemHit, gem);
        EXPECT_TRUE(scene->IsPartAudible());
    }
    // Only the wrong tap is a scored miss here (a passed gem is scored by the lanes).
    EXPECT_EQ(1, scene->GetHitListener()->GetHitCount(TWTypes::kEmptyTouch));
}

} // namespace
