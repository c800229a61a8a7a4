#pragma once

#include "game/DeviceServices.h"

// The device services of this machine for the game: push notifications and the icon badge
// through the shell's functions (registration is not available here and fails at once), mail
// handed to the desktop's mail application as a mailto: address (so the game asks before
// leaving for it), the peer-to-peer link when the installed peer medium has a session service,
// and the cross-promotion screen through its bridge.
class PhoneDeviceServices : public DeviceServices {
public:
    bool IsPushNotificationSupported() override;
    void RegisterForPushNotifications(int32_t kinds) override;
    void SetIconBadgeNumber(int32_t number) override;
    // The shell's token text widened unit by unit; empty while the shell has none.
    String GetPushDeviceToken() override;
    bool WillUseInAppEmail() override { return false; }
    bool IsPeerToPeerSupported() override;
    // mailto:<to>?subject=<subject>&body=<body>, each part percent-encoded as UTF-8.
    void SendMail(const String& to, const String& subject, const String& body) override;
    // Through the browser service, which opens http and https addresses only.
    void LaunchURI(const String& address) override;
    void StartMoreGames(int32_t x, int32_t y, int32_t width, int32_t height, int32_t orientation,
                        int32_t option, const char* language) override;

    static String BuildMailAddress(const String& to, const String& subject, const String& body);
};
