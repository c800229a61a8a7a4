#include "gameplay/vocals/VoiceCarpet.h"

#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/vocals/TimerSequenceSteps.h"
#include "graphics/Viewport.h"

namespace {

constexpr int32_t kOverdriveSequenceEntry = 0;
constexpr int32_t kOverdriveEndEntry = 1;
constexpr int32_t kDangerOverlayEntry = 4;
constexpr int32_t kDangerAnimationEntry = 5;
constexpr int32_t kParticleViewportEntry = 6;
constexpr int32_t kSeparatorsEntry = 7;
// The overdrive sequence is shown at this time and then at 0 when the overdrive ends.
constexpr int32_t kOverdriveSequenceEndMs = 1000;

} // namespace

VoiceCarpet::~VoiceCarpet() {
    Unregister();
}

void VoiceCarpet::Register() {
    if (!mRegistered) {
        RegisterInGlobalTime();
        mRegistered = true;
    }
}

void VoiceCarpet::Unregister() {
    if (mRegistered) {
        UnRegisterInGlobalTime();
        mRegistered = false;
    }
}

void VoiceCarpet::GetEntryPoints() {
    const PackageId id = static_cast<PackageId>(kPackage);
    mOverdriveSequence = PackageEntries::As<TimerSequence>(id, kOverdriveSequenceEntry);
    mOverdriveEndAnimation = PackageEntries::As<TimeSystem>(id, kOverdriveEndEntry);
    mDangerOverlay = PackageEntries::As<Viewport>(id, kDangerOverlayEntry);
    mDangerAnimation = PackageEntries::As<TimeSystem>(id, kDangerAnimationEntry);
    mParticleViewport = PackageEntries::As<Viewport>(id, kParticleViewportEntry);
    mSeparators = PackageEntries::As<Viewport>(id, kSeparatorsEntry);
}

void VoiceCarpet::Initialize() {
    TimerSequenceSteps::RegisterStopped(mOverdriveSequence);
    mEmitting = false;
    mTimeSinceOverdriveStart = 0;
    mTimeSinceOverdriveEnd = 0;
    mOverdriveOn = false;
    mOverdriveLook = false;
}

void VoiceCarpet::OnOverdriveStart() {
    mOverdriveLook = true;
    TimerSequenceSteps::Restart(mOverdriveSequence);
    mTimeSinceOverdriveStart = 0;
    Register();
    mEmitting = true;
    mOverdriveOn = true;
}

void VoiceCarpet::OnOverdriveEnd() {
    mEmitting = false;
    mTimeSinceOverdriveEnd = 0;
    if (mOverdriveSequence != nullptr) {
        TimerSequenceSteps::PutAt(mOverdriveSequence, kOverdriveSequenceEndMs);
        TimerSequenceSteps::Reset(mOverdriveSequence);
    }
    if (mOverdriveEndAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mOverdriveEndAnimation, 0);
    }
    mOverdriveOn = false;
}

void VoiceCarpet::EndFade() {
    if (mOverdriveEndAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mOverdriveEndAnimation);
    }
    mOverdriveLook = false;
}

void VoiceCarpet::OnTime(int32_t, int32_t dt) {
    mTimeSinceOverdriveStart += dt;
    if (!mOverdriveOn) {
        mTimeSinceOverdriveEnd += dt;
    }
    if (mTimeSinceOverdriveStart > kParticleEmissionMs) {
        mEmitting = false;
    }
    if (!mOverdriveOn && mTimeSinceOverdriveEnd >= kOverdriveFadeMs) {
        EndFade();
        if (mTimeSinceOverdriveStart > kParticleEmissionMs) {
            Unregister();
            mTimeSinceOverdriveEnd = 0;
        }
    }
}

void VoiceCarpet::Reset() {
    OnOverdriveEnd();
    EndFade();
}

void VoiceCarpet::OnDanger() {
    if (mDangerOverlay != nullptr) {
        mDangerOverlay->SetVisible(true);
    }
    if (mDangerAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mDangerAnimation, 0);
    }
}

void VoiceCarpet::OnExitDanger() {
    if (mDangerOverlay != nullptr) {
        mDangerOverlay->SetVisible(false);
    }
    if (mDangerAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mDangerAnimation);
    }
}

void VoiceCarpet::ShowPitchlineSeparators(bool show) {
    if (mSeparators != nullptr) {
        mSeparators->SetVisible(show);
    }
}

void VoiceCarpet::Unload() {
    Unregister();
    EndFade();
    if (mDangerAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mDangerAnimation);
    }
    TimerSequenceSteps::Unregister(mOverdriveSequence);
    mEmitting = false;
    mOverdriveOn = false;
    mOverdriveSequence = nullptr;
    mOverdriveEndAnimation = nullptr;
    mDangerAnimation = nullptr;
    mDangerOverlay = nullptr;
    mParticleViewport = nullptr;
    mSeparators = nullptr;
}
