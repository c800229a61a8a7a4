#pragma once

// The whole game application over the built bundle with every screen of the menus library
// and the working online managers, wired to a fake game server and a fake social network
// (HTTPS) on 127.0.0.1 whose worlds the test sets up; the player is logged in as account
// "acc0" (social id "10", named "Me"), with an empty friends list downloaded from the social
// server (DownloadFriends replaces it through a new login and download). Frames are read back from
// the real OpenGL ES 1.1 renderer and kept as PNG artefacts.

#include "ScreenWorld.h"
#include "SocialBackend.h"
#include "game/SceneFactory.h"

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
};

// A friend on the social network; one who plays has an account on the game server.
struct Person {
    std::string uid;
    std::string name;
    std::string accountId;    // "": does not play
    std::string picture = ""; // its address; "": none
};

class OnlineWorld : public screenworld::ScreenWorld {
protected:
    static constexpr int32_t kMakerSplash = 3;
    static constexpr int32_t kMainMenuSceneId = SceneFactory::kMainMenuSceneId;

    static constexpr uint64_t kMyUid = 10;

    static void SetUpTestSuite() { SocialBackend::Start(); }
    static void TearDownTestSuite() { SocialBackend::Stop(); }

    std::string ExtraConfig() const override {
        return server.ConfigText() + SocialBackend::ConfigText();
    }
    GameManagerFactory& Screens() override { return screens; }

    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        ASSERT_TRUE(readThread.Started());
        ASSERT_TRUE(SocialBackend::IsRunning());
        SocialBackend::Prepare(kMyUid, "Me");
        VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
        world.AddAccount(std::to_string(kMyUid), "acc0", 500);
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
        SocialBackend::Finish();
        VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
    }
    void LogIn() {
        NetworkProfileImpl* profile = NetworkProfileImpl::Get();
        ASSERT_NE(nullptr, profile);
        profile->SetAccountId(String(u"acc0"));
        ASSERT_TRUE(SocialBackend::LogIn([this] { Tick(); }));
        EXPECT_EQ(u"10", U16(profile->GetUserId()));
        EXPECT_EQ(u"Me", U16(profile->GetUserName()));
        ASSERT_TRUE(SocialBackend::DownloadFriends([this] { Tick(); }));
    }
    // The friends on the social network, each with an account on the game server unless
    // its account id is empty, downloaded by the working manager.
    void DownloadFriends(const std::vector<Person>& people) {
        if (FacebookManager::Get()->IsFriendsListLoaded()) {
            LogInAgain();
        }
        std::vector<test::FakeFriend> friends;
        for (const Person& p : people) {
            friends.push_back({p.uid, p.name, p.picture, ""});
            if (!p.accountId.empty()) {
                world.AddAccount(p.uid, p.accountId, 0);
            }
        }
        Social().SetFriends(friends);
        ASSERT_TRUE(SocialBackend::DownloadFriends([this] { Tick(); }));
        Ticks(30);
    }
    // Logs out of the social network and in again: the friends list is not loaded, so the
    // next download is a new one.
    void LogInAgain() {
        FacebookManager::Get()->Logout();
        IPhoneFacebookConnect_ScriptLogin(2, kMyUid, test::FakeSocialServer::kSessionKey);
        ASSERT_TRUE(SocialBackend::LogIn([this] { Tick(); }));
    }
    static std::u16string U16(const String& s) {
        return std::u16string(s.GetData(), static_cast<size_t>(s.GetLength()));
    }
    // Ticks until the fake server has answered `calls` requests and the replies have come
    // back (at most `limit` ticks).
    bool RunUntilCalls(size_t calls, int limit = 5000) {
        const TWDRXClientImpl* client = TWDRXClientImpl::Get();
        int i = 0;
        for (; i < limit &&
               (server.CallCount() < calls || (client != nullptr && client->IsPending()));
             ++i) {
            Tick();
            usleep(1000);
        }
        Ticks(60);
        return i < limit;
    }
    // RunUntilActive while a reply from a server is awaited (ticks with a pause).
    bool RunUntilActiveOnline(int32_t sceneId) {
        const bool active = SocialBackend::RunUntil([this] { Tick(); },
                                                    [&] {
                                                        const BaseScene* current = Current();
                                                        return current != nullptr &&
                                                               current->GetSceneId() == sceneId &&
                                                               current->GetTransitionState() ==
                                                                   BaseScene::kActiveState;
                                                    });
        return active || RunUntilActive(sceneId, 1); // reports what is showing instead
    }
    static test::FakeSocialServer& Social() { return SocialBackend::Server(); }
    // The social manager's calls of a method (the friends query, notifications...).
    static std::vector<test::SocialCall> SocialCalls(const std::string& method) {
        return Social().CallsOf(method);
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
