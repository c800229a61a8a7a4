#pragma once

#include "gameplay/particles/ParticleController.h"

// Particles that drift along x with a vertical sine wobble: each sweeps from x = 0 of its
// viewport to x = its distance over its life, at the source's height plus a random offset
// drawn at emission, wobbling by its amplitude over its number of periods. Draws at emission,
// in order: the offset, the periods, the amplitude, the distance. A maximum life time of 0
// (or less) ends a particle on its first tick at the end of its sweep. Main thread only.
class FloatingEffect : public ParticleController {
public:
    int32_t GetPhysicalParticleDataId() const override;
    void Emit(Particle& particle) override;
    void Simulate(ParticleEffectParameters& parameters) override;

    // Copied into every particle; it does not steer the motion.
    void SetInitialDirection(const ParticleVector& direction) { mInitialDirection = direction; }
    void SetPeriod(int32_t minimum, int32_t maximum) {
        mPeriodsMinimum = minimum;
        mPeriodsMaximum = maximum;
    }
    void SetAmplitude(int32_t minimum, int32_t maximum) {
        mAmplitudeMinimum = minimum;
        mAmplitudeMaximum = maximum;
    }
    void SetDistance(int32_t minimum, int32_t maximum) {
        mDistanceMinimum = minimum;
        mDistanceMaximum = maximum;
    }
    void SetSourceDisplacement(int32_t pixels) { mSourceDisplacement = pixels; }

private:
    ParticleVector mInitialDirection{0, 0, 0};
    int32_t mPeriodsMinimum = 1;
    int32_t mPeriodsMaximum = 1;
    int32_t mAmplitudeMinimum = 0;
    int32_t mAmplitudeMaximum = 0;
    int32_t mDistanceMinimum = 0;
    int32_t mDistanceMaximum = 0;
    int32_t mSourceDisplacement = 0;
};
