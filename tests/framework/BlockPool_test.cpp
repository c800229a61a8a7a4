#include "framework/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Blocks of every size class are distinct, writable over their whole size, reused once
// released, and sizes beyond the pool's come from the heap.
TEST(BlockPool, BlocksAreDistinctWritableAndReused) {
    for (const size_t size :
         {size_t{1}, size_t{16}, size_t{17}, size_t{100}, size_t{256}, size_t{257}, size_t{4000}}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        std::set<unsigned char*> seen;
        for (int i = 0; i < 5000; ++i) {
            auto* block = static_cast<unsigned char*>(BlockPool::AllocateFromPool(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(seen.insert(block).second);
            std::memset(block, i & 0xFF, size);
            blocks.push_back(block);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i][0], i & 0xFF);
            EXPECT_EQ(blocks[i][size - 1], i & 0xFF);
        }
        for (unsigned char* block : blocks) {
            BlockPool::ReleaseToPool(block, size);
        }
        if (size <= BlockPool::kMaxSize) {
            // The last released is the first given again.
            void* again = BlockPool::AllocateFromPool(size);
            EXPECT_EQ(again, blocks.back());
            BlockPool::ReleaseToPool(again, size);
        }
    }
    BlockPool::ReleaseToPool(nullptr, 16);
    BlockPool::Release(nullptr, 16);
}

// Each thread has its own lists: blocks made on one thread and released on another stay
// usable.
TEST(BlockPool, BlocksMayBeReleasedOnAnotherThread) {
    std::vector<void*> blocks;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i) {
            blocks.push_back(BlockPool::Allocate(48));
        }
    });
    maker.join();
    for (void* block : blocks) {
        std::memset(block, 0x5A, 48);
        BlockPool::Release(block, 48);
    }
    void* reused = BlockPool::Allocate(48);
    std::memset(reused, 0, 48);
    BlockPool::Release(reused, 48);
}

} // namespace
