#pragma once

#include <cstdint>
#include <memory>

#include "framework/TimeControlled.h"
#include "gameplay/looks/AnimatedOpacityAppearance.h"
#include "gameplay/particles/FloatingEffect.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "songs/PackageIdsGenerated.h"

class Bitmap;
class GroupNode;
class KeyFrameController;
class MeshNode;
class TranslationNode;
class TimeSystem;
class TimerSequence;
class Viewport;

// The looks of the vocal carpet beside its scrolling elements: the overdrive look (the
// overdrive sequence, a golden 3D layer over the carpet worn through an animated-opacity
// copy of its appearance, floating particles over the carpet during the first 800 ms after
// an overdrive starts, an end animation of 368 ms fading the layer), the danger overlay while
// the crowd meter is in danger, and the separator lines of the pitch line (hidden in clap
// passages and during the local player's overdrive). Objects of the carpet package; the
// copy, the particle system, its effect and renderer belong to the carpet. An overdrive
// that starts again while the previous one fades counts its end afresh.
//
// States: overdrive off -> on (OnOverdriveStart) -> fading (OnOverdriveEnd, 368 ms) -> off.
// The carpet is registered in global time only from an overdrive start until the fade has
// ended and more than 800 ms have passed since that start. Missing package objects are
// skipped; the timing works without them. Main thread only.
class VoiceCarpet : public TimeControlled {
public:
    static constexpr uint32_t kPackage = packages::kVoiceCarpet;
    static constexpr int32_t kParticleEmissionMs = 800;
    static constexpr int32_t kOverdriveFadeMs = 368;

    VoiceCarpet();
    ~VoiceCarpet() override;
    VoiceCarpet(const VoiceCarpet&) = delete;
    VoiceCarpet& operator=(const VoiceCarpet&) = delete;

    void GetEntryPoints();
    void Initialize();
    void OnOverdriveStart();
    void OnOverdriveEnd();
    void OnDanger();
    void OnExitDanger();
    void ShowPitchlineSeparators(bool show);
    // The overdrive look ends at once.
    void Reset();
    void OnSongOver() { Reset(); }
    void Unload();
    void OnTime(int32_t total, int32_t dt) override;

    bool IsOverdriveOn() const { return mOverdriveOn; }
    // The floating particles are being emitted.
    bool IsEmittingParticles() const { return mEmitting; }
    // The overdrive look is shown (from a start until its fade has ended).
    bool IsOverdriveLookShown() const { return mOverdriveLook; }
    bool IsRegistered() const { return mRegistered; }

    // The floating particles' system (null before Initialize).
    const ParticleSystem* GetParticleSystem() const { return mParticles.get(); }
    // The appearance the golden layer's mesh wears (null without the package).
    const Appearance* GetLayerAppearance() const;
    const AnimatedOpacitySingleTextureAppearance* GetAnimatedAppearance() const {
        return mAnimatedAppearance.get();
    }
    // The golden layer's node is in its anchor.
    bool IsLayerShown() const;

private:
    void EndFade();
    void Register();
    void Unregister();

    GroupNode* mAnchor = nullptr;
    TranslationNode* mOverdriveNode = nullptr;
    TimeSystem* mNodeAnimation = nullptr;
    KeyFrameController* mFadeController = nullptr;
    Appearance* mCarpetAppearance = nullptr;
    MeshNode* mCarpetMesh = nullptr;
    Bitmap* mParticleBitmap = nullptr;
    std::unique_ptr<AnimatedOpacitySingleTextureAppearance> mAnimatedAppearance;
    std::unique_ptr<FloatingEffect> mFloating;
    std::unique_ptr<FadingSpriteRenderer> mRenderer;
    std::unique_ptr<ParticleSystem> mParticles;
    TimerSequence* mOverdriveSequence = nullptr;
    TimeSystem* mOverdriveEndAnimation = nullptr;
    TimeSystem* mDangerAnimation = nullptr;
    Viewport* mDangerOverlay = nullptr;
    Viewport* mParticleViewport = nullptr;
    Viewport* mSeparators = nullptr;
    int32_t mTimeSinceOverdriveStart = 0;
    int32_t mTimeSinceOverdriveEnd = 0;
    bool mOverdriveOn = false;
    bool mOverdriveLook = false;
    bool mEmitting = false;
    bool mRegistered = false;
};
