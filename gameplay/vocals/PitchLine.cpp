/*
 * Drives the vocal pitch line's on-screen feedback from objects in the pitch-line package:
 * sprites, animations, keyframe controllers and a particle viewport. It keeps one state per vocal
 * track and maps hit, miss, release and held-note events onto button frames, glows, animations,
 * shadow visibility and two spark particle systems. GetEntryPoints fills the package pointers, and
 * Initialize then registers the animations stopped, resets the states, builds the sparks and
 * enters global time. Unload undoes all of this and nulls every package pointer. OnTime only times
 * shown misses back to idle, and in the clap context track events touch only the clap button and
 * light.
 */
#include "gameplay/vocals/PitchLine.h"

#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "gameplay/vocals/TimerSequenceSteps.h"
#include "graphics/Bitmap.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"

using namespace TimerSequenceSteps;

namespace {

// Package entries.
constexpr int32_t kButtonEntry = 0; // 0-3
constexpr int32_t kClapButtonEntry = 4;
constexpr int32_t kContextAnimationEntry = 5;
constexpr int32_t kMissAnimationEntry = 6; // 6-9
constexpr int32_t kHitAnimationEntry = 10; // 10-13
constexpr int32_t kClapHitAnimationEntry = 14;
constexpr int32_t kParticleViewportEntry = 15;
constexpr int32_t kShadowEntry = 16;            // 16-22
constexpr int32_t kSustainAnimationEntry = 23;  // 23-26
constexpr int32_t kSustainControllerEntry = 27; // 27-30
constexpr int32_t kSustainSequenceEntry = 31;   // 31 normal, 32 overdrive
constexpr int32_t kParticleBitmapEntry = 42;    // 42-45
constexpr int32_t kGlowEntry = 46;              // 46-49
constexpr int32_t kClapLightEntry = 50;

// Frames.
constexpr int32_t kButtonIdle = 1;
constexpr int32_t kButtonHit = 2;
constexpr int32_t kClapButtonIdle = 7;
constexpr int32_t kClapButtonHit = 8;

// Indexed by note number minus 124.
constexpr int32_t kTrackY[PitchLine::kTrackCount] = {218, 155, 92, 29};

} // namespace

PitchLine::~PitchLine() {
    // ReleaseSparks stops the systems, taking their sprites out of the viewport before the systems
    // are destroyed.
    ReleaseSparks();
    if (mRegistered) {
        UnRegisterInGlobalTime();
    }
}

int32_t PitchLine::ConvertMidiVoiceTrackToArrayIdx(int32_t track) {
    // Note 124 and any unexpected value fall to index 0, so every event addresses a valid slot.
    if (track == 126) {
        return 2;
    }
    if (track == 125) {
        return 1;
    }
    return track >= 127 ? 3 : 0;
}

int32_t PitchLine::ConvertMidiVoiceTrackToOnScreenYPos(int32_t track) {
    // The range check keeps the kTrackY index within 0 to 3; note 130 gives 0.
    return track >= 124 && track <= 127 ? kTrackY[track - 124] : 0;
}

void PitchLine::SetFrame(IndexedSprite* sprite, int32_t frame) {
    // Null sprites from missing package entries are skipped, so callers pass them unchecked.
    if (sprite != nullptr) {
        sprite->SetCurrentFrame(frame);
    }
}

void PitchLine::GetEntryPoints() {
    // Each track i takes its base entry plus i; the hit animation for index 2 is entry 12.
    const PackageId id = static_cast<PackageId>(kPackage);
    for (int32_t i = 0; i < kTrackCount; ++i) {
        mButtons[i] = PackageEntries::As<IndexedSprite>(id, kButtonEntry + i);
        mGlows[i] = PackageEntries::As<IndexedSprite>(id, kGlowEntry + i);
        mMissAnimations[i] = PackageEntries::As<TimerSequence>(id, kMissAnimationEntry + i);
        mHitAnimations[i] = PackageEntries::As<TimerSequence>(id, kHitAnimationEntry + i);
        mSustainAnimations[i] = PackageEntries::As<TimerSequence>(id, kSustainAnimationEntry + i);
        mSustainControllers[i] =
            PackageEntries::As<KeyFrameController>(id, kSustainControllerEntry + i);
    }
    for (int32_t i = 0; i < kShadowCount; ++i) {
        mShadows[i] = PackageEntries::As<IndexedSprite>(id, kShadowEntry + i);
    }
    mClapButton = PackageEntries::As<IndexedSprite>(id, kClapButtonEntry);
    mClapLight = PackageEntries::As<IndexedSprite>(id, kClapLightEntry);
    mContextAnimation = PackageEntries::As<TimerSequence>(id, kContextAnimationEntry);
    mClapHitAnimation = PackageEntries::As<TimerSequence>(id, kClapHitAnimationEntry);
    for (int32_t i = 0; i < 2; ++i) {
        mSustainSequences[i] = PackageEntries::As<KeyFrameSequence>(id, kSustainSequenceEntry + i);
    }
    mParticleViewport = PackageEntries::As<Viewport>(id, kParticleViewportEntry);
    // The bitmap index is twice the overdrive flag plus the system number; for example, overdrive
    // system 1 uses index 3, entry 45.
    for (int32_t i = 0; i < 4; ++i) {
        mParticleBitmaps[i] = PackageEntries::As<Bitmap>(id, kParticleBitmapEntry + i);
    }
}

