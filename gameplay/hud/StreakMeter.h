#pragma once

#include <cstdint>

// The streak lights and multiplier of the head-up display, made by each game scene for its
// own look. This form keeps the multiplier and the streak light last announced; nothing is
// drawn yet. Main thread only.
class StreakMeter {
public:
    StreakMeter() = default;
    virtual ~StreakMeter() = default;
    StreakMeter(const StreakMeter&) = delete;
    StreakMeter& operator=(const StreakMeter&) = delete;

    virtual void Initialize() {}
    // A streak or multiplier message (21 to 25, 27 to 29) with its parameter.
    virtual void OnEvent(int32_t id, int32_t parameter, bool bassGroove);
    virtual void ResumeOverdriveFromPause() {}
    virtual void Unload() {}

    int32_t GetShownMultiplier() const { return mMultiplier; }
    // The streak light last lit, -1 when the lights are clear.
    int32_t GetStreakLight() const { return mStreakLight; }

private:
    int32_t mMultiplier = 1;
    int32_t mStreakLight = -1;
};
