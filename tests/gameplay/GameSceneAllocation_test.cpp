#include <gtest/gtest.h>

#include <vector>

#include "game/CommandIds.h"
#include "game/Utilities.h"
#include "gameplay/HitListener.h"
#include "tests/gameplay/CountingAllocator.h"
#include "tests/gameplay/GameSceneTestSupport.h"

// Every allocation of this program is counted while counting is on: the game scene allocates
// nothing from its initialisation to the end of a three-minute song, played with hits,
// misses, overdrive and a pause (the reload between the pause and the resume is the scene
// framework's, outside the count).
namespace {

using countingallocator::gAllocations;
using countingallocator::gCounting;

using gameplaytest::GameSceneRig;
using gameplaytest::HeadlessGameScene;

constexpr int32_t kTick = 16;
constexpr int32_t kGems = 360; // one a beat at 120 beats a minute: three minutes

// Plays on until the song time reaches `until` (or the song ends), hitting a gem, missing every
// tenth, and spending overdrive as soon as it can.
void Play(HeadlessGameScene& scene, int32_t until) {
    int32_t nextGem = 500;
    int32_t gem = 0;
    while (scene.GetSongTime() < until && scene.GetGameState() != GameScene::kSongOver) {
        scene.OnTime(0, kTick);
        if (scene.GetGameState() != GameScene::kPlaying || scene.GetSongTime() < nextGem) {
            continue;
        }
        const int32_t param = Utilities::InstrumentMerge(gem, TWTypes::kGuitar);
        if (gem % 10 == 9) {
            scene.OnMsg(nullptr, TWTypes::kMsgGemPassed, param);
            scene.GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kMissedGem);
        } else {
            scene.OnMsg(nullptr, TWTypes::kMsgGemHit, param);
            scene.GetHitListener()->Update(TWTypes::kGuitar, TWTypes::kHitGem);
        }
        if (gem % 40 == 0) {
            scene.OnMsg(nullptr, TWTypes::kMsgPhraseCompleted, 0);
        }
        scene.OnKeyUp(7);
        ++gem;
        nextGem += 500;
    }
}

TEST(GameSceneAllocation, NothingIsAllocatedFromInitialisationToTheEndOfTheSong) {
    GameSceneRig rig(TWTypes::kQuickPlay, kGems);
    HeadlessGameScene* scene = rig.NewScene();
    ASSERT_GT(scene->GetSongData().GetDuration(), 180000);
    scene->Load();
    scene->GetEntryPoints();
    scene->CreateView();

    gCounting = true;
    scene->Initialize();
    scene->OnInitialized();
    scene->ReceiveFocus();
    Play(*scene, 90000);
    scene->resumeTime = scene->GetSongTime();
    scene->OnCommand(CommandIds::cmdGotoPauseMenu);
    gCounting = false;
    const long beforePause = gAllocations;

    // The reload makes the intro animator and the streak meter again: the hook sees them.
    gCounting = true;
    scene->Unload();
    scene->Load();
    scene->GetEntryPoints();
    const long reload = gAllocations - beforePause;

    gAllocations = 0;
    scene->Initialize();
    scene->ReceiveFocus();
    Play(*scene, 1 << 30);
    gCounting = false;

    EXPECT_EQ(GameScene::kSongOver, scene->GetGameState());
    EXPECT_EQ(std::vector<int32_t>(
                  {CommandIds::cmdGotoPauseMenu, CommandIds::cmdGotoQuickPlayResultScreen}),
              rig.handler.Commands());
    EXPECT_GT(rig.session.Session().GetScore()->GetPoints(), 0);
    EXPECT_GT(scene->GetHitListener()->GetMaxOverdriveMultiplier(), 1);
    EXPECT_GT(reload, 0);
    EXPECT_EQ(0, beforePause);
    EXPECT_EQ(0, gAllocations);
}

} // namespace
