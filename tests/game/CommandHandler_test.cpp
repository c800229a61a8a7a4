// Command dispatch with the real scene stack, sessions and popup queue, and fakes of the
// layers above the game (screens, network and social managers, device services): the order of
// the handler kinds, nested commands, the navigation table, popups, application commands, the
// boot's first scenes and the filter on commands that arrive from peers.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GameFakes.h"
#include "GameTestSupport.h"
#include "application/Application.h"
#include "framework/Lang.h"
#include "framework/LanguageManager.h"
#include "game/GameCommandHandler.h"
#include "game/LeaderboardResult.h"
#include "game/RecordingEventTracker.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Statistics.h"
#include "game/TarnwickEventsTracker.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "game/popups/RequestPopup.h"
#include "songs/SongManager.h"

namespace {

using fakes::Log;
using fakes::TestScene;
using C = CommandIds;

// Builds the string the fake text packages hold for an id, e.g. Text(14) gives "text 14", so a
// message can be compared by its id.
std::string Text(int i) {
    return "text " + std::to_string(i);
}

// Casts each character to char one by one, enough for the plain ASCII texts compared in these
// tests.
std::string Utf8(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out.push_back(static_cast<char>(s.GetCharAt(i)));
    }
    return out;
}

// Installs the fake factory and device services, then builds the real scene stack, transition
// controller, handler, popup manager and trackers, and takes the factory's network, social and
// band fakes; each test sees one shared log of what the fakes were asked.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        GameManagerFactory::Install(&factory);
        DeviceServices::Install(&services);
        languages = std::make_unique<LanguageManager>();
        facade = std::make_unique<TWFacade>();
        stack = std::make_unique<SceneStack>();
        transitions = std::make_unique<SceneTransitionController>();
        handler = std::make_unique<GameCommandHandler>();
        // The handler is bound to this controller and stack; tests that replace the controller
        // call Initialize again.
        handler->Initialize(transitions.get(), stack.get());
        popups = std::make_unique<PopupManager>();
        request = std::make_unique<RequestPopup>();
        tracker = std::make_unique<TarnwickEventsTracker>();
        TarnwickEventsTracker::SetFrameworkTracker(&events);
        board = std::make_unique<LeaderboardResult>();
        songs = std::make_unique<SongManager>();
        statistics = std::make_unique<Statistics>();
        social.reset(factory.NewFacebookManager());
        server.reset(factory.NewDRXClient());
        profile.reset(factory.NewNetworkProfile());
        networkPopups.reset(factory.NewNetworkPopupController());
        // Kept as the fake type so tests can set its slot directly.
        band.reset(static_cast<fakes::Band*>(factory.NewNetworkGameState()));
        // Building the fakes above may log; clearing here gives each test an empty log.
        Log().clear();
    }
    void TearDown() override {
        // Scenes are popped while the handler, stack and transition controller still exist, and
        // the handler goes before the two it was given.
        stack->PopAll();
        transitions->Terminate();
        handler.reset();
        stack.reset();
        transitions.reset();
        GameManagerFactory::Install(nullptr);
        DeviceServices::Install(nullptr);
        TarnwickEventsTracker::SetFrameworkTracker(nullptr);
    }

    // The scenes on the stack, bottom first, by the command that made them.
    std::vector<int32_t> Stack() const {
        std::vector<int32_t> commands;
        for (int32_t i = 0; i < stack->GetCount(); ++i) {
            // Assumes every scene came from the fake factory as a TestScene, which keeps the
            // command it was made for.
            commands.push_back(static_cast<TestScene*>(stack->GetAt(i))->command);
        }
        return commands;
    }
    // The scene a transition was asked for last (the one waiting for the running transition,
    // else the one coming in), by its command; INT_MIN for none.
    int32_t Incoming() const {
        const BaseScene* asked = transitions->GetQueuedScene() != nullptr
                                     ? transitions->GetQueuedScene()
                                     : transitions->GetIncomingScene();
        const auto* scene = static_cast<const TestScene*>(asked);
        return scene != nullptr ? scene->command : INT_MIN;
    }
    // Pushes straight onto the stack, bypassing the handler and transitions, then clears the log
    // so only the command under test is checked; e.g. main menu then complete song list gives
    // Stack() {-14, 24}.
    void Build(std::initializer_list<int32_t> commands) {
        for (int32_t c : commands) {
            stack->Push(factory.CreateScene(c));
        }
        Log().clear();
    }
    bool Logged(const std::string& line) const {
        return std::find(Log().begin(), Log().end(), line) != Log().end();
    }
    // Switches the facade's current session to this type and returns it, so commands reading the
    // current session see it.
    TWSession& Session(int32_t type) {
        facade->SetCurrentSession(type);
        return *facade->GetCurrentSession();
    }
    const RecordingEventTracker::Event* LastEvent() const {
        // nullptr when nothing was tracked, so tests assert it before reading the fields.
        return events.GetEvents().empty() ? nullptr : &events.GetEvents().back();
    }

    fakes::Factory factory;
    fakes::Services services;
    gametest::TextPackages texts; // "text <i>" for popup and menu entry i
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<TWFacade> facade;
    std::unique_ptr<SceneStack> stack;
    std::unique_ptr<SceneTransitionController> transitions;
    std::unique_ptr<GameCommandHandler> handler;
    std::unique_ptr<PopupManager> popups;
    std::unique_ptr<RequestPopup> request;
    std::unique_ptr<TarnwickEventsTracker> tracker;
    RecordingEventTracker events;
    std::unique_ptr<LeaderboardResult> board;
    std::unique_ptr<SongManager> songs;
    std::unique_ptr<Statistics> statistics;
    std::unique_ptr<FacebookManager> social;
    std::unique_ptr<TWDRXClient> server;
    std::unique_ptr<NetworkProfile> profile;
    std::unique_ptr<NetworkPopupController> networkPopups;
    std::unique_ptr<fakes::Band> band;
};

