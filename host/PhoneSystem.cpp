#include "host/PhoneApp.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/MD5.h"
#include "host/FrameBridge.h"
#include "host/PushPayloads.h"
#include "host/TouchView.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kPathSize = 256;
char gMainBundlePath[kPathSize] = "./";
char gDocumentsPath[kPathSize] = "./";
char gMachineVersion[kPathSize] = "";
bool gKeyboardEnabled = false;
bool gKeyboardCloseOnReturn = true;
int gBadgeNumber = 0;
std::string gPushToken;
int gEnabledPushKinds = 0;

// The device token's bytes from the setting TARNWICK_PUSH_DEVICE_TOKEN (hexadecimal, an
// even count of digits), in lower case; empty when unset or malformed, and then the machine
// offers no push notifications.
std::string PushTokenSetting() {
    const char* setting = std::getenv("TARNWICK_PUSH_DEVICE_TOKEN");
    std::string hex = setting != nullptr ? setting : "";
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 256) {
        return "";
    }
    for (char& c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return "";
        }
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return hex;
}

// Never destroyed: the exit-time teardown empties it after static objects may be gone.
PushPayloadQueue& PushPayloads() {
    static auto* payloads = new PushPayloadQueue();
    return *payloads;
}

void StoreFolder(char* dst, const char* path) {
    std::string folder = path != nullptr && path[0] != 0 ? path : ".";
    if (folder.back() != '/') {
        folder += '/';
    }
    if (folder.size() >= kPathSize) {
        folder.resize(kPathSize - 1);
    }
    std::memcpy(dst, folder.c_str(), folder.size() + 1);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Whether the path lies inside the data folder (after resolving "..", links and the like).
bool IsInsideDataFolder(const char* path) {
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(gDocumentsPath), error);
    if (error) {
        return false;
    }
    const fs::path target = fs::weakly_canonical(fs::path(path), error);
    if (error || target == root) {
        return false; // the data folder itself is not deleted
    }
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty()) {
            continue; // the trailing separator of the folder
        }
        if (t == target.end() || *r != *t) {
            return false;
        }
    }
    return true;
}

} // namespace

void IPhoneApp_SetFolders(const char* bundle, const char* data) {
    StoreFolder(gMainBundlePath, bundle);
    StoreFolder(gDocumentsPath, data);
}

const char* IPhoneApp_GetBundlePath() {
    return gMainBundlePath;
}

const char* IPhoneApp_GetDocumentsPath() {
    return gDocumentsPath;
}

int32_t IPhoneApp_GetTimeMs() {
    return GetTimeMs();
}

void IPhoneApp_InitDeviceStrings() {
    char host[kPathSize] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        std::strcpy(host, "Tarnwick");
    }
    // The host name is the device's name, kept in UTF-8 as the system's other texts.
    SetShellDeviceName(String::DecodeUTF8(host).GetData());

    // The device id goes to the store, the event tracker and the game server: it is a
    // one-way digest of the machine's id keyed with this program's own text, so that no
    // server learns the machine id and no other program's id for this machine matches it.
    std::string id;
    std::ifstream machineId("/etc/machine-id");
    std::getline(machineId, id);
    if (!id.empty()) {
        static const char kDeviceIdKey[] = "tarnwick.device-id.2b7e1516";
        const std::string keyed = std::string(kDeviceIdKey) + '\0' + id + '\0' + kDeviceIdKey;
        char* digest = MD5Bytes(reinterpret_cast<const signed char*>(keyed.data()),
                                static_cast<int>(keyed.size()));
        id = digest != nullptr ? digest : "";
        delete[] digest;
    }
    SetShellUniqueDeviceID(id.c_str());

    utsname system{};
    if (uname(&system) == 0) {
        SetShellFirmwareVersion(system.release);
        std::snprintf(gMachineVersion, sizeof gMachineVersion, "%s", system.machine);
    }
}

const char* IPhoneApp_GetMachineVersion() {
    return gMachineVersion;
}

int IPhoneApp_GetDeviceModel() {
    return 0; // neither of the phone models: no vibration
}

namespace {
// The numbers of a dotted version ("6.1.0-13-amd64" gives 6, 1, 0: parsing stops at the
// first part that does not start with a digit).
std::vector<long> VersionParts(const char* text) {
    std::vector<long> parts;
    while (text != nullptr && *text >= '0' && *text <= '9') {
        char* end = nullptr;
        parts.push_back(std::strtol(text, &end, 10));
        text = *end == '.' ? end + 1 : nullptr;
    }
    return parts;
}
} // namespace

bool IPhoneApp_FirmwareVersionAtLeast(const char* version) {
    const std::vector<long> have = VersionParts(gFirmwareVersion);
    const std::vector<long> wanted = VersionParts(version);
    for (size_t i = 0; i < std::max(have.size(), wanted.size()); ++i) {
        const long a = i < have.size() ? have[i] : 0;
        const long b = i < wanted.size() ? wanted[i] : 0;
        if (a != b) {
            return a > b;
        }
    }
    return true;
}

int64_t IPhoneApp_GetAvailableStorageSize() {
    struct statvfs info {};
    if (statvfs(gDocumentsPath, &info) != 0) {
        return 0;
    }
    return static_cast<int64_t>(info.f_bsize) * static_cast<int64_t>(info.f_bavail);
}

bool IPhoneApp_NetworkIsReachable(bool& overCell) {
    overCell = false;
    // A default route (destination 00000000) in the kernel's routing table.
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);
    while (std::getline(routes, line)) {
        char iface[64] = {};
        char destination[64] = {};
        if (std::sscanf(line.c_str(), "%63s %63s", iface, destination) == 2 &&
            std::strcmp(destination, "00000000") == 0) {
            return true;
        }
    }
    return false;
}

