/*
 * Reads the configured push server address once, when the implementor is built; a later change to
 * the property is not seen.
 */
#include "services/VnPushNotificationManagerImp.h"

#include "application/Application.h"

VnPushNotificationManagerImp::VnPushNotificationManagerImp()
    : mServerAddress(Application::GetPropertyValue(String(u"PushNotificationServerURL"))) {}