TEST_F(DispatchTest, TheKindsAreTriedInTheirOrder) {
    struct Case {
        int32_t command;
        std::set<int32_t> loginTakes;
        int32_t result;
        std::vector<std::string> log;
    } const cases[] = {
        // The login flow sees a command before navigation does: the screen is never made.
        {C::cmdGotoLeaderboardSelectionMenu, {48}, 1, {"login flow 48"}},
        {C::cmdGotoLeaderboardSelectionMenu, {}, 1, {"create 48"}},
        // Interruptions come first: the login flow never sees them.
        {C::cmdResume, {-73}, 1, {}},
        // The network kind's own rows come before the login flow.
        {C::cmdNetworkCancelRequest, {163}, 1, {"server cancel"}},
        {C::cmdNetworkRetryLastRequest, {}, 1, {"server retry"}},
        {C::cmdNetworkFacebookCancelRequest,
         {},
         1,
         {"server cancel", "social cancel", "network popup 217"}},
        {C::cmdFacebookCancelLoginRequest,
         {},
         1,
         {"server cancel", "social cancel", "network popup 220"}},
        {C::cmdFacebookCancelRequest, {}, 1, {"social cancel", "network popup 219"}},
        {C::cmdFacebookRequestDownloadFriends, {226}, 1, {"social request 226"}},
        // The login flow also comes before the application and popup kinds.
        {C::cmdPostScore, {125}, 1, {"login flow 125"}},
        {C::cmdAddResetGamePromptPopup, {-48}, 1, {"login flow -48"}},
        // Nobody: 0 and nothing happens.
        {777, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // loginTakes is the set of commands the fake login flow claims; a claimed command logs
        // "login flow <id>" and dispatch goes no further.
        factory.loginTakes = c.loginTakes;
        handler->Initialize(transitions.get(), stack.get());
        stack->PopAll();
        const int32_t popupsBefore = popups->GetPendingCount();
        Log().clear();
        EXPECT_EQ(c.result, handler->Execute(c.command));
        std::vector<std::string> log = Log();
        // Scene deletions are dropped, so each case's list holds only what the handler asked of
        // the fakes, in order.
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [](const std::string& l) { return l.rfind("deleted", 0) == 0; }),
                  log.end());
        EXPECT_EQ(c.log, log);
        // A command the login flow took must queue no popup and push no scene.
        if (c.loginTakes.count(c.command) != 0) {
            EXPECT_EQ(popupsBefore, popups->GetPendingCount());
            EXPECT_EQ(0, stack->GetCount());
        }
    }
    // The slide-show entry point answers 0 for cmdBack, which Execute does handle.
    EXPECT_EQ(0, handler->ExecuteSlideShowCommand(C::cmdBack));
}

