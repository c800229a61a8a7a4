// The social-network client against a fake REST server over TLS on 127.0.0.1 (its signature
// checked with the configured secret) and a fake game world: the login chain from a logged-out
// inbox command to the inbox request, the resumed session, friends and their lookups in
// batches of 100, names, wall posts with the permission dialog, invitations, pictures, and
// every fault mode of the server through the reconnect rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/EventQueue.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "graphics/Messages.h"
#include "online/FacebookAuthenticator.h"
#include "online/FacebookFriendImpl.h"
#include "online/FacebookFriendsManager.h"
#include "online/FacebookManagerImpl.h"
#include "online/FacebookStreamManager.h"
#include "online/FacebookUsersDownloadManager.h"
#include "online/HTTPMessage.h"
#include "online/LoginFlowHandlerImpl.h"
#include "online/NetworkPopupControllerImpl.h"
#include "online/NetworkProfileImpl.h"
#include "online/OnlineManagerFactory.h"
#include "services/IPhoneFacebookConnect.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnFacebookConnect.h"
#include "tests/support/FakeGameWorld.h"
#include "tests/support/FakeSocialServer.h"
#include "tests/support/GameClientRig.h"
#include "tests/support/JpegFixtures.h"

namespace {

using C = CommandIds;
using Fault = test::FakeSocialServer::Fault;

// The registered social scene: notes every command and, when it forwards, hands it on to
// the command handler as a scene does (the tests of one request keep the game server out).
class SocialScene : public BaseScene {
public:
    SocialScene() : BaseScene(0, static_cast<PackageId>(0)) {}
    int32_t OnCommand(int32_t command) override {
        commands.push_back(command);
        GameCommandHandler* handler = GameCommandHandler::Get();
        return forward && handler != nullptr ? handler->Execute(command) : 0;
    }
    std::vector<int32_t> commands;
    bool forward = false;
};

// The network result controller, noting what reaches it.
class Controller : public NetworkPopupControllerImpl {
public:
    bool OnCommand(int32_t command) override {
        commands.push_back(command);
        return NetworkPopupControllerImpl::OnCommand(command);
    }
    std::vector<int32_t> commands;
};

// The game's command handler, noting every command it runs. With hiddenBeforeOpening set,
// the next hide of the popup on screen (94) runs that command at once, as the popup manager
// does for a popup hidden while it is still loading.
class Handler : public GameCommandHandler {
public:
    int32_t Execute(int32_t command) override {
        executed.push_back(command);
        const int32_t result = GameCommandHandler::Execute(command);
        if (command == C::cmdCancelAndHidePopup && hiddenBeforeOpening != 0) {
            Execute(std::exchange(hiddenBeforeOpening, 0));
        }
        return result;
    }
    std::vector<int32_t> executed;
    int32_t hiddenBeforeOpening = 0;
};

// The frame's event drain for the social events: -103 and -102 to the manager.
struct SocialEvents : EventHandler {
    void OnEvent(const IPhoneEvent& event) override {
        FacebookManager* social = FacebookManager::Get();
        if (social == nullptr) {
            return;
        }
        if (event.type == kEventSocialLogin) {
            social->OnMsg(nullptr, FrameworkMsg::kSocialLoginFinished, event.a);
        } else if (event.type == kEventSocialPermission) {
            social->OnMsg(nullptr, FrameworkMsg::kSocialPermissionFinished, event.a);
        }
    }
    void OnSuspendEvent() override {}
    void OnQuitRequest() override {}
};

std::string Jpeg(int size, unsigned char shade) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size * size * 3), shade);
    const test::JpegBytes bytes = test::CompressJpeg(size, size, 3, pixels, false, 80);
    return std::string(bytes.begin(), bytes.end());
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

class SocialWorld : public ::testing::Test {
protected:
    SocialWorld() : social(certificate.Files()), world(game), rig(game, social.ConfigText()) {}

