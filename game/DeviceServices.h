#pragma once

#include <cstdint>

#include "framework/Installable.h"
#include "framework/String.h"

// The device services the game asks for, which the layers above it provide: push
// notifications, mail, the browser, the peer-to-peer link and the cross-promotion screen. The
// program installs its services before the game application is built; without them, the built-in
// services support nothing (no push, mail through the system's mail application, no
// peer-to-peer link, no cross-promotion screen) and do nothing.
class DeviceServices : public Installable<DeviceServices> {
public:
    DeviceServices() = default;
    virtual ~DeviceServices() = default;
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    virtual bool IsPushNotificationSupported() { return false; }
    // Asks for the notification kinds (3: badge and sound) and registers the device.
    virtual void RegisterForPushNotifications(int32_t) {}
    // The integer value of a key of the last notification, -1 when absent.
    virtual int32_t GetNotificationIntValue(const String&) { return -1; }
    virtual void SetIconBadgeNumber(int32_t) {}
    // The device token of push notifications as text (empty before registration).
    virtual String GetPushDeviceToken() { return String(); }
    // The application's badge number (0 for none).
    virtual int32_t GetIconBadgeNumber() { return 0; }
    // True when mail is written in the game's own composer.
    virtual bool WillUseInAppEmail() { return false; }
    virtual void SendMail(const String& /*to*/, const String& /*subject*/, const String& /*body*/) {
    }
    virtual bool IsPeerToPeerSupported() { return false; }
    // Opens a web address in the system browser.
    virtual void LaunchURI(const String& /*address*/) {}
    // Opens the cross-promotion screen over the game in a rectangle, with an orientation,
    // an option and a two-letter language code.
    virtual void StartMoreGames(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                int32_t /*orientation*/, int32_t /*option*/,
                                const char* /*language*/) {}
};
