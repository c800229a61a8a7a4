#pragma once

#include "framework/String.h"

#include <cstdint>
#include <functional>

// Device strings and the idle timer, read from the host shell.
class VnDeviceImplementor {
public:
    // The device's user-given name (UTF-16 from the start).
    static String GetDeviceName();
    // The OS version text; each byte of the shell's text becomes one unit.
    static String GetFirmwareVersion();
    // The device's unique identifier; each byte of the shell's text becomes one unit.
    static String GetUniqueDeviceID();
    // false keeps the screen from dimming and locking; true lets it lock again.
    static void EnableIdleTimer(bool enable);
    // The last setting asked of EnableIdleTimer (true until one is asked).
    static bool IsIdleTimerEnabled();
};

// A device's name as the band's rows show it. The names of other devices come from them, so
// they may hold anything: each run of control characters (U+0000 to U+001F, U+007F to U+009F:
// line breaks, tabs, escapes), with the spaces around it, stands as one space between the
// words it parted, and as nothing at either end. Everything else is kept as it is.
String ShownDeviceName(const String& name);

// Constants of this device.
class SpecConstants {
public:
    // Bits by which the sound manager shifts the master volume (0: no shift).
    static int GetMasterVolumeScaleFactor() { return 0; }
    // Size of the audio mixer's buffer in bytes.
    static int GetMixerBufferSize() { return 2048; }
    // Touches tracked at once.
    static int GetNbTouchDetected() { return 5; }
};

// Milliseconds since the program started: the framework's frame clock. By default a
// monotonic clock (never the wall clock); a different source can be installed.
int32_t GetTimeMs();

// The wall clock: milliseconds since the reference date, 1 January 2001 00:00:00 UTC (not
// since 1970). Application::GetTimeOfDayMs and everything that stores or compares wall-clock
// times read it.
int64_t IPhoneApp_GetTimeOfDayMs();
// The reference date in milliseconds since 1 January 1970 00:00:00 UTC.
constexpr int64_t kReferenceDateUnixMs = 978307200000;

using TimeSource = std::function<int32_t()>;
// Installs the source GetTimeMs reads; an empty function restores the default.
void SetTimeSource(TimeSource source);
void ResetTimeSource();

// A clock stepped by hand. While it exists, GetTimeMs reads it; its destructor restores the
// default source.
class ManualTimeSource {
public:
    explicit ManualTimeSource(int32_t startMs = 0);
    ~ManualTimeSource();
    ManualTimeSource(ManualTimeSource const&) = delete;
    ManualTimeSource& operator=(ManualTimeSource const&) = delete;

    void Set(int32_t ms) { mNow = ms; }
    void Advance(int32_t ms) { mNow += ms; }
    int32_t Now() const { return mNow; }

private:
    int32_t mNow;
};

// Buffers the host shell fills once at start: the device name in UTF-16, the unique
// identifier and OS version in UTF-8. Each holds 256 units or bytes, terminator included.
constexpr int kDeviceStringSize = 256;
extern char16_t gDeviceName[kDeviceStringSize];
extern char gUniqueDeviceID[kDeviceStringSize];
extern char gFirmwareVersion[kDeviceStringSize];

// Fill the buffers; values too long are cut to fit (never inside a character), null
// empties the buffer.
void SetShellDeviceName(char16_t const* name);
void SetShellUniqueDeviceID(char const* id);
void SetShellFirmwareVersion(char const* version);

// The OS idle-timer switch from the host shell. A default that does nothing is built in;
// the shell replaces it.
void IPhoneApp_EnableIdleTimer(bool enable);