    void SetUp() override {
        ASSERT_TRUE(certificate.Made()) << certificate.Error();
        ASSERT_TRUE(social.IsRunning());
        ASSERT_TRUE(rig.ReadThreadStarted());
        IPhoneHTTPSocket_SetCertificateAuthorityFile(certificate.Files().certificate.c_str());
        SetGlobalTime(&root);
        GameManagerFactory::Install(&factory);
        SetEventHandler(&events);
        ClearEvents();
        IPhoneFacebookConnect_Reset();
        IPhoneFacebookConnect_ScriptLogin(2, 42, test::FakeSocialServer::kSessionKey);
        profile = std::make_unique<NetworkProfileImpl>();
        controller = std::make_unique<Controller>();
        handler = std::make_unique<Handler>();
        handler->Initialize(nullptr, nullptr);
        manager = std::make_unique<FacebookManagerImpl>();
        manager->SetScene(&scene);
        world.AddAccount("42", "acc42", 100);
        social.SetUserName("42", "Ana");
    }
    void TearDown() override {
        manager.reset();
        handler.reset();
        controller.reset();
        profile.reset();
        SetEventHandler(nullptr);
        ClearEvents();
        IPhoneFacebookConnect_Reset();
        GameManagerFactory::Install(nullptr);
        SetGlobalTime(nullptr);
        IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
    }

    // One frame: the OS events, the social requests (global time), the game-server engine.
    void Frame(int32_t ms = 15) {
        ProcessEvents();
        root.OnTime(0, ms);
        rig.engine.Iteration();
    }
    bool RunUntil(const std::function<bool()>& done) {
        return test::PumpUntil([&] {
            Frame();
            return done();
        });
    }
    // Logs in through the dialog (scripted to succeed) without the game server.
    void LogInSocial() {
        scene.commands.clear();
        manager->SendRequest(C::cmdFacebookRequestLogin);
        ASSERT_TRUE(RunUntil([&] { return Contains(scene.commands, C::cmdProcessRegistration); }));
    }
    std::vector<size_t> LookupSizes() const {
        std::vector<size_t> sizes;
        for (const test::GameServerCall& call : game.Calls()) {
            if (call.method == "lookupFriends") {
                // "STRING" and then ", id" for every id.
                size_t ids = 0;
                for (size_t at = call.params.find(", "); at != std::string::npos;
                     at = call.params.find(", ", at + 2)) {
                    ++ids;
                }
                sizes.push_back(ids);
            }
        }
        return sizes;
    }
    std::vector<std::string> GameMethods() const {
        std::vector<std::string> methods;
        for (const test::GameServerCall& call : game.Calls()) {
            methods.push_back(call.method);
        }
        return methods;
    }
    void ExpectEverySocialCallSigned() const {
        for (const test::SocialCall& call : social.Calls()) {
            EXPECT_EQ(call.problem, "") << call.method;
        }
    }

    test::TemporaryCertificate certificate;
    test::FakeSocialServer social;
    test::FakeGameServer game;
    test::FakeGameWorld world;
    test::GameClientRig rig;
    TimeSystem root;
    OnlineManagerFactory factory;
    SocialEvents events;
    SocialScene scene;
    std::unique_ptr<NetworkProfileImpl> profile;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<Handler> handler;
    std::unique_ptr<FacebookManagerImpl> manager;
};

