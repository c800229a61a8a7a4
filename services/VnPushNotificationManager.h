#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"
#include "services/VnPushNotificationManagerIPhoneImp.h"

// The framework's access to push notifications: the kinds to register for, registration,
// the device token, the application icon's badge and the values of the notification being
// delivered (see VnPushNotificationManagerIPhoneImp for the messages). A singleton made on
// first use and destroyed at the end of the application. Main thread only.
class VnPushNotificationManager {
public:
    enum NotificationType : int32_t { kAlert = 1, kBadge = 2, kSound = 4 };

    static VnPushNotificationManager* GetInstance();
    static void DestroyInstance();
    // Whether the device offers push notifications.
    static bool IsSupported();

    // The kinds asked for at the next Register (all three until set).
    void SetDesiredNotificationTypes(int32_t kinds);
    // Registers for the desired kinds (masked to 7); the outcome arrives as -97 with 0 or 1.
    void Register();
    void Unregister();
    // The token text, empty before registration.
    String GetPushNotificationDeviceToken();
    int32_t GetIconBadgeNumber() const;
    void SetIconBadgeNumber(int32_t number);
    // The integer under the key in the notification being delivered; -1 when absent.
    int32_t GetNotificationIntValueWithKey(const String& key);
    // Reports the token to the content server (-97 with 4 or 5 follows).
    void PushDeviceToken();

    VnPushNotificationManagerIPhoneImp* GetImplementor() { return mImplementor.get(); }

private:
    VnPushNotificationManager();

    std::unique_ptr<VnPushNotificationManagerIPhoneImp> mImplementor;
};
