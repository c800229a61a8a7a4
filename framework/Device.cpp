/*
 * Holds the device name, unique ID and firmware version that the shell writes into fixed global
 * buffers, and returns them as String values. It also records the idle timer setting before
 * passing it to the shell, and supplies a millisecond clock. GetTimeMs calls the installed
 * TimeSource when one is set, and otherwise returns the steady time since start. ManualTimeSource
 * installs a source reading its own field when constructed, and destroying any ManualTimeSource
 * clears whatever source is installed.
 */
#include "framework/Device.h"

#include "framework/StringUtils.h"

#include <chrono>
#include <cstring>
#include <string>

char16_t gDeviceName[kDeviceStringSize] = {};
char gUniqueDeviceID[kDeviceStringSize] = {};
char gFirmwareVersion[kDeviceStringSize] = {};

__attribute__((weak)) void IPhoneApp_EnableIdleTimer(bool) {}

namespace {

// Each byte of a 0-terminated narrow buffer becomes one unit.
String WidenShellText(char const* text) {
    char16_t units[kDeviceStringSize];
    StringUtils::mbstowcs(units, text, kDeviceStringSize);
    // Forces a terminator in case the conversion filled every unit.
    units[kDeviceStringSize - 1] = 0;
    return String(units);
}

// Copies a UTF-8 text into a shell buffer, cut before a character that does not fit.
void CopyUtf8(char* dst, char const* src) {
    size_t length = src ? std::strlen(src) : 0;
    if (length > kDeviceStringSize - 1) {
        length = kDeviceStringSize - 1;
        // Step back over continuation bytes to the start of the cut character.
        while (length > 0 && (static_cast<unsigned char>(src[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    if (length > 0) {
        std::memcpy(dst, src, length);
    }
    dst[length] = 0;
}

std::chrono::steady_clock::time_point StartTime() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

// Records the start time while the program starts.
[[maybe_unused]] const auto gStartRecorded = StartTime();

int32_t DefaultTimeMs() {
    auto elapsed = std::chrono::steady_clock::now() - StartTime();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Going through uint32_t keeps the low 32 bits, so the count wraps after 2^32 ms instead of
    // being clamped.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

TimeSource& CurrentSource() {
    static TimeSource source;
    return source;
}

} // namespace

String VnDeviceImplementor::GetDeviceName() {
    // Forces a terminator in case the buffer was filled without one.
    gDeviceName[kDeviceStringSize - 1] = 0;
    return String(gDeviceName);
}

String VnDeviceImplementor::GetFirmwareVersion() {
    return WidenShellText(gFirmwareVersion);
}

String VnDeviceImplementor::GetUniqueDeviceID() {
    return WidenShellText(gUniqueDeviceID);
}

namespace {
bool gIdleTimerEnabled = true;
}

void VnDeviceImplementor::EnableIdleTimer(bool enable) {
    gIdleTimerEnabled = enable;
    IPhoneApp_EnableIdleTimer(enable);
}

bool VnDeviceImplementor::IsIdleTimerEnabled() {
    return gIdleTimerEnabled;
}

int64_t IPhoneApp_GetTimeOfDayMs() {
    using namespace std::chrono;
    const int64_t unixMs =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Milliseconds counted from kReferenceDateUnixMs rather than from the Unix epoch.
    return unixMs - kReferenceDateUnixMs;
}

int32_t GetTimeMs() {
    TimeSource const& source = CurrentSource();
    return source ? source() : DefaultTimeMs();
}

void SetTimeSource(TimeSource source) {
    CurrentSource() = std::move(source);
}

void ResetTimeSource() {
    CurrentSource() = nullptr;
}

ManualTimeSource::ManualTimeSource(int32_t startMs) : mNow(startMs) {
    // The lambda captures this, so the object must stay alive while its source is installed.
    SetTimeSource([this] { return mNow; });
}

ManualTimeSource::~ManualTimeSource() {
    ResetTimeSource();
}

// Control units (C0, DEL, C1) are dropped. A run of them acts as one separator: spaces before and
// after it are removed, and one space is put in only when text lies on both sides, so "ab \n  cd"
// shows as "ab cd".
String ShownDeviceName(const String& name) {
    const int32_t length = name.GetLength();
    std::u16string shown;
    shown.reserve(static_cast<size_t>(length));
    bool parted = false; // a control character since the last unit kept
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = name.GetCharAt(i);
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            while (!shown.empty() && shown.back() == u' ') {
                shown.pop_back();
            }
            parted = true;
            continue;
        }
        if (parted && unit == u' ') {
            continue;
        }
        if (parted && !shown.empty()) {
            shown.push_back(u' ');
        }
        parted = false;
        shown.push_back(unit);
    }
    return String(shown.c_str());
}

void SetShellDeviceName(char16_t const* name) {
    int length = 0;
    while (name && name[length] != 0 && length < kDeviceStringSize - 1) {
        ++length;
    }
    // Never keep the first half of a surrogate pair without its second half.
    if (length == kDeviceStringSize - 1 && name[length] != 0 && name[length - 1] >= 0xD800 &&
        name[length - 1] <= 0xDBFF) {
        --length;
    }
    for (int i = 0; i < length; ++i) {
        gDeviceName[i] = name[i];
    }
    gDeviceName[length] = 0;
}

void SetShellUniqueDeviceID(char const* id) {
    CopyUtf8(gUniqueDeviceID, id);
}

void SetShellFirmwareVersion(char const* version) {
    CopyUtf8(gFirmwareVersion, version);
}
