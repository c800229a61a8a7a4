#pragma once

#include <cstdint>

// The social-network session controller of this machine. No login dialog exists here: the
// dialogs' outcomes are scripted, by settings (config.txt: SOCIAL_LOGIN_RESULT "succeeded",
// "cancelled" or "failed" (the default), with SOCIAL_LOGIN_UID and SOCIAL_LOGIN_SESSION_KEY for
// a successful login; SOCIAL_PERMISSION_RESULT likewise, default "failed") or by the test
// hook below, which takes precedence. Each dialog posts its result to the OS event queue
// (event 9 login, 10 permission; first value the status) as the dialog's delegate would.
//
// A successful login is stored in the data folder (file "social_session", readable and
// writable by its owner only, mode 0600, replaced atomically) so that Resume restores it at
// the next start; Logout removes it. A stored file that is unreadable, malformed or
// readable by others is not used. Key, secret and session key are never logged.
// Main thread only.

int IPhoneFacebookConnect_OpenSession(const char* key, const char* secret);
int IPhoneFacebookConnect_Login();
int IPhoneFacebookConnect_Permission(const char* name);
int IPhoneFacebookConnect_Logout();
bool IPhoneFacebookConnect_Resume();
bool IPhoneFacebookConnect_IsConnected();
uint64_t IPhoneFacebookConnect_GetUID();
// The session key as UTF-8 text, valid until the next call of these functions.
const char* IPhoneFacebookConnect_GetSessionKey();

// Test hook: the next dialogs' outcomes (status 0 failed, 1 cancelled, 2 succeeded; the uid
// and key a successful login gives). A negative status returns to the settings.
void IPhoneFacebookConnect_ScriptLogin(int32_t status, uint64_t uid, const char* sessionKey);
void IPhoneFacebookConnect_ScriptPermission(int32_t status);
// Test hook: forgets the controller's session and scripts (the stored file stays).
void IPhoneFacebookConnect_Reset();
// The controller's state, for tests: 0 no session, 1 open, 9 login dialog, 10 permission.
int32_t IPhoneFacebookConnect_GetDialogMsg();
