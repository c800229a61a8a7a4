/*
 * Takes physical particle data from the application's particle generator under the controller's id
 * and gives it back.
 */
#include "gameplay/particles/ParticleController.h"

#include "game/ParticleGenerator.h"

PhysicalParticleData* ParticleController::CreatePhysicalParticleData() {
    ParticleGenerator* generator = ParticleGenerator::Get();
    return generator != nullptr ? generator->GetPhysicalParticleData(GetPhysicalParticleDataId())
                                : nullptr;
}

// The pointer is cleared even when no generator exists.
void ParticleController::FreePhysicalParticleData(Particle& particle) {
    if (ParticleGenerator* generator = ParticleGenerator::Get()) {
        generator->FreePhysicalParticleData(particle.physical, GetPhysicalParticleDataId());
    }
    particle.physical = nullptr;
}