TEST_F(SocialWorld, LoggedOutInboxCommandRunsTheWholeChain) {
    social.SetFriends(test::FakeSocialServer::ManyFriends(250));
    world.AddAccount("1001", "acc1001", 5);
    world.AddAccount("1249", "acc1249", 7);
    scene.forward = true;

    // The inbox command while logged out: kept, and the player is asked to log in.
    handler->Execute(C::cmdNetworkRequestLoginBeforeInboxGetMessages);
    auto* flow = static_cast<LoginFlowHandlerImpl*>(handler->GetLoginFlowHandler());
    EXPECT_EQ(flow->GetPendingCommand(), C::cmdNetworkRequestLoginBeforeInboxGetMessages);
    EXPECT_EQ(manager->GetSuccessCommand(), C::cmdNetworkRequestLoginBeforeInboxGetMessages);
    // "Log in" (no popup on screen: 228 at once), then the waiting popup's shown command.
    handler->Execute(C::cmdGotoLoginFlow);
    EXPECT_TRUE(Contains(controller->commands, C::cmdFacebookOnPopupShownRequestLogin));
    handler->Execute(C::cmdFacebookRequestLogin);

    // Social login, registration, own name, game-server login, welcome.
    ASSERT_TRUE(RunUntil([&] { return profile->IsLoggedIn(); }));
    EXPECT_EQ(test::Bytes(profile->GetUserId()), "42");
    EXPECT_EQ(test::Bytes(profile->GetUserName()), "Ana");
    EXPECT_EQ(test::Bytes(profile->GetAccountId()), "acc42");
    ASSERT_TRUE(RunUntil([&] { return game.CallCount() >= 3; }));

    // The welcome message closes with 226: friends, then lookups of 100, 100 and 50.
    handler->Execute(C::cmdFacebookRequestDownloadFriends);
    ASSERT_TRUE(RunUntil([&] { return manager->IsFriendsListLoaded(); }));
    EXPECT_EQ(manager->GetFriendsCount(), 250);
    EXPECT_EQ(LookupSizes(), (std::vector<size_t>{100, 100, 50}));
    EXPECT_TRUE(manager->HasGameInstalledFriend(0));
    EXPECT_EQ(test::Bytes(manager->GetFriendUniqueId(248)), "acc1249");
    EXPECT_EQ(test::Bytes(manager->GetFacebookFriendsWithAppUniqueIdList(-1)), "acc1001, acc1249");

    // The friends popup closes with the kept command: now the inbox request goes out.
    const size_t before = game.CallCount();
    handler->Execute(manager->GetSuccessCommand());
    ASSERT_TRUE(RunUntil([&] { return game.CallCount() > before; }));
    const std::vector<std::string> methods = GameMethods();
    ASSERT_GE(methods.size(), 7u);
    EXPECT_EQ(methods[0], "registerFacebook");
    EXPECT_EQ(methods[1], "loginFacebook");
    EXPECT_EQ(methods.back(), "getMessagesSocial");
    EXPECT_EQ(social.CallsOf("users.getInfo").size(), 1u);
    EXPECT_EQ(social.CallsOf("users.getInfo")[0].params.at("uids"), "42");
    EXPECT_EQ(social.CallsOf("fql.query").size(), 1u);
    ExpectEverySocialCallSigned();
}

// The friends download can end while its popup is still loading (a slow frame): hiding the
// popup then runs its command, the one the list was fetched for, at once. The list counts as
// loaded by then, so that command goes on (here the inbox request) instead of fetching the list
// again: with an empty list (the social manager hides the popup) and with friends who play (the
// result controller hides it after the lookups).
class FriendsPopupHiddenEarly : public SocialWorld, public ::testing::WithParamInterface<int> {};

TEST_P(FriendsPopupHiddenEarly, TheKeptCommandGoesOn) {
    const int friends = GetParam();
    social.SetFriends(test::FakeSocialServer::ManyFriends(friends));
    world.AddAccount("1001", "acc1001", 5);
    scene.forward = true;
    handler->Execute(C::cmdNetworkRequestLoginBeforeInboxGetMessages);
    handler->Execute(C::cmdGotoLoginFlow);
    handler->Execute(C::cmdFacebookRequestLogin);
    ASSERT_TRUE(RunUntil([&] { return profile->IsLoggedIn(); }));
    ASSERT_TRUE(RunUntil([&] { return game.CallCount() >= 3; }));

    // The welcome closes with 226; the friends popup goes before it has opened.
    handler->hiddenBeforeOpening = manager->GetSuccessCommand();
    ASSERT_EQ(handler->hiddenBeforeOpening, C::cmdNetworkRequestLoginBeforeInboxGetMessages);
    handler->Execute(C::cmdFacebookRequestDownloadFriends);
    ASSERT_TRUE(RunUntil([&] {
        const std::vector<std::string> methods = GameMethods();
        return std::find(methods.begin(), methods.end(), "getMessagesSocial") != methods.end();
    })) << "the inbox request did not go out";
    EXPECT_EQ(handler->hiddenBeforeOpening, 0) << "the friends popup was not hidden";
    EXPECT_EQ(social.CallsOf("fql.query").size(), 1u) << "the friends list was fetched again";
    EXPECT_TRUE(manager->IsFriendsListLoaded());
    EXPECT_EQ(manager->GetFriendsCount(), friends);
    const std::vector<size_t> lookups =
        friends == 0 ? std::vector<size_t>() : std::vector<size_t>({100, 50});
    EXPECT_EQ(LookupSizes(), lookups);
}

