#pragma once

#include "framework/Vector.h"

// The tilt back end: the latest acceleration vector, updated by the event drain.
class VnAccelerometerIPhoneImp {
public:
    VnAccelerometerIPhoneImp();
    ~VnAccelerometerIPhoneImp();

    const FVec3T<float>& GetAcceleration() const { return mAcceleration; }
    void UpdateAccelerometerValues(const FVec3T<float>& values) { mAcceleration = values; }
    void SetUpdateFrequency(float hz);
    void Enable();
    void Disable();

private:
    FVec3T<float> mAcceleration{0.0f, -1.0f, 0.0f};
};

// Keeps the accelerometer running at a fixed rate while the application is active.
class VnAccelerometer {
public:
    static constexpr float kDefaultRate = 10.0f;

    static VnAccelerometer* Get();
    static VnAccelerometer* Peek();
    static void Destroy();

    ~VnAccelerometer();

    void OnAppPaused();
    void OnAppResumed();
    void Enable();
    void Disable();
    bool IsEnabled() const { return mEnabled; }
    float GetUpdateRate() const { return mRate; }
    const FVec3T<float>& GetAcceleration() const { return mImp->GetAcceleration(); }
    VnAccelerometerIPhoneImp* GetImp() const { return mImp; }

private:
    VnAccelerometer();
    float mRate = kDefaultRate;
    bool mEnabled = false;
    bool mEnabledBeforePause = false;
    VnAccelerometerIPhoneImp* mImp;
};

// The shell's accelerometer switch and rate (defaults that do nothing are built in).
void IPhoneApp_EnableAccelerometer(bool enable);
void IPhoneApp_SetAccelerometerUpdateRate(float hz);
