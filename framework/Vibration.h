#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"

// Starts the device's vibration and tracks, in global time, when it is over.
class VibrationImp : public TimeControlled {
public:
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    void Start(int32_t ms);
    void Stop();
    bool IsVibrating() const { return mEndTime != 0; }
    int32_t GetEndTime() const { return mEndTime; }
    void OnTime(int32_t total, int32_t elapsed) override;

private:
    bool mEnabled = false;
    int32_t mEndTime = 0;
};

class VibrationManager {
public:
    static VibrationManager* Get();
    static VibrationManager* Peek();
    static void Destroy();
    virtual ~VibrationManager();

    bool IsVibrationSupported() const;
    bool IsEnabled() const { return mImp.IsEnabled(); }
    void SetEnabled(bool enabled) { mImp.SetEnabled(enabled); }
    void Start(int32_t ms) { mImp.Start(ms); }
    void Stop() { mImp.Stop(); }
    VibrationImp& GetImp() { return mImp; }

private:
    VibrationManager() = default;
    VibrationImp mImp;
};

// The shell's vibration and device model (defaults built in: nothing, and model 0).
void IPhoneApp_VibrationStart();
int IPhoneApp_GetDeviceModel();
