/*
 * Keeps one lazily created accelerometer whose back end registers itself as the phone listener and
 * passes rate and switch calls to the shell hooks. The controller starts enabled at the default
 * rate and, across a pause, remembers whether it was on, so resuming re-enables only then.
 */
#include "framework/Accelerometer.h"

#include "framework/EventQueue.h"

namespace {
VnAccelerometer* gAccelerometer = nullptr;
} // namespace

// These weak definitions do nothing; a shell that links its own definitions replaces them.
__attribute__((weak)) void IPhoneApp_EnableAccelerometer(bool) {}
__attribute__((weak)) void IPhoneApp_SetAccelerometerUpdateRate(float) {}

VnAccelerometerIPhoneImp::VnAccelerometerIPhoneImp() {
    IPhone_SetAccelerometerListener(this);
}

VnAccelerometerIPhoneImp::~VnAccelerometerIPhoneImp() {
    // The listener is cleared only if it is still this object, so a newer back end stays
    // registered.
    if (IPhone_GetAccelerometerListener() == this) {
        IPhone_SetAccelerometerListener(nullptr);
    }
}

void VnAccelerometerIPhoneImp::SetUpdateFrequency(float hz) {
    IPhoneApp_SetAccelerometerUpdateRate(hz);
}

void VnAccelerometerIPhoneImp::Enable() {
    IPhoneApp_EnableAccelerometer(true);
}

void VnAccelerometerIPhoneImp::Disable() {
    IPhoneApp_EnableAccelerometer(false);
}

VnAccelerometer* VnAccelerometer::Get() {
    if (gAccelerometer == nullptr) {
        gAccelerometer = new VnAccelerometer();
    }
    return gAccelerometer;
}

VnAccelerometer* VnAccelerometer::Peek() {
    return gAccelerometer;
}

// Deleting disables a running accelerometer; a later Get makes a new one.
void VnAccelerometer::Destroy() {
    delete gAccelerometer;
    gAccelerometer = nullptr;
}

VnAccelerometer::VnAccelerometer() : mImp(new VnAccelerometerIPhoneImp()) {
    mImp->SetUpdateFrequency(kDefaultRate);
    Enable();
}

VnAccelerometer::~VnAccelerometer() {
    if (mEnabled) {
        Disable();
    }
    delete mImp;
}

void VnAccelerometer::Enable() {
    mImp->Enable();
    mEnabled = true;
}

void VnAccelerometer::Disable() {
    mImp->Disable();
    mEnabled = false;
}

void VnAccelerometer::OnAppPaused() {
    mEnabledBeforePause = mEnabled;
    if (mEnabled) {
        Disable();
    }
}

// Pausing twice records the already disabled state the second time, so resuming then leaves it
// off.
void VnAccelerometer::OnAppResumed() {
    if (mEnabledBeforePause && !mEnabled) {
        Enable();
    }
}
