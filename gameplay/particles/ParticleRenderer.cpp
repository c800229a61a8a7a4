/*
 * Takes visual particle data from the application's particle generator and sets it up through the
 * renderer's hooks. Before giving it back, the same hooks undo that set-up.
 */
#include "gameplay/particles/ParticleRenderer.h"

#include "game/ParticleGenerator.h"

VisualParticleData* ParticleRenderer::CreateVisualParticleData() {
    ParticleGenerator* generator = ParticleGenerator::Get();
    if (generator == nullptr) {
        return nullptr;
    }
    VisualParticleData* data = generator->GetVisualParticleData(GetVisualParticleDataId());
    if (data != nullptr) {
        // Set-up runs only on data actually given.
        ToDoAfterCreation(data);
    }
    return data;
}

void ParticleRenderer::FreeVisualParticleData(Particle& particle) {
    // A particle without visual data is left untouched, and no hook runs.
    if (particle.visual == nullptr) {
        return;
    }
    ToDoBeforeDeletion(particle.visual);
    if (ParticleGenerator* generator = ParticleGenerator::Get()) {
        generator->FreeVisualParticleData(particle.visual, GetVisualParticleDataId());
    }
    particle.visual = nullptr;
}
