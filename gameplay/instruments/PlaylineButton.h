#pragma once

#include <cstdint>

class BitmapMap;
class ExplosionEffect;
class FadingIndexedSpriteRenderer;
class IndexedSprite;
class ParticleSystem;
class TimeSystem;
class Viewport;

// One lane's button of the play line: pressed when the lane is touched, an explosion when a
// gem is hit (normal or overdrive colours, alternating between two animations per colour so
// that quick hits do not cut each other), and while a sustain is held a looping glow with
// three particle fountains (small, medium, big) rising from the button. The fountains are
// made at Initialize and stopped (their particles released) at Unload, before the particle
// viewport goes. Objects of the packages are not owned; any may be missing, and a step whose
// object is missing is skipped. Main thread only.
class PlaylineButton {
public:
    static constexpr int32_t kPressRiseMs = 33;
    static constexpr int32_t kExplosionMs = 267;
    static constexpr int32_t kOverdriveParticleFrame = 12;
    static constexpr int32_t kFountains = 3;

    // The objects a button takes from the play line and scene packages.
    struct Objects {
        TimeSystem* press = nullptr;
        TimeSystem* hitFlash = nullptr;
        TimeSystem* sustain = nullptr;
        TimeSystem* explosionTimer = nullptr;
        IndexedSprite* explosion = nullptr;
        BitmapMap* overdriveExplosion = nullptr;
        // Normal first, normal second, overdrive first, overdrive second.
        TimeSystem* explosionAnimations[4] = {};
        Viewport* particleParent = nullptr;
        int16_t particleX = -1;
        int16_t particleY = -1;
        BitmapMap* particleBitmap = nullptr;
        int32_t firstParticleFrame = 0;
    };

    PlaylineButton() = default;
    virtual ~PlaylineButton();
    PlaylineButton(const PlaylineButton&) = delete;
    PlaylineButton& operator=(const PlaylineButton&) = delete;

    void SetEntryPoints(const Objects& objects);
    void Initialize();
    void Hit();
    void Explode(bool overdrive);
    void ToggleSustained(bool on, bool overdrive);
    void Release();
    void Unload();

    int32_t GetAlternation() const { return mAlternation; }
    bool IsSustaining() const;
    ParticleSystem* GetFountain(int32_t i) const { return mSystems[i]; }
    FadingIndexedSpriteRenderer* GetRenderer(int32_t i) const { return mRenderers[i]; }
    const Objects& GetObjects() const { return mObjects; }

private:
    void GenerateParticles();
    void ReleaseParticles();

    Objects mObjects;
    BitmapMap* mNormalExplosion = nullptr;
    int32_t mAlternation = 0;
    ParticleSystem* mSystems[kFountains] = {};
    ExplosionEffect* mControllers[kFountains] = {};
    FadingIndexedSpriteRenderer* mRenderers[kFountains] = {};
};