void PitchLine::BuildSparks() {
    // Releasing first keeps a second call from leaving the old systems' sprites in the viewport.
    ReleaseSparks();
    // The first system sprays two sparks a millisecond in a one-radian cone, the second one a
    // spark every 6 ms straight left; both at 100 to 150 pixels per second for 2 s.
    static constexpr int32_t kCounts[kSparkSystems] = {2, 1};
    static constexpr int32_t kIntervals[kSparkSystems] = {1, 6};
    static constexpr float kAngles[kSparkSystems] = {1.0f, 0.0f};
    for (int32_t i = 0; i < kSparkSystems; ++i) {
        // The settings are applied before the ParticleSystem is built, because it sizes its array
        // once from GetMaxParticles, here 50.
        mSparks[i] = std::make_unique<SparkEffect>();
        mSparks[i]->SetInitialDirection({-1, 0, 0});
        mSparks[i]->SetEmissionCount(kCounts[i]);
        mSparks[i]->SetEmissionTimeInterval(kIntervals[i]);
        mSparks[i]->SetMaxLifeTime(2000);
        mSparks[i]->SetMaxParticles(50);
        mSparks[i]->SetParticleSpeed(100, 150);
        mSparks[i]->SetOpeningAngle(kAngles[i]);
        mRenderers[i] = std::make_unique<SpriteRenderer>(mParticleViewport, mParticleBitmaps[i]);
        // The system is built stopped and unregistered; StartGamePlay starts it.
        mParticles[i] = std::make_unique<ParticleSystem>(mSparks[i].get(), mRenderers[i].get());
    }
}

void PitchLine::ReleaseSparks() {
    // Stopping releases the sparks' sprites from the viewport before the systems go.
    for (int32_t i = 0; i < kSparkSystems; ++i) {
        if (mParticles[i] != nullptr) {
            mParticles[i]->Stop();
        }
        // The system goes first because it holds raw pointers to the renderer and effect, and its
        // destructor releases particles through them.
        mParticles[i].reset();
        mRenderers[i].reset();
        mSparks[i].reset();
    }
}

void PitchLine::ResumeParticlesEmission(int32_t track, bool overdrive) {
    // The sparks start at x = kX on the held track's line.
    const ParticleVector source(static_cast<float>(kX),
                                static_cast<float>(ConvertMidiVoiceTrackToOnScreenYPos(track)), 0);
    for (int32_t i = 0; i < kSparkSystems; ++i) {
        if (mParticles[i] == nullptr) {
            continue;
        }
        // Only sparks emitted from now on take the new bitmap.
        mRenderers[i]->SetBitmap(mParticleBitmaps[(overdrive ? 2 : 0) + i]);
        mSparks[i]->SetSourcePosition(source);
        // Resume unpauses both emission and simulation.
        mParticles[i]->Resume();
    }
}

void PitchLine::PauseParticlesEmission() {
    for (const std::unique_ptr<ParticleSystem>& system : mParticles) {
        if (system != nullptr) {
            // Only emission pauses: existing sparks keep moving and are drawn until they die.
            system->PauseEmission();
        }
    }
}

void PitchLine::StartGamePlay() {
    for (const std::unique_ptr<ParticleSystem>& system : mParticles) {
        if (system != nullptr) {
            // Start unpauses everything, so PauseSimulation must follow to keep both emission and
            // motion held until the first sustained note.
            system->Start();
            system->PauseSimulation();
        }
    }
}

