/*
 * Animates one lane button of the play line: its press, hit flash, explosion and sustain time
 * systems, plus three particle fountains that spray while a sustain is held. SetEntryPoints stores
 * the package objects, and Initialize registers the time systems and builds the fountains. Hit,
 * Explode and ToggleSustained then drive them, and Release brings everything back to rest. Any
 * object may be null, and each step skips a missing one.
 */
#include "gameplay/instruments/PlaylineButton.h"

#include "framework/ObjectManager.h"
#include "framework/TimeSystem.h"
#include "game/Utilities.h"
#include "gameplay/particles/ConeEffect.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "graphics/Sprite.h"

namespace {

// The three sustain fountains: small, medium, big.
struct Fountain {
    // Particle lifetime in ms; each row's fadeStart and fadeEnd fall within it.
    int32_t life;
    float speedMin;
    float speedMax;
    float openingAngle;
    int32_t fadeStart;
    int32_t fadeEnd;
};
// Later fountains live longer with slower particles, and the last has a narrower opening angle.
constexpr Fountain kFountainLooks[PlaylineButton::kFountains] = {
    {600, 250.0f, 325.0f, 0.5235977f, 400, 600},
    {700, 225.0f, 300.0f, 0.5235977f, 400, 700},
    {800, 200.0f, 275.0f, 0.3490652f, 500, 800},
};
// Each fountain holds at most 50 particles and emits one every 35 ms while its emission runs.
constexpr int32_t kMaxParticles = 50;
constexpr int32_t kBurstIntervalMs = 35;

// Starts a time system at t and applies that time to its controllers at once.
void StartAt(TimeSystem* ts, int32_t t) {
    if (ts != nullptr) {
        Utilities::StartAnimationTimeSystem(*ts, t);
    }
}

// Sets a time system to t, applies it, and stops it there.
void SetAndStop(TimeSystem* ts, int32_t t) {
    if (ts != nullptr) {
        Utilities::ResetAndStopAnimationTimeSystem(*ts, t);
    }
}

void Halt(TimeSystem* ts) {
    if (ts != nullptr) {
        Utilities::StopAnimationTimeSystem(*ts);
    }
}

} // namespace

PlaylineButton::~PlaylineButton() {
    // Releases the fountains, which the button creates itself, unlike its package objects.
    ReleaseParticles();
}

void PlaylineButton::SetEntryPoints(const Objects& objects) {
    mObjects = objects;
    // The sprite's own atlas is kept so that Explode can return to it after an overdrive explosion
    // has changed it.
    mNormalExplosion = objects.explosion != nullptr ? objects.explosion->GetBitmapMap() : nullptr;
}

bool PlaylineButton::IsSustaining() const {
    // A sustain time system that is not paused is what marks a held sustain.
    return mObjects.sustain != nullptr && !mObjects.sustain->IsPaused();
}

void PlaylineButton::Initialize() {
    // Each of the four is registered in global time and stopped, so nothing plays until an event
    // starts it.
    for (TimeSystem* ts :
         {mObjects.press, mObjects.hitFlash, mObjects.explosionTimer, mObjects.sustain}) {
        if (ts != nullptr) {
            ts->RegisterInGlobalTime();
            ts->Stop();
        }
    }
    GenerateParticles();
}

void PlaylineButton::GenerateParticles() {
    // Old fountains are released first, so calling Initialize again replaces them instead of
    // adding more.
    ReleaseParticles();
    for (int32_t i = 0; i < kFountains; ++i) {
        const Fountain& f = kFountainLooks[i];
        auto* controller = new ExplosionEffect();
        controller->SetMaxParticles(kMaxParticles);
        controller->SetEmissionCount(1);
        controller->SetEmissionTimeInterval(kBurstIntervalMs);
        controller->SetMaxLifeTime(f.life);
        // Particles start at the lane's point read from the package and head along negative y.
        controller->SetSourcePosition(ParticleVector(static_cast<float>(mObjects.particleX),
                                                     static_cast<float>(mObjects.particleY), 0.0f));
        controller->SetInitialDirection(ParticleVector(0, -1, 0));
        controller->SetParticleSpeed(f.speedMin, f.speedMax);
        controller->SetOpeningAngle(f.openingAngle);
        controller->SetEmissionRadius(1.0f);
        auto* renderer = new FadingIndexedSpriteRenderer(
            mObjects.particleParent, mObjects.particleBitmap, mObjects.firstParticleFrame + i);
        renderer->SetFading(f.fadeStart, f.fadeEnd);
        renderer->SetStartingOpacity(50, 100);
        mControllers[i] = controller;
        mRenderers[i] = renderer;
        mSystems[i] = new ParticleSystem(controller, renderer);
        // The system starts with its emission paused, so the fountain stays idle until
        // ToggleSustained resumes it.
        mSystems[i]->Start();
        mSystems[i]->PauseEmission();
    }
}

