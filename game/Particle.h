#pragma once

#include <cstdint>

#include "framework/Vector.h"
#include "graphics/Sprite.h"

// One particle and the pooled data it is made of: physical data (where it is, how it moves,
// its age) and visual data (the sprite that shows it). All come from the particle
// generator's pools when a particle is emitted and go back when it is released; an emission
// reinitialises them. Positions are pixels of the renderer's viewport (y down), speeds
// pixels per ms, times ms. Main thread only.
using ParticleVector = FVec3T<float>;

class PhysicalParticleData {
public:
    virtual ~PhysicalParticleData() = default;

    ParticleVector position{0, 0, 0};
    ParticleVector direction{0, 0, 0};
    float speed = 0;
    int32_t age = 0;
    bool dead = false;
};

// The sparks' and explosions' data: the velocity given at emission.
class SparkPhysicalParticleData : public PhysicalParticleData {
public:
    ParticleVector emissionVelocity{0, 0, 0};
};

// The floating particles' data: the wobble and travel drawn at emission.
class FloatingPhysicalParticleData : public PhysicalParticleData {
public:
    float amplitude = 0;
    float distance = 0;
    float startX = 0;
    float displacement = 0;
    float zOffset = 0;
    float periods = 0;
};

class VisualParticleData {
public:
    virtual ~VisualParticleData() = default;
};

class SpriteVisualParticleData : public VisualParticleData {
public:
    Sprite sprite;
};

class IndexedSpriteVisualParticleData : public VisualParticleData {
public:
    IndexedSprite sprite;
};

class Particle {
public:
    virtual ~Particle() = default;

    PhysicalParticleData* physical = nullptr;
    VisualParticleData* visual = nullptr;
};
