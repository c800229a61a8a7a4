#pragma once

#include <cstdint>

#include "services/VnMTServer.h"
#include "services/VnPushNotificationManagerImp.h"

// Push notifications over the phone layer's IPhoneApp_ functions, which own the token and
// the queue of received payloads. OS push events become message -97 to the application (no
// sender): 0 registered, 1 registration failed, 2 a notification arrived while running, 3
// the application was launched by one; for 2 and 3 the oldest payload is readable while the
// message is handled and dropped right after. Texts come back from the phone layer as Latin-1
// in 257-byte buffers (at most 256 characters).
//
// The token report goes through the shared content-server client (request kind 20): it
// waits until no other request runs, then reports -97 with 4 when the server accepted it
// and 5 when it failed or was cancelled. Main thread only.
class VnPushNotificationManagerIPhoneImp : public VnPushNotificationManagerImp,
                                           public VnMTServer::IdleWaiter {
public:
    static constexpr int32_t kTextBufferSize = 257;
    static constexpr int32_t kClientTimeoutMs = 30000;
    static constexpr int32_t kClientChunk = 256;

    VnPushNotificationManagerIPhoneImp() = default;
    ~VnPushNotificationManagerIPhoneImp() override;

    void Register() override;
    void Unregister() override;
    String GetNotificationPayload() override;
    void PushDeviceToken() override;
    String GetPushNotificationDeviceToken() override;
    int32_t GetIconBadgeNumber() const override;
    void SetIconBadgeNumber(int32_t number) override;
    int32_t GetEnabledNotificationTypes() const override;
    // The text (empty when none) and the integer (-1 when none) under a key of the oldest
    // payload: its own members first, then its nested dictionaries.
    virtual String GetNotificationStringValueWithKey(const String& key);
    virtual int32_t GetNotificationIntValueWithKey(const String& key);

    // An OS push event (0 to 3); other values are ignored.
    void OnEvent(int32_t event);
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnContentServerIdle() override;

    bool IsReportingToken() const { return mReporting; }

private:
    void SendToApplication(int32_t code);
    void StartTokenReport();

    bool mReporting = false;
    bool mReportScheduled = false;
};