INSTANTIATE_TEST_SUITE_P(EmptyListAndFriendsWhoPlay, FriendsPopupHiddenEarly,
                         ::testing::Values(0, 150));

// The login waits on the game server's registration, the social host's own-name reply and the
// game server's login. A reply that is not the one asked for, or a social host that fails or
// is not configured at all, ends the wait within a few frames (never the 15 s of a time-out):
// the network error (168) or the social network's problem (94, then 225), with nobody logged
// in and nothing more asked.
TEST_F(SocialWorld, ABrokenLoginReplyEndsTheWaitAtOnce) {
    const std::string registered = test::DRXValues().Str("acc42").Str("").Text();
    const std::string loggedIn = test::DRXValues().Str("acc42").Str("").Int(100).Text();
    struct Case {
        const char* name;
        std::string registration; // "": a good one
        std::string loginReply;   // "": a good one
        Fault usersFault;
        bool socialHost;
        int32_t command; // what ends the wait: 168 at the controller, or 225 run
        size_t usersCalls;
    } cases[] = {
        {"registration not a registration", "junk", "", Fault::kNone, true, C::cmdNetworkError, 0},
        {"registration with no account", test::DRXValues().Str("").Text(), "", Fault::kNone, true,
         C::cmdNetworkError, 0},
        {"registration of a number", test::DRXValues().Int(5).Text(), "", Fault::kNone, true,
         C::cmdNetworkError, 0},
        {"another method's confirmation", test::DRXVoid("lookupFriends"), "", Fault::kNone, true,
         C::cmdNetworkError, 0},
        {"login with a negative invitation count", "", loggedIn + "|ARRAY|STRING|-3", Fault::kNone,
         true, C::cmdNetworkError, 1},
        {"own name refused", "", "", Fault::kNotFound, true, C::cmdFacebookErrorNetworkProblem, 2},
        {"own name cut off", "", "", Fault::kCloseMidReply, true, C::cmdFacebookErrorNetworkProblem,
         2},
        {"no social host", "", "", Fault::kNone, false, C::cmdFacebookErrorNetworkProblem, 0},
    };
    scene.forward = true;
    for (const Case& c : cases) {
        game.Answer("registerFacebook", c.registration.empty() ? registered : c.registration);
        game.Answer("loginFacebook",
                    c.loginReply.empty() ? loggedIn + "|ARRAY|STRING|0" : c.loginReply);
        social.Reset();
        social.SetUserName("42", "Ana");
        social.SetFault("users.getInfo", c.usersFault);
        IPhoneFacebookConnect_Logout(); // no stored session: the dialog, then the registration
        IPhoneFacebookConnect_Reset();
        IPhoneFacebookConnect_ScriptLogin(2, 42, test::FakeSocialServer::kSessionKey);
        profile = std::make_unique<NetworkProfileImpl>();
        manager = std::make_unique<FacebookManagerImpl>();
        manager->SetScene(&scene);
        if (!c.socialHost) {
            manager->GetAuthenticator().SetApplication(String(u"0123456789abcdef0123456789abcdef"),
                                                       String(u"fedcba9876543210fedcba9876543210"),
                                                       String());
        }
        controller->commands.clear();
        handler->executed.clear();

        handler->Execute(C::cmdNetworkRequestLoginBeforeInboxGetMessages);
        handler->Execute(C::cmdGotoLoginFlow);
        handler->Execute(C::cmdFacebookRequestLogin);
        int frames = 0;
        const auto ended = [&] {
            return Contains(controller->commands, C::cmdNetworkError) ||
                   Contains(handler->executed, C::cmdFacebookErrorNetworkProblem) ||
                   profile->IsLoggedIn();
        };
        ASSERT_TRUE(RunUntil([&] {
            ++frames;
            return ended();
        })) << c.name;
        // A few frames (the reconnect of a failed social request included), far from the
        // 15 s (1000 frames) a time-out would take.
        EXPECT_LT(frames * 15, 3000) << c.name;
        EXPECT_FALSE(profile->IsLoggedIn()) << c.name;
        if (c.command == C::cmdNetworkError) {
            EXPECT_TRUE(Contains(controller->commands, C::cmdNetworkError)) << c.name;
        } else {
            const auto at = std::find(handler->executed.begin(), handler->executed.end(),
                                      C::cmdFacebookErrorNetworkProblem);
            ASSERT_NE(at, handler->executed.begin()) << c.name;
            EXPECT_EQ(*(at - 1), C::cmdCancelAndHidePopup) << c.name;
        }
        EXPECT_EQ(social.CallsOf("users.getInfo").size(), c.usersCalls) << c.name;
        // Nothing more is asked of the game server once the wait has ended.
        const size_t calls = game.CallCount();
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
        EXPECT_EQ(game.CallCount(), calls) << c.name;
    }
}

