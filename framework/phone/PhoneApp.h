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
void IPhoneApp_EnableAccelerometer(bool enable);
void IPhoneApp_SetAccelerometerUpdateRate(float hz);
// The movie layer (MoviePlayer.h): a movie plays for the set duration, then ends through
// the video-ended event; a stop request ends it at once.
void IPhoneApp_PlayVideo(const char* path);
void IPhoneApp_StopVideo();
bool IPhoneApp_IsPushNotificationSupported();
// Registration is not available here: it fails at once (push event, kind 0).
void IPhoneApp_RegisterForPushNotifications(int kinds);
void IPhoneApp_UnregisterForPushNotifications();
int IPhoneApp_GetEnabledNotificationTypes();
void IPhoneApp_SetApplicationIconBadgeNumber(int number);
int IPhoneApp_GetApplicationIconBadgeNumber();
const char* IPhoneApp_GetPushNotificationDeviceToken();
bool IPhoneApp_GetFirstPushNotificationPayload(char* dst, int length);
void IPhoneApp_PopPushNotificationPayload();
// Fills the device strings from the machine: host name, machine id, OS release.
void IPhoneApp_InitDeviceStrings();
