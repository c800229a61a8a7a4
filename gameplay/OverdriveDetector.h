#pragma once

#include "framework/TimeControlled.h"

class BaseController;

// Watches the tilt of the device and tells its controller (the game scene) with a key-up of
// key 17 when the player tilts it to spend overdrive. This form keeps only whether detection
// is enabled; the accelerometer is not read yet. Main thread only.
class OverdriveDetector : public TimeControlled {
public:
    explicit OverdriveDetector(BaseController* controller) : mController(controller) {}
    ~OverdriveDetector() override = default;

    void SetDetectionEnabled(bool enabled) { mEnabled = enabled; }
    bool IsDetectionEnabled() const { return mEnabled; }
    void OnTime(int32_t, int32_t) override {}

private:
    BaseController* mController;
    bool mEnabled = false;
};
