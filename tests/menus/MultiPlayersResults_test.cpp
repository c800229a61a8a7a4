// The results of a song played for the game server (open jam, invitation, private party)
// inside the whole game over the built bundle, with the online services talking to a fake
// game server on 127.0.0.1: which action rows a passed, failed or cheated song keeps, the
// submit row's command by session kind, and the post row removed once the score is posted.

#include "PlayRoadWorld.h"
#include "SocialBackend.h"

#include <vector>

#include "game/CheatActivationController.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "menus/results/MultiPlayersResultsScreen.h"
#include "online/NetworkProfileImpl.h"
#include "online/OnlineManagerFactory.h"
#include "online/TWDRXClientImpl.h"
#include "services/VnConnectionManager.h"
#include "songs/InviteSession.h"
#include "songs/PrivatePartySession.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace {

using playroad::C;

// The online services' managers with the screens of the road of a song.
class OnlineScreens : public OnlineManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = NewPlayRoadScreen(order)) {
            return screen;
        }
        return OnlineManagerFactory::NewScene(order);
    }
};

class MultiPlayersResultsTest : public playroad::PlayRoadWorld {
protected:
    static constexpr int32_t kScreen = 44;

    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        ASSERT_TRUE(readThread.Started());
        VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
        PlayRoadWorld::SetUp();
    }
    void TearDown() override {
        PlayRoadWorld::TearDown();
        VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
    }
    void PrepareBundle() override {
        WriteBundleFile(
            "config.txt",
            "Force-Locale en\n" +
                server.ConfigText("CheatEntrySequence 1379\nCheatCodeUnlockAllSongs 786\n"));
    }
    GameManagerFactory* Factory() override { return &online; }

    // A song of the session kind ended, passed or failed; its results screen once active.
    MultiPlayersResultsScreen* Open(int32_t kind, bool succeeded) {
        PlayedMultiPlayersSong(kind, succeeded);
        Execute(C::cmdGotoMultiPlayersResultScreen);
        auto* results = RunUntilScreen<MultiPlayersResultsScreen>(kScreen);
        while (results != nullptr && PopupCount() > 0 && DismissPopup()) {
        }
        return results;
    }
    // Logs the player in as account "acc7", named "Me|Too".
    void LogIn() {
        NetworkProfileImpl* profile = NetworkProfileImpl::Get();
        ASSERT_NE(profile, nullptr);
        profile->SetAccountId(String(u"acc7"));
        profile->SetUserId(String(u"fb7"));
        profile->SetUserName(String(u"Me|Too"));
    }
    void BackToMainMenu() {
        Execute(C::cmdPopAllAndGotoMainMenu);
        ASSERT_TRUE(RunUntilActive(kMainMenu));
    }
    // Types digits on the keys as key-downs and key-ups.
    static void Type(const char* digits) {
        CheatActivationController* cheats = CheatActivationController::Get();
        for (const char* d = digits; *d != '\0'; ++d) {
            const int32_t key = CheatActivationController::kFirstDigitKey + (*d - '0');
            cheats->OnKey(kMainMenu, key, false);
            cheats->OnKey(kMainMenu, key, true);
        }
    }
    // The methods the fake server was asked for, in order.
    std::vector<std::string> Methods() const {
        std::vector<std::string> methods;
        for (const test::GameServerCall& call : server.Calls()) {
            EXPECT_EQ(call.problem, "") << call.line;
            methods.push_back(call.method);
        }
        return methods;
    }

    test::FakeGameServer server;
    test::ReadThreadScope readThread;
    OnlineScreens online;
};

