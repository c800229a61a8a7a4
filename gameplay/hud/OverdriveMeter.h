#pragma once

#include <cstdint>

class GameplayEventSender;
class IndexedSprite;
class KeyFrameSequence;
class SongData;
class TimeSystem;
class Viewport;

// The overdrive energy (0 to 10000) and its activation. Completed phrases and unison bonuses
// add 2500; from 5000 the energy can be spent: overdrive starts (message 37 with the local
// instrument) or, in a live band with a bandmate to save, 5000 go to saving them (88). The
// energy and overdrive messages (35, 36, 37, 38) are posted for a valid local instrument
// only. While active the energy drains by 1250 a measure of the song.
//
// The meter is drawn from the scene package's entries: a fill bar whose width is the base
// width plus the range width times the energy / 10000, and a ready indicator shown (its
// animation looping) while the energy can be spent. Activation plays sound 31, saving a
// bandmate sound 33, each with a vibration of 500 ms. Entries a package lacks are left out.
// Main thread only.
class OverdriveMeter {
public:
    static constexpr int32_t kMaxEnergy = 10000;
    static constexpr int32_t kActivationEnergy = 5000;
    static constexpr int32_t kPhraseEnergy = 2500;

    OverdriveMeter() = default;
    virtual ~OverdriveMeter() = default;
    OverdriveMeter(const OverdriveMeter&) = delete;
    OverdriveMeter& operator=(const OverdriveMeter&) = delete;

    static constexpr int32_t kVibrationMs = 500;

    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    // The scene's package entries (any may be null); kept until Unload.
    void SetEntryPoints(Viewport* meter, TimeSystem* readyAnimation,
                        KeyFrameSequence* readySequence, int32_t readyLength, Viewport* fillBar,
                        IndexedSprite* readyIndicator, int16_t baseWidth, int16_t rangeWidth);
    // The fill bar from the energy, the ready animation at rest (and running again when the
    // energy can be spent, as after a pause).
    void Initialize();
    // Energy 0, not activated.
    void Reset();
    // Forgets the entries and the sender; the ready animation stops.
    void Unload();

    bool CanActivate() const { return mEnergy >= kActivationEnergy && !mActivated; }
    bool IsFull() const { return mEnergy >= kMaxEnergy && !mActivated; }
    bool IsActivated() const { return mActivated; }
    void Activate();
    void IncreaseBy(int32_t amount);
    void OnIntervalCompleted() { IncreaseBy(kPhraseEnergy); }
    void OnUnisonBonusSucceed() { IncreaseBy(kPhraseEnergy); }
    // The tick: how long the present overdrive lasts grows while active.
    void Update(int32_t songTime, int32_t dt, const SongData& chart, bool active);
    // Overdrive ends and the energy is lost.
    void Deactivate();
    void OnSongOver();
    void Pause(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    int32_t GetEnergy() const { return mEnergy; }
    bool IsReadyIndicatorShown() const;

private:
    void UpdateFillBar();
    void StartReadyAnimation();
    // The indicator hidden, the animation back at its rest pose; `started` leaves its clock
    // running (at initialisation) rather than stopped (at an activation).
    void ResetReadyAnimation(bool started);
    void OnActivate();
    void OnDeactivate();
    void Send(int32_t id, int32_t parameter);

    GameplayEventSender* mSender = nullptr;
    int32_t mEnergy = 0;
    bool mActivated = false;
    int32_t mOverdriveTime = 0;
    bool mPaused = false;
    // Fractions carried between ticks: of a millisecond in the measure, of an energy unit.
    float mMeasureCarry = 0.0f;
    float mDrainCarry = 0.0f;
    Viewport* mMeter = nullptr;
    Viewport* mFillBar = nullptr;
    int16_t mFillBaseWidth = 0;
    int16_t mFillRangeWidth = 0;
    TimeSystem* mReadyAnimation = nullptr;
    KeyFrameSequence* mReadySequence = nullptr;
    IndexedSprite* mReadyIndicator = nullptr;
    int32_t mReadyLength = 0;
};
