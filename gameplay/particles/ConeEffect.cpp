/*
 * Starts and moves cone-shaped particles. Emit places each particle at the source, jittered by the
 * radius, and turns the initial direction by a random rotation built from three per-axis
 * quaternions. It then draws a speed and stores the starting velocity. Simulate recomputes
 * velocity from that starting velocity plus gravity times age, and advances the position by
 * velocity times the tick.
 */
#include "gameplay/particles/ConeEffect.h"

#include <cmath>

#include "framework/Quaternion.h"
#include "framework/VnMath.h"
#include "game/ParticleGenerator.h"

namespace {

using Quaternion = FQuaternionT<float>;

Quaternion Normalized(const Quaternion& q) {
    const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A zero quaternion is returned unchanged instead of being divided by zero.
    if (length == 0.0f) {
        return q;
    }
    return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

// A whole 16.16 value drawn in [-limit, limit], as a real number.
float DrawFixed(int32_t limit) {
    return static_cast<float>(VnMath::Random(-limit, limit)) / 65536.0f;
}

// Floors after scaling by 65536: 1.5 becomes 98304, and -0.5 becomes -32768.
int32_t ToFixedWord(float value) {
    return static_cast<int32_t>(std::floor(static_cast<double>(value) * 65536.0));
}

} // namespace

int32_t ConeEffect::GetPhysicalParticleDataId() const {
    return ParticleGenerator::kSparkPhysical;
}

void ConeEffect::SetInitialDirection(const ParticleVector& direction) {
    const float length = std::sqrt(direction.LengthSquared());
    mInitialDirection = length != 0.0f ? direction * (1.0f / length) : direction;
}

void ConeEffect::Emit(Particle& particle) {
    auto* data = static_cast<SparkPhysicalParticleData*>(particle.physical);
    if (data == nullptr) {
        return;
    }
    // A radius of 2.5 gives 163840, so each offset falls in [-2.5, 2.5] in steps of 1/65536.
    const int32_t radius = ToFixedWord(mEmissionRadius);
    data->position = mSourcePosition;
    if (radius != 0) {
        const float x = DrawFixed(radius);
        const float y = DrawFixed(radius);
        const float z = DrawFixed(radius);
        data->position += ParticleVector(x, y, z);
    }
    // An opening angle of 0.5 gives 32768, halved to 16384, so each axis angle lies in [-0.25,
    // 0.25] radians.
    const int32_t half = ToFixedWord(mOpeningAngle) / 2;
    const float ax = DrawFixed(half);
    const float ay = DrawFixed(half);
    const float az = DrawFixed(half);
    const Quaternion qx(std::cos(ax / 2), std::sin(ax / 2), 0, 0);
    const Quaternion qy(std::cos(ay / 2), 0, std::sin(ay / 2), 0);
    const Quaternion qz(std::cos(az / 2), 0, 0, std::sin(az / 2));
    const Quaternion q = Normalized(Normalized(qx * qy) * qz);
    data->direction = q.Rotate(mInitialDirection);
    // The limits are floored to whole numbers first. For a SparkEffect, a draw of 150 gives 0.15
    // pixels per ms.
    const int drawn = VnMath::Random(static_cast<int>(std::floor(mSpeedMinimum)),
                                     static_cast<int>(std::floor(mSpeedMaximum)));
    data->speed = static_cast<float>(drawn) * mSpeedScale;
    data->age = 0;
    data->dead = false;
    // Simulate rebuilds the velocity from this value and the age, so it is not integrated tick by
    // tick.
    data->emissionVelocity = data->direction * data->speed;
}

void ConeEffect::Simulate(ParticleEffectParameters& parameters) {
    for (int32_t i = 0; i < parameters.count; ++i) {
        auto* data = static_cast<SparkPhysicalParticleData*>(parameters.particles[i]->physical);
        if (data == nullptr || data->dead) {
            continue;
        }
        data->age += parameters.delta;
        data->dead = data->age > mMaxLifeTime;
        const ParticleVector velocity =
            data->emissionVelocity + mGravity * static_cast<float>(data->age);
        const float speed = std::sqrt(velocity.LengthSquared());
        data->speed = speed;
        if (speed != 0.0f) {
            data->direction = velocity * (1.0f / speed);
        }
        // This equals velocity times delta. At zero speed the previous direction is kept, but the
        // particle does not move.
        data->position += data->direction * (static_cast<float>(parameters.delta) * speed);
    }
}