bool IPhoneApp_LaunchURI(const char* url) {
    if (url == nullptr || !(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
                            StartsWithNoCase(url, "mailto:"))) {
        return false;
    }
    for (const char* p = url; *p != 0; ++p) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) {
            return false; // no control characters
        }
    }
    const char* opener = std::getenv("TARNWICK_URL_OPENER");
    if (opener == nullptr || opener[0] == 0) {
        opener = "xdg-open";
    }
    // The URL is the opener's one argument: no shell ever sees it.
    char* const argv[] = {const_cast<char*>(opener), const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The opener may run as long as the browser it starts: the caller (the main thread) does
    // not wait for it. A thread of its own waits, so that no exited opener stays a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void IPhoneApp_LogToConsole(const char* text) {
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
}

void IPhoneApp_EnableIdleTimer(bool enable) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    if (enable) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void IPhoneApp_VibrationStart() {}

bool IPhoneApp_CreateDirectory(const char* path) {
    if (path == nullptr || path[0] == 0) {
        return false;
    }
    std::error_code error;
    fs::create_directories(path, error);
    return !error && fs::is_directory(path, error);
}

bool IPhoneApp_DeleteFile(const char* path) {
    if (path == nullptr || path[0] == 0 || !IsInsideDataFolder(path)) {
        return false;
    }
    std::error_code error;
    return fs::remove_all(path, error) > 0 && !error;
}

int IPhoneApp_GetFilesCount(const char* path) {
    std::error_code error;
    fs::directory_iterator it(path != nullptr ? path : "", error);
    if (error) {
        return -1;
    }
    int count = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            return -1;
        }
        ++count;
    }
    return count;
}

int IPhoneApp_ListFiles(const char* path, int max, int nameLength, char** names) {
    std::error_code error;
    fs::directory_iterator it(path != nullptr ? path : "", error);
    if (error) {
        return -1;
    }
    std::vector<std::string> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            return -1;
        }
        entries.push_back(it->path().filename().string());
    }
    const int n = std::min<int>(max, static_cast<int>(entries.size()));
    if (n <= 0 || nameLength <= 0 || names == nullptr) {
        return n;
    }
    for (int i = 0; i < n; ++i) {
        std::snprintf(names[i], static_cast<size_t>(nameLength), "%s", entries[i].c_str());
    }
    return n;
}

void IPhoneApp_EnableKeyboard(bool enable) {
    gKeyboardEnabled = enable;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    if (enable) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

bool IPhoneApp_IsKeyboardEnabled() {
    return gKeyboardEnabled;
}

void IPhoneApp_SetKeyboardCloseOnReturn(bool close) {
    gKeyboardCloseOnReturn = close;
}

bool IPhoneApp_GetKeyboardCloseOnReturn() {
    return gKeyboardCloseOnReturn;
}

void IPhoneApp_ResetKeyboardParameters() {
    gKeyboardCloseOnReturn = true;
}

void IPhoneApp_KeyboardReturnPressed() {
    IPhone_KeyboardEntry(13);
    if (gKeyboardCloseOnReturn) {
        AddEvent(kEventKeyboardClosed, 0, 0);
        IPhoneApp_EnableKeyboard(false);
    }
}

void IPhoneApp_EnableAccelerometer(bool enable) {
    GetTiltSource().SetEnabled(enable);
}

void IPhoneApp_SetAccelerometerUpdateRate(float hz) {
    GetTiltSource().SetRate(hz);
}

bool IPhoneApp_IsPushNotificationSupported() {
    return !PushTokenSetting().empty();
}

void IPhoneApp_RegisterForPushNotifications(int kinds) {
    const std::string hex = PushTokenSetting();
    if (hex.empty()) {
        AddEvent(kEventPushNotification, 0, 0);
        return;
    }
    // The OS prints the token's bytes as lower-case hexadecimal in groups of four bytes
    // between angle brackets; the blanks between the groups are removed.
    gPushToken = "<" + hex + ">";
    gEnabledPushKinds = kinds & 7;
    AddEvent(kEventPushNotification, 1, 0);
}

void IPhoneApp_UnregisterForPushNotifications() {
    gPushToken.clear();
    gEnabledPushKinds = 0;
}

int IPhoneApp_GetEnabledNotificationTypes() {
    return gEnabledPushKinds;
}

void IPhoneApp_SetApplicationIconBadgeNumber(int number) {
    gBadgeNumber = number;
}

int IPhoneApp_GetApplicationIconBadgeNumber() {
    return gBadgeNumber;
}

const char* IPhoneApp_GetPushNotificationDeviceToken() {
    return gPushToken.empty() ? nullptr : gPushToken.c_str();
}

bool IPhoneApp_AddPushNotificationPayload(int kind, const char* json) {
    // The payload is checked before its event is posted, so that an event never goes out
    // without the payload it announces.
    if (!PushPayloadQueue::IsPayload(json)) {
        return false;
    }
    if (AddEvent(kEventPushNotification, kind, 0) != 1) {
        return false;
    }
    return PushPayloads().Append(json);
}

bool IPhoneApp_GetFirstPushNotificationPayload(char* dst, int length) {
    return PushPayloads().CopyFirst(dst, length);
}

int IPhoneApp_GetNotificationIntValueWithKey(const char* key) {
    return PushPayloads().FindInt(key);
}

bool IPhoneApp_GetNotificationStringValueWithKey(const char* key, char* dst) {
    return PushPayloads().FindString(key, dst, kPushTextBufferSize);
}

void IPhoneApp_PopPushNotificationPayload() {
    PushPayloads().PopFirst();
}

void IPhoneApp_ReleasePushNotificationPayloads() {
    PushPayloads().Clear();
}
