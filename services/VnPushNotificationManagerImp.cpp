#include "services/VnPushNotificationManagerImp.h"

#include "framework/Application.h"

VnPushNotificationManagerImp::VnPushNotificationManagerImp()
    : mServerAddress(Application::GetPropertyValue(String(u"PushNotificationServerURL"))) {}