TEST_F(MultiPlayersResultsTest,
       PassedAndFailedSongsKeepTheirRowsAndTheSubmitRowTakesTheKindsCommand) {
    BootToMainMenu();
    struct Case {
        int32_t kind;
        bool succeeded;
        std::vector<int32_t> rows;
    };
    const Case cases[] = {
        {TWTypes::kOpenJam, true, {180, 125, 41}},      {TWTypes::kInvite, true, {199, 125, 41}},
        {TWTypes::kPrivateParty, true, {189, 125, 41}}, {TWTypes::kOpenJam, false, {41, -76}},
        {TWTypes::kPrivateParty, false, {41, -76}},
    };
    // Where the list and the separator stand on a passed song.
    int16_t listTop = -1;
    int16_t separatorTop = -1;
    for (const Case& c : cases) {
        MultiPlayersResultsScreen* results = Open(c.kind, c.succeeded);
        ASSERT_NE(results, nullptr) << c.kind;
        EXPECT_EQ(RowCommands(results->GetScroller()), c.rows) << c.kind << " " << c.succeeded;
        EXPECT_EQ(playroad::CaptionOf(results->GetResultTitle()),
                  c.succeeded ? "Song Passed!" : "Song Failed");
        ASSERT_NE(results->GetMovedViewport(), nullptr);
        for (int32_t d = 0; d < 3; ++d) {
            EXPECT_EQ(results->GetDecoration(d)->IsVisible(), !c.succeeded) << d;
        }
        EXPECT_EQ(results->GetLineAnimationCount(), 4);
        EXPECT_EQ(Session()->IsSuccess(), c.succeeded);
        if (c.succeeded) {
            const std::string line = playroad::Displayed(results->GetScoreLine());
            EXPECT_EQ(line.substr(line.size() - 10), "31,000ssss") << line;
            listTop = results->GetScroller()->GetTop();
            separatorTop = results->GetMovedViewport()->GetTop();
        } else {
            EXPECT_EQ(playroad::Displayed(results->GetScoreLine()), "61% played");
            EXPECT_EQ(results->GetScroller()->GetTop(), listTop + 44);
            EXPECT_EQ(results->GetMovedViewport()->GetTop(), separatorTop + 44);
        }
        BackToMainMenu();
    }
}

TEST_F(MultiPlayersResultsTest, APostedScoreLosesItsRowInsteadOfTurningIntoTheLeaderboardRow) {
    BootToMainMenu();
    LogIn(); // posting a score waits for a login, but not for the friends list
    MultiPlayersResultsScreen* results = Open(TWTypes::kOpenJam, true);
    ASSERT_NE(results, nullptr);
    const size_t before = server.CallCount();
    Execute(C::cmdPostScore);
    // The request popup gives way to the server's answer, whose dismissal runs command 51.
    TWDRXClientImpl* client = TWDRXClientImpl::Get();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] {
        Tick();
        return !client->IsPending();
    }));
    const std::string request = PopupText();
    for (int i = 0; i < 200 && PopupText() == request; ++i) {
        Tick();
    }
    std::string message;
    ASSERT_TRUE(DismissPopup(&message));
    EXPECT_EQ(message, "Score posted!");
    const std::vector<std::string> methods = Methods();
    ASSERT_EQ(methods.size(), before + 1);
    EXPECT_EQ(methods.back(), "postSongScore");
    EXPECT_EQ(server.Calls().back().params.substr(server.Calls().back().params.find('|')),
              "|" + std::to_string(SongId("harbourlights")) + "|1|31000|");
    EXPECT_EQ(RowCommands(results->GetScroller()), (std::vector<int32_t>{180, 41}));
}

// The same with a fake social network, on which the player logs in and downloads an empty
// friends list, as the submit commands need.
class MultiPlayersSubmitTest : public MultiPlayersResultsTest {
protected:
    static void SetUpTestSuite() { onlineworld::SocialBackend::Start(); }
    static void TearDownTestSuite() { onlineworld::SocialBackend::Stop(); }

    void SetUp() override {
        ASSERT_TRUE(onlineworld::SocialBackend::IsRunning());
        onlineworld::SocialBackend::Prepare(7, "Me|Too");
        MultiPlayersResultsTest::SetUp();
    }
    void TearDown() override {
        MultiPlayersResultsTest::TearDown();
        onlineworld::SocialBackend::Finish();
    }
    void PrepareBundle() override {
        WriteBundleFile(
            "config.txt",
            "Force-Locale en\n" + onlineworld::SocialBackend::ConfigText() +
                server.ConfigText("CheatEntrySequence 1379\nCheatCodeUnlockAllSongs 786\n"));
    }
    // The account, then the social login (its name from the social network) and the
    // friends download.
    void LogIn() {
        MultiPlayersResultsTest::LogIn();
        const auto tick = [this] { Tick(); };
        ASSERT_TRUE(onlineworld::SocialBackend::LogIn(tick));
        ASSERT_TRUE(onlineworld::SocialBackend::DownloadFriends(tick));
        EXPECT_EQ(test::Bytes(NetworkProfileImpl::Get()->GetUserName()), "Me|Too");
    }
    // Runs the command and ticks until its reply has come and the waiting popup gave way to
    // the answer; that popup's text once dismissed.
    std::string Answer(int32_t command) {
        Execute(command);
        TWDRXClientImpl* client = TWDRXClientImpl::Get();
        EXPECT_TRUE(test::PumpUntil([&] {
            Tick();
            return client == nullptr || !client->IsPending();
        }));
        const std::string request = PopupText();
        for (int i = 0; i < 200 && PopupText() == request; ++i) {
            Tick();
        }
        std::string message;
        EXPECT_TRUE(DismissPopup(&message));
        return message;
    }

