/*
 * Forwards the push-notification calls to the phone implementor, which the manager owns, and keeps
 * the one manager in a file-local pointer. IsSupported asks the phone layer directly, so it needs
 * no instance.
 */
#include "services/VnPushNotificationManager.h"

#include "host/PhoneApp.h"

namespace {
VnPushNotificationManager* gPush = nullptr;
} // namespace

// The implementor is made with the manager and deleted with it through the unique pointer.
VnPushNotificationManager::VnPushNotificationManager()
    : mImplementor(new VnPushNotificationManagerIPhoneImp()) {}

VnPushNotificationManager* VnPushNotificationManager::GetInstance() {
    if (gPush == nullptr) {
        gPush = new VnPushNotificationManager();
    }
    return gPush;
}

// Deleting the manager deletes the implementor, whose destructor cancels its idle wait on the
// content-server client and withdraws as listener. Clearing the pointer lets a later GetInstance
// make a new manager.
void VnPushNotificationManager::DestroyInstance() {
    delete gPush;
    gPush = nullptr;
}

bool VnPushNotificationManager::IsSupported() {
    return IPhoneApp_IsPushNotificationSupported();
}

// The kinds are only stored here. They take effect at the next Register, which masks them to the
// three kind bits.
void VnPushNotificationManager::SetDesiredNotificationTypes(int32_t kinds) {
    mImplementor->SetDesiredNotificationTypes(kinds);
}

void VnPushNotificationManager::Register() {
    mImplementor->Register();
}

void VnPushNotificationManager::Unregister() {
    mImplementor->Unregister();
}

String VnPushNotificationManager::GetPushNotificationDeviceToken() {
    return mImplementor->GetPushNotificationDeviceToken();
}

int32_t VnPushNotificationManager::GetIconBadgeNumber() const {
    return mImplementor->GetIconBadgeNumber();
}

void VnPushNotificationManager::SetIconBadgeNumber(int32_t number) {
    mImplementor->SetIconBadgeNumber(number);
}

// The implementor narrows the key to 8-bit text before the phone layer looks it up.
int32_t VnPushNotificationManager::GetNotificationIntValueWithKey(const String& key) {
    return mImplementor->GetNotificationIntValueWithKey(key);
}

// Returns at once, and the server's answer comes later as -97 with 4 or 5. A call made while a
// report runs or waits for the client does nothing.
void VnPushNotificationManager::PushDeviceToken() {
    mImplementor->PushDeviceToken();
}