void PlaylineButton::ReleaseParticles() {
    for (int32_t i = 0; i < kFountains; ++i) {
        if (mSystems[i] != nullptr) {
            // Each system is stopped before it, its controller and its renderer are released.
            mSystems[i]->Stop();
        }
        SafeRelease(mSystems[i]);
        SafeRelease(mControllers[i]);
        SafeRelease(mRenderers[i]);
    }
}

void PlaylineButton::Hit() {
    // A hit cuts off any running explosion: its timer is set to its end and stopped, and the
    // sprite is hidden. The press and flash then restart from 0.
    SetAndStop(mObjects.explosionTimer, kExplosionMs);
    if (mObjects.explosion != nullptr) {
        mObjects.explosion->SetVisible(false);
    }
    StartAt(mObjects.press, 0);
    StartAt(mObjects.hitFlash, 0);
}

void PlaylineButton::Explode(bool overdrive) {
    StartAt(mObjects.explosionTimer, 0);
    if (mObjects.explosion != nullptr) {
        // Overdrive swaps in the overdrive atlas; otherwise the saved normal atlas returns.
        BitmapMap* look = overdrive ? mObjects.overdriveExplosion : mNormalExplosion;
        if (look != nullptr) {
            mObjects.explosion->SetBitmapMap(look);
        }
    }
    // Animations 0 and 1 are the normal pair and 2 and 3 the overdrive pair. mAlternation flips
    // between 0 and 1, so back-to-back explosions take turns within a pair. Halting first restarts
    // an animation that is still playing.
    TimeSystem* animation = mObjects.explosionAnimations[mAlternation + (overdrive ? 2 : 0)];
    Halt(animation);
    StartAt(animation, 0);
    mAlternation = (mAlternation + 1) % 2;
}

void PlaylineButton::ToggleSustained(bool on, bool overdrive) {
    if (mObjects.sustain == nullptr) {
        return;
    }
    if (on) {
        // A second "on" while already sustaining changes nothing, not even the particle frames.
        if (!mObjects.sustain->IsPaused()) {
            return;
        }
        // The press stops where it is while the sustain plays.
        Halt(mObjects.press);
        StartAt(mObjects.sustain, 0);
        for (int32_t i = 0; i < kFountains; ++i) {
            if (mRenderers[i] != nullptr) {
                // Overdrive frames start at one index shared by all lanes; otherwise the lane's
                // own frames are used.
                mRenderers[i]->SetCurrentFrame(overdrive ? kOverdriveParticleFrame + i
                                                         : mObjects.firstParticleFrame + i);
            }
            if (mSystems[i] != nullptr) {
                mSystems[i]->Resume();
            }
        }
        return;
    }
    // "Off" only acts on a sustain that is running.
    if (mObjects.sustain->IsPaused()) {
        return;
    }
    Halt(mObjects.sustain);
    // The press resumes from kPressRiseMs instead of 0.
    StartAt(mObjects.press, kPressRiseMs);
    if (mObjects.explosion != nullptr) {
        mObjects.explosion->SetVisible(false);
    }
    // Only emission pauses and the systems stay started, so a later "on" can resume them.
    for (ParticleSystem* system : mSystems) {
        if (system != nullptr) {
            system->PauseEmission();
        }
    }
}

void PlaylineButton::Release() {
    // Puts the button at rest from any state: emission off, sustain halted, explosion timer at its
    // end, and press and flash stopped at 0.
    for (ParticleSystem* system : mSystems) {
        if (system != nullptr) {
            system->PauseEmission();
        }
    }
    Halt(mObjects.sustain);
    if (mObjects.explosion != nullptr) {
        mObjects.explosion->SetVisible(false);
    }
    SetAndStop(mObjects.explosionTimer, kExplosionMs);
    SetAndStop(mObjects.press, 0);
    SetAndStop(mObjects.hitFlash, 0);
}

void PlaylineButton::Unload() {
    Release();
    for (TimeSystem* ts :
         {mObjects.press, mObjects.hitFlash, mObjects.explosionTimer, mObjects.sustain}) {
        if (ts != nullptr) {
            ts->UnRegisterInGlobalTime();
        }
    }
    // The explosion animations are unregistered as well.
    for (TimeSystem* ts : mObjects.explosionAnimations) {
        if (ts != nullptr) {
            ts->UnRegisterInGlobalTime();
        }
    }
    ReleaseParticles();
    // Cleared objects make every later call skip its steps until SetEntryPoints runs again.
    mObjects = Objects{};
    mNormalExplosion = nullptr;
}
