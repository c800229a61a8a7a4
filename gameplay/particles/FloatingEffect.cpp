/*
 * Starts and moves floating particles. Emit fixes each particle's vertical offset, wobble periods,
 * amplitude and travel distance as whole-number draws. Simulate then derives the whole position
 * from the fraction of life elapsed rather than from the previous position.
 */
#include "gameplay/particles/FloatingEffect.h"

#include <cmath>

#include "framework/VnMath.h"
#include "game/ParticleGenerator.h"

int32_t FloatingEffect::GetPhysicalParticleDataId() const {
    return ParticleGenerator::kFloatingPhysical;
}

void FloatingEffect::Emit(Particle& particle) {
    auto* data = static_cast<FloatingPhysicalParticleData*>(particle.physical);
    if (data == nullptr) {
        return;
    }
    const int offset = VnMath::Random(-mSourceDisplacement, mSourceDisplacement);
    data->displacement = static_cast<float>(offset);
    // Both are zeroed here, so every sweep starts at x = 0 and stays at z = 0.
    data->zOffset = 0;
    data->startX = 0;
    data->position = ParticleVector(mSourcePosition.x, mSourcePosition.y + data->displacement,
                                    mSourcePosition.z);
    data->direction = mInitialDirection;
    data->speed = 1;
    data->age = 0;
    data->dead = false;
    data->periods = static_cast<float>(VnMath::Random(mPeriodsMinimum, mPeriodsMaximum));
    data->amplitude = static_cast<float>(VnMath::Random(mAmplitudeMinimum, mAmplitudeMaximum));
    data->distance = static_cast<float>(VnMath::Random(mDistanceMinimum, mDistanceMaximum));
}

void FloatingEffect::Simulate(ParticleEffectParameters& parameters) {
    for (int32_t i = 0; i < parameters.count; ++i) {
        auto* data = static_cast<FloatingPhysicalParticleData*>(parameters.particles[i]->physical);
        if (data == nullptr || data->dead) {
            continue;
        }
        data->age += parameters.delta;
        data->dead = data->age > mMaxLifeTime;
        // With a maximum life of 2000 ms and an age of 500, f is 0.25: x is a quarter of the
        // distance, and the sine has run a quarter of each period.
        const float f = mMaxLifeTime > 0
                            ? static_cast<float>(data->age) / static_cast<float>(mMaxLifeTime)
                            : 1.0f;
        data->position.x = data->startX + f * data->distance;
        data->position.y = mSourcePosition.y +
                           data->amplitude * std::sin(f * 6.2831726f * data->periods) +
                           data->displacement;
        data->position.z = data->zOffset;
    }
}
