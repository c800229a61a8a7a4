/*
 * Drives the vocal carpet's overdrive look, danger overlay and pitch-line separators with objects
 * looked up in the carpet package. GetEntryPoints must run before Initialize, which builds the
 * particle objects on the particle viewport and bitmap and wraps the carpet appearance in an
 * animated-opacity one that the mesh then uses. An overdrive start inserts the overdrive node
 * under the anchor, restarts the node animation and overdrive sequence, resumes emission and
 * registers the carpet in global time. Its end pauses emission, hands the animated appearance to
 * the fade controller and starts the end animation. OnTime counts both periods, calls EndFade once
 * the fade time has passed, and unregisters when the emission window is also over; Unload, also
 * run by the destructor, undoes all of it.
 */
#include "gameplay/vocals/VoiceCarpet.h"

#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "gameplay/hud/HudNodes.h"
#include "gameplay/vocals/TimerSequenceSteps.h"
#include "graphics/Bitmap.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Viewport.h"

namespace {

constexpr int32_t kOverdriveSequenceEntry = 0;
constexpr int32_t kOverdriveEndEntry = 1;
constexpr int32_t kFadeControllerEntry = 2;
constexpr int32_t kParticleBitmapEntry = 3;
constexpr int32_t kAnchorEntry = 9;
constexpr int32_t kOverdriveNodeEntry = 10;
constexpr int32_t kCarpetAppearanceEntry = 11;
constexpr int32_t kNodeAnimationEntry = 12;
constexpr int32_t kCarpetMeshEntry = 13;
constexpr int32_t kDangerOverlayEntry = 4;
constexpr int32_t kDangerAnimationEntry = 5;
constexpr int32_t kParticleViewportEntry = 6;
constexpr int32_t kSeparatorsEntry = 7;
// The overdrive sequence is shown at this time and then at 0 when the overdrive ends.
constexpr int32_t kOverdriveSequenceEndMs = 1000;

} // namespace

VoiceCarpet::VoiceCarpet() = default;

VoiceCarpet::~VoiceCarpet() {
    Unload();
}

void VoiceCarpet::Register() {
    // The flag keeps repeated overdrive starts from registering twice.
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
    mFadeController = PackageEntries::As<KeyFrameController>(id, kFadeControllerEntry);
    mParticleBitmap = PackageEntries::As<Bitmap>(id, kParticleBitmapEntry);
    mAnchor = PackageEntries::As<GroupNode>(id, kAnchorEntry);
    mOverdriveNode = PackageEntries::As<TranslationNode>(id, kOverdriveNodeEntry);
    mCarpetAppearance = PackageEntries::As<Appearance>(id, kCarpetAppearanceEntry);
    VnNodeAnimation* animation = PackageEntries::As<VnNodeAnimation>(id, kNodeAnimationEntry);
    // Only the node animation's time system is kept; a missing entry leaves it null.
    mNodeAnimation = animation != nullptr ? animation->GetTimeSystem() : nullptr;
    mCarpetMesh = PackageEntries::As<MeshNode>(id, kCarpetMeshEntry);
}

const Appearance* VoiceCarpet::GetLayerAppearance() const {
    return mCarpetMesh != nullptr ? mCarpetMesh->GetAppearance() : nullptr;
}

bool VoiceCarpet::IsLayerShown() const {
    // Becomes true when OnOverdriveStart inserts the overdrive node and false when EndFade empties
    // the anchor.
    return mAnchor != nullptr && mAnchor->GetNumChildren() > 0;
}

void VoiceCarpet::Initialize() {
    // The sequence is in global time from now on but stays stopped until an overdrive restarts it.
    TimerSequenceSteps::RegisterStopped(mOverdriveSequence);
    // The floating particles: four at a time from around (108, 125) of the carpet, drifting
    // right 180 to 412 pixels in 800 ms and fading out over their last 100 ms.
    mFloating = std::make_unique<FloatingEffect>();
    mFloating->SetSourcePosition({108, 125, 0});
    mFloating->SetSourceDisplacement(80);
    mFloating->SetMaxParticles(4);
    mFloating->SetEmissionCount(4);
    mFloating->SetEmissionTimeInterval(10);
    mFloating->SetMaxLifeTime(kParticleEmissionMs);
    mFloating->SetInitialDirection({1, 0, 0});
    mFloating->SetDistance(180, 412);
    mFloating->SetPeriod(1, 3);
    mFloating->SetAmplitude(7, 20);
    mRenderer = std::make_unique<FadingSpriteRenderer>(mParticleViewport, mParticleBitmap);
    mRenderer->SetFading(700, 800);
    mRenderer->SetStartingOpacity(85, 100);
    mParticles = std::make_unique<ParticleSystem>(mFloating.get(), mRenderer.get());
    mParticles->Start();
    // The system runs with emission paused, so no particles appear until OnOverdriveStart resumes
    // it.
    mParticles->PauseEmission();
    if (mCarpetAppearance != nullptr) {
        // From here the mesh shows the animated-opacity appearance built on the package's; EndFade
        // puts the package appearance back.
        mAnimatedAppearance =
            std::make_unique<AnimatedOpacitySingleTextureAppearance>(*mCarpetAppearance);
        if (mCarpetMesh != nullptr) {
            mCarpetMesh->SetAppearance(mAnimatedAppearance.get());
        }
    }
    mEmitting = false;
    mTimeSinceOverdriveStart = 0;
    mTimeSinceOverdriveEnd = 0;
    mOverdriveOn = false;
    mOverdriveLook = false;
}

