#pragma once

#include "gameplay/particles/ParticleController.h"

// Particles shot from the source (within a cube of half width the emission radius) into a
// cone around the initial direction, at a speed drawn between a minimum and a maximum
// (pixels per second), then pulled by gravity (pixels per ms squared). The random draws are
// made in a fixed order from the framework's shared generator: the position offsets x, y,
// z (only when the radius is not 0), the three cone angles x, y, z (16.16 fixed point),
// then the speed. SparkEffect (light gravity, no radius) and ExplosionEffect (stronger
// gravity, a radius) differ only in those and in the speed's conversion. Main thread only.
class ConeEffect : public ParticleController {
public:
    int32_t GetPhysicalParticleDataId() const override;
    void Emit(Particle& particle) override;
    void Simulate(ParticleEffectParameters& parameters) override;

    // Stored normalized (a zero vector stays zero).
    void SetInitialDirection(const ParticleVector& direction);
    // The full width of the cone per axis, radians.
    void SetOpeningAngle(float radians) { mOpeningAngle = radians; }
    void SetParticleSpeed(float minimum, float maximum) {
        mSpeedMinimum = minimum;
        mSpeedMaximum = maximum;
    }
    const ParticleVector& GetInitialDirection() const { return mInitialDirection; }
    const ParticleVector& GetGravity() const { return mGravity; }

protected:
    ConeEffect(const ParticleVector& gravity, float speedScale)
        : mGravity(gravity), mSpeedScale(speedScale) {}

    ParticleVector mInitialDirection{0, 0, 0};
    float mOpeningAngle = 0;
    float mEmissionRadius = 0;
    ParticleVector mGravity;
    float mSpeedMinimum = 0;
    float mSpeedMaximum = 0;
    // Drawn whole speed units to pixels per ms.
    float mSpeedScale;
};

class SparkEffect : public ConeEffect {
public:
    SparkEffect() : ConeEffect({0, 0, 0}, 1.0f / 1000.0f) { SetGravity(); }
    // The sparks' gravity: (0, 0.0001, 0).
    void SetGravity() { mGravity = ParticleVector(0, 0.0001f, 0); }
};

class ExplosionEffect : public ConeEffect {
public:
    ExplosionEffect() : ConeEffect({0, 0.00079345703125f, 0}, 66.0f / 65536.0f) {}
    void SetEmissionRadius(float radius) { mEmissionRadius = radius; }
};