TEST_F(DispatchTest, NestedCommandsRunInsideTheirCaller) {
    // 76 -> -75 (event 121 "Normal") -> -81: the stack holds only the session's game scene,
    // and the score is cleared after the scene was made.
    for (int32_t instrument : {0, 3}) {
        SCOPED_TRACE(instrument);
        // The main menu and song list below are gone afterwards, so the nested chain also clears
        // the stack.
        Build({C::cmdGotoMainMenu, C::cmdGotoCompleteSongListMenu});
        TWSession& session = Session(TWTypes::kQuickPlay);
        session.SetInstrument(instrument);
        session.GetScore()->SetPoints(500);
        EXPECT_EQ(1, handler->Execute(C::cmdCheckForFirstTimePlaying));
        const int32_t scene =
            instrument == 3 ? C::cmdGotoVocalGameScene : C::cmdGotoInstrumentsGameScene;
        EXPECT_EQ(std::vector<int32_t>{scene}, Stack());
        EXPECT_EQ(scene, Incoming());
        EXPECT_EQ(500, static_cast<TestScene*>(stack->GetTop())->pointsAtCreation);
        EXPECT_EQ(-1, session.GetScore()->GetPoints());
        ASSERT_NE(nullptr, LastEvent());
        EXPECT_EQ(121, LastEvent()->id);
        EXPECT_EQ(15, LastEvent()->key1);
        EXPECT_EQ("Normal", Utf8(LastEvent()->value1));
    }
    // Only the tracked value is checked here: "Restart" where the first chain gave "Normal".
    handler->Execute(C::cmdRestartGame);
    EXPECT_EQ("Restart", Utf8(LastEvent()->value1));

    // 75 with no song ready opens the download-and-load screen (a loading screen, id 62).
    stack->PopAll();
    EXPECT_EQ(1, handler->Execute(C::cmdCheckForSongInMemory));
    EXPECT_EQ(std::vector<int32_t>{C::cmdGotoMTLoadingMenuDLSong}, Stack());
}

