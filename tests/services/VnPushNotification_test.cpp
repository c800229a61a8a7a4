/*
 * Drives the push layer through the event queue and a fake content server. PushEvents hands queued
 * push events to the implementor, which posts kPushNotification messages. PushApp records the
 * codes of those messages, reading the badge and payload only while codes 2 and 3 are handled.
 * SetUp points the application folders at a fresh temporary folder holding the fake server's
 * config and sets the device token setting; TearDown releases payloads and singletons and deletes
 * that folder. Token reports advance only as the client's Iteration runs, so TickUntilCodes pumps
 * it until the expected number of codes has arrived.
 */
#include "services/VnPushNotificationManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/EventQueue.h"
#include "graphics/Messages.h"
#include "host/PhoneApp.h"
#include "services/VnMTXServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::FakeContentServer;

// The application of a test: the push messages in order, with what the notification being
// delivered held while its message was handled.
struct PushApp : Application {
    std::vector<int32_t> codes;
    std::vector<int32_t> badges;
    std::vector<std::u16string> payloads;
    void OnLowMemoryWarning() override {}
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id != FrameworkMsg::kPushNotification) {
            return 0;
        }
        codes.push_back(param);
        // Codes 2 and 3 carry a notification whose payload is readable only while its message is
        // handled, so badge and payload are captured here.
        if (param == 2 || param == 3) {
            VnPushNotificationManager* push = VnPushNotificationManager::GetInstance();
            badges.push_back(push->GetNotificationIntValueWithKey(String(u"badge")));
            payloads.push_back(push->GetImplementor()->GetNotificationPayload().GetData());
        }
        return 1;
    }
};

// Hands the queue's push events to the push layer, as the frame does.
struct PushEvents : EventHandler {
    void OnEvent(const IPhoneEvent& event) override {
        if (event.type == kEventPushNotification) {
            VnPushNotificationManager::GetInstance()->GetImplementor()->OnEvent(event.a);
        }
    }
    void OnSuspendEvent() override {}
    void OnQuitRequest() override {}
};

class PushTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Http().IsRunning());
        std::string folder = (fs::temp_directory_path() / "push.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so folder then holds the path of the
        // created directory.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
        ASSERT_TRUE(server.WriteConfig(root.string()));
        Application::SetFolders(root.c_str(), root.c_str());
        // Without this setting push is unsupported and registration reports code 1.
        setenv("TARNWICK_PUSH_DEVICE_TOKEN", "0A1B2C3D4e5f6071", 1);
        ClearEvents();
        SetEventHandler(&events);
    }
    void TearDown() override {
        SetEventHandler(nullptr);
        ClearEvents();
        IPhoneApp_ReleasePushNotificationPayloads();
        VnPushNotificationManager::DestroyInstance();
        VnMTServer::DestroyInstance();
        unsetenv("TARNWICK_PUSH_DEVICE_TOKEN");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    bool TickUntilCodes(size_t count) {
        // Each pump step runs one client iteration, letting queued requests advance, and then
        // checks whether enough codes have arrived.
        return test::PumpUntil([&] {
            VnMTXServer::GetInstance()->Iteration();
            return app.codes.size() >= count;
        });
    }

    FakeContentServer server;
    test::ReadThreadScope readThread;
    fs::path root;
    PushApp app;
    PushEvents events;
};

TEST_F(PushTest, RegistrationGivesThePrintedTokenAndPayloadsLiveDuringTheirMessage) {
    VnPushNotificationManager* push = VnPushNotificationManager::GetInstance();
    ASSERT_TRUE(VnPushNotificationManager::IsSupported());
    EXPECT_EQ(push->GetPushNotificationDeviceToken(), String());
    // The requested types come back as the enabled types once registration completes.
    push->SetDesiredNotificationTypes(3);
    push->Register();
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(2, R"({"aps":{"badge":5,"alert":"hi"}})"));
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(3, R"({"badge":9})"));
    ProcessEvents();
    // Code 0 is the registration result; 2 and 3 are the two queued notifications, in the order
    // they were added.
    EXPECT_EQ(app.codes, (std::vector<int32_t>{0, 2, 3}));
    // The setting's token is lowercased and wrapped in angle brackets.
    EXPECT_EQ(push->GetPushNotificationDeviceToken(), String(u"<0a1b2c3d4e5f6071>"));
    EXPECT_EQ(push->GetImplementor()->GetEnabledNotificationTypes(), 3);
    // The badge is found under aps in the first payload and at the top level in the second.
    EXPECT_EQ(app.badges, (std::vector<int32_t>{5, 9}));
    ASSERT_EQ(app.payloads.size(), 2u);
    EXPECT_NE(app.payloads[0].find(u"alert"), std::u16string::npos);
    EXPECT_NE(app.payloads[1].find(u"9"), std::u16string::npos);
    // Each payload went with its message.
    EXPECT_EQ(push->GetImplementor()->GetNotificationPayload(), String());
    // With no payload held, the badge lookup gives -1.
    EXPECT_EQ(push->GetNotificationIntValueWithKey(String(u"badge")), -1);

    push->Unregister();
    EXPECT_EQ(push->GetPushNotificationDeviceToken(), String());
}

TEST_F(PushTest, WithoutTheSettingRegistrationFails) {
    unsetenv("TARNWICK_PUSH_DEVICE_TOKEN");
    EXPECT_FALSE(VnPushNotificationManager::IsSupported());
    VnPushNotificationManager::GetInstance()->Register();
    ProcessEvents();
    // Code 1 is the failed registration.
    EXPECT_EQ(app.codes, std::vector<int32_t>{1});
}

TEST_F(PushTest, TokenReportWaitsForTheClientAndReportsItsOutcome) {
    VnPushNotificationManager* push = VnPushNotificationManager::GetInstance();
    push->Register();
    ProcessEvents();
    ASSERT_EQ(app.codes, std::vector<int32_t>{0});

    // The store's catalogue request runs: the report waits, then goes out.
    VnMTServer* client = VnMTXServer::GetInstance();
    client->SetUID(String(u"31"));
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    // While the catalogue request is pending, the report is held back and not yet marked as
    // reporting.
    push->PushDeviceToken();
    EXPECT_FALSE(push->GetImplementor()->IsReportingToken());
    ASSERT_TRUE(TickUntilCodes(2));
    EXPECT_EQ(app.codes.back(), 4);
    const auto reports = server.RequestsOf(FakeContentServer::kPushTokenPath);
    ASSERT_EQ(reports.size(), 1u);
    // The token goes out percent-encoded, angle brackets included.
    EXPECT_EQ(FakeContentServer::Param(reports[0].target, "token"), "%3c0a1b2c3d4e5f6071%3e");
    EXPECT_EQ(FakeContentServer::Param(reports[0].target, "uid"), "31");
    EXPECT_EQ(FakeContentServer::Param(reports[0].target, "sellId"), "9001");
    // The catalogue request is sent only once; the token report does not repeat it.
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kCataloguePath).size(), 1u);

    // An error result code from the server makes the outcome code 5 instead of 4.
    server.SetReply(FakeContentServer::kPushTokenPath, R"({"resultCode":-10006})");
    push->PushDeviceToken();
    ASSERT_TRUE(TickUntilCodes(3));
    EXPECT_EQ(app.codes.back(), 5);
}

} // namespace