void VoiceCarpet::OnOverdriveStart() {
    mOverdriveLook = true;
    // The anchor is emptied first so that a second start does not insert the node beside an
    // earlier one.
    hudnodes::Empty(mAnchor);
    hudnodes::Insert(mAnchor, mOverdriveNode);
    hudnodes::Restart(mNodeAnimation);
    if (mAnimatedAppearance != nullptr) {
        mAnimatedAppearance->SetOpacity(255);
        if (mCarpetMesh != nullptr) {
            mCarpetMesh->SetAppearance(mAnimatedAppearance.get());
        }
    }
    // A start during the previous overdrive's fade: the fade stops and the end is counted
    // afresh, so the new overdrive keeps its look.
    hudnodes::Stop(mOverdriveEndAnimation);
    mTimeSinceOverdriveEnd = 0;
    TimerSequenceSteps::Restart(mOverdriveSequence);
    mTimeSinceOverdriveStart = 0;
    // Registering in global time is what lets OnTime close the emission window and end the fade.
    Register();
    if (mParticles != nullptr) {
        mParticles->Resume();
    }
    mEmitting = true;
    mOverdriveOn = true;
}

void VoiceCarpet::OnOverdriveEnd() {
    if (mParticles != nullptr) {
        mParticles->PauseEmission();
    }
    mEmitting = false;
    mTimeSinceOverdriveEnd = 0;
    if (mOverdriveSequence != nullptr) {
        TimerSequenceSteps::PutAt(mOverdriveSequence, kOverdriveSequenceEndMs);
        TimerSequenceSteps::Reset(mOverdriveSequence);
    }
    if (mFadeController != nullptr && mAnimatedAppearance != nullptr) {
        // The fade controller is pointed at the animated appearance, keeping its own channel.
        mFadeController->SetControlParameters(mAnimatedAppearance.get(),
                                              mFadeController->GetChannel());
    }
    if (mOverdriveEndAnimation != nullptr) {
        Utilities::StartAnimationTimeSystem(*mOverdriveEndAnimation, 0);
    }
    mOverdriveOn = false;
}

void VoiceCarpet::EndFade() {
    hudnodes::Stop(mNodeAnimation);
    hudnodes::Stop(mOverdriveEndAnimation);
    hudnodes::Empty(mAnchor);
    if (mCarpetMesh != nullptr && mCarpetAppearance != nullptr) {
        mCarpetMesh->SetAppearance(mCarpetAppearance);
    }
    mOverdriveLook = false;
}

void VoiceCarpet::OnTime(int32_t, int32_t dt) {
    // The start count runs on after the overdrive ends, so emission stops kParticleEmissionMs
    // after the start, however long the overdrive lasted.
    mTimeSinceOverdriveStart += dt;
    if (!mOverdriveOn) {
        mTimeSinceOverdriveEnd += dt;
    }
    if (mTimeSinceOverdriveStart > kParticleEmissionMs) {
        if (mParticles != nullptr) {
            mParticles->PauseEmission();
        }
        mEmitting = false;
    }
    if (!mOverdriveOn && mTimeSinceOverdriveEnd >= kOverdriveFadeMs) {
        // Once the fade time has passed, EndFade runs on every tick until the emission window is
        // also over; only then is the carpet unregistered and the end count cleared.
        EndFade();
        if (mTimeSinceOverdriveStart > kParticleEmissionMs) {
            Unregister();
            mTimeSinceOverdriveEnd = 0;
        }
    }
}

void VoiceCarpet::Reset() {
    // The look is removed at once instead of after the fade; the carpet stays registered until
    // OnTime finds both windows over.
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
    // Unregistering first stops the ticks, and EndFade runs while the node and appearance pointers
    // are still set.
    Unregister();
    EndFade();
    if (mDangerAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mDangerAnimation);
    }
    TimerSequenceSteps::Unregister(mOverdriveSequence);
    if (mParticles != nullptr) {
        mParticles->Stop();
    }
    // The system is freed before the renderer and effect it was built from.
    mParticles.reset();
    mRenderer.reset();
    mFloating.reset();
    if (mFadeController != nullptr && mCarpetAppearance != nullptr) {
        // The fade controller is pointed back at the package appearance before the animated one is
        // freed, so it is not left holding that one.
        mFadeController->SetControlParameters(mCarpetAppearance, mFadeController->GetChannel());
    }
    mAnimatedAppearance.reset();
    mEmitting = false;
    mOverdriveOn = false;
    // All package pointers are cleared; GetEntryPoints must run again before the next Initialize.
    mAnchor = nullptr;
    mOverdriveNode = nullptr;
    mNodeAnimation = nullptr;
    mFadeController = nullptr;
    mCarpetAppearance = nullptr;
    mCarpetMesh = nullptr;
    mParticleBitmap = nullptr;
    mOverdriveSequence = nullptr;
    mOverdriveEndAnimation = nullptr;
    mDangerAnimation = nullptr;
    mDangerOverlay = nullptr;
    mParticleViewport = nullptr;
    mSeparators = nullptr;
}
