/*
 * Connects the phone layer's push functions to the application. OS events become message -97, and
 * texts from fixed byte buffers are widened byte by byte. The device token is reported through the
 * shared content-server client. PushDeviceToken starts the report at once, or waits for
 * OnContentServerIdle when the client is busy. OnMsg then watches the client's state messages and
 * turns completion into 4 and failure or cancellation into 5. Two flags keep a second report from
 * starting while one runs or waits, and the destructor withdraws from the client.
 */
#include "services/VnPushNotificationManagerIPhoneImp.h"

#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/StringUtils.h"
#include "graphics/Messages.h"
#include "host/PhoneApp.h"
#include "services/VnMTXServer.h"

namespace {

// Each byte one unit.
String Widen(const char* text) {
    // Each byte becomes a code unit of the same value, so byte 0xE9 becomes unit 0xE9 and Latin-1
    // text keeps its characters. A null text gives an empty string.
    String out;
    if (text == nullptr) {
        return out;
    }
    std::vector<char16_t> units;
    for (const char* c = text; *c != 0; ++c) {
        units.push_back(static_cast<unsigned char>(*c));
    }
    units.push_back(0);
    return String(units.data());
}

// A key as the phone layer takes it: 8-bit text (a unit beyond one byte ends it).
std::vector<char> Narrow(const String& key) {
    // One byte is allowed per unit, plus the terminator. The last byte is then forced to zero so
    // the text ends even when the conversion filled the whole buffer.
    std::vector<char> bytes(static_cast<size_t>(key.GetLength()) + 1, 0);
    StringUtils::wcstombs(bytes.data(), key.GetData(), static_cast<unsigned>(bytes.size()));
    bytes.back() = 0;
    return bytes;
}

} // namespace

VnPushNotificationManagerIPhoneImp::~VnPushNotificationManagerIPhoneImp() {
    // Peek is used so that no client is created during teardown. The listener is cleared only
    // while it is still this object, so another listener is left in place.
    if (VnMTServer* client = VnMTServer::Peek()) {
        client->CancelWhenIdle(this);
        if (client->GetListener() == this) {
            client->SetListener(nullptr);
        }
    }
}

void VnPushNotificationManagerIPhoneImp::Register() {
    // Masking with 7 drops any bits beyond alert, badge and sound.
    IPhoneApp_RegisterForPushNotifications(mDesiredTypes & kAllKinds);
}

void VnPushNotificationManagerIPhoneImp::Unregister() {
    IPhoneApp_UnregisterForPushNotifications();
}

String VnPushNotificationManagerIPhoneImp::GetNotificationPayload() {
    // The buffer is zeroed so that it starts as an empty text; when the phone layer reports no
    // payload, the result is empty.
    char text[kTextBufferSize] = {};
    return IPhoneApp_GetFirstPushNotificationPayload(text, kTextBufferSize) ? Widen(text)
                                                                            : String();
}

String VnPushNotificationManagerIPhoneImp::GetPushNotificationDeviceToken() {
    // A null token from the phone layer gives an empty text, as Widen returns one for null.
    return Widen(IPhoneApp_GetPushNotificationDeviceToken());
}

int32_t VnPushNotificationManagerIPhoneImp::GetIconBadgeNumber() const {
    return IPhoneApp_GetApplicationIconBadgeNumber();
}

void VnPushNotificationManagerIPhoneImp::SetIconBadgeNumber(int32_t number) {
    IPhoneApp_SetApplicationIconBadgeNumber(number);
}

int32_t VnPushNotificationManagerIPhoneImp::GetEnabledNotificationTypes() const {
    return IPhoneApp_GetEnabledNotificationTypes() & kAllKinds;
}

