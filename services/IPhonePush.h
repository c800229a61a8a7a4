#pragma once

// The phone layer's push-notification functions (kinds in the framework's numbering: 1
// alert, 2 badge, 4 sound). The shell defines them; defaults that support nothing are built
// into the services library for programs without a shell.
bool IPhoneApp_IsPushNotificationSupported();
// The outcome arrives later as push event 1 (registered) or 0 (failed).
void IPhoneApp_RegisterForPushNotifications(int kinds);
void IPhoneApp_UnregisterForPushNotifications();
int IPhoneApp_GetEnabledNotificationTypes();
void IPhoneApp_SetApplicationIconBadgeNumber(int number);
int IPhoneApp_GetApplicationIconBadgeNumber();
// The token text (UTF-8), or null before registration.
const char* IPhoneApp_GetPushNotificationDeviceToken();
// The oldest payload's text (Latin-1) cut to length - 1 bytes and terminated; false when
// none waits.
bool IPhoneApp_GetFirstPushNotificationPayload(char* dst, int length);
int IPhoneApp_GetNotificationIntValueWithKey(const char* key);
// Copies the text under the key as Latin-1 into a buffer of 257 bytes.
bool IPhoneApp_GetNotificationStringValueWithKey(const char* key, char* dst);
void IPhoneApp_PopPushNotificationPayload();