TEST_F(SocialWorld, ResumedSessionSkipsTheDialog) {
    LogInSocial(); // stores the session
    IPhoneFacebookConnect_Reset();
    IPhoneFacebookConnect_ScriptLogin(0, 0, "");
    manager = std::make_unique<FacebookManagerImpl>();
    manager->SetScene(&scene);
    scene.commands.clear();
    manager->SendRequest(C::cmdFacebookRequestLogin);
    EXPECT_EQ(IPhoneFacebookConnect_GetDialogMsg(), 1); // no dialog shown
    ASSERT_TRUE(RunUntil([&] { return Contains(scene.commands, C::cmdProcessLogin); }));
    EXPECT_FALSE(Contains(scene.commands, C::cmdProcessRegistration));
    EXPECT_EQ(test::Bytes(manager->GetMyUsername()), "Ana");
    ExpectEverySocialCallSigned();
}

TEST_F(SocialWorld, LoginDialogOutcomes) {
    struct Case {
        int32_t status;
        int32_t command;
    } cases[] = {{1, C::cmdFacebookErrorLoginCanceled}, {0, C::cmdFacebookErrorLoginFailed}};
    for (const Case& c : cases) {
        IPhoneFacebookConnect_ScriptLogin(c.status, 0, "");
        scene.commands.clear();
        manager->SendRequest(C::cmdFacebookRequestLogin);
        Frame();
        EXPECT_EQ(scene.commands, std::vector<int32_t>{c.command});
    }
}

TEST_F(SocialWorld, WithoutNetworkOnlyTheConnectionErrorIsReported) {
    rig.SetConnectionStatus(VnConnectionManager::kNotReachable);
    controller->commands.clear();
    for (int32_t command : {C::cmdFacebookRequestLogin, C::cmdFacebookRequestDownloadFriends,
                            C::cmdFacebookRequestPostScoreOnWall}) {
        manager->SendRequest(command);
    }
    EXPECT_EQ(controller->commands,
              std::vector<int32_t>(3, C::cmdNetworkConnectionStatusNotAvailableError));
    EXPECT_EQ(social.CallCount(), 0u);
}

TEST_F(SocialWorld, FriendsReplies) {
    LogInSocial();
    struct Case {
        const char* name;
        int friends;
        int kept;
    } cases[] = {{"none", 0, 0}, {"three", 3, 3}, {"more than the table", 5001, 5000}};
    for (const Case& c : cases) {
        std::vector<test::FakeFriend> friends = test::FakeSocialServer::ManyFriends(c.friends);
        if (c.friends == 3) {
            friends[0].presence = "active";
            friends[1].presence = "idle";
            friends[2].presence = "";
            friends[2].picture = "";
        }
        social.SetFriends(friends);
        manager->SendRequest(C::cmdFacebookRequestDownloadFriends);
        ASSERT_TRUE(RunUntil([&] { return manager->IsFriendsListLoaded(); })) << c.name;
        EXPECT_EQ(manager->GetFriendsCount(), c.kept) << c.name;
        if (c.friends == 3) {
            EXPECT_TRUE(manager->GetFacebookFriend(0)->IsOnline());
            EXPECT_FALSE(manager->GetFacebookFriend(1)->IsOnline());
            EXPECT_FALSE(manager->GetFacebookFriend(2)->IsOnline());
            EXPECT_TRUE(manager->GetFacebookFriend(2)->IsProfilePictureLoaded());
            EXPECT_TRUE(manager->IsFriend(u"1002"));
            EXPECT_EQ(test::Bytes(manager->GetFriendName(String(u"1001"))), "Friend 0000");
        }
        manager->Logout();
        IPhoneFacebookConnect_ScriptLogin(2, 42, test::FakeSocialServer::kSessionKey);
        LogInSocial();
    }
    ExpectEverySocialCallSigned();
}