String VnPushNotificationManagerIPhoneImp::GetNotificationStringValueWithKey(const String& key) {
    // The key reaches the phone layer as 8-bit text, and the value comes back in the zeroed
    // buffer. A key that is not found gives an empty text.
    char text[kTextBufferSize] = {};
    const std::vector<char> narrow = Narrow(key);
    return IPhoneApp_GetNotificationStringValueWithKey(narrow.data(), text) ? Widen(text)
                                                                            : String();
}

int32_t VnPushNotificationManagerIPhoneImp::GetNotificationIntValueWithKey(const String& key) {
    const std::vector<char> narrow = Narrow(key);
    return IPhoneApp_GetNotificationIntValueWithKey(narrow.data());
}

void VnPushNotificationManagerIPhoneImp::SendToApplication(int32_t code) {
    // The message is sent with no sender, and nothing is sent when no application exists.
    if (Application* app = Application::GetInstance()) {
        app->SendMsg(nullptr, FrameworkMsg::kPushNotification, code);
    }
}

void VnPushNotificationManagerIPhoneImp::OnEvent(int32_t event) {
    // The OS numbers its first two events the other way round from the messages: event 0 sends 1
    // and event 1 sends 0, while 2 and 3 pass through unchanged. The range check comes before the
    // table is indexed.
    static constexpr int32_t kCodes[] = {1, 0, 2, 3};
    if (event < 0 || event > 3) {
        return;
    }
    SendToApplication(kCodes[event]);
    if (event >= 2) {
        // The payload was readable while its message was handled; it goes now.
        IPhoneApp_PopPushNotificationPayload();
    }
}

void VnPushNotificationManagerIPhoneImp::PushDeviceToken() {
    // GetInstance makes the client if none exists yet, so IsBusy below always has a client to ask.
    VnMTServer* client = VnMTXServer::GetInstance();
    // While a report runs or waits for the client, the call does nothing. Repeated calls therefore
    // give one report and one 4 or 5 message.
    if (mReporting || mReportScheduled) {
        return;
    }
    if (client->IsBusy()) {
        // Another user's request runs: the report waits for the client.
        mReportScheduled = true;
        // OnContentServerIdle starts the report later, and the destructor cancels this wait.
        client->WhenIdle(this);
        return;
    }
    StartTokenReport();
}

void VnPushNotificationManagerIPhoneImp::OnContentServerIdle() {
    // The flag is cleared just before StartTokenReport sets mReporting, so PushDeviceToken's guard
    // stays closed the whole time.
    mReportScheduled = false;
    StartTokenReport();
}

void VnPushNotificationManagerIPhoneImp::StartTokenReport() {
    VnMTServer* client = VnMTXServer::GetInstance();
    // The token is read when the report is sent, not when it was asked for, so a token that
    // arrived during the wait is the one reported.
    String token = GetPushNotificationDeviceToken();
    // The client is reconfigured with an empty first argument, a 30-second timeout and a chunk of
    // 256. This object then becomes its listener so that OnMsg receives its state messages.
    client->Configure(String(), kClientTimeoutMs, kClientChunk);
    client->SetListener(this);
    // mReporting is set before Request, so OnMsg does not ignore a state message sent during the
    // call.
    mReporting = true;
    client->Request(VnMTRequest::kPushToken, VnDeviceImplementor::GetUniqueDeviceID().ToLong(),
                    false, 0, &token);
}

int32_t VnPushNotificationManagerIPhoneImp::OnMsg(Component*, int32_t id, int32_t param) {
    // Only the client's state messages count, and only while a report runs. A return of 0 leaves
    // every other message unhandled here.
    if (id != FrameworkMsg::kContentServerState || !mReporting) {
        return 0;
    }
    switch (param) {
    // Completion sends 4, and failure and cancellation both send 5. Any other state leaves the
    // report running and mReporting set.
    case VnMTServer::kCompleted:
        mReporting = false;
        SendToApplication(4);
        return 1;
    case VnMTServer::kFailed:
    case VnMTServer::kCancelled:
        mReporting = false;
        SendToApplication(5);
        return 1;
    default:
        return 0;
    }
}
