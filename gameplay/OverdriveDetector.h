#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

class BaseController;

// Watches the tilt of the device and tells its controller (the game scene) with a key-up of
// key 17 (OnMsg(null, -121, 17)) when the player tilts it to spend overdrive: the direction
// of the acceleration now is compared with the direction about 675 ms ago (a history of 70
// slots of 20 ms), and an angle above the overdrive detection setting (50 degrees by default)
// triggers. After a trigger detection is off until the scene enables it again, and nothing
// triggers for 675 ms. A zero acceleration is skipped (it has no direction); slot indexes
// are taken modulo 70 from below as well, so global times under 675 ms are safe.
//
// The detector reads the accelerometer (VnAccelerometer::Get), so the first detector, built
// with its game scene, creates it and starts the device's readings. On this machine the shell
// tilts the device while the left Ctrl key is held (Shell).
// Main thread only.
class OverdriveDetector : public TimeControlled {
public:
    static constexpr int32_t kHistorySize = 70;
    static constexpr int32_t kSlotMs = 20;
    static constexpr int32_t kWindowMs = 675;
    static constexpr int32_t kTriggerKey = 17;
    static constexpr int32_t kDefaultAngle = 50;
    using Clock = int32_t (*)();

    explicit OverdriveDetector(BaseController* controller);
    ~OverdriveDetector() override = default;

    void SetDetectionEnabled(bool enabled);
    bool IsDetectionEnabled() const { return mEnabled; }
    void OnTime(int32_t total, int32_t dt) override;
    // The real-time clock the refractory period is measured on (Application::GetRealTime by
    // default; tests give a manual one).
    void SetClock(Clock clock) { mClock = clock; }
    void ResetHistoryAcceleration();
    int32_t GetLastTriggerTime() const { return mLastTrigger; }

private:
    // The present acceleration divided by its length; false for a zero vector.
    static bool ReadDirection(float out[3]);
    void Fill(const float direction[3]);
    static int32_t Slot(int64_t time);

    float mHistory[kHistorySize][3] = {};
    BaseController* mController;
    bool mEnabled = false;
    int32_t mLastTrigger = 0;
    Clock mClock;
};