void PitchLine::OnSongOver() {
    for (const std::unique_ptr<ParticleSystem>& system : mParticles) {
        if (system != nullptr) {
            // Stop also leaves the global time, so the systems tick again only after
            // StartGamePlay.
            system->Stop();
        }
    }
}

void PitchLine::Initialize() {
    RegisterStopped(mClapHitAnimation);
    RegisterStopped(mContextAnimation);
    for (int32_t i = 0; i < kTrackCount; ++i) {
        RegisterStopped(mHitAnimations[i]);
        RegisterStopped(mMissAnimations[i]);
        // Miss animations are parked at their end time, as after a hit and in ReleaseAllTracks.
        PutAt(mMissAnimations[i], kMissAnimationEndMs);
        RegisterStopped(mSustainAnimations[i]);
        SetFrame(mButtons[i], kButtonIdle);
        mTrackStates[i] = kIdle;
        mMissTimes[i] = 0;
    }
    // With every track idle, only shadow 0 is visible, because its condition needs only track 3 to
    // be 0.
    UpdateShadows();
    BuildSparks();
    if (mContext == kClaps) {
        // A scene loaded again in a clap passage replays the change into it.
        mContext = kCues;
        SetPitchLineContext(kClaps);
    }
    // The flag keeps a repeated Initialize from registering twice.
    if (!mRegistered) {
        RegisterInGlobalTime();
        mRegistered = true;
    }
}

void PitchLine::Unload() {
    // The glows are reset while their pointers are still valid; they are nulled below.
    for (IndexedSprite* glow : mGlows) {
        SetFrame(glow, 0);
    }
    Unregister(mClapHitAnimation);
    Unregister(mContextAnimation);
    for (int32_t i = 0; i < kTrackCount; ++i) {
        Unregister(mHitAnimations[i]);
        Unregister(mMissAnimations[i]);
        Unregister(mSustainAnimations[i]);
        mButtons[i] = nullptr;
        mGlows[i] = nullptr;
        mHitAnimations[i] = nullptr;
        mMissAnimations[i] = nullptr;
        mSustainAnimations[i] = nullptr;
        mSustainControllers[i] = nullptr;
    }
    for (IndexedSprite*& shadow : mShadows) {
        shadow = nullptr;
    }
    mClapButton = nullptr;
    mClapLight = nullptr;
    mContextAnimation = nullptr;
    mClapHitAnimation = nullptr;
    mSustainSequences[0] = nullptr;
    mSustainSequences[1] = nullptr;
    // The sparks are released before the viewport pointer is dropped, because their sprites are
    // attached to that viewport.
    ReleaseSparks();
    mParticleViewport = nullptr;
    for (Bitmap*& bitmap : mParticleBitmaps) {
        bitmap = nullptr;
    }
    if (mRegistered) {
        UnRegisterInGlobalTime();
        mRegistered = false;
    }
}

void PitchLine::OnTime(int32_t, int32_t dt) {
    bool changed = false;
    for (int32_t i = 0; i < kTrackCount; ++i) {
        // Only tracks showing a miss are timed.
        if (mTrackStates[i] != kShowingMiss) {
            continue;
        }
        mMissTimes[i] += dt;
        const int32_t shown =
            mMissAnimations[i] != nullptr ? mMissAnimations[i]->GetTotalTime() : mMissTimes[i];
        if (shown > kMissReturnMs) {
            mTrackStates[i] = kIdle;
            changed = true;
        }
    }
    if (changed) {
        UpdateShadows();
    }
}

void PitchLine::OnNoteHit(int32_t track) {
    // In the clap context the track number is ignored.
    if (mContext == kClaps) {
        SetFrame(mClapButton, kClapButtonHit);
        SetFrame(mClapLight, 1);
        Restart(mClapHitAnimation);
        return;
    }
    const int32_t i = ConvertMidiVoiceTrackToArrayIdx(track);
    mTrackStates[i] = kPressedHit;
    // A hit cancels any miss still being shown.
    PutAt(mMissAnimations[i], kMissAnimationEndMs);
    SetFrame(mButtons[i], kButtonHit);
    Restart(mHitAnimations[i]);
    SetFrame(mGlows[i], 1);
    UpdateShadows();
}

