/*
 * Passes the social-network calls straight to the platform's IPhoneFacebookConnect_ functions,
 * converting texts between String and 8-bit C strings along the way. Dialog results come back
 * through LoginCompleted and PermissionCompleted, which forward the status to whichever component
 * has focus. The application settings are read from the application's properties.
 */
#include "services/VnFacebookConnect.h"

#include <string>

#include "application/Application.h"
#include "graphics/Component.h"
#include "graphics/Messages.h"
#include "services/IPhoneFacebookConnect.h"

namespace {

// One byte per unit (the low byte), as the platform's 8-bit texts take them.
std::string Narrow(const String& text) {
    std::string bytes;
    for (const char16_t* unit = text.GetData(); *unit != 0; ++unit) {
        bytes += static_cast<char>(*unit & 0xFF);
    }
    return bytes;
}

void SendToFocus(int32_t id, int32_t status) {
    Application* app = Application::GetInstance();
    // With no application or no focused component, the result is dropped.
    if (app != nullptr && app->GetCurrentFocus() != nullptr) {
        app->GetCurrentFocus()->SendMsg(nullptr, id, status);
    }
}

} // namespace

int VnFacebookConnect::OpenSession(const String& key, const String& secret) {
    return IPhoneFacebookConnect_OpenSession(Narrow(key).c_str(), Narrow(secret).c_str());
}

int VnFacebookConnect::Login() {
    return IPhoneFacebookConnect_Login();
}

int VnFacebookConnect::Logout() {
    return IPhoneFacebookConnect_Logout();
}

bool VnFacebookConnect::Resume() {
    return IPhoneFacebookConnect_Resume();
}

bool VnFacebookConnect::IsConnected() {
    return IPhoneFacebookConnect_IsConnected();
}

int64_t VnFacebookConnect::GetUID() {
    return static_cast<int64_t>(IPhoneFacebookConnect_GetUID());
}

String VnFacebookConnect::GetSessionKey() {
    std::u16string units;
    // Each byte is widened through unsigned char, the inverse of Narrow for units below 256.
    for (const char* c = IPhoneFacebookConnect_GetSessionKey(); *c != 0; ++c) {
        units += static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    return String(units.c_str());
}

String VnFacebookConnect::GetPermission(int32_t permission) {
    // Ordered as the ExtendedPermission values that index it: 2 gives "email" and 11 gives
    // "share_item".
    static const char16_t* const kNames[] = {
        u"publish_stream", u"read_stream",  u"email",       u"offline_access",
        u"create_event",   u"rsvp_event",   u"sms",         u"status_update",
        u"photo_upload",   u"video_upload", u"create_note", u"share_item",
    };
    // 12 or any negative number gives the empty text.
    if (permission < 0 || permission >= static_cast<int32_t>(std::size(kNames))) {
        return String();
    }
    return String(kNames[permission]);
}

int VnFacebookConnect::Permission(int32_t permission) {
    // An unknown permission passes an empty name on.
    return IPhoneFacebookConnect_Permission(Narrow(GetPermission(permission)).c_str());
}

void VnFacebookConnect::LoginCompleted(LoginStatus status) {
    SendToFocus(FrameworkMsg::kSocialLoginFinished, status);
}

void VnFacebookConnect::PermissionCompleted(LoginStatus status) {
    SendToFocus(FrameworkMsg::kSocialPermissionFinished, status);
}

String VnFacebookConnect::GetSetting(const char16_t* key) {
    const String value = Application::GetPropertyValue(String(key));
    // A property whose text is "NULL" counts as unset and comes back empty.
    return value.Equals(String(u"NULL")) ? String() : value;
}

String VnFacebookConnect::GetApplicationKey() {
    return GetSetting(u"SOCIAL_API_KEY");
}

String VnFacebookConnect::GetApplicationSecret() {
    return GetSetting(u"SOCIAL_API_SECRET");
}

String VnFacebookConnect::GetRestHost() {
    return GetSetting(u"SOCIAL_REST_HOST");
}