// Each fault of the server: a failed connection, a status outside 200-299 or a cut reply is
// asked twice (the silent reconnect), a reply without its document once; the friends request
// is not retryable, so every failure ends in 94 then 225 through the command handler, and the
// list stays as it was. A slow or a large reply completes.
TEST_F(SocialWorld, ServerFaultsEndInTheNetworkProblem) {
    LogInSocial();
    struct Case {
        const char* name;
        Fault fault;
        size_t requests; // 0: the reply completes
    } cases[] = {
        {"not found", Fault::kNotFound, 2},
        {"server error", Fault::kServerError, 2},
        {"close mid-reply", Fault::kCloseMidReply, 2},
        {"empty body", Fault::kEmptyBody, 1},
        {"slow dribble", Fault::kDribble, 0},
        {"about 1 MB", Fault::kHuge, 0},
    };
    social.SetFriends(test::FakeSocialServer::ManyFriends(3));
    for (const Case& c : cases) {
        social.SetFault("fql.query", c.fault);
        const size_t calls = social.CallsOf("fql.query").size();
        handler->executed.clear();
        manager->SendRequest(C::cmdFacebookRequestDownloadFriends);
        ASSERT_TRUE(RunUntil([&] {
            return manager->IsFriendsListLoaded() ||
                   Contains(handler->executed, C::cmdFacebookErrorNetworkProblem);
        })) << c.name;
        EXPECT_EQ(manager->IsFriendsListLoaded(), c.requests == 0) << c.name;
        EXPECT_EQ(social.CallsOf("fql.query").size() - calls, std::max<size_t>(c.requests, 1))
            << c.name;
        if (c.requests == 0) {
            EXPECT_EQ(manager->GetFriendsCount(), 3) << c.name;
        } else {
            ASSERT_GE(handler->executed.size(), 2u) << c.name;
            EXPECT_EQ(handler->executed[0], C::cmdCancelAndHidePopup) << c.name;
            EXPECT_EQ(handler->executed[1], C::cmdFacebookErrorNetworkProblem) << c.name;
        }
        manager->Logout();
        IPhoneFacebookConnect_ScriptLogin(2, 42, test::FakeSocialServer::kSessionKey);
        LogInSocial();
    }
}

// A reply that never comes: 15 s of frame time (ticks counted at most 500 ms), a reconnect,
// another 15 s, then the time-out is reported; for the retryable users request that is the
// pair 94, 225 instead of the manager's own error.
TEST_F(SocialWorld, TimeOutReconnectsThenReports) {
    LogInSocial();
    social.SetFault("users.getInfo", Fault::kHang);
    scene.commands.clear();
    manager->DownloadUsersInfo(C::cmdFacebookResponseResultsUsersInfoDownloaded, u"5,6");
    ASSERT_TRUE(RunUntil([&] { return social.CallsOf("users.getInfo").size() == 1; }));
    for (int i = 0; i < 29; ++i) {
        Frame(2000); // counts as 500
    }
    EXPECT_EQ(social.CallsOf("users.getInfo").size(), 1u);
    Frame(2000);
    ASSERT_TRUE(RunUntil([&] { return social.CallsOf("users.getInfo").size() == 2; }));
    handler->executed.clear();
    for (int i = 0; i < 30; ++i) {
        Frame(500);
    }
    ASSERT_GE(handler->executed.size(), 2u);
    EXPECT_EQ(handler->executed[0], C::cmdCancelAndHidePopup);
    EXPECT_EQ(handler->executed[1], C::cmdFacebookErrorNetworkProblem);
    EXPECT_TRUE(scene.commands.empty());
    EXPECT_EQ(manager->GetUsersDownload()->GetUsersDownloadedCount(), 0);
    social.Http().Release();
}

TEST_F(SocialWorld, CancelledRequestsCallNothing) {
    LogInSocial();
    social.SetFault("users.getInfo", Fault::kDribble);
    scene.commands.clear();
    manager->DownloadUsersInfo(C::cmdFacebookResponseResultsUsersInfoDownloaded, u"42");
    ASSERT_TRUE(RunUntil([&] { return social.CallsOf("users.getInfo").size() == 1; }));
    handler->Execute(C::cmdFacebookCancelRequest);
    for (int i = 0; i < 100; ++i) {
        Frame();
    }
    EXPECT_TRUE(scene.commands.empty());
    EXPECT_FALSE(manager->GetUsersDownload()->IsAnswered());
}

