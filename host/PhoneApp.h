#pragma once

#include <cstdint>

// The plain device functions of the shell on this machine. Those the framework already
// declares (keyboard, accelerometer, vibration, idle timer, OS language) are defined here
// too and replace the framework's built-in defaults.

// The folders: bundle and data paths, each stored with a trailing "/".
void IPhoneApp_SetFolders(const char* bundle, const char* data);
const char* IPhoneApp_GetBundlePath();
const char* IPhoneApp_GetDocumentsPath();

int32_t IPhoneApp_GetTimeMs();
// IPhoneApp_GetTimeOfDayMs (milliseconds since 1 January 2001) is the framework's: Device.h.
const char* IPhoneApp_GetMachineVersion();
int IPhoneApp_GetDeviceModel();
bool IPhoneApp_FirmwareVersionAtLeast(const char* version);
int64_t IPhoneApp_GetAvailableStorageSize();
bool IPhoneApp_NetworkIsReachable(bool& overCell);
// Opens an http, https or mailto URL with the desktop's opener, never through a shell;
// false for any other URL or when no opener could be started.
bool IPhoneApp_LaunchURI(const char* url);
void IPhoneApp_LogToConsole(const char* text);
void IPhoneApp_EnableIdleTimer(bool enable);
void IPhoneApp_VibrationStart();
bool IPhoneApp_CreateDirectory(const char* path);
// Removes a file or folder (with its contents) inside the data folder; false for any path
// outside it.
bool IPhoneApp_DeleteFile(const char* path);
int IPhoneApp_GetFilesCount(const char* path);
int IPhoneApp_ListFiles(const char* path, int max, int nameLength, char** names);
void IPhoneApp_EnableKeyboard(bool enable);
bool IPhoneApp_IsKeyboardEnabled();
// Whether the return key also closes the keyboard (true after the reset at start-up).
void IPhoneApp_SetKeyboardCloseOnReturn(bool close);
bool IPhoneApp_GetKeyboardCloseOnReturn();
// The keyboard's parameters back to their defaults: return closes the keyboard.
void IPhoneApp_ResetKeyboardParameters();
// Return pressed on the keyboard: the character 13 as a press and release; then, when return
// closes the keyboard, the keyboard-closed event is posted and the keyboard hides.
void IPhoneApp_KeyboardReturnPressed();
void IPhoneApp_EnableAccelerometer(bool enable);
void IPhoneApp_SetAccelerometerUpdateRate(float hz);
// The movie layer (MoviePlayer.h): a movie plays for the set duration, then ends through
// the video-ended event; a stop request ends it at once.
void IPhoneApp_PlayVideo(const char* path);
void IPhoneApp_StopVideo();
// Push notifications are offered when the setting TARNWICK_PUSH_DEVICE_TOKEN holds the device
// token's bytes in hexadecimal; registration then succeeds at once (push event, kind 1) and
// the token reads "<" + the bytes in lower-case hexadecimal + ">". Without the setting
// registration fails at once (push event, kind 0).
bool IPhoneApp_IsPushNotificationSupported();
void IPhoneApp_RegisterForPushNotifications(int kinds);
void IPhoneApp_UnregisterForPushNotifications();
int IPhoneApp_GetEnabledNotificationTypes();
void IPhoneApp_SetApplicationIconBadgeNumber(int number);
int IPhoneApp_GetApplicationIconBadgeNumber();
const char* IPhoneApp_GetPushNotificationDeviceToken();
// A notification's payload (a JSON object as UTF-8 text) of the given kind (2 received while
// running, 3 launched by it): posts the push event with the kind and keeps the payload only
// when the event was queued, so the two stay in step. False when nothing was kept (queue
// full, or the text is not a JSON object, which posts nothing).
bool IPhoneApp_AddPushNotificationPayload(int kind, const char* json);
// The oldest payload's text (Latin-1), cut to length - 1 bytes and terminated at
// dst[length - 1]; false when no payload waits.
bool IPhoneApp_GetFirstPushNotificationPayload(char* dst, int length);
// The number under the key in the oldest payload (its own members first, then its nested
// dictionaries in order); -1 when no payload waits or no number is there.
int IPhoneApp_GetNotificationIntValueWithKey(const char* key);
// The text under the key, found the same way, copied as Latin-1 into dst (a buffer of
// kPushTextBufferSize bytes: at most 256 characters and the terminator); false when no payload
// waits or no text is there (a text beyond Latin-1 counts as absent).
constexpr int kPushTextBufferSize = 257;
bool IPhoneApp_GetNotificationStringValueWithKey(const char* key, char* dst);
// Drops the oldest payload; nothing when none waits.
void IPhoneApp_PopPushNotificationPayload();
// Drops every payload (the program ends).
void IPhoneApp_ReleasePushNotificationPayloads();
// Fills the device strings from the machine: host name, machine id, OS release.
void IPhoneApp_InitDeviceStrings();