TEST_F(DispatchTest, NavigationRebuildsTheStack) {
    struct Case {
        int32_t command;
        std::vector<int32_t> stack;
        int32_t incoming;
    } const cases[] = {
        {C::cmdPopAllAndGotoMainMenu, {-14}, -14},
        {C::cmdPopAllAndGotoTutorialGameScene, {-14}, -14},
        {C::cmdPopAllAndPushToLaunchStudioMenu, {-14, 39}, 39},
        {C::cmdPopAllAndGotoLeaderboardForQuickPlay, {-14, 48}, INT_MIN},
        {C::cmdPopAllAndGotoLeaderboardForSongMenu, {-14, 39, 48}, INT_MIN},
        {C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList, {-14, 9, 10}, 10},
        {C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyClient, {-14, 9, 10, 12}, 12},
        {C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyServer, {-14, 9, 11}, 11},
        {C::cmdPopAllAndPushToLaunchEventListMenu, {-14, 39, 42}, 42},
        {C::cmdPopAllAndPushToLaunchDifficultyChangeMenu, {-14, 24, 38, 36}, 36},
        {C::cmdPopAllAndPushToLaunchSongListMenu, {-14, 24}, 24},
        {C::cmdPopAllAndPushToLaunchDifficultyChangeMenuInCircuit, {-14, 39, 42, 38, 36}, 36},
        {C::cmdPopAllAndLaunchCoopSetupMenu, {-14, 39, 52}, 52},
        {C::cmdPopAllAndLaunchReplaySongListMenu, {-14, 39, 24}, 24},
        {C::cmdPopAllAndPushToLaunchDifficultyChangeMenuInCoop, {-14, 39, 38, 36}, 36},
        {C::cmdPopAllScenes, {}, INT_MIN},
        {C::cmdReloadCurrentScene, {-14, 24, 38}, 38},
        {C::cmdBack, {-14, 24}, 24},
        {C::cmdPopToNextBootSequenceScene, {-14, 24}, 24},
        {C::cmdGotoMusicStore, {-14, 24, 38, 30}, 30},
        {C::cmdGotoStudioMenu, {-14, 24, 38, 39}, 39},
    };
    // Each case starts from a fresh transition controller and the stack {-14, 24, 38}, main menu,
    // song list and musician select, so Incoming shows only what this one command asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        stack->PopAll();
        transitions.reset(new SceneTransitionController());
        handler->Initialize(transitions.get(), stack.get());
        Build({C::cmdGotoMainMenu, C::cmdGotoCompleteSongListMenu, C::cmdGotoMusicianSelectMenu});
        EXPECT_EQ(1, handler->Execute(c.command));
        EXPECT_EQ(c.stack, Stack());
        // E.g. Back pops 38 and brings 24 in, Reload keeps the stack and brings 38 in again, and
        // the two leaderboard rows rebuild the stack yet ask no transition, so Incoming is
        // INT_MIN.
        EXPECT_EQ(c.incoming, Incoming());
    }
}

TEST_F(DispatchTest, LeavingAMenuSetsItsTransitionSound) {
    // Back and the way to the main menu leave the menu with sound 0; the popped menu shows it.
    Build({C::cmdGotoMainMenu, C::cmdGotoCompleteSongListMenu});
    handler->Execute(C::cmdBack);
    // "deleted <command> sound <n>" is the fake scene's log line as it is destroyed.
    EXPECT_TRUE(Logged("deleted 24 sound 0"));
    Build({C::cmdGotoCompleteSongListMenu});
    handler->Execute(C::cmdPopAllAndGotoMainMenu);
    EXPECT_TRUE(Logged("deleted 24 sound 0"));
    // A loading screen under the popped scene goes too; popping the last scene shows nothing.
    Build({C::cmdGotoMTLoadingMenuDLSong, C::cmdGotoMusicianSelectMenu});
    handler->Execute(C::cmdBack);
    // The main menu from the previous step is still at the bottom, so popping both scenes above it
    // leaves {-14}.
    EXPECT_EQ(std::vector<int32_t>{-14}, Stack());
    stack->PopAll();
    // A fresh controller, rebound, so Incoming below reflects only this Back.
    transitions.reset(new SceneTransitionController());
    handler->Initialize(transitions.get(), stack.get());
    Build({C::cmdGotoMainMenu});
    handler->Execute(C::cmdBack);
    EXPECT_EQ(0, stack->GetCount());
    // Popping the last scene asks for no transition at all.
    EXPECT_EQ(INT_MIN, Incoming());
}

