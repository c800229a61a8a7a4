#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class TimeSystem;
class TimerSequence;
class Viewport;

// The looks of the vocal carpet beside its scrolling elements: the overdrive look (the
// overdrive sequence, floating particles over the carpet during the first 800 ms after an
// overdrive starts, an end animation of 368 ms), the danger overlay while the crowd meter is
// in danger, and the separator lines of the pitch line (hidden in clap passages and during
// the local player's overdrive). Objects of the carpet package.
//
// States: overdrive off -> on (OnOverdriveStart) -> fading (OnOverdriveEnd, 368 ms) -> off.
// The carpet is registered in global time only from an overdrive start until the fade has
// ended and more than 800 ms have passed since that start. Missing package objects are
// skipped; the timing works without them. Main thread only.
class VoiceCarpet : public TimeControlled {
public:
    static constexpr uint32_t kPackage = 0x318063;
    static constexpr int32_t kParticleEmissionMs = 800;
    static constexpr int32_t kOverdriveFadeMs = 368;

    VoiceCarpet() = default;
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

private:
    void EndFade();
    void Register();
    void Unregister();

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
