#pragma once

#include <cstdint>

#include "framework/String.h"
#include "graphics/Component.h"

// The platform side of push notifications (see VnPushNotificationManager): registration,
// the device token, the icon badge, the payload of the notification being delivered and the
// token report. A component only to receive the content-server client's messages. Kinds are
// a bit set: 1 alert, 2 badge, 4 sound.
class VnPushNotificationManagerImp : public Component {
public:
    static constexpr int32_t kAllKinds = 7;

    VnPushNotificationManagerImp();
    ~VnPushNotificationManagerImp() override = default;

    virtual void Register() = 0;
    virtual void Unregister() = 0;
    virtual String GetNotificationPayload() = 0;
    virtual void PushDeviceToken() = 0;
    virtual String GetPushNotificationDeviceToken() = 0;
    virtual int32_t GetIconBadgeNumber() const = 0;
    virtual void SetIconBadgeNumber(int32_t number) = 0;
    virtual int32_t GetEnabledNotificationTypes() const = 0;
    virtual void SetDesiredNotificationTypes(int32_t kinds) { mDesiredTypes = kinds; }

    int32_t GetDesiredNotificationTypes() const { return mDesiredTypes; }
    // The configured "PushNotificationServerURL" (no request uses it).
    const String& GetServerAddress() const { return mServerAddress; }

    void OnDraw(DisplayContext&) const override {}

protected:
    int32_t mDesiredTypes = kAllKinds;
    String mServerAddress;
};
