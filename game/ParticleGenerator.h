#pragma once

#include <cstdint>

#include "game/DataPool.h"
#include "game/Particle.h"

// The application's particle pools, created once by the game's registry and serving every
// particle effect: 1250 particles, 1250 physical data objects of each physical kind and 1250
// visual data objects of each visual kind, all made at construction, so that effects never
// allocate while a song plays. Getters hand out one object, or null when its pool is
// exhausted or the id has no pool (physical id 1 is reserved); Free gives one back (an id
// without a pool, or null, does nothing). Get() is the live instance. Main thread only.
class ParticleGenerator {
public:
    static constexpr int32_t kPoolCapacity = 1250;
    enum PhysicalParticleDataId : int32_t {
        kSparkPhysical = 0,
        kReservedPhysical = 1,
        kFloatingPhysical = 2
    };
    enum VisualParticleDataId : int32_t { kSpriteVisual = 0, kIndexedSpriteVisual = 1 };

    ParticleGenerator();
    virtual ~ParticleGenerator();
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;

    static ParticleGenerator* Get() { return sInstance; }

    // Fills every pool anew (all objects free).
    void Initialize();

    Particle* GetParticle() { return mParticles.Acquire(); }
    void FreeParticle(Particle* particle) { mParticles.Release(particle); }
    PhysicalParticleData* GetPhysicalParticleData(int32_t id);
    void FreePhysicalParticleData(PhysicalParticleData* data, int32_t id);
    VisualParticleData* GetVisualParticleData(int32_t id);
    void FreeVisualParticleData(VisualParticleData* data, int32_t id);

private:
    static ParticleGenerator* sInstance;

    DataPool<Particle> mParticles;
    DataPool<SparkPhysicalParticleData> mSparks;
    DataPool<FloatingPhysicalParticleData> mFloating;
    DataPool<SpriteVisualParticleData> mSprites;
    DataPool<IndexedSpriteVisualParticleData> mIndexedSprites;
};
