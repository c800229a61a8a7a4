#pragma once

// The whole game application over the built bundle with every screen of the menus library
// and the working online managers, wired to a fake game server on 127.0.0.1 whose world the
// test sets up; the player is logged in as account "acc0" (social id "fb0"). Frames are read
// back from the real OpenGL ES 1.1 renderer and kept as PNG artefacts.

#include "ScreenWorld.h"
#include "ScriptedSocial.h"

#include "game/FacebookManager.h"
#include "game/SceneStack.h"
#include "game/Settings.h"
#include "menus/MenuScreens.h"
#include "online/NetworkProfileImpl.h"
#include "online/OnlineManagerFactory.h"
#include "online/TWDRXClientImpl.h"
#include "services/VnConnectionManager.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/HTTPTestSupport.h"

namespace onlineworld {

using C = CommandIds;

class Screens : public OnlineManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = MenuScreens::NewScreen(order)) {
            return screen;
        }
        return OnlineManagerFactory::NewScene(order);
    }
    FacebookManager* NewFacebookManager() override { return new ScriptedSocialManager(); }
};

class OnlineWorld : public screenworld::ScreenWorld {
protected:
    static constexpr int32_t kMakerSplash = 3;
    static constexpr int32_t kMainMenuSceneId = 16;

    std::string ExtraConfig() const override { return server.ConfigText(); }
    GameManagerFactory& Screens() override { return screens; }

    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        ASSERT_TRUE(readThread.Started());
        VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
        world.AddAccount("fb0", "acc0", 500);
        ScreenWorld::SetUp();
        // No movie decoder here: the movie layer reports the splash movie's end, as the
        // program's shell does after its movie time.
        ASSERT_TRUE(RunUntilActive(kMakerSplash));
        Current()->OnVideoEnd();
        ASSERT_TRUE(RunUntilActive(kMainMenuSceneId, 2000));
        // Menus closing wait for their transition sound while it plays in real time; the
        // manual clock runs ahead of it, so the effects are off.
        Settings::Get()->SetSoundFxEnabled(false);
        LogIn();
    }
    void TearDown() override {
        ScreenWorld::TearDown();
        VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
    }
    void LogIn() {
        NetworkProfileImpl* profile = NetworkProfileImpl::Get();
        ASSERT_NE(nullptr, profile);
        profile->SetAccountId(String(u"acc0"));
        profile->SetUserId(String(u"fb0"));
        profile->SetUserName(String(u"Me"));
        // No friends on the social network: the list counts as downloaded, and empty.
        Social()->SetFriends({});
    }
    // Ticks until the fake server has answered `calls` requests and the replies have come
    // back (at most `limit` ticks).
    bool RunUntilCalls(size_t calls, int limit = 5000) {
        const TWDRXClientImpl* client = TWDRXClientImpl::Get();
        int i = 0;
        for (; i < limit && (server.CallCount() < calls || (client != nullptr && client->IsPending()));
             ++i) {
            Tick();
            usleep(1000);
        }
        Ticks(60);
        return i < limit;
    }
    static ScriptedSocialManager* Social() {
        return dynamic_cast<ScriptedSocialManager*>(FacebookManager::Get());
    }
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const test::GameServerCall& call : server.Calls()) {
            methods.push_back(call.method);
        }
        return methods;
    }

    test::FakeGameServer server;
    test::FakeGameWorld world{server};
    test::ReadThreadScope readThread;
    onlineworld::Screens screens;
};

} // namespace onlineworld
