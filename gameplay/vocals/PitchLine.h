#pragma once

#include <cstdint>
#include <memory>

#include "framework/TimeControlled.h"
#include "gameplay/particles/ConeEffect.h"
#include "gameplay/particles/ParticleSystem.h"
#include "gameplay/particles/SpriteRenderers.h"
#include "songs/PackageIdsGenerated.h"

class Bitmap;
class IndexedSprite;
class KeyFrameController;
class KeyFrameSequence;
class TimerSequence;
class Viewport;

// The fixed line at x = 86 of the vocal carpet where the voice elements are played: four
// track buttons with glows, seven shadows between the tracks, a clap button and light for
// clap passages, and the feedback animations of hits, misses and held notes, all objects of
// the pitch-line package. Vocal tracks are the chart notes 124 to 127 (array indexes 0 to
// 3, carpet y 218, 155, 92, 29).
//
// Per track state: 0 idle, 1 pressed on a hit, 2 pressed without a hit, 3 showing the miss
// animation after a missed press was released (back to 0 once that animation has run past
// 230 ms). Context 0 shows the four tracks, context 1 the clap look; a change of context
// plays the context animation forwards (0 to 1) or backwards from 264 ms (1 to 0) and
// releases every track; setting the same context again does nothing.
//
// The shadows' visibility follows the track states (UpdateShadows); the pitch line keeps
// that visibility itself too, so it is known also when the package gives no shadow sprite.
// While a held cue is sung on pitch two spark systems spray leftwards from the held track
// (bitmaps 42 and 43, or 44 and 45 in overdrive, into the particle viewport); their emission
// pauses when the cue is completed, its track released or every track released. The systems
// are built by Initialize, started with emission and simulation paused by StartGamePlay,
// stopped by OnSongOver, and stopped and released by Unload, before the package (whose
// viewport holds the sparks' sprites) goes.
//
// Any package object missing (a damaged or absent package) is skipped: the states and the
// timing still work (a missing miss animation is timed by the pitch line's own clock).
// Registered in global time from Initialize to Unload. Main thread only.
class PitchLine : public TimeControlled {
public:
    enum PitchLineContext : int32_t { kCues = 0, kClaps = 1 };
    enum TrackState : int32_t { kIdle = 0, kPressedHit = 1, kPressedMiss = 2, kShowingMiss = 3 };
    static constexpr uint32_t kPackage = packages::kPitchLine;
    static constexpr int32_t kTrackCount = 4;
    static constexpr int32_t kShadowCount = 7;
    static constexpr int32_t kX = 86;
    static constexpr int32_t kMissAnimationEndMs = 231;
    static constexpr int32_t kMissReturnMs = 230;
    static constexpr int32_t kContextAnimationEndMs = 264;

    PitchLine() = default;
    ~PitchLine() override;
    PitchLine(const PitchLine&) = delete;
    PitchLine& operator=(const PitchLine&) = delete;

    void GetEntryPoints();
    void Initialize();
    void StartGamePlay();
    void OnSongOver();
    void Unload();
    void OnTime(int32_t total, int32_t dt) override;

    void OnNoteHit(int32_t track);
    void OnNoteMissed(int32_t track);
    // Nothing for track -1.
    void OnTrackReleased(int32_t track);
    void OnSustainedNoteStart(int32_t track, bool overdrive);
    void OnSustainedNoteCompleted(int32_t track);
    void ReleaseAllTracks();
    void SetPitchLineContext(PitchLineContext context);
    PitchLineContext GetPitchLineContext() const { return mContext; }

    // 126 -> 2, 125 -> 1, 127 and above -> 3, anything else -> 0.
    static int32_t ConvertMidiVoiceTrackToArrayIdx(int32_t track);
    // 124 -> 218, 125 -> 155, 126 -> 92, 127 -> 29, anything else -> 0.
    static int32_t ConvertMidiVoiceTrackToOnScreenYPos(int32_t track);

    TrackState GetTrackState(int32_t index) const { return mTrackStates[index]; }
    // Shadow i (package entry 16 + i) is shown.
    bool IsShadowVisible(int32_t index) const { return (mShadowMask >> index) & 1; }
    static constexpr int32_t kSparkSystems = 2;
    // A spark system (null before Initialize and after Unload).
    const ParticleSystem* GetSparks(int32_t index) const { return mParticles[index].get(); }
    const SparkEffect* GetSparkEffect(int32_t index) const { return mSparks[index].get(); }

private:
    void UpdateShadows();
    void BuildSparks();
    void ResumeParticlesEmission(int32_t track, bool overdrive);
    void PauseParticlesEmission();
    void ReleaseSparks();
    static void SetFrame(IndexedSprite* sprite, int32_t frame);

    PitchLineContext mContext = kCues;
    IndexedSprite* mGlows[kTrackCount] = {};
    IndexedSprite* mButtons[kTrackCount] = {};
    IndexedSprite* mClapLight = nullptr;
    IndexedSprite* mClapButton = nullptr;
    IndexedSprite* mShadows[kShadowCount] = {};
    TimerSequence* mContextAnimation = nullptr;
    TimerSequence* mHitAnimations[kTrackCount] = {};
    TimerSequence* mClapHitAnimation = nullptr;
    TimerSequence* mMissAnimations[kTrackCount] = {};
    TimerSequence* mSustainAnimations[kTrackCount] = {};
    KeyFrameController* mSustainControllers[kTrackCount] = {};
    KeyFrameSequence* mSustainSequences[2] = {};
    Viewport* mParticleViewport = nullptr;
    // Normal first and second system, overdrive first and second.
    Bitmap* mParticleBitmaps[4] = {};
    std::unique_ptr<SparkEffect> mSparks[kSparkSystems];
    std::unique_ptr<SpriteRenderer> mRenderers[kSparkSystems];
    std::unique_ptr<ParticleSystem> mParticles[kSparkSystems];
    TrackState mTrackStates[kTrackCount] = {};
    // The time each track has shown its miss, for a track without a miss animation.
    int32_t mMissTimes[kTrackCount] = {};
    uint32_t mShadowMask = 0;
    bool mRegistered = false;
};