TEST_F(DispatchTest, LeaderboardChoiceAndSongItems) {
    TWSession& session = Session(TWTypes::kQuickPlay);
    session.SetSongId(33);
    session.SetInstrument(2);
    handler->Execute(C::cmdPopAllAndGotoLeaderboardForQuickPlay);
    EXPECT_TRUE(board->isSongLeaderboard);
    EXPECT_EQ(33, board->songId);
    EXPECT_EQ(2, board->instrument);
    EXPECT_EQ(TWTypes::kLeaderboard, facade->GetCurrentSessionType());
    EXPECT_EQ(-1, session.GetSongId()); // the quick-play session was reset

    // 251 + 17 chooses song 17 for the session and the board, then the musician screen.
    EXPECT_EQ(1, handler->Execute(C::cmdFirstSongCommand + 17));
    EXPECT_EQ(17, facade->GetCurrentSession()->GetSongId());
    EXPECT_EQ(17, board->songId);
    EXPECT_EQ(C::cmdGotoMusicianSelectMenu, Stack().back());
    // Index 255 is still accepted; the next line shows 256 refused.
    EXPECT_EQ(1, handler->Execute(C::cmdFirstSongCommand + 255));
    EXPECT_EQ(255, facade->GetCurrentSession()->GetSongId());
    EXPECT_EQ(0, handler->Execute(C::cmdFirstSongCommand + 256)); // no such song
    EXPECT_EQ(255, facade->GetCurrentSession()->GetSongId());

    struct SessionCase {
        int32_t command;
        int32_t type;
        int32_t scene;        // with the song list built
        int32_t loadingScene; // before: the song list's loading screen first
    } const sessions[] = {
        {4, 0, 24, 109}, {5, 1, 39, 108}, {6, 2, 24, 109}, {7, 3, 24, 109}, {8, 4, 24, 109}};
    // With an empty song pool each session command ends on its list's loading screen: 109, or 108
    // for the type-1 session whose list is scene 39.
    for (const SessionCase& c : sessions) {
        EXPECT_EQ(1, handler->Execute(c.command));
        EXPECT_EQ(c.type, facade->GetCurrentSessionType());
        EXPECT_EQ(c.loadingScene, Stack().back());
    }
    // A catalogue holding a song, checked for new packs today: no loading screen.
    songs->GetSongPool()->Add(17);
    // With a song in the pool the same commands push the list itself.
    for (const SessionCase& c : sessions) {
        EXPECT_EQ(1, handler->Execute(c.command));
        EXPECT_EQ(c.type, facade->GetCurrentSessionType());
        EXPECT_EQ(c.scene, Stack().back());
    }
}

TEST_F(DispatchTest, SuspendAndResume) {
    // A game scene on top: the pause menu is opened over it.
    Build({C::cmdGotoInstrumentsGameScene});
    // Suspending over game scene 14 pushes the pause menu, -18, and the game scene logs the
    // suspend; the resume is logged by the pause menu on top.
    EXPECT_EQ(1, handler->Execute(C::cmdSuspend));
    EXPECT_EQ(std::vector<int32_t>({14, -18}), Stack());
    EXPECT_TRUE(Logged("suspend 14"));
    EXPECT_EQ(1, handler->Execute(C::cmdResume));
    EXPECT_TRUE(Logged("resume -18"));

    // A live band: the leader goes back to its lobby, the others to the game list, then the
    // link is cut.
    struct Case {
        int32_t slot;
        std::vector<int32_t> stack;
    } const cases[] = {{0, {-14, 9, 11}}, {2, {-14, 9, 10}}, {-1, {14}}};
    // Slot 0 rebuilds the lobby server path 9, 11, slot 2 the game list path 9, 10, and slot -1
    // keeps the game scene with no pause menu; every case's last log line is the band disconnect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        stack->PopAll();
        Build({C::cmdGotoInstrumentsGameScene});
        Session(TWTypes::kMultiplayerLive);
        band->slot = c.slot;
        handler->Execute(C::cmdSuspend);
        EXPECT_EQ(c.stack, Stack());
        EXPECT_EQ("band disconnect", Log().back());
    }
    stack->PopAll();
    EXPECT_EQ(1, handler->Execute(C::cmdSuspend)); // an empty stack: nothing to suspend
}

