#pragma once

#include <cstdint>
#include <memory>

#include "framework/TimeControlled.h"
#include "gameplay/particles/ParticleController.h"

class ParticleRenderer;

// One particle effect on screen: a controller (physics) and a renderer (looks), neither
// owned, and an array of live particles sized once, at construction, by the controller's
// maximum then (later raises are held to that size). Each tick it emits when the emission
// interval has passed (an interval of 0 never emits), lets the controller move the
// particles unless the simulation is paused and always lets the renderer draw them. Dead
// particles stay (hidden) until an emission that would overflow the array releases them.
// An emission stops early when the generator has no particle or data left (none is
// reported). Built stopped; Start registers it in the global time. Main thread only.
class ParticleSystem : public TimeControlled {
public:
    ParticleSystem(ParticleController* controller, ParticleRenderer* renderer);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void Start();
    // Leaves the global time and releases every particle; count and times back to 0.
    void Stop();
    void PauseEmission() { mEmissionPaused = true; }
    void PauseSimulation() {
        mEmissionPaused = true;
        mSimulationPaused = true;
    }
    void Resume() {
        mEmissionPaused = false;
        mSimulationPaused = false;
    }
    void OnTime(int32_t total, int32_t delta) override;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    Particle* GetParticle(int32_t index) const { return mParticles[index]; }
    int32_t GetElapsed() const { return mElapsed; }
    bool IsEmissionPaused() const { return mEmissionPaused; }
    bool IsSimulationPaused() const { return mSimulationPaused; }

private:
    void EmitParticles();
    void ReleaseParticle(Particle* particle);
    void ReleaseAll();

    ParticleController* mController;
    ParticleRenderer* mRenderer;
    std::unique_ptr<Particle*[]> mParticles;
    int32_t mCapacity = 0;
    bool mEmissionPaused = false;
    bool mSimulationPaused = false;
    int32_t mCount = 0;
    int32_t mElapsed = 0;
    int32_t mLastEmission = 0;
    ParticleEffectParameters mParameters;
};
