/*
 * Drives effects, renderers and ParticleSystem by hand, with no application loop. The fixture
 * takes particles from its ParticleGenerator pool, gives each the controller's physical data and
 * the renderer's visual data, and builds ParticleEffectParameters records over all of them for
 * direct Simulate and Draw calls. The number of random draws an emission makes is checked by
 * replaying: keep the seed, make the expected draws from it, and compare with the seed the
 * emission left. System tests set one shared SparkEffect through Configure, then feed OnTime
 * ticks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/VnMath.h"
#include "game/ParticleGenerator.h"
#include "gameplay/particles/ConeEffect.h"
#include "gameplay/particles/FloatingEffect.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "graphics/Viewport.h"

// Particle systems, effects and renderers on the application's pools, with seeded draws
// from the framework's shared generator and hand-driven ticks.
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override { VnMath::Seed(1234); }

    // A particle with pooled data of the controller's and renderer's kinds.
    Particle& Emitted(ParticleController& controller, ParticleRenderer& renderer) {
        // The data is attached before Emit, which fills it in; every particle is kept so later
        // records cover it.
        Particle* particle = mGenerator.GetParticle();
        particle->physical = controller.CreatePhysicalParticleData();
        particle->visual = renderer.CreateVisualParticleData();
        controller.Emit(*particle);
        renderer.Emit(*particle);
        mParticles.push_back(particle);
        return *particle;
    }
    // The record points into the vector's storage, so it is only good until mParticles next grows
    // or is cleared.
    ParticleEffectParameters Tick(int32_t delta) {
        ParticleEffectParameters record;
        record.particles = mParticles.data();
        record.count = static_cast<int32_t>(mParticles.size());
        record.delta = delta;
        return record;
    }
    static Sprite& SpriteOf(Particle& particle) {
        return static_cast<SpriteVisualParticleData*>(particle.visual)->sprite;
    }

    // The viewport outlives the pools: a viewport deletes the children still attached.
    Viewport mViewport;
    ParticleGenerator mGenerator;
    std::vector<Particle*> mParticles;
};

TEST_F(ParticlesTest, StraightSparkDrawsOnlyItsSpeedAndPeaksAtOneSecond) {
    SparkEffect sparks;
    sparks.SetSourcePosition({100, 300, 0});
    sparks.SetInitialDirection({0, -5, 0});
    sparks.SetParticleSpeed(50, 150);
    sparks.SetMaxLifeTime(3000);
    SpriteRenderer renderer(&mViewport, nullptr);

    // One draw from the current seed shows where a single draw leaves it; after rewinding, the
    // emission must land on the same seed, so a straight spark draws its speed and nothing else.
    const int32_t seed = VnMath::GetSeed();
    VnMath::Random(50, 150);
    const int32_t afterOneDraw = VnMath::GetSeed();
    VnMath::Seed(seed);
    Particle& spark = Emitted(sparks, renderer);
    EXPECT_EQ(VnMath::GetSeed(), afterOneDraw);
    // The source position is kept as set, and the direction {0, -5, 0} is stored at unit length.
    auto& data = *static_cast<SparkPhysicalParticleData*>(spark.physical);
    EXPECT_EQ(data.position, (ParticleVector{100, 300, 0}));
    EXPECT_EQ(data.direction, (ParticleVector{0, -1, 0}));

    // Upwards at 0.1 pixel per ms under gravity 0.0001: rising until 1000 ms, then falling.
    sparks.SetParticleSpeed(100, 100);
    // Emitting the same particle again restarts it at the now fixed speed of 100; negative y is
    // upwards.
    sparks.Emit(spark);
    float previous = data.position.y;
    for (int32_t age = 10; age <= 2000; age += 10) {
        ParticleEffectParameters record = Tick(10);
        sparks.Simulate(record);
        // The vertical velocity is -0.1 + 0.0001 * age, zero at 1000 ms, so the step ending there
        // goes unchecked: y falls before it and rises after.
        if (age <= 990) {
            EXPECT_LT(data.position.y, previous) << age;
        } else if (age >= 1010) {
            EXPECT_GT(data.position.y, previous) << age;
        }
        previous = data.position.y;
    }
    EXPECT_FALSE(data.dead);
}

TEST_F(ParticlesTest, VelocityThroughZeroKeepsTheDirectionAndStandsStill) {
    SparkEffect sparks;
    sparks.SetMaxLifeTime(100000);
    SpriteRenderer renderer(&mViewport, nullptr);
    Particle& spark = Emitted(sparks, renderer);
    auto& data = *static_cast<SparkPhysicalParticleData*>(spark.physical);
    data.position = {5, 5, 0};
    data.direction = {0, -1, 0};
    data.age = 990;
    // The 0.1 upwards cancels the 0.0001 * 1000 that gravity gives by age 1000, which this 10 ms
    // tick reaches from 990, so the net velocity is zero.
    data.emissionVelocity = {0, -(0.0001f * 1000.0f), 0};
    ParticleEffectParameters record = Tick(10);
    sparks.Simulate(record);
    // With no velocity the spark stays put and keeps its last direction rather than taking one
    // from a zero vector.
    EXPECT_EQ(data.position, (ParticleVector{5, 5, 0}));
    EXPECT_EQ(data.direction, (ParticleVector{0, -1, 0}));
}

TEST_F(ParticlesTest, ConeAnglesAndRadiusAreDrawnInOrderAndStayInsideTheCone) {
    ExplosionEffect explosion;
    explosion.SetSourcePosition({0, 0, 0});
    explosion.SetInitialDirection({0, -1, 0});
    explosion.SetOpeningAngle(0.5f);
    explosion.SetEmissionRadius(3);
    explosion.SetParticleSpeed(100, 200);
    explosion.SetMaxLifeTime(500);
    SpriteRenderer renderer(&mViewport, nullptr);
    for (int i = 0; i < 20; ++i) {
        const int32_t seed = VnMath::GetSeed();
        Particle& p = Emitted(explosion, renderer);
        const auto& data = *static_cast<SparkPhysicalParticleData*>(p.physical);
        // Seven draws: three offsets, three angles, the speed.
        const int32_t after = VnMath::GetSeed();
        // Seven plain draws from the rewound seed must land where the emission left it, so the
        // emission drew exactly seven times.
        VnMath::Seed(seed);
        for (int d = 0; d < 7; ++d) {
            VnMath::Rand(false);
        }
        EXPECT_EQ(VnMath::GetSeed(), after);
        EXPECT_LE(std::fabs(data.position.x), 3.0f);
        EXPECT_LE(std::fabs(data.position.z), 3.0f);
        EXPECT_NEAR(data.direction.LengthSquared(), 1.0f, 1e-4f);
        // Within the cone: at most the three half-angles away from straight up.
        EXPECT_LT(data.direction.y, -std::cos(0.25f * std::sqrt(3.0f)) + 1e-3f);
        EXPECT_GE(data.speed, 100 * 66.0f / 65536.0f);
        EXPECT_LE(data.speed, 200 * 66.0f / 65536.0f);
    }
    EXPECT_FLOAT_EQ(explosion.GetGravity().y, 0.00079345703125f);
}

TEST_F(ParticlesTest, FloatingParticleWobblesAndSweeps) {
    FloatingEffect floating;
    floating.SetSourcePosition({70, 200, 0});
    floating.SetPeriod(2, 2);
    floating.SetAmplitude(10, 10);
    floating.SetDistance(320, 320);
    floating.SetMaxLifeTime(800);
    SpriteRenderer renderer(&mViewport, nullptr);
    Particle& p = Emitted(floating, renderer);
    const auto& data = *static_cast<FloatingPhysicalParticleData*>(p.physical);
    EXPECT_EQ(data.position.x, 70);
    // The rows follow x = 320 * age / 800 and y = 200 + 10 * sin(2π * 2 * age / 800): at 100 ms x
    // is 40 and the sine is 1, giving 210; at 400 and 800 the sine is 0; at 900 x has passed the
    // sweep to 360, the sine is 1 again, and the particle, older than its 800 ms, is dead.
    struct Row {
        int32_t age;
        float x, y;
        bool dead;
    } rows[] = {{100, 40, 210, false},
                {400, 160, 200, false},
                {800, 320, 200, false},
                {900, 360, 210, true}};
    int32_t age = 0;
    for (const Row& row : rows) {
        ParticleEffectParameters record = Tick(row.age - age);
        age = row.age;
        floating.Simulate(record);
        EXPECT_NEAR(data.position.x, row.x, 1e-3f) << row.age;
        EXPECT_NEAR(data.position.y, row.y, 1e-3f) << row.age;
        EXPECT_EQ(data.dead, row.dead) << row.age;
    }
    // Dead: no longer simulated.
    ParticleEffectParameters record = Tick(100);
    floating.Simulate(record);
    EXPECT_EQ(data.age, 900);
}

TEST_F(ParticlesTest, FloatingWithNoLifeTimeEndsOnItsFirstTick) {
    FloatingEffect floating;
    floating.SetAmplitude(10, 10);
    floating.SetDistance(50, 50);
    SpriteRenderer renderer(&mViewport, nullptr);
    Particle& p = Emitted(floating, renderer);
    ParticleEffectParameters record = Tick(15);
    floating.Simulate(record);
    // With no lifetime the first tick kills it; y must stay finite and x goes straight to the
    // whole distance of 50.
    EXPECT_TRUE(p.physical->dead);
    EXPECT_TRUE(std::isfinite(p.physical->position.y));
    EXPECT_EQ(p.physical->position.x, 50);
}

TEST_F(ParticlesTest, FadingRendererStartsWithinItsRangeAndFadesFasterEachTick) {
    SparkEffect sparks;
    sparks.SetMaxLifeTime(10000);
    FadingSpriteRenderer fading(&mViewport, nullptr);
    fading.SetStartingOpacity(85, 100);
    for (int i = 0; i < 30; ++i) {
        // 85 and 100 map to 216 and 255, so the starting opacity is drawn from that span of the 0
        // to 255 range.
        const int16_t start = SpriteOf(Emitted(sparks, fading)).GetOpacity();
        EXPECT_GE(start, 216);
        EXPECT_LE(start, 255);
    }
    mParticles.clear();

    // From age 700 the expected opacity drops by 5, 20, 35, 50, 65 and 80 on the six 15 ms ticks,
    // each drop 15 more than the last, reaching 0; a fade end of -1 keeps 255.
    struct Case {
        int32_t fadeEnd;
        std::vector<int16_t> expected;
    } cases[] = {{1000, {250, 230, 195, 145, 80, 0}}, {-1, {255, 255, 255, 255, 255, 255}}};
    for (const Case& c : cases) {
        mParticles.clear();
        fading.SetStartingOpacity(100, 100);
        fading.SetFading(700, c.fadeEnd);
        Particle& p = Emitted(sparks, fading);
        const int32_t ages[] = {705, 720, 735, 750, 765, 780};
        for (size_t i = 0; i < 6; ++i) {
            p.physical->age = ages[i];
            ParticleEffectParameters record = Tick(15);
            fading.Draw(record);
            EXPECT_EQ(SpriteOf(p).GetOpacity(), c.expected[i]) << ages[i];
        }
    }
}

TEST_F(ParticlesTest, RendererPlacesLiveSpritesAndHidesDeadOnes) {
    SparkEffect sparks;
    sparks.SetSourcePosition({10.7f, 20.2f, 0});
    sparks.SetMaxLifeTime(10000);
    SpriteRenderer renderer(&mViewport, nullptr);
    Particle& p = Emitted(sparks, renderer);
    Sprite& sprite = SpriteOf(p);
    EXPECT_EQ(sprite.GetViewport(), &mViewport);
    EXPECT_TRUE(sprite.IsVisible());
    renderer.SetOpacity(100);
    ParticleEffectParameters record = Tick(15);
    renderer.Draw(record);
    // The sprite takes the position cut to whole pixels: 10.7 gives 10, 20.2 gives 20.
    EXPECT_EQ(sprite.GetLeft(), 10);
    EXPECT_EQ(sprite.GetTop(), 20);
    EXPECT_EQ(sprite.GetOpacity(), 100);
    // A dead particle's sprite is hidden but stays on the viewport until its visual data is freed,
    // which detaches it and clears the pointer.
    p.physical->dead = true;
    renderer.Draw(record);
    EXPECT_FALSE(sprite.IsVisible());
    EXPECT_EQ(sprite.GetViewport(), &mViewport);
    renderer.FreeVisualParticleData(p);
    EXPECT_EQ(sprite.GetViewport(), nullptr);
    EXPECT_EQ(p.visual, nullptr);
}

// A system of sparks that never die unless marked.
class ParticleSystemTest : public ParticlesTest {
protected:
    // Sets the shared mSparks before each system is built from it; the huge lifetime means
    // particles die only when a test marks them.
    void Configure(int32_t maximum, int32_t count, int32_t interval) {
        mSparks.SetMaxParticles(maximum);
        mSparks.SetEmissionCount(count);
        mSparks.SetEmissionTimeInterval(interval);
        mSparks.SetMaxLifeTime(1000000);
        mSparks.SetInitialDirection({0, -1, 0});
        mSparks.SetParticleSpeed(100, 100);
    }
    SparkEffect mSparks;
    SpriteRenderer mRenderer{&mViewport, nullptr};
};

TEST_F(ParticleSystemTest, EmissionFollowsTheInterval) {
    struct Case {
        int32_t interval;
        int32_t tick;
        int32_t ticks;
        int32_t expectedCount;
    } cases[] = {{0, 15, 20, 0}, {6, 15, 5, 10}, {40, 15, 6, 4}};
    // Interval 0 never emits. A 15 ms tick spans two 6 ms intervals, yet each of the 5 ticks emits
    // once: 5 * 2 = 10. The 90 ms of six ticks passes two 40 ms intervals: 2 * 2 = 4.
    for (const Case& c : cases) {
        Configure(100, 2, c.interval);
        ParticleSystem system(&mSparks, &mRenderer);
        system.Start();
        for (int32_t i = 1; i <= c.ticks; ++i) {
            system.OnTime(i * c.tick, c.tick);
        }
        EXPECT_EQ(system.GetCount(), c.expectedCount) << c.interval;
    }
}

TEST_F(ParticleSystemTest, FullArrayRefillsOnlyTheDeadAndAMovedDeadParticleWaits) {
    Configure(4, 4, 1);
    ParticleSystem system(&mSparks, &mRenderer);
    system.Start();
    // Four per emission fill all four slots on the first tick; the second finds no room and keeps
    // the same particles.
    system.OnTime(10, 10);
    ASSERT_EQ(system.GetCount(), 4);
    Particle* first[4];
    for (int i = 0; i < 4; ++i) {
        first[i] = system.GetParticle(i);
    }
    system.OnTime(20, 10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(system.GetParticle(i), first[i]);
    }
    // Slots 1 and 3 die: the walk releases slot 1, moves the dead slot 3 into it without
    // looking at it again, and one new particle fills the array.
    first[1]->physical->dead = true;
    first[3]->physical->dead = true;
    // One slot released and one new particle keep the count at 4, the dead first[3] now counted in
    // slot 1.
    system.OnTime(30, 10);
    EXPECT_EQ(system.GetCount(), 4);
    EXPECT_EQ(system.GetParticle(1), first[3]);
    EXPECT_TRUE(system.GetParticle(1)->physical->dead);
    EXPECT_EQ(system.GetParticle(0), first[0]);
    EXPECT_EQ(system.GetParticle(2), first[2]);
    EXPECT_FALSE(system.GetParticle(3)->physical->dead);
    // The next compacting emission releases it.
    system.OnTime(40, 10);
    EXPECT_FALSE(system.GetParticle(1)->physical->dead);
}

TEST_F(ParticleSystemTest, PauseFreezesAndStopStartsAfresh) {
    Configure(10, 1, 1);
    ParticleSystem system(&mSparks, &mRenderer);
    system.Start();
    system.OnTime(10, 10);
    system.OnTime(20, 10);
    Particle* p = system.GetParticle(0);
    Sprite& sprite = SpriteOf(*p);
    // While paused, ticks neither move nor emit, so the count stays at 2 and the sprites stay
    // shown.
    system.PauseSimulation();
    const ParticleVector frozen = p->physical->position;
    system.OnTime(30, 10);
    system.OnTime(40, 10);
    EXPECT_EQ(p->physical->position, frozen);
    EXPECT_EQ(system.GetCount(), 2);
    EXPECT_TRUE(sprite.IsVisible());
    system.Resume();
    system.OnTime(50, 10);
    EXPECT_NE(p->physical->position, frozen);

    // Stop frees the visual data, taking the sprite off the viewport, and resets the elapsed time.
    system.Stop();
    EXPECT_EQ(system.GetCount(), 0);
    EXPECT_EQ(system.GetElapsed(), 0);
    EXPECT_EQ(sprite.GetViewport(), nullptr);
    // Elapsed sums the deltas since Start, so it is 10, not the 60 passed in.
    system.Start();
    system.OnTime(60, 10);
    EXPECT_EQ(system.GetCount(), 1);
    EXPECT_EQ(system.GetElapsed(), 10);
}

// Pools run dry, an id without a pool, a maximum raised after construction.
TEST_F(ParticleSystemTest, EmissionStopsWhenNothingCanBeHadAndKeepsToItsArray) {
    // Asks for a physical data id that no pool serves.
    class ReservedIdSparks : public SparkEffect {
    public:
        int32_t GetPhysicalParticleDataId() const override {
            return ParticleGenerator::kReservedPhysical;
        }
    };
    ReservedIdSparks reserved;
    reserved.SetMaxParticles(5);
    reserved.SetEmissionCount(5);
    reserved.SetEmissionTimeInterval(1);
    {
        ParticleSystem system(&reserved, &mRenderer);
        system.Start();
        for (int i = 1; i <= 300; ++i) {
            system.OnTime(i * 10, 10);
        }
        EXPECT_EQ(system.GetCount(), 0);
    }
    // Every particle taken went back: the pool still hands out its whole capacity.
    std::vector<Particle*> taken;
    while (Particle* p = mGenerator.GetParticle()) {
        taken.push_back(p);
    }
    EXPECT_EQ(taken.size(), static_cast<size_t>(ParticleGenerator::kPoolCapacity));
    {
        Configure(4, 4, 1);
        ParticleSystem dry(&mSparks, &mRenderer);
        dry.Start();
        dry.OnTime(10, 10);
        EXPECT_EQ(dry.GetCount(), 0);
    }
    for (Particle* p : taken) {
        mGenerator.FreeParticle(p);
    }

    // The array is sized from the maximum at construction: raising it to 100 afterwards leaves
    // capacity 4, so an emission count of 10 yields 4.
    Configure(4, 10, 1);
    ParticleSystem system(&mSparks, &mRenderer);
    mSparks.SetMaxParticles(100);
    system.Start();
    system.OnTime(10, 10);
    EXPECT_EQ(system.GetCount(), 4);
    EXPECT_EQ(system.GetCapacity(), 4);
}

} // namespace
