#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class GameplayEventSender;
class Viewport;

// The crowd (life) meter of the instruments in play. This form keeps the band alive: no
// player fails, no value is posted, and the meter is not drawn yet. Main thread only.
class CrowdMeter : public TimeControlled {
public:
    CrowdMeter() = default;
    ~CrowdMeter() override = default;

    void Reset() {}
    void GetEntryPoints() {}
    void SetParentViewport(Viewport&) {}
    void Unload() {}
    void Initialize(GameplayEventSender* sender) { mSender = sender; }
    // A note result of an instrument's player.
    void OnNote(int32_t, bool, bool, bool) {}
    // The new value of an instrument (messages 12 to 15).
    void Update(int32_t, int32_t) {}
    void OnTime(int32_t, int32_t) override {}
    bool IsAlive() const { return true; }
    bool WasRed(int32_t) const { return false; }
    bool IsGreen(int32_t) const { return true; }
    void OnFailed(int32_t) {}
    void OnSaved() {}
    void OnSavedLocal() {}
    void OnPlayerDisconnect(int32_t) {}
    void OnOverdriveActivated(int32_t) {}
    void OnOverdriveOver(int32_t) {}
    void OnSoloStarted(int32_t) {}
    void OnSoloOver(int32_t) {}
    // The free ride from the first gem, with the song time left.
    void OnFreeRideStart(int32_t) {}

private:
    GameplayEventSender* mSender = nullptr;
};
