#include "framework/Vibration.h"

#include "framework/Device.h"

namespace {
VibrationManager* gVibrationManager = nullptr;
} // namespace

__attribute__((weak)) void IPhoneApp_VibrationStart() {}
__attribute__((weak)) int IPhoneApp_GetDeviceModel() {
    return 0;
}

void VibrationImp::SetEnabled(bool enabled) {
    if (enabled == mEnabled) {
        return;
    }
    mEnabled = enabled;
    if (!enabled) {
        Stop();
    }
}

void VibrationImp::Start(int32_t ms) {
    mEndTime = GetTimeMs() + ms;
    if (mEndTime == 0) {
        mEndTime = 1; // 0 means not vibrating
    }
    IPhoneApp_VibrationStart();
    if (!IsRegisteredInGlobalTime()) {
        RegisterInGlobalTime();
    }
}

void VibrationImp::Stop() {
    if (mEndTime == 0) {
        return;
    }
    mEndTime = 0;
    UnRegisterInGlobalTime();
}

// The end time is on the real-time clock, so it is compared with that clock: the time
// tree's total stops while the application is suspended and falls behind it.
void VibrationImp::OnTime(int32_t, int32_t) {
    if (mEndTime != 0 && GetTimeMs() - mEndTime >= 0) {
        mEndTime = 0;
        UnRegisterInGlobalTime();
    }
}

VibrationManager* VibrationManager::Get() {
    if (gVibrationManager == nullptr) {
        gVibrationManager = new VibrationManager();
    }
    return gVibrationManager;
}

VibrationManager* VibrationManager::Peek() {
    return gVibrationManager;
}

void VibrationManager::Destroy() {
    delete gVibrationManager;
    gVibrationManager = nullptr;
}

VibrationManager::~VibrationManager() {
    mImp.Stop();
}

bool VibrationManager::IsVibrationSupported() const {
    return IPhoneApp_GetDeviceModel() == 1;
}
