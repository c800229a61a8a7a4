/*
 * Builds the particle pools and routes each get or free to the pool matching its kind id. The
 * generator constructed last becomes the instance Get() returns.
 */
#include "game/ParticleGenerator.h"

ParticleGenerator* ParticleGenerator::sInstance = nullptr;

ParticleGenerator::ParticleGenerator() {
    Initialize();
    sInstance = this;
}

ParticleGenerator::~ParticleGenerator() {
    // Cleared only when this is still the live instance, so destroying an older, replaced
    // generator leaves the newer one reachable.
    if (sInstance == this) {
        sInstance = nullptr;
    }
}

void ParticleGenerator::Initialize() {
    mParticles.Initialize(kPoolCapacity);
    mFloating.Initialize(kPoolCapacity);
    mSparks.Initialize(kPoolCapacity);
    mSprites.Initialize(kPoolCapacity);
    mIndexedSprites.Initialize(kPoolCapacity);
}

PhysicalParticleData* ParticleGenerator::GetPhysicalParticleData(int32_t id) {
    switch (id) {
    case kSparkPhysical:
        return mSparks.Acquire();
    case kFloatingPhysical:
        return mFloating.Acquire();
    // kReservedPhysical and any unknown id have no pool and give null.
    default:
        return nullptr;
    }
}

void ParticleGenerator::FreePhysicalParticleData(PhysicalParticleData* data, int32_t id) {
    switch (id) {
    case kSparkPhysical:
        mSparks.Release(data);
        break;
    case kFloatingPhysical:
        mFloating.Release(data);
        break;
    default:
        // An id without a pool drops the call; the data goes back to no pool.
        break;
    }
}

VisualParticleData* ParticleGenerator::GetVisualParticleData(int32_t id) {
    switch (id) {
    case kSpriteVisual:
        return mSprites.Acquire();
    case kIndexedSpriteVisual:
        return mIndexedSprites.Acquire();
    default:
        return nullptr;
    }
}

void ParticleGenerator::FreeVisualParticleData(VisualParticleData* data, int32_t id) {
    switch (id) {
    case kSpriteVisual:
        mSprites.Release(data);
        break;
    case kIndexedSpriteVisual:
        mIndexedSprites.Release(data);
        break;
    default:
        break;
    }
}
