#pragma once

#include <cstdint>

#include "gameplay/instruments/HighwayAnimator.h"
#include "graphics/Viewport.h"

class GameplayEventSender;
class Package;
class SongData;
class TimeSystem;

// The instrument highway: the 3D road down which the gems travel. It keeps its scrolling
// animations at the chart's tempo (1000 animation units per beat), keeps the look the game
// situation calls for (normal, danger, bass groove, failed) and converts song time into
// distance along the highway, 2.5 units per beat of the chart whatever the tempo, the measure
// with which the lane manager decides when a gem enters.
//
// Package entries (the instrument scene package): time systems 8 and 9 (the two scroll
// animations), viewport 7 (the highway's parent, redrawn every frame). Any of them may be
// missing; the highway then keeps its speed and look alone. The surface looks, lane flashes,
// solo highway and failure camera are its animator's (HighwayAnimator). Main thread only.
class Highway : public Viewport {
public:
    enum LookState : int32_t {
        kNormalLook = 0,
        kDangerLook = 1,
        kBassGrooveLook = 2,
        kFailedLook = 3
    };
    static constexpr float kUnitsPerBeat = 2.5f;

    Highway();
    ~Highway() override;

    // highEndBass: a high-end device playing bass (the animator's richer groove look).
    void GetEntryPoints(Package* package, bool highEndBass = false);
    void Initialize(GameplayEventSender* sender);
    void InitHighwayAnim(float speed, int32_t startTime);
    void AdjustAnimSpeed(float oldSpeed, int32_t before, float newSpeed, int32_t since);
    void OnTime(int32_t total, int32_t elapsed) override;
    // The speed of the scroll animations in beats per second; -1 after Reset (so that the
    // scene applies the chart's tempo at its next frame).
    float GetAnimSpeed() const { return mSpeed; }
    // Animation time of the scroll (1000 per beat) since InitHighwayAnim.
    double GetAnimTime() const { return mAnimTime; }
    void Reset();
    void Unload();

    // The distance along the highway at song time t: 2.5 units per beat inside every tempo
    // segment, the last segment extending without end (single precision).
    static float GetDistance(const SongData& chart, int32_t time);

    void OnDanger();
    void OnExitDanger();
    void OnBaseGroove();
    void OnExitBaseGroove();
    void OnFailed();
    void OnSaved();
    void OnOverdriveAccumulated();
    void OnOverdriveActivated();
    void OnOverdriveOver();
    void UpdateSoloAnim(bool solo);
    void SoloHighwayOnResume() { mAnimator.SoloActiveOnResume(); }
    bool MoveNotes3DSceneGraphRequired() const {
        return mOverdriveActive || mSolo || mAnimator.MoveNotes3DSceneGraphRequired();
    }
    HighwayAnimator& GetAnimator() { return mAnimator; }
    const HighwayAnimator& GetAnimator() const { return mAnimator; }

    LookState GetLookState() const { return mLook; }
    bool IsOverdriveShown() const { return mOverdriveActive; }
    bool IsSoloShown() const { return mSolo; }
    int32_t GetLookStarts() const { return mLookStarts; }

private:
    void StepScroll(int32_t total, int32_t elapsed);

    HighwayAnimator mAnimator;
    GameplayEventSender* mSender = nullptr;
    LookState mLook = kNormalLook;
    TimeSystem* mScroll1 = nullptr;
    TimeSystem* mScroll2 = nullptr;
    Viewport* mHighwayViewport = nullptr;
    float mSpeed = -1.0f;
    double mAnimTime = 0.0;
    int32_t mLookStarts = 0;
    int32_t mOverdriveLooks = 0;
    bool mOverdriveActive = false;
    bool mSolo = false;
};
