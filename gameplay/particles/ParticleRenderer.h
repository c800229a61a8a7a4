#pragma once

#include <cstdint>

#include "game/Particle.h"

class ParticleEffectParameters;

// The looks of a particle effect: the visual data (a pooled sprite) each particle takes from
// the application's particle generator under the renderer's id, set up after it is taken
// (ToDoAfterCreation) and before it goes back (ToDoBeforeDeletion), shown at emission (Emit)
// and placed every tick (Draw). The opacity (0 to 255) is the renderer's own. Without a
// generator or with a pool exhausted no visual data is given (null). Main thread only.
class ParticleRenderer {
public:
    ParticleRenderer() = default;
    virtual ~ParticleRenderer() = default;
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    virtual void ToDoAfterCreation(VisualParticleData* data) = 0;
    virtual void ToDoBeforeDeletion(VisualParticleData* data) = 0;
    virtual int32_t GetVisualParticleDataId() const = 0;
    virtual void Emit(Particle& particle) = 0;
    virtual void Draw(ParticleEffectParameters& parameters) = 0;

    VisualParticleData* CreateVisualParticleData();
    // Undoes the set-up, gives the particle's visual data back (and forgets it).
    void FreeVisualParticleData(Particle& particle);

    void SetOpacity(int16_t opacity) { mOpacity = opacity; }
    int16_t GetOpacity() const { return mOpacity; }

protected:
    int16_t mOpacity = 255;
};