TEST_F(SocialWorld, UsersDownload) {
    LogInSocial();
    social.SetUserName("7", "Zo\xc3\xa9");
    social.SetUserName("8", "");
    scene.commands.clear();
    manager->DownloadUsersInfo(C::cmdFacebookResponseInviteUsersInfoDownloaded, u"7,8,1&v=2,9,");
    ASSERT_TRUE(RunUntil([&] { return !scene.commands.empty(); }));
    EXPECT_EQ(scene.commands,
              std::vector<int32_t>{C::cmdFacebookResponseInviteUsersInfoDownloaded});
    EXPECT_EQ(social.CallsOf("users.getInfo").back().params.at("uids"), "7,8,9");
    EXPECT_EQ(manager->GetUsersDownload()->GetPostedCount(), 5);
    EXPECT_EQ(manager->GetUsersDownload()->GetUsersDownloadedCount(), 2);
    EXPECT_TRUE(manager->GetUsernameFromId(u"7").Equals(String(u"Zo\u00e9")));

    // An empty list sends and reports nothing.
    scene.commands.clear();
    const size_t calls = social.CallCount();
    manager->DownloadUsersInfo(C::cmdFacebookResponseInviteUsersInfoDownloaded, u"");
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(social.CallCount(), calls);
    EXPECT_TRUE(scene.commands.empty());
    ExpectEverySocialCallSigned();
}

TEST_F(SocialWorld, WallPostAndThePermissionDialog) {
    LogInSocial();
    struct Case {
        const char* name;
        int permission;
        int32_t dialog; // -1: no dialog expected
        int32_t result;
        size_t posts;
    } cases[] = {
        {"granted", 1, -1, C::cmdFacebookResponsePostSuccess, 1},
        {"asked and given", 0, 2, C::cmdFacebookResponsePostSuccess, 1},
        {"asked and cancelled", 0, 1, C::cmdFacebookResponsePostFail, 0},
    };
    for (const Case& c : cases) {
        social.SetPermission(c.permission);
        IPhoneFacebookConnect_ScriptPermission(c.dialog < 0 ? 0 : c.dialog);
        controller->commands.clear();
        const size_t posts = social.CallsOf("stream.publish").size();
        manager->SendRequest(C::cmdFacebookRequestPostScoreOnWall);
        ASSERT_TRUE(RunUntil([&] { return Contains(controller->commands, c.result); })) << c.name;
        EXPECT_EQ(social.CallsOf("stream.publish").size() - posts, c.posts) << c.name;
        EXPECT_EQ(IPhoneFacebookConnect_GetDialogMsg() == kEventSocialPermission, c.dialog >= 0)
            << c.name;
        IPhoneFacebookConnect_Reset();
        IPhoneFacebookConnect_ScriptLogin(2, 42, test::FakeSocialServer::kSessionKey);
        VnFacebookConnect::OpenSession(u"", u"");
    }
    // A permission result when no dialog was opened by the post is not taken.
    EXPECT_FALSE(manager->OnMsg(nullptr, FrameworkMsg::kSocialPermissionFinished, 2));
    ExpectEverySocialCallSigned();
}

TEST_F(SocialWorld, InvitationsCompareTheIdsSent) {
    LogInSocial();
    social.SetFriends(test::FakeSocialServer::ManyFriends(3));
    manager->SendRequest(C::cmdFacebookRequestDownloadFriends);
    ASSERT_TRUE(RunUntil([&] { return manager->IsFriendsListLoaded(); }));
    struct Case {
        const char* reply;
        int32_t result;
    } cases[] = {{"", C::cmdFacebookResponseInvitesSent},
                 {"1002,1001", C::cmdFacebookResponseInvitesNotSent}};
    for (const Case& c : cases) {
        social.SetInviteReply(c.reply);
        scene.commands.clear();
        manager->SendFacebookInvite(u"1001,1002", u"Viens jouer \u00e0 Tarnwick\u00a0!");
        ASSERT_TRUE(RunUntil([&] { return !scene.commands.empty(); }));
        EXPECT_EQ(scene.commands.back(), c.result);
    }
    EXPECT_EQ(social.CallsOf("notifications.send").back().params.at("notification"),
              "Viens jouer \xc3\xa0 Tarnwick\xc2\xa0!");
    ExpectEverySocialCallSigned();
}

