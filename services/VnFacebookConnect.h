#pragma once

#include <cstdint>

#include "framework/String.h"

// The game's door to the social-network session (static operations only): open a session for
// the application key and secret, resume a stored login, log in and out through the login
// dialog, ask for an extended permission, and the session's user id and key. Dialog results
// arrive later as OS events 9 (login) and 10 (permission), which the frame turns into the
// messages -103 and -102 to the focused component with the status (0 failed, 1 cancelled,
// 2 succeeded). The key and secret are never logged. Main thread only.
class VnFacebookConnect {
public:
    enum ExtendedPermission : int32_t {
        kPublishStream = 0,
        kReadStream = 1,
        kEmail = 2,
        kOfflineAccess = 3,
        kCreateEvent = 4,
        kRsvpEvent = 5,
        kSms = 6,
        kStatusUpdate = 7,
        kPhotoUpload = 8,
        kVideoUpload = 9,
        kCreateNote = 10,
        kShareItem = 11,
    };
    enum LoginStatus : int32_t { kFailed = 0, kCancelled = 1, kSucceeded = 2 };

    static int OpenSession(const String& key, const String& secret);
    static int Login();
    static int Logout();
    static bool Resume();
    static bool IsConnected();
    static int64_t GetUID();
    static String GetSessionKey();
    // The permission's name; empty for a number outside the table.
    static String GetPermission(int32_t permission);
    static int Permission(int32_t permission);
    // Sends -103 (login) or -102 (permission) with the status to the focused component.
    static void LoginCompleted(LoginStatus status);
    static void PermissionCompleted(LoginStatus status);

    // The application settings (config.txt keys; empty when unset).
    static String GetApplicationKey();
    static String GetApplicationSecret();
    static String GetRestHost();
};