TEST_F(DispatchTest, PopupsAreDescribedAndQueued) {
    struct Case {
        int32_t command;
        int text;
        int32_t type;
        std::vector<int32_t> labels;
        std::vector<int32_t> commands;
        int32_t select; // command of an enabled select soft key, 0 when disabled
        int32_t clear;
    } const cases[] = {
        {C::cmdAddResetGamePromptPopup, 3, 1, {0, 1}, {-78, 94}, 0, 0},
        {C::cmdAddTSConfirmationPromptPopup, 1, 1, {0, 1}, {20, 94}, 0, 0},
        {C::cmdAddPPConfirmationPromptPopup, 1, 1, {0, 1}, {19, 94}, 0, 0},
        {C::cmdAddEULAConfirmationPromptPopup, 1, 1, {0, 1}, {18, 94}, 0, 0},
        {C::cmdAddMakerChannelConfirmationPromptPopup, 1, 1, {0, 1}, {17, 94}, 0, 0},
        {C::cmdAddExitAppConfirmationPromptPopup, 1, 1, {0, 1}, {-67, 94}, 0, 0},
        {C::cmdExitGameForNewSongPromptPopup, 2, 1, {0, 1}, {104, 94}, 0, 0},
        {C::cmdExitGameForMainMenuPromptPopup, 2, 1, {0, 1}, {-80, 94}, 0, 0},
        {C::cmdRestartGameFromPauseMenuPromptPopup, 2, 1, {0, 1}, {-76, 94}, 0, 0},
        {C::cmdAddMessageInviteOptionsPopup, 0, 0, {9, 8}, {120, 121}, 0, 0},
        {C::cmdFacebookErrorLoginCanceled, 42, 1, {}, {}, 93, 0},
        {C::cmdFacebookErrorLoginFailed, 44, 1, {}, {}, 93, 0},
        {C::cmdFacebookErrorAccountProblem, 43, 1, {}, {}, 93, 0},
        {C::cmdFacebookErrorNetworkProblem, 46, 1, {}, {}, 93, 0},
        {C::cmdGotoWarningLowMemoryPopup, 14, 1, {}, {}, 0, 94},
        {C::cmdGotoTellAFriend, 1, 1, {0, 1}, {59, 94}, 0, 0},
        {C::cmdGotoMenuMultiplayerLive, 10, 0, {}, {}, 93, 0},
    };
    // Each case empties the queue, runs the command and reads the single queued popup: message by
    // text id, type, and for prompts the choice label ids and the command each choice sends; other
    // popups must report empty lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        popups->RemovePendingPopups();
        EXPECT_EQ(1, handler->Execute(c.command));
        ASSERT_EQ(1, popups->GetPendingCount());
        const Popup* p = popups->GetPending(0);
        ASSERT_NE(nullptr, p->GetMessage());
        EXPECT_EQ(Text(c.text), Utf8(*p->GetMessage()));
        // Most yes/no prompts send their action on choice 0 and 94 on choice 1; the social errors
        // and the band menu have only a select key sending 93, and the low-memory warning only a
        // clear key sending 94.
        EXPECT_EQ(c.type, p->GetType());
        const auto* prompt = dynamic_cast<const PromptPopup*>(p);
        EXPECT_EQ(c.labels,
                  prompt != nullptr ? prompt->GetChoiceTextIds() : std::vector<int32_t>());
        EXPECT_EQ(c.commands,
                  prompt != nullptr ? prompt->GetChoiceCommands() : std::vector<int32_t>());
        EXPECT_EQ(c.select != 0, p->IsSelectEnabled());
        EXPECT_EQ(c.select, p->GetSelectCommand());
        EXPECT_EQ(c.clear != 0, p->IsClearEnabled());
        EXPECT_EQ(c.clear, p->GetClearCommand());
    }
    // 93 and 94 hide (here: drop) the waiting popup.
    EXPECT_EQ(1, handler->Execute(C::cmdCancelAndHidePopup));
    EXPECT_EQ(0, popups->GetPendingCount());
    // The low-memory warning over a game scene first opens the pause menu.
    Build({C::cmdGotoInstrumentsGameScene});
    handler->Execute(C::cmdGotoWarningLowMemoryPopup);
    EXPECT_EQ(C::cmdGotoPauseMenu, Stack().back());
}

