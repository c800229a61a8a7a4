#pragma once

#include <cstdint>

#include "game/Particle.h"

class Particle;

// What a particle system hands its controller and renderer every tick: its particle array,
// the count of particles in it, the system's elapsed time and the tick's delta (ms).
class ParticleEffectParameters {
public:
    virtual ~ParticleEffectParameters() = default;

    Particle** particles = nullptr;
    int32_t count = 0;
    int32_t elapsed = 0;
    int32_t delta = 0;
};

// The physics of a particle effect: where particles appear (the source position, in pixels
// of the renderer's viewport), how many a system may hold and emit at once, how often it
// emits, how long a particle lives, and how each one starts (Emit) and moves (Simulate).
// Physical data comes from the application's particle generator under the controller's id;
// without a generator or with a pool exhausted none is given (null). Main thread only.
class ParticleController {
public:
    ParticleController() = default;
    virtual ~ParticleController() = default;
    ParticleController(const ParticleController&) = delete;
    ParticleController& operator=(const ParticleController&) = delete;

    virtual int32_t GetPhysicalParticleDataId() const = 0;
    virtual void Emit(Particle& particle) = 0;
    virtual void Simulate(ParticleEffectParameters& parameters) = 0;

    PhysicalParticleData* CreatePhysicalParticleData();
    // Gives the particle's physical data back (and forgets it).
    void FreePhysicalParticleData(Particle& particle);

    void SetSourcePosition(const ParticleVector& position) { mSourcePosition = position; }
    void SetMaxParticles(int32_t count) { mMaxParticles = count; }
    void SetEmissionCount(int32_t count) { mEmissionCount = count; }
    void SetEmissionTimeInterval(int32_t ms) { mEmissionTimeInterval = ms; }
    void SetMaxLifeTime(int32_t ms) { mMaxLifeTime = ms; }
    const ParticleVector& GetSourcePosition() const { return mSourcePosition; }
    int32_t GetMaxParticles() const { return mMaxParticles; }
    int32_t GetEmissionCount() const { return mEmissionCount; }
    int32_t GetEmissionTimeInterval() const { return mEmissionTimeInterval; }
    int32_t GetMaxLifeTime() const { return mMaxLifeTime; }

protected:
    ParticleVector mSourcePosition{0, 0, 0};
    int32_t mMaxParticles = 0;
    int32_t mEmissionCount = 0;
    int32_t mEmissionTimeInterval = 0;
    int32_t mMaxLifeTime = 0;
};
