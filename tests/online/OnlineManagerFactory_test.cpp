// The game application built with the online services' manager factory: its registry holds
// the working game-server client, online profile, inbox and result controller, and the HTTP
// engine, registered in the global time with the client as its listener, so a request the
// game's command handler sends reaches the fake game server while the application alone
// ticks, and all of them go with the application.
#include "online/OnlineManagerFactory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/Lang.h"
#include "game/GameApp.h"
#include "graphics/GraphicsTypes.h"
#include "online/CircuitInboxImpl.h"
#include "online/HTTPEngine.h"
#include "online/NetworkPopupControllerImpl.h"
#include "online/NetworkProfileImpl.h"
#include "online/TWDRXClientImpl.h"
#include "services/VnConnectionManager.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

namespace {

TEST(OnlineManagerFactory, TheRegistryHoldsTheWorkingClientAndEngine) {
    test::FakeGameServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    test::ReadThreadScope readThread;
    ASSERT_TRUE(readThread.Started());
    ManualTimeSource clock(1000);

    RegisterGraphicsTypes();
    const fs::path bundle =
        fs::temp_directory_path() / ("tarnwick_online_app_" + std::to_string(::getpid()));
    fs::create_directories(bundle);
    ASSERT_TRUE(testlib::WriteGameLibrary(
        bundle.string(), {{0, testlib::ColourViewportPackage(40, 40, 200, 100, 50)}}));
    ASSERT_TRUE(server.WriteConfig(bundle.string()));
    Application::SetFolders(bundle.string().c_str(), bundle.string().c_str());
    VnLang::SetPropertyReader(&Application::GetPropertyValue);
    VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
    OnlineManagerFactory factory;
    GameManagerFactory::Install(&factory);

    auto app = std::make_unique<GameApp>();
    TWDRXClientImpl* client = TWDRXClientImpl::Get();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(HTTPEngine::Get(), nullptr);
    EXPECT_TRUE(HTTPEngine::Get()->IsRegisteredInGlobalTime());
    EXPECT_NE(dynamic_cast<NetworkProfileImpl*>(NetworkProfile::Get()), nullptr);
    EXPECT_NE(dynamic_cast<CircuitInboxImpl*>(CircuitInbox::Get()), nullptr);
    EXPECT_NE(dynamic_cast<NetworkPopupControllerImpl*>(NetworkPopupController::Get()), nullptr);

    // As the command handler sends it; the least online profile has no account yet.
    TWDRXClient::Get()->SendLeaderboardScoreBySong(7, 1);
    EXPECT_TRUE(client->IsPending());
    int32_t now = 0;
    EXPECT_TRUE(test::PumpUntil([&] {
        now += 15;
        app->Iteration(now, 15);
        return !client->IsPending();
    }));
    ASSERT_EQ(server.CallCount(), 1u);
    EXPECT_EQ(server.Calls()[0].line, "0|P|Q|R|getSocialSongRanking||7|1|");
    EXPECT_EQ(server.Calls()[0].problem, "");
    EXPECT_EQ(client->GetPreviousRequest(), DRXRequest::kGetSocialSongRanking);

    app.reset();
    EXPECT_EQ(TWDRXClient::Get(), nullptr);
    EXPECT_EQ(HTTPEngine::Get(), nullptr);
    EXPECT_EQ(NetworkProfile::Get(), nullptr);
    EXPECT_EQ(CircuitInbox::Get(), nullptr);
    EXPECT_EQ(NetworkPopupController::Get(), nullptr);
    GameManagerFactory::Install(nullptr);
    VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
    VnLang::SetPropertyReader(nullptr);
    fs::remove_all(bundle);
}

} // namespace
