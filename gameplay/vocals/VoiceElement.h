#pragma once

#include <cstdint>

#include "graphics/Component.h"
#include "songs/PackageIdsGenerated.h"

class BitmapMap;
class DisplayContext;
class Viewport;
class VocalGemEvent;

// One vocal gem of the chart on the scrolling carpet: a sung cue on one of the four tracks or
// a clap (VoiceCue, VoiceClap). Positions along the carpet are pixels from the song start; the
// pitch line stands at x = 86 of the carpet viewport, so an element whose carpet start is s is
// drawn at s + 86 - (carpet position of the song time). The visible stretch reaches from 86
// pixels behind the current position to 234 ahead of it. While visible the element is a child
// of the carpet viewport (attaching and detaching allocate nothing); off screen its x and y
// are -1.
//
// States: 0 waiting, 1 active (a cue held), 2 hit, 3 missed, 4 completed, 5 released early,
// 6 hidden (the local player failed in a live band), 7 disabled by a resume. Playable: 0 and
// 1; unplayable: 6 and 7. An element is hittable at t when start - 150 <= t < start + 150.
// The chart event is not owned and must outlive the element. Main thread only.
class VoiceElement : public Component {
public:
    enum VoiceElementState : int32_t {
        kWaiting = 0,
        kActive = 1,
        kHit = 2,
        kMissed = 3,
        kCompleted = 4,
        kReleasedEarly = 5,
        kHidden = 6,
        kDisabled = 7,
    };
    static constexpr int32_t kPitchLineX = 86;
    static constexpr int32_t kVisibleAhead = 234;
    static constexpr int32_t kVisibleBehind = 86;
    static constexpr int32_t kHalfHitZoneMs = 150;
    // The atlas package of the element pictures (entry 0 cues, entry 1 claps).
    static constexpr uint32_t kAtlasPackage = packages::kVoiceElements;

    VoiceElement(const VocalGemEvent& event, int32_t carpetPosition, bool overdrive,
                 Viewport* carpetViewport);
    // Detaches the element from its viewport.
    ~VoiceElement() override;

    // Clips to the carpet viewport's area and draws the element (DrawVoiceElement).
    void OnDraw(DisplayContext& context) const override;
    // Elements never take pen input: touches reach the scene's bands under them.
    Component* GetHitTestComponent(int16_t, int16_t) override { return nullptr; }

    // Detaches the element; the subclasses set their geometry first.
    virtual void Initialize();
    virtual void GetEntryPoints() {}
    // Placed for the carpet position and attached to the carpet viewport.
    virtual void SetOnScreen(int32_t carpetPosition);
    // Back to waiting, off screen, initialised again.
    virtual void Reset();
    virtual bool IsActive() const { return false; }
    virtual int32_t GetHalfHitTimeZone() const = 0;
    // A tap on a track while the element is judged; true when it played the element.
    virtual bool OnHitAttempt(int32_t) { return false; }
    virtual void OnTrackReleased(int32_t) {}
    // The element's state at a song time and carpet position (missed, held, completed).
    virtual void UpdatePlayable(int32_t, int32_t) {}
    virtual bool IsVoiceCue() const { return false; }
    virtual bool IsVoiceClap() const { return false; }
    virtual bool IsSustainable() const { return false; }
    virtual bool VoiceTrackMatchesElement(int32_t) const { return false; }
    virtual void DrawVoiceElement(DisplayContext&) const {}

    void SetOffScreen();
    bool IsHitable(int32_t time) const;
    bool IsPresentOnScreen(int32_t carpetPosition) const;
    bool IsOffScreenAndNotPlayed(int32_t carpetPosition) const;
    bool IsOnOrOffScreenAndNotPlayed(int32_t carpetPosition) const;
    bool IsPlayable() const { return mState == kWaiting || mState == kActive; }
    bool IsUnplayable() const { return mState == kHidden || mState == kDisabled; }
    void SetState(VoiceElementState state) { mState = state; }
    VoiceElementState GetState() const { return mState; }
    void RemoveOverdrive() { mOverdrive = false; }
    bool IsOverdrive() const { return mOverdrive; }
    const VocalGemEvent& GetEvent() const { return *mEvent; }
    int32_t GetStartTime() const;
    // The event's track (96 for a clap).
    int32_t GetTrack() const;
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetCarpetStart() const { return mCarpetStart; }
    int32_t GetCarpetEnd() const { return mCarpetEnd; }
    int32_t GetCarpetPosition() const { return mCarpetPosition; }

protected:
    void Attach();
    void Detach();

    BitmapMap* mAtlas = nullptr;
    const VocalGemEvent* mEvent;
    int32_t mX = -1;
    int32_t mY = -1;
    // The y the element is drawn at while on screen (set by Initialize; SetOffScreen's -1
    // never reaches the screen when the element comes back).
    int32_t mOnScreenY = -1;
    int32_t mCarpetStart = -1;
    int32_t mCarpetEnd = -1;
    int32_t mCarpetPosition;
    Viewport* mCarpetViewport;
    VoiceElementState mState = kWaiting;
    bool mOverdrive;
};