    static constexpr int32_t kStudioMenu = 31;
};

// The submit row of each kind sends its request with the session's song and result; the
// server's confirmation shows its message, whose dismissal returns to the studio, and a
// refused request shows the network error instead and keeps the results screen.
TEST_F(MultiPlayersSubmitTest, TheSubmitRowSendsTheKindsRequestAndFollowsTheServersAnswer) {
    BootToMainMenu();
    // Logged out, the submit waits for a login and sends nothing.
    ASSERT_NE(Open(TWTypes::kOpenJam, true), nullptr);
    Execute(C::cmdNetworkRequestSubmitOpenJamTrack);
    std::string prompt;
    ASSERT_TRUE(DismissPopup(&prompt));
    EXPECT_EQ(prompt, "Please log in first. Log in now?");
    EXPECT_EQ(server.CallCount(), 0u);
    BackToMainMenu();
    LogIn();
    // The account, the name without its delimiter, the song and band, the built-in pack's
    // -1, the song, the bass, the points, then the fans of four stars on hard.
    const std::string score = "acc7|MeToo|Harbour Lights#The Lantern Keepers|-1|" +
                              std::to_string(SongId("harbourlights")) + "|1|31000|";
    struct Case {
        int32_t kind;
        int32_t command;
        std::string method;
        std::string params;
        bool refused;
        std::string message;
    };
    const Case cases[] = {
        {TWTypes::kOpenJam, 180, "postOpenScoreSocial", score + "126|", false, "Done!"},
        {TWTypes::kPrivateParty, 189, "createPartySocial",
         score + "126|STRING, JoEy1:77, KimLee:78", false, "Done!"},
        {TWTypes::kInvite, 199, "postPartyScore", "acc7|MeToo|p9|31000|126", false, "Done!"},
        {TWTypes::kInvite, 199, "postPartyScore", "acc7|MeToo|p9|31000|126", true,
         "Network error. Try again?"},
    };
    for (const Case& c : cases) {
        server.Answer(c.method, c.refused ? test::DRXError() : test::DRXVoid(c.method));
        TWFacade::Get()->SetCurrentSession(c.kind);
        Session()->Reset();
        MultiPlayersResultsScreen* results = Open(c.kind, true);
        ASSERT_NE(results, nullptr) << c.method;
        if (c.kind == TWTypes::kPrivateParty) {
            // The list's own delimiters go from the names.
            auto* party = static_cast<PrivatePartySession*>(Session());
            party->AddPlayerInfo(String(u"Jo:Ey|1"), String(u"77"));
            party->AddPlayerInfo(String(u"Kim, Lee"), String(u"78"));
        } else if (c.kind == TWTypes::kInvite) {
            static_cast<InviteSession*>(Session())->SetPartyId(String(u"p|9"));
        }
        const size_t before = server.CallCount();
        EXPECT_EQ(Answer(c.command), c.message) << c.method;
        const std::vector<std::string> methods = Methods();
        ASSERT_EQ(methods.size(), before + 1) << c.method;
        EXPECT_EQ(methods.back(), c.method);
        const std::string params = server.Calls().back().params;
        EXPECT_EQ(params, c.params) << c.method;
        if (c.refused) {
            EXPECT_EQ(Current(), results) << c.method;
        } else {
            EXPECT_TRUE(RunUntilActive(kStudioMenu)) << c.method;
        }
        BackToMainMenu();
    }
}

TEST_F(MultiPlayersResultsTest, AfterADeveloperCheatAPassedSongKeepsOnlyItsLastRow) {
    BootToMainMenu();
    Type("1379786");
    ASSERT_TRUE(CheatActivationController::Get()->IsCheatUsed());
    MultiPlayersResultsScreen* results = Open(TWTypes::kInvite, true);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(RowCommands(results->GetScroller()), (std::vector<int32_t>{41}));
    BackToMainMenu();
    results = Open(TWTypes::kOpenJam, false);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(RowCommands(results->GetScroller()), (std::vector<int32_t>{41, -76}));
}

} // namespace
