/*
 * Runs one particle effect: a fixed array of particle pointers filled from the shared
 * ParticleGenerator, emitted on an interval, moved by the controller and drawn by the renderer on
 * each global-time tick. OnTime drives the work in a fixed order: EmitParticles, then Simulate,
 * then Draw, all through one shared parameters block. Each stored particle holds physical data
 * from the controller and visual data from the renderer. ReleaseParticle hands each part back to
 * its source and the particle to the generator.
 */
#include "gameplay/particles/ParticleSystem.h"

#include <algorithm>

#include "game/ParticleGenerator.h"
#include "gameplay/particles/ParticleRenderer.h"

ParticleSystem::ParticleSystem(ParticleController* controller, ParticleRenderer* renderer)
    : mController(controller), mRenderer(renderer) {
    // A null controller or a negative maximum gives capacity 0, so EmitParticles' target is always
    // 0 and nothing is ever emitted.
    mCapacity = controller != nullptr ? std::max(controller->GetMaxParticles(), 0) : 0;
    mParticles = std::make_unique<Particle*[]>(static_cast<size_t>(mCapacity));
    // Only the first mCount slots are ever non-null.
    for (int32_t i = 0; i < mCapacity; ++i) {
        mParticles[i] = nullptr;
    }
}

ParticleSystem::~ParticleSystem() {
    // Leaving the global time before freeing means no later tick reaches this object's particles.
    UnRegisterInGlobalTime();
    ReleaseAll();
}

void ParticleSystem::Start() {
    RegisterInGlobalTime();
    mEmissionPaused = false;
    mSimulationPaused = false;
}

void ParticleSystem::Stop() {
    UnRegisterInGlobalTime();
    mEmissionPaused = true;
    mSimulationPaused = true;
    ReleaseAll();
    mElapsed = 0;
    mLastEmission = 0;
}

// Each step is skipped when its owner is null; without a generator the particle itself is not
// handed back.
void ParticleSystem::ReleaseParticle(Particle* particle) {
    if (particle == nullptr) {
        return;
    }
    if (mRenderer != nullptr) {
        mRenderer->FreeVisualParticleData(*particle);
    }
    if (mController != nullptr) {
        mController->FreePhysicalParticleData(*particle);
    }
    if (ParticleGenerator* generator = ParticleGenerator::Get()) {
        generator->FreeParticle(particle);
    }
}

void ParticleSystem::ReleaseAll() {
    for (int32_t i = 0; i < mCount; ++i) {
        ReleaseParticle(mParticles[i]);
        mParticles[i] = nullptr;
    }
    mCount = 0;
}

void ParticleSystem::OnTime(int32_t, int32_t delta) {
    // Time accumulates even when the controller or renderer is missing.
    mElapsed += delta;
    if (mController == nullptr || mRenderer == nullptr) {
        return;
    }
    const int32_t interval = mController->GetEmissionTimeInterval();
    // Strictly greater: with interval 5 and last emission at 10, nothing is emitted at 15; the
    // first tick reaching 16 or more emits.
    if (!mEmissionPaused && interval != 0 && mElapsed > mLastEmission + interval) {
        EmitParticles();
        // The tick's elapsed time is stored, not last plus interval, so time beyond the interval
        // is dropped and a long tick never causes catch-up emissions.
        mLastEmission = mElapsed;
    }
    mParameters.particles = mParticles.get();
    mParameters.count = mCount;
    mParameters.elapsed = mElapsed;
    mParameters.delta = delta;
    if (!mSimulationPaused) {
        mController->Simulate(mParameters);
    }
    // Drawing runs even while simulation is paused, so frozen particles stay on screen where they
    // were.
    mRenderer->Draw(mParameters);
}

void ParticleSystem::EmitParticles() {
    // The array cannot grow, so a controller maximum raised to 80 after a capacity of 50 still
    // gives 50.
    const int32_t maximum = std::min(mController->GetMaxParticles(), mCapacity);
    const int32_t emission = std::max(mController->GetEmissionCount(), 0);
    // Dead particles are reclaimed only when this emission would reach the maximum; for example,
    // count 48, emission 2 and maximum 50 gives 50 >= 50.
    if (mCount + emission >= maximum && mCount > 0) {
        // Dead particles are released; the last live slot fills each hole and is not looked
        // at again in this walk.
        for (int32_t i = 0; i < mCount; ++i) {
            Particle* particle = mParticles[i];
            if (particle->physical == nullptr || !particle->physical->dead) {
                continue;
            }
            ReleaseParticle(particle);
            mParticles[i] = mParticles[mCount - 1];
            mParticles[mCount - 1] = nullptr;
            --mCount;
        }
    }
    // Count 49, emission 2 and maximum 50 gives target 50, so only one particle is taken.
    const int32_t target = std::min(mCount + emission, maximum);
    ParticleGenerator* generator = ParticleGenerator::Get();
    while (mCount < target && generator != nullptr) {
        Particle* particle = generator->GetParticle();
        if (particle == nullptr) {
            return;
        }
        particle->physical = mController->CreatePhysicalParticleData();
        // Visual data is asked for only when physical data exists, so a null visual covers both
        // failures and the single release returns whatever was taken.
        particle->visual =
            particle->physical != nullptr ? mRenderer->CreateVisualParticleData() : nullptr;
        if (particle->visual == nullptr) {
            ReleaseParticle(particle);
            return;
        }
        // The particle is stored only after both parts exist and both sides have set it up, so
        // Simulate and Draw never see half-built particles.
        mController->Emit(*particle);
        mRenderer->Emit(*particle);
        mParticles[mCount++] = particle;
    }
}
