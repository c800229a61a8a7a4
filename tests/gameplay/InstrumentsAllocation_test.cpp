#include <gtest/gtest.h>

#include "gameplay/HitListener.h"
#include "tests/gameplay/CountingAllocator.h"
#include "tests/gameplay/InstrumentsTestSupport.h"

// Every allocation of this program is counted while counting is on: the instrument scene
// allocates nothing while a built-in song plays to its end, with hits, held sustains, passed
// gems and wrong presses.
namespace {

using countingallocator::gAllocations;
using countingallocator::gCounting;

TEST(InstrumentsAllocation, NothingIsAllocatedWhileASongPlays) {
    // The hook is live: an allocation while counting is seen. The pointer goes through a
    // volatile so that an optimised build cannot leave out the allocation it never uses.
    gCounting = true;
    int* volatile probe = new int(1);
    delete probe;
    gCounting = false;
    ASSERT_EQ(gAllocations, 1);
    gAllocations = 0;

    instrumentstest::Rig rig(TWTypes::kGuitar, TWTypes::kHard);
    instrumentstest::TestScene* scene = rig.NewScene();
    scene->RunToPlay();
    // Wrong presses first (nothing is in reach yet), then the whole song played.
    gCounting = true;
    for (int32_t lane = 0; lane < 4; ++lane) {
        scene->OnKeyDown(instrumentstest::LaneKey(lane));
        scene->OnKeyUp(instrumentstest::LaneKey(lane));
    }
    instrumentstest::PlaySong(*scene, true);
    gCounting = false;
    EXPECT_EQ(scene->GetGameState(), GameScene::kSongOver);
    EXPECT_GT(scene->GetHitListener()->GetHitCount(TWTypes::kEmptyTouch), 0);
    EXPECT_EQ(gAllocations, 0);
}

} // namespace
