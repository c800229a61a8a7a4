#pragma once

#include <cstdint>

#include "framework/Rect.h"

class DisplayContext;

// The narrow links through which the application reaches the subsystems around it.
// Each is installed by its subsystem (Application::SetLinks); a missing link means the
// subsystem is not there and its part of the work is skipped.

// The display manager: the video mode and the main display context.
class DisplayManagerLink {
public:
    virtual ~DisplayManagerLink() = default;
    // The video mode's rectangle (0, 0, width, height).
    virtual VnRect GetVideoModeRect() const = 0;
    // The main display context, or null.
    virtual DisplayContext* GetMainContext() = 0;
    // Re-initialises the display for a new width and height at the current depth.
    virtual void ChangeVideoModeSize(int16_t width, int16_t height) = 0;
};

// The sound manager's master volume (0 to 255; the manager clamps what it is given).
class SoundManagerLink {
public:
    virtual ~SoundManagerLink() = default;
    virtual int GetMasterVolume() const = 0;
    virtual void SetMasterVolume(int volume) = 0;
};

// The content-server client's per-frame work.
class ContentServerLink {
public:
    virtual ~ContentServerLink() = default;
    virtual void Iteration() = 0;
};

// The phone shell and the device managers: on-screen keyboard, pen, accelerometer,
// video player, network connection and the end of the process.
class PhoneShellLink {
public:
    virtual ~PhoneShellLink() = default;
    virtual bool IsOnScreenKeyboardEnabled() const { return false; }
    virtual void EnableOnScreenKeyboard(bool) {}
    virtual void OnAppPaused() {}  // accelerometer and video player
    virtual void OnAppResumed() {} // pen manager and accelerometer
    virtual void InitNetworkConnection() {}
    virtual void ReleaseNetworkConnection() {}
    virtual void ReleaseManagers() {} // the managers the application releases on destruction
    virtual void OnExit() {}          // saves, destroys the application and ends the process
};

struct ApplicationLinks {
    DisplayManagerLink* display = nullptr;
    SoundManagerLink* sound = nullptr;
    ContentServerLink* contentServer = nullptr;
    PhoneShellLink* shell = nullptr;
};
