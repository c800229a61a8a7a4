#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "gameplay/HitListener.h"
#include "tests/gameplay/InstrumentsTestSupport.h"

// Every allocation of this program is counted while counting is on: the instrument scene
// allocates nothing while a built-in song plays to its end, with hits, held sustains, passed
// gems and wrong presses.
namespace {

bool gCounting = false;
long gAllocations = 0;

void* Allocate(std::size_t size) {
    if (gCounting) {
        ++gAllocations;
    }
    void* p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The song streams' buffers are taken with the no-throw form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting) {
        ++gAllocations;
    }
    return std::malloc(size > 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(InstrumentsAllocation, NothingIsAllocatedWhileASongPlays) {
    // The hook is live: an allocation while counting is seen.
    gCounting = true;
    delete new int(1);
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
