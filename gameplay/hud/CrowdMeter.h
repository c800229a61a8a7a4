#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class GameplayEventSender;
class IndexedSprite;
class TimerSequence;
class Viewport;

// The crowd (life) meter. Each instrument in play has a crowd value (0 to 10000) that rises
// on hits and falls on misses, judged inside a window (minimum, maximum) of its instrument
// and difficulty: a player whose percentage of the window falls to 0 fails (message 17,
// once), the local player enters and leaves danger at 32 % (16, 19), and the band fails
// (18) when the average percentage of the instruments in play reaches 0. A failed player's
// crowd keeps sinking by 400 a second. New values are posted (12 + instrument) and come back
// through Update, so the band's values from the network take the same road. In play: the
// assigned instruments of a live band, else the instrument whose icon is shown (the local
// one). The HUD parts (needle, bar, icons, glows, band overlay) come from the crowd meter
// package when it is loaded; without it the meter keeps the same state undrawn. Values
// from outside are checked: instruments outside 0-3 are ignored, values held to 0-10000, and
// a meter with no instrument in play reports no band failure. Main thread only.
class CrowdMeter : public TimeControlled {
public:
    static constexpr int32_t kPackage = PackageIds::kCrowdMeter;
    static constexpr int32_t kInstruments = 4;
    static constexpr int32_t kDangerPercent = 32;
    static constexpr int32_t kBlinkMs = 333;

    CrowdMeter();
    ~CrowdMeter() override;

    // Window and weight of every instrument at its difficulty in the session; values at the
    // start value (83.33 % of the window), failures and blinking cleared.
    void Reset();
    void GetEntryPoints();
    void SetParentViewport(Viewport& parent);
    void Unload();
    void Initialize(GameplayEventSender* sender);
    // A note result of an instrument's player (passed gem, hit, or a wrong tap).
    void OnNote(int32_t instrument, bool passed, bool hit, bool overdrive);
    // The new value of an instrument (messages 12 to 15).
    void Update(int32_t instrument, int32_t value);
    void OnTime(int32_t total, int32_t dt) override;
    // Whether the band lives: the average percentage of the instruments in play is above 0.
    bool IsAlive() const;
    // Whether a value of an instrument at a difficulty is above its window's minimum.
    static bool IsAlive(int32_t instrument, int32_t difficulty, int32_t value);
    // The lowest percentage reached was below 33 / the percentage is above 65.
    bool WasRed(int32_t instrument) const;
    bool IsGreen(int32_t instrument) const;
    void OnFailed(int32_t instrument);
    void OnSaved();
    void OnSavedLocal();
    void OnPlayerDisconnect(int32_t instrument);
    void OnOverdriveActivated(int32_t instrument);
    void OnOverdriveOver(int32_t instrument);
    void OnSoloStarted(int32_t instrument);
    void OnSoloOver(int32_t instrument);
    // The free ride from the first gem, with the song time left: a fifth of it on easy, a
    // tenth on medium, none on hard or in a live band. Meanwhile a miss never takes the
    // crowd below 16.5 % of the window.
    void OnFreeRideStart(int32_t remaining);

    static int32_t GetNoteWeight(int32_t instrument, int32_t difficulty);
    static int32_t GetVisualMin(int32_t instrument, int32_t difficulty);
    static int32_t GetVisualMax(int32_t instrument, int32_t difficulty);
    static int32_t StartValue(int32_t instrument, int32_t difficulty);

    int32_t GetValue(int32_t instrument) const { return mValue[instrument]; }
    int32_t GetFailedTime(int32_t instrument) const { return mFailedTime[instrument]; }
    // The window percentage of the effective value, held to 0-100.
    int32_t GetBoundedPercentage(int32_t instrument) const;
    int32_t GetFreeRideTimeLeft() const { return mFreeRideTime; }
    bool IsInPlay(int32_t instrument) const;
    bool IsIconShown(int32_t instrument) const { return mIconShown[instrument]; }
    int32_t GetIconFrame(int32_t instrument) const { return mIconFrame[instrument]; }
    int32_t GetIconX(int32_t instrument) const { return mIconX[instrument]; }
    int32_t GetIconY(int32_t instrument) const { return mIconY[instrument]; }
    int32_t GetNeedleFrame() const { return mNeedleFrame; }
    int32_t GetBarTop() const { return mBarTop; }
    int32_t GetBarHeight() const { return mBarHeight; }
    bool IsBandOverlayShown() const { return mOverlayShown; }
    bool IsGlowShown(int32_t instrument) const { return mGlowShown[instrument]; }

private:
    static bool Valid(int32_t instrument) { return instrument >= 0 && instrument < kInstruments; }
    int32_t EffectiveValue(int32_t instrument) const;
    int32_t Percentage(int32_t instrument) const;
    // The band average of the in-play percentages, bounded; -1 when none is in play.
    int32_t BandPercentage() const;
    void UpdateBar();
    void LayOutIcons(int32_t changed, int32_t percentage);
    void ShowIcon(int32_t instrument, bool shown);
    void SetIconFrame(int32_t instrument, int32_t frame);
    int32_t RestingFrame(int32_t instrument) const;
    void ShowGlow(int32_t instrument, bool shown);
    void ShowOverlay(bool shown);
    void Send(int32_t id, int32_t parameter);

    GameplayEventSender* mSender = nullptr;
    int32_t mVisualMin[kInstruments] = {};
    int32_t mVisualMax[kInstruments] = {};
    int32_t mNoteWeight[kInstruments] = {};
    int32_t mValue[kInstruments] = {};
    int32_t mLowestPercentage[kInstruments] = {};
    int32_t mFailedTime[kInstruments] = {};
    int32_t mBlinkTimer[kInstruments] = {};
    bool mInSolo[kInstruments] = {};
    bool mStarted = false;
    int32_t mFreeRideTime = 0;

    // What is shown, kept also when the package is not loaded.
    bool mIconShown[kInstruments] = {};
    bool mGlowShown[kInstruments] = {};
    int32_t mIconFrame[kInstruments] = {};
    int32_t mIconX[kInstruments] = {};
    int32_t mIconY[kInstruments] = {};
    int32_t mNeedleFrame = 16;
    int32_t mBarTop = 177;
    int32_t mBarHeight = 0;
    bool mOverlayShown = false;

    // Package parts (null when the package is not loaded).
    IndexedSprite* mNeedle = nullptr;
    IndexedSprite* mBandOverlay = nullptr;
    IndexedSprite* mIcons[kInstruments] = {};
    IndexedSprite* mGlows[kInstruments] = {};
    TimerSequence* mGlowAnimations[kInstruments] = {};
    TimerSequence* mOverlayAnimation = nullptr;
    Viewport* mMeterViewport = nullptr;
    Viewport* mBarViewport = nullptr;
    Viewport* mOverlayViewport = nullptr;
};
