#include "game/ParticleGenerator.h"

#include <gtest/gtest.h>

#include "game/DataPool.h"

namespace {

TEST(DataPool, HandsOutInOrderThenCompactsTheUsedEntriesToTheFront) {
    DataPool<int> pool;
    pool.Initialize(3);
    int* a = pool.Acquire();
    int* b = pool.Acquire();
    int* c = pool.Acquire();
    ASSERT_NE(c, nullptr);
    pool.Release(b);
    // Compaction moves the third object to index 1 and hands out index 2: the second again.
    EXPECT_EQ(pool.Acquire(), b);
    EXPECT_EQ(pool.GetEntry(1), c);
    EXPECT_EQ(pool.GetNext(), 3);
    // Every entry in use: nothing more.
    EXPECT_EQ(pool.Acquire(), nullptr);

    pool.Release(a);
    pool.Release(b);
    pool.Release(c);
    pool.Release(c); // twice: nothing
    int other = 0;
    pool.Release(&other); // not of this pool: nothing
    // All free after being filled: compaction goes down to 0 and hands out index 0.
    int* first = pool.Acquire();
    EXPECT_EQ(first, pool.GetEntry(0));
    EXPECT_EQ(pool.GetNext(), 1);
}

TEST(DataPool, InitializeAgainMakesNewObjectsAndAnEmptyPoolGivesNothing) {
    DataPool<int> pool;
    EXPECT_EQ(pool.Acquire(), nullptr);
    pool.Initialize(2);
    *pool.Acquire() = 7;
    pool.Initialize(2);
    EXPECT_EQ(pool.GetNext(), 0);
    EXPECT_EQ(*pool.Acquire(), 0);
    pool.Initialize(0);
    EXPECT_EQ(pool.Acquire(), nullptr);
}

TEST(ParticleGenerator, PoolsByIdAndTheReservedIdHasNone) {
    EXPECT_EQ(ParticleGenerator::Get(), nullptr);
    {
        ParticleGenerator generator;
        EXPECT_EQ(ParticleGenerator::Get(), &generator);
        EXPECT_NE(dynamic_cast<SparkPhysicalParticleData*>(generator.GetPhysicalParticleData(0)),
                  nullptr);
        EXPECT_EQ(generator.GetPhysicalParticleData(1), nullptr);
        EXPECT_NE(dynamic_cast<FloatingPhysicalParticleData*>(generator.GetPhysicalParticleData(2)),
                  nullptr);
        EXPECT_NE(dynamic_cast<SpriteVisualParticleData*>(generator.GetVisualParticleData(0)),
                  nullptr);
        EXPECT_NE(
            dynamic_cast<IndexedSpriteVisualParticleData*>(generator.GetVisualParticleData(1)),
            nullptr);
        EXPECT_EQ(generator.GetVisualParticleData(5), nullptr);
        generator.FreePhysicalParticleData(nullptr, 1); // no pool: nothing

        // The particle pool holds 1250, then gives none.
        for (int i = 0; i < ParticleGenerator::kPoolCapacity; ++i) {
            ASSERT_NE(generator.GetParticle(), nullptr);
        }
        EXPECT_EQ(generator.GetParticle(), nullptr);
    }
    EXPECT_EQ(ParticleGenerator::Get(), nullptr);
}

} // namespace