TEST_F(DispatchTest, DeviceAndNetworkRequests) {
    // Tell a friend: with the in-app composer the mail goes at once; without a best song the
    // plain texts are used, and the online form adds the profile.
    services.inAppMail = true;
    EXPECT_EQ(1, handler->Execute(C::cmdGotoOnlineTellAFriend));
    EXPECT_EQ(0, popups->GetPendingCount());
    EXPECT_EQ(Text(306), Utf8(services.mailSubject));
    // The online form appends the fake profile's name and fan count to text 308.
    EXPECT_EQ(Text(308) + "\nUsername :Ana\nOnline fans :1234", Utf8(services.mailBody));
    EXPECT_EQ(159, LastEvent()->id);
    handler->Execute(C::cmdSendTellAFriend);
    // The plain form sends text 308 alone.
    EXPECT_EQ(Text(308), Utf8(services.mailBody));

    // The cross-promotion screen, and the band menu with and without a peer-to-peer link.
    handler->Execute(C::cmdGotoMoreGamesMenuFromMainMenu);
    EXPECT_TRUE(Logged("more games 0 0 320 480 3 0 en"));
    EXPECT_EQ(30001, LastEvent()->id);
    EXPECT_EQ(4, LastEvent()->key1);
    EXPECT_EQ("MainMenu", Utf8(LastEvent()->value1));
    services.peerToPeer = true;
    // With a peer-to-peer link the band menu is pushed as a scene and tracked as event 156;
    // without one the popup table above shows it queued as a popup.
    handler->Execute(C::cmdGotoMenuMultiplayerLive);
    EXPECT_EQ(156, LastEvent()->id);
    EXPECT_EQ(std::vector<int32_t>{C::cmdGotoMenuMultiplayerLive}, Stack());

    // Game-server requests carry the current session.
    TWSession& session = Session(TWTypes::kOpenJam);
    session.SetSongId(12);
    session.SetInstrument(1);
    struct Case {
        int32_t command;
        std::string log;
    } const cases[] = {
        {C::cmdPostScore, "server post 2"},
        {C::cmdNetworkRequestSubmitOpenJamTrack, "server open jam 2"},
        {C::cmdNetworkRequestCreatePrivateParty, "server party 2"},
        {C::cmdNetworkRequestInviteSubmitTrack, "server invite 2"},
        {C::cmdNetworkRequestLeaderboardFromResults, "server board 12 1"},
        {C::cmdNetworkRequestLeaderboardFromQuickplayResults, "server board 12 1"},
        {C::cmdFacebookRequestPostFansOnWall, "social request 236"},
        {C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbySynch, "band sync 98"},
    };
    // Each command must log exactly one line; the board requests carry the song 12 and instrument
    // 1 set above.
    for (const Case& c : cases) {
        Log().clear();
        EXPECT_EQ(1, handler->Execute(c.command));
        EXPECT_EQ(std::vector<std::string>{c.log}, Log()) << c.command;
    }
}