void PitchLine::OnNoteMissed(int32_t track) {
    if (mContext == kClaps) {
        SetFrame(mClapButton, kClapButtonHit);
        SetFrame(mClapLight, 1);
        return;
    }
    const int32_t i = ConvertMidiVoiceTrackToArrayIdx(track);
    mTrackStates[i] = kPressedMiss;
    // Reset, not Restart: the miss animation plays only once the press is released.
    Reset(mMissAnimations[i]);
    SetFrame(mGlows[i], 1);
    UpdateShadows();
}

void PitchLine::OnTrackReleased(int32_t track) {
    if (track == -1) {
        return;
    }
    if (mContext == kClaps) {
        SetFrame(mClapButton, kClapButtonIdle);
        SetFrame(mClapLight, 0);
        return;
    }
    const int32_t i = ConvertMidiVoiceTrackToArrayIdx(track);
    // A released missed press moves to showing its miss and leaves the button frame unchanged; any
    // other state returns straight to idle with the idle frame.
    if (mTrackStates[i] == kPressedMiss) {
        mTrackStates[i] = kShowingMiss;
        mMissTimes[i] = 0;
        Restart(mMissAnimations[i]);
    } else {
        mTrackStates[i] = kIdle;
        SetFrame(mButtons[i], kButtonIdle);
    }
    SetFrame(mGlows[i], 0);
    UpdateShadows();
    // Any released track pauses emission of both systems, whichever track was being held.
    PauseParticlesEmission();
    Reset(mSustainAnimations[i]);
}

void PitchLine::OnSustainedNoteStart(int32_t track, bool overdrive) {
    ResumeParticlesEmission(track, overdrive);
    const int32_t i = ConvertMidiVoiceTrackToArrayIdx(track);
    if (mSustainControllers[i] != nullptr) {
        // Sequence 0 is used for a normal held note and sequence 1 for overdrive.
        mSustainControllers[i]->SetSequence(mSustainSequences[overdrive ? 1 : 0]);
    }
    Restart(mSustainAnimations[i]);
}

void PitchLine::OnSustainedNoteCompleted(int32_t track) {
    PauseParticlesEmission();
    Reset(mSustainAnimations[ConvertMidiVoiceTrackToArrayIdx(track)]);
}

void PitchLine::ReleaseAllTracks() {
    for (int32_t i = 0; i < kTrackCount; ++i) {
        PutAt(mMissAnimations[i], kMissAnimationEndMs);
        SetFrame(mButtons[i], kButtonIdle);
        SetFrame(mGlows[i], 0);
        mTrackStates[i] = kIdle;
    }
    SetFrame(mClapButton, kClapButtonIdle);
    SetFrame(mClapLight, 0);
    PauseParticlesEmission();
    // The shadows keep their visibility until the next track event.
}

void PitchLine::SetPitchLineContext(PitchLineContext context) {
    // Values other than the two contexts are ignored.
    if (context == mContext || (context != kCues && context != kClaps)) {
        return;
    }
    if (mContextAnimation != nullptr) {
        // kCues to kClaps plays at speed +1 from 0 ms; kClaps to kCues plays at -1 from 264 ms.
        const bool forwards = context == kClaps;
        mContextAnimation->SetTimeFlowSpeed(VnFixed::FromFloat(forwards ? 1.0f : -1.0f));
        const int32_t from = forwards ? 0 : kContextAnimationEndMs;
        mContextAnimation->Start();
        mContextAnimation->SetTotalTimeRecursively(from);
        mContextAnimation->OnTime(from, 0);
    }
    mContext = context;
    // Releasing every track also pauses the sparks.
    ReleaseAllTracks();
}

void PitchLine::UpdateShadows() {
    const auto s = [this](int32_t i) { return mTrackStates[i]; };
    // Only state 1 counts as pressed. States {0, 1, 0, 0} show shadows 0, 3 and 6, giving mask 1 +
    // 8 + 64 = 73.
    const bool visible[kShadowCount] = {
        s(3) == 0,
        s(2) == 1 && s(3) == 0,
        s(3) == 1 && s(2) == 0,
        s(1) == 1 && s(2) == 0,
        s(2) == 1 && s(1) == 0,
        s(0) == 1 && s(1) == 0,
        s(1) == 1 && s(0) == 0,
    };
    mShadowMask = 0;
    for (int32_t i = 0; i < kShadowCount; ++i) {
        // Bit i holds shadow i, kept even when the package gives no sprite for it.
        mShadowMask |= static_cast<uint32_t>(visible[i]) << i;
        if (mShadows[i] != nullptr) {
            mShadows[i]->SetVisible(visible[i]);
        }
    }
}
