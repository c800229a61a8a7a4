#pragma once

#include <cstdint>

class GameplayEventSender;
class HitListener;
class OverdriveIntervalMonitor;
class Package;
class SongData;
class Viewport;
class VoiceElement;

// The vocal chart played as a row of voice elements (cues and claps) on a carpet scrolling
// at 20 pixels per sixteenth note under the pitch line. At initialisation it builds every
// element from the chart's vocal gems (nothing is allocated afterwards, until Unload); each
// tick (Update) it turns the song time into a carpet position, keeps track of the element in
// the hit zone (start - 150 <= t < start + 150), judges it, reports its state changes as
// gameplay messages, asks for the pitch line's clap look when the next element is of the
// other kind, and attaches to the carpet viewport exactly the elements that are visible.
//
// Carpet position at t: position[k] + rate x (t - start of tempo k), floored, with tempo k
// in force at t, rate = 20 / (sixteenth at t) as a float, and position[i] the integer sum of
// (20 x tempo length) / (sixteenth of that tempo) over the earlier tempos, so the position
// is continuous across tempo changes. A chart without tempos (or a sixteenth of 0) keeps the
// carpet at 0 instead of dividing by zero.
//
// Messages (through the event sender, parameter InstrumentMerge(element index, instrument)):
// GemHit and WrongTap with the local instrument (not sent when it is not valid); SustainTick
// every tick the judged cue is held, GemPassed when it is missed or cut by a pause,
// SustainReleasedEarly, VocalSustainCompleted, VocalElementSkipped while hidden, all with
// vocals; PitchLineContextChanged (1 clap, 0 cue); FreeRideStarted once, when the second
// element reaches the hit zone. Elements passed over while none was judged are never judged.
//
// Pause and resume: Unload keeps the start of the current element as the resume point; after
// the reload OnResume disables every element and gives back only those not yet at the pitch
// line of that point, so nothing inert at the resume is judged after it. Main thread only.
class VoiceElementsManager {
public:
    static constexpr int32_t kPixelsPerSixteenth = 20;

    VoiceElementsManager() = default;
    ~VoiceElementsManager();
    VoiceElementsManager(const VoiceElementsManager&) = delete;
    VoiceElementsManager& operator=(const VoiceElementsManager&) = delete;

    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    // The carpet viewport: entry 3 of the scene package.
    void GetEntryPoints(Package* scenePackage);
    void SetCarpetViewport(Viewport* viewport) { mCarpetViewport = viewport; }
    // Builds the tempo positions and every element (any earlier ones are released first).
    void Initialize(const SongData& chart);
    void Update(int32_t songTime, const SongData& chart);
    bool OnTrackHit(int32_t track);
    void OnTrackReleased(int32_t track);
    // The context check for the first element.
    void UpdateContext();

    int32_t GetVoiceElementTargetTrack(int32_t index) const;
    int32_t GetVoiceElementStartTime(int32_t index) const;
    bool IsVoiceElementSustainable(int32_t index) const;
    bool IsVoiceElementOverdrive(int32_t index) const;

    int32_t GetNextGemStartTime() const { return mNextGemStartTime; }
    bool IsGamePausable() const;
    void OnPause(OverdriveIntervalMonitor& monitor, HitListener* hitListener, int32_t time);
    void OnResume(const SongData& chart, const OverdriveIntervalMonitor& monitor);
    void HideElements();
    void ShowElements(int32_t time, const SongData& chart, bool includeOnScreen);
    void OnOverdriveIntervalFailed(int32_t endTime);
    void Reset();
    void Unload();

    // The carpet position at a song time with the rate of the last tick or build step.
    int32_t CarpetPosition(int32_t time, const SongData& chart) const;
    // Carpet position at the start of tempo i.
    int32_t GetTempoPosition(int32_t index) const;
    int32_t GetTempoCount() const { return mTempoCount; }
    int32_t GetElementCount() const { return mElementCount; }
    VoiceElement* GetElement(int32_t index) const;
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    int32_t GetHitIndex() const { return mHitIndex; }
    bool IsHidden() const { return mHidden; }
    float GetRate() const { return mRate; }

private:
    void BuildTempoPositions(const SongData& chart);
    // The rate for a sixteenth of `duration` ms (0 for a duration of 0 or less).
    static float RateFor(int32_t duration);
    void MonitorContextChange();
    void SendContext(const VoiceElement& next);
    void Send(int32_t id, int32_t parameter);
    void SendForElement(int32_t id, int32_t index, int32_t instrument);
    void ReportHitElementState();
    void PlaceElements(int32_t carpetPosition);
    // Places an element and tells whether it is on screen.
    bool Place(VoiceElement& element, int32_t carpetPosition);
    void ReleaseElements();

    GameplayEventSender* mSender = nullptr;
    Viewport* mCarpetViewport = nullptr;
    float mRate = 0.0f;
    int32_t* mTempoPositions = nullptr;
    int32_t mTempoCount = 0;
    int32_t mCached16th = -1;
    int32_t mCurrentIndex = -1;
    int32_t mHitIndex = -1;
    VoiceElement** mElements = nullptr;
    int32_t mElementCount = 0;
    bool mHidden = false;
    int32_t mNextGemStartTime = 0;
};