TEST_F(DispatchTest, CommandsFromPeersAreFiltered) {
    struct Case {
        int32_t senderSlot;
        int32_t player;
        int32_t command;
        bool accepted;
    } const cases[] = {
        {1, 1, C::cmdBack, true},
        {0, 0, C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby, true},
        {3, 3, C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu, true},
        {1, 2, C::cmdBack, false}, // a player byte that is not the sender's slot
        {2, 0, C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby, false},
        {1, 1, C::cmdPopAllAndGotoMainMenu, false}, // not a synchronised command
        {1, 1, C::cmdExitApp, false},
        {1, 1, C::cmdResetGame, false},
        {1, 1, C::cmdFirstSongCommand + 3, false},
        {1, 1, C::cmdAddResetGamePromptPopup, false},
        {-1, -1, C::cmdBack, false}, // no slot
        {4, 4, C::cmdBack, false},
    };
    // A case passes only when the player byte equals the sender slot, the slot lies in 0 to 3, and
    // the command is a synchronised one; rejects must leave {-14, 24}, queue no popup and log
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.senderSlot) + " " + std::to_string(c.player) + " " +
                     std::to_string(c.command));
        stack->PopAll();
        Build({C::cmdGotoMainMenu, C::cmdGotoCompleteSongListMenu});
        popups->RemovePendingPopups();
        const int32_t result = handler->ExecutePeerCommand(c.senderSlot, c.player, c.command);
        EXPECT_EQ(c.accepted ? 1 : 0, result);
        if (!c.accepted) {
            EXPECT_EQ(std::vector<int32_t>({-14, 24}), Stack());
            EXPECT_EQ(0, popups->GetPendingCount());
            EXPECT_TRUE(Log().empty());
        }
    }
}

TEST_F(DispatchTest, TheBootPushesItsFirstScenes) {
    struct Case {
        const char* forceLocale;
        std::vector<int32_t> stack;
    } const cases[] = {
        {"menu", {-14, -3, -6}}, // the player must choose: the language menu is on top
        {"fr", {-14, -3}},       // the language menu is made and released at once
    };
    const std::string folder = ::testing::TempDir() + "tarnwick_boot_scenes/";
    std::filesystem::create_directories(folder);
    // Points the application's folders at a temporary directory so config.txt there supplies the
    // Force-Locale property that VnLang reads.
    Application::SetFolders(folder.c_str(), folder.c_str());
    VnLang::SetPropertyReader(&Application::GetPropertyValue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forceLocale);
        std::ofstream(folder + "config.txt") << "Force-Locale " << c.forceLocale << "\n";
        // The file is rewritten per case, and the cache reset makes VnLang read it again.
        VnLang::ResetBestLangCache();
        stack->PopAll();
        Log().clear();
        EXPECT_EQ(1, handler->Execute(C::cmdPushBootSequenceScenesAndLaunch));
        EXPECT_EQ(c.stack, Stack());
        EXPECT_EQ(c.stack.back(), Incoming());
        // The deletion of the language menu with sound 52 is logged only in the forced case, where
        // two scenes remain.
        EXPECT_EQ(c.stack.size() == 2, Logged("deleted -6 sound 52"));
    }
    // Restores the global property reader and cache so later tests do not see this config.
    VnLang::SetPropertyReader(nullptr);
    VnLang::ResetBestLangCache();
    std::filesystem::remove_all(folder);
}

TEST_F(DispatchTest, TheCurrentSceneIsReadyOnlyWhenActiveAndNoTransitionRuns) {
    EXPECT_FALSE(handler->IsCurrentSceneReady());
    // An empty stack reads -1 and not ready; 16 is the main menu's scene id, distinct from its
    // command -14.
    EXPECT_EQ(-1, handler->GetCurrentSceneId());
    Build({C::cmdGotoMainMenu});
    EXPECT_EQ(16, handler->GetCurrentSceneId());
    EXPECT_FALSE(handler->IsCurrentSceneReady());
    // A pushed scene is not ready until set active, and a queued transition makes it unready
    // again.
    stack->GetTop()->SetTransitionState(BaseScene::kActiveState);
    EXPECT_TRUE(handler->IsCurrentSceneReady());
    transitions->EnqueueTransition(stack->GetTop()); // a transition is bringing a scene in
    EXPECT_FALSE(handler->IsCurrentSceneReady());
}

} // namespace
