#pragma once

#include <cstdint>

#include "framework/ClassRecord.h"

class Controller;

// The base of everything driven by time. A time system calls OnTime with its
// total time and the time elapsed since the previous call, in milliseconds.
class TimeControlled {
public:
    static constexpr int kTypeId = 84;

    TimeControlled() = default;
    TimeControlled(TimeControlled const&) = delete;
    TimeControlled& operator=(TimeControlled const&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    virtual void OnTime(int32_t total, int32_t delta);
    // Reports (set false) or applies (set true) an animated value of the given
    // channel on behalf of an animation controller.
    virtual void ControlValue(int channel, bool set, Controller* controller);
    virtual ~TimeControlled() = default;

    static ClassRecord const* AsClass();

    // Register, UnRegister and IsRegistered of the global time with this object.
    void RegisterInGlobalTime() const;
    void UnRegisterInGlobalTime() const;
    bool IsRegisteredInGlobalTime() const;
};
