/*
 * Turns device tilt into an overdrive key press. Each tick stores the normalised acceleration in a
 * ring of 20 ms time slots and compares it with the slot one window earlier. When the angle
 * between them exceeds the configured limit, the detector disables itself, stamps the real time
 * and sends a key-up to the controller. Enabling detection refills the history with the current
 * direction, so an old orientation cannot trigger at once.
 */
#include "gameplay/OverdriveDetector.h"

#include <cmath>

#include "application/Application.h"
#include "framework/Accelerometer.h"
#include "game/BaseController.h"
#include "game/Settings.h"
#include "graphics/Messages.h"

namespace {

constexpr float kDegreesPerRadian = 57.295895f;

} // namespace

OverdriveDetector::OverdriveDetector(BaseController* controller)
    : mController(controller), mClock(&Application::GetRealTime) {
    ResetHistoryAcceleration();
}

bool OverdriveDetector::ReadDirection(float out[3]) {
    // The first read creates the accelerometer, which starts the device's readings.
    const FVec3T<float>& a = VnAccelerometer::Get()->GetAcceleration();
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // The negated comparison also rejects NaN; on false the output is left untouched, so a
    // caller's default direction survives.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    out[0] = a.x / length;
    out[1] = a.y / length;
    out[2] = a.z / length;
    return true;
}

void OverdriveDetector::Fill(const float direction[3]) {
    for (auto& slot : mHistory) {
        slot[0] = direction[0];
        slot[1] = direction[1];
        slot[2] = direction[2];
    }
}

void OverdriveDetector::ResetHistoryAcceleration() {
    // Pointing down is the fallback when the accelerometer gives no usable vector.
    float direction[3] = {0.0f, -1.0f, 0.0f};
    ReadDirection(direction);
    Fill(direction);
}

int32_t OverdriveDetector::Slot(int64_t time) {
    // Floor division maps negative times forward: time -1 gives -1, and -1 % 70 + 70 is slot 69.
    const int64_t slot =
        (time >= 0 ? time / kSlotMs : -((-time + kSlotMs - 1) / kSlotMs)) % kHistorySize;
    return static_cast<int32_t>(slot < 0 ? slot + kHistorySize : slot);
}

void OverdriveDetector::SetDetectionEnabled(bool enabled) {
    if (enabled == mEnabled) {
        return;
    }
    if (enabled) {
        ResetHistoryAcceleration();
    }
    mEnabled = enabled;
}

void OverdriveDetector::OnTime(int32_t total, int32_t dt) {
    if (!mEnabled) {
        return;
    }
    const int32_t now = mClock();
    const int32_t since = now - mLastTrigger;
    if (since <= kWindowMs - 1) {
        return;
    }
    float a[3];
    if (!ReadDirection(a)) {
        return;
    }
    // When the previous tick was still inside the refractory period, the history holds stale
    // directions, so every slot takes the current one.
    if (since - dt <= kWindowMs - 1) {
        Fill(a); // the first tick after the refractory period
    }
    // Every slot the elapsed interval covers gets this tick's direction; total 1000 and dt 45
    // write the slots of 955, 975 and 995, which are 47, 48 and 49.
    for (int64_t t = static_cast<int64_t>(total) - dt; t < total; t += kSlotMs) {
        float* slot = mHistory[Slot(t)];
        slot[0] = a[0];
        slot[1] = a[1];
        slot[2] = a[2];
    }
    const float* old = mHistory[Slot(static_cast<int64_t>(total) - kWindowMs)];
    const float dot = a[0] * old[0] + a[1] * old[1] + a[2] * old[2];
    float angle = 0.0f;
    // Clamping before acos keeps a dot product rounded past ±1 from producing NaN.
    if (dot <= -1.0f) {
        angle = 180.0f;
    } else if (dot < 1.0f) {
        angle = std::acos(dot) * kDegreesPerRadian;
    }
    const Settings* settings = Settings::Get();
    const int32_t limit =
        settings != nullptr ? settings->GetOverdriveDetectionAngle() : kDefaultAngle;
    // The angle is floored, so 50.9 degrees does not exceed a limit of 50.
    if (static_cast<int32_t>(std::floor(angle)) > limit) {
        mEnabled = false;
        mLastTrigger = now;
        if (mController != nullptr) {
            mController->OnMsg(nullptr, FrameworkMsg::kKeyUp, kTriggerKey);
        }
    }
}
