#pragma once

// The gameplay's particle generator as the game's registry holds it: created through the
// manager factory (the gameplay supplies the working one) and destroyed after the media
// player. This base generates nothing.
class ParticleGenerator {
public:
    ParticleGenerator() = default;
    virtual ~ParticleGenerator() = default;
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;
};