// A page of 50 friends loads its pictures; leaving the page drops them while the rows' own
// references keep a bitmap on screen alive; a bad or oversized picture gives none.
TEST_F(SocialWorld, ProfilePictures) {
    LogInSocial();
    std::vector<test::FakeFriend> friends = test::FakeSocialServer::ManyFriends(53);
    for (int i = 0; i < 50; ++i) {
        friends[static_cast<size_t>(i)].picture = social.AddPicture(
            "p" + std::to_string(i) + ".jpg", Jpeg(50, static_cast<unsigned char>(i * 5)));
    }
    friends[50].picture = social.AddPicture("broken.jpg", "not a jpeg");
    friends[51].picture = "ftp://127.0.0.1/x.jpg";
    friends[52].picture = social.AddPicture("huge.jpg", Jpeg(50, 1));
    social.SetFault("picture", Fault::kNone);
    social.SetFriends(friends);
    manager->SendRequest(C::cmdFacebookRequestDownloadFriends);
    ASSERT_TRUE(RunUntil([&] { return manager->IsFriendsListLoaded(); }));

    scene.commands.clear();
    for (int i = 0; i < 50; ++i) {
        manager->GetFacebookFriend(i)->LoadProfilePicture();
        manager->GetFacebookFriend(i)->LoadProfilePicture(); // one request only
    }
    ASSERT_TRUE(RunUntil([&] {
        return std::count(scene.commands.begin(), scene.commands.end(),
                          C::cmdFacebookResponseProfilePictureLoaded) == 50;
    }));
    EXPECT_EQ(FacebookFriendImpl::GetLivePictureCount(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(manager->GetFacebookFriend(i)->IsProfilePictureLoaded()) << i;
    }
    EXPECT_EQ(social.Http().RequestCount() - social.CallCount(), 50u);

    // A row still showing picture 0 keeps it while the page lets go of all of them.
    std::shared_ptr<Bitmap> onScreen = manager->GetFriendProfileBitmap(0);
    for (int i = 0; i < 50; ++i) {
        manager->GetFacebookFriend(i)->UnloadProfilePicture();
    }
    EXPECT_EQ(FacebookFriendImpl::GetLivePictureCount(), 1);
    onScreen.reset();
    EXPECT_EQ(FacebookFriendImpl::GetLivePictureCount(), 0);

    // Bytes that do not decode still report; an address of another scheme never downloads.
    scene.commands.clear();
    manager->GetFacebookFriend(50)->LoadProfilePicture();
    ASSERT_TRUE(RunUntil([&] { return !scene.commands.empty(); }));
    EXPECT_FALSE(manager->GetFacebookFriend(50)->IsProfilePictureLoaded());
    EXPECT_TRUE(manager->GetFacebookFriend(51)->IsProfilePictureLoaded());
    EXPECT_TRUE(manager->GetFacebookFriend(51)->GetPictureAddress().IsEmpty());

    // A picture beyond the size cap fails quietly; unloading during a download drops it.
    social.SetFault("picture", Fault::kHuge);
    auto* huge = static_cast<FacebookFriendImpl*>(manager->GetFacebookFriend(52));
    scene.commands.clear();
    huge->LoadProfilePicture();
    ASSERT_TRUE(RunUntil([&] { return !huge->IsDownloading(); }));
    EXPECT_FALSE(huge->IsPictureWanted());
    EXPECT_EQ(huge->GetProfileBitmap(), nullptr);
    social.SetFault("picture", Fault::kDribble);
    auto* late = static_cast<FacebookFriendImpl*>(manager->GetFacebookFriend(3));
    late->LoadProfilePicture();
    late->UnloadProfilePicture();
    ASSERT_TRUE(RunUntil([&] { return !late->IsDownloading(); }));
    EXPECT_EQ(late->GetProfileBitmap(), nullptr);
    EXPECT_TRUE(scene.commands.empty());
}

} // namespace
