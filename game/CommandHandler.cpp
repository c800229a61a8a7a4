/*
 * Turns command ids into scene changes, network requests, popups and application actions.
 * ExecuteImpl tries the interruption, network, navigation, application and popup groups in that
 * order and stops at the first nonzero answer. Scenes come from SceneFactory, are pushed on mStack
 * and handed to mTransitions by Enqueue. Often several are pushed and only the top one is
 * enqueued. Many cases re-enter Execute with follow-up commands, which run at once. Initialize
 * must come first: before it, mStack and mTransitions are null, and the scene cases do nothing but
 * release what they build.
 */
#include "game/CommandHandler.h"

#include <initializer_list>
#include <string>

#include "application/Application.h"
#include "audio/SoundId.h"
#include "framework/Lang.h"
#include "framework/LanguageManager.h"
#include "framework/ObjectManager.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FacebookManager.h"
#include "game/FileManager.h"
#include "game/GameApp.h"
#include "game/GameManagerFactory.h"
#include "game/LeaderboardResult.h"
#include "game/LoginFlowHandler.h"
#include "game/Menu.h"
#include "game/NetworkProfile.h"
#include "game/SceneFactory.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Statistics.h"
#include "game/TWDRXClient.h"
#include "game/TWNetworkGameState.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/popups/NetworkPopupController.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "songs/MediaPlayer.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

namespace {

using C = CommandIds;

// Compared with the session's local instrument to choose the vocal game scene.
constexpr int32_t kVocals = 3;
// Compared with the facade's current session type to pick the band (live multiplayer) paths.
constexpr int32_t kLiveMultiplayerSession = 6;
// The cross-promotion screen opens in orientation 3 with option 0.
constexpr int32_t kMoreGamesOrientation = 3;
// Usage events of the dispatch.
constexpr int32_t kEventMoreGames = 30001;
constexpr int32_t kEventPeerToPeerMenu = 156;
constexpr int32_t kEventNewGame = 121;
constexpr int32_t kEventTellAFriend = 159;
constexpr int32_t kNewGameContext = 15;
// Tell-a-friend texts of the menu text package.
constexpr int kSubjectWithSong = 305;
constexpr int kSubjectWithoutSong = 306;
constexpr int kBodyWithSong = 307;
constexpr int kBodyWithoutSong = 308;

// Replaces the first occurrence of what; nothing when it does not occur.
void ReplaceFirst(String& text, const char16_t* what, const String& with) {
    const String pattern(what);
    const int32_t at = text.FindSubstring(pattern, 0);
    if (at >= 0) {
        // The pattern's length is passed, so exactly the placeholder's characters are replaced,
        // whatever the replacement's length.
        text.ReplaceStringAt(at, with, pattern.GetLength());
    }
}

// A null text gives an empty string, so a missing menu or instrument text leaves an empty part
// instead of stopping the mail.
String TextOrEmpty(const String* text) {
    return text != nullptr ? String(*text) : String();
}

} // namespace

CommandHandler::~CommandHandler() {
    // mLoginFlow is owned here, and Initialize replaces it.
    SafeRelease(mLoginFlow);
}

// The transition controller is given the same stack, so both see one scene order. Any login-flow
// handler from an earlier call is released before the factory builds one for the new stack and
// transitions.
void CommandHandler::Initialize(SceneTransitionController* transitions, SceneStack* stack) {
    mTransitions = transitions;
    mStack = stack;
    if (transitions != nullptr) {
        transitions->SetSceneStack(stack);
    }
    SafeRelease(mLoginFlow);
    mLoginFlow = GameManagerFactory::Get()->NewLoginFlowHandler(stack, transitions);
}

int32_t CommandHandler::Execute(int32_t command) {
    return ExecuteImpl(command);
}

// The order is a priority: a command claimed by an earlier group never reaches a later one.
// Because the navigation group tries any unlisted command as a scene, the application and popup
// groups see only commands SceneFactory builds nothing for.
int32_t CommandHandler::ExecuteImpl(int32_t command) {
    if (int32_t r = ExecuteInterruptionCommand(command)) {
        return r;
    }
    if (int32_t r = ExecuteNetworkCommand(command)) {
        return r;
    }
    if (int32_t r = ExecuteNavigationCommand(command)) {
        return r;
    }
    if (int32_t r = ExecuteApplicationCommand(command)) {
        return r;
    }
    return ExecutePopupCommand(command);
}

// The command id is what SceneFactory builds the scene from, and the factory also gets the stack.
BaseScene* CommandHandler::CreateScene(int32_t command) {
    return SceneFactory::CreateScene(command, mStack);
}

// -------------------------------------------------------------------------------------------
// Scenes

bool CommandHandler::IsCurrentSceneReady() const {
    // Ready means a top scene in its active state with no transition in between. While the
    // transition controller has no current scene but has an incoming one or is leaving, the answer
    // is false even if the top is active.
    const BaseScene* top = mStack != nullptr ? mStack->GetTop() : nullptr;
    if (top == nullptr) {
        return false;
    }
    if (mTransitions != nullptr && mTransitions->GetCurrentScene() == nullptr &&
        (mTransitions->GetIncomingScene() != nullptr || mTransitions->IsLeaving())) {
        return false;
    }
    return top->GetTransitionState() == BaseScene::kActiveState;
}

int32_t CommandHandler::GetCurrentSceneId() const {
    const BaseScene* top = mStack != nullptr ? mStack->GetTop() : nullptr;
    // -1 without a stack or with an empty one.
    return top != nullptr ? top->GetSceneId() : -1;
}

void CommandHandler::Enqueue(BaseScene* scene) {
    // Callers pass the result of PushScene or NewMainMenu straight in, so a null scene, or no
    // transition controller, does nothing.
    if (scene != nullptr && mTransitions != nullptr) {
        mTransitions->EnqueueTransition(scene);
    }
}

void CommandHandler::PushAndLaunchScene(BaseScene* scene) {
    // A scene that cannot be pushed is released, so the caller never keeps ownership of it.
    if (scene == nullptr || mStack == nullptr) {
        ReleaseUnpushed(scene);
        return;
    }
    mStack->Push(scene);
    Enqueue(scene);
}

void CommandHandler::PopAndLaunchScene() {
    if (mStack == nullptr) {
        return;
    }
    mStack->Pop();
    // A loading scene left under the popped one is popped too, so going back skips it. Enqueue
    // then ignores a null top when the stack is empty.
    if (mStack->GetTop() != nullptr && mStack->GetTop()->GetSceneId() == kLoadingSceneId) {
        mStack->Pop();
    }
    Enqueue(mStack->GetTop());
}

void CommandHandler::ReleaseUnpushed(BaseScene* scene) {
    if (scene != nullptr) {
        scene->AddRef();
        scene->RemoveRef(); // the last reference: OnDelete, then released
    }
}

// Pushes without launching: callers stack several scenes and enqueue only the last. A null from
// the factory is passed back; with no stack, the scene is released and null returned.
BaseScene* CommandHandler::PushScene(int32_t command) {
    BaseScene* scene = CreateScene(command);
    if (scene != nullptr) {
        if (mStack == nullptr) {
            ReleaseUnpushed(scene);
            return nullptr;
        }
        mStack->Push(scene);
    }
    return scene;
}

// The stack is emptied before the main menu goes on, so the menu becomes the bottom scene. Its
// pointer, or null, seeds pushAll and Enqueue.
BaseScene* CommandHandler::NewMainMenu() {
    if (mStack != nullptr) {
        mStack->PopAll();
    }
    return PushScene(C::cmdGotoMainMenu);
}

void CommandHandler::SetTopMenuTransitionSound(int32_t soundId) {
    BaseScene* top = mStack != nullptr ? mStack->GetTop() : nullptr;
    // Only scenes flagged kMenu are Menus, and the flag guards the static_cast.
    if (top != nullptr && top->HasFlag(BaseScene::kMenu)) {
        static_cast<Menu*>(top)->SetMenuTransitionSoundId(soundId);
    }
}

void CommandHandler::PushBootSequenceScenesAndLaunch() {
    const LanguageManager* languages = LanguageManager::Get();
    // The language menu is kept only when QueryLanguage and GetPreset both answer VnLang::kMenu.
    const bool playerChooses = languages != nullptr &&
                               languages->QueryLanguage() == VnLang::kMenu &&
                               languages->GetPreset() == VnLang::kMenu;
    BaseScene* last = nullptr;
    // Pushed bottom to top: main menu, maker splash, then the boot language menu. The language
    // menu, when kept, shows first, and each cmdPopToNextBootSequenceScene pops down to the next.
    for (int32_t command :
         {C::cmdGotoMainMenu, C::cmdGotoMakerSplash, C::cmdGotoLanguageMenuFromBootProcess}) {
        BaseScene* scene = CreateScene(command);
        if (scene == nullptr) {
            continue;
        }
        // The language menu is built and then released when the player does not choose.
        if (scene->GetSceneId() == kBootLanguageMenuSceneId && !playerChooses) {
            ReleaseUnpushed(scene);
            continue;
        }
        if (mStack == nullptr) {
            ReleaseUnpushed(scene);
            continue;
        }
        mStack->Push(scene);
        last = scene;
    }
    // Only the top scene pushed is enqueued; it is null when none was, which Enqueue ignores.
    Enqueue(last);
}

// -------------------------------------------------------------------------------------------
// Interruption

int32_t CommandHandler::ExecuteInterruptionCommand(int32_t command) {
    BaseScene* top = mStack != nullptr ? mStack->GetTop() : nullptr;
    switch (command) {
    // Suspend always answers 1 and stops music and effects, whatever the session.
    case C::cmdSuspend: {
        if (top != nullptr) {
            top->Suspend();
        }
        const TWFacade* facade = TWFacade::Get();
        TWNetworkGameState* band = TWNetworkGameState::Get();
        // In a live band session, the local member is taken out of the band; otherwise a game
        // scene on top gets the pause menu.
        if (facade != nullptr && facade->GetCurrentSessionType() == kLiveMultiplayerSession) {
            if (band != nullptr) {
                const int32_t slot = band->GetPlayerIdLocal();
                // The member leaves its band, whichever screen was on top (a game scene keeps
                // the band's own suspend to itself), and is told so when it comes back.
                band->OnSuspend();
                // Only a local slot of 0 to 3 rebuilds the band menus: a leader goes to the lobby
                // server, anyone else to the list of bands.
                if (slot >= 0 && slot < 4) {
                    Execute(band->IsLocalPlayerLeader()
                                ? C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyServer
                                : C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList);
                }
                // Execute runs the rebuild at once, so the band's session data is cleared before
                // Disconnect.
                band->Disconnect();
            }
        } else if (top != nullptr && top->HasFlag(BaseScene::kGameScene)) {
            Execute(C::cmdGotoPauseMenu);
        }
        StopAllSounds();
        return 1;
    }
    case C::cmdResume:
        if (top != nullptr) {
            top->Resume();
        }
        return 1;
    case C::cmdResumeGamePlay:
        // Resuming play goes through cmdBack, which pops the top scene and launches the one under
        // it.
        Execute(C::cmdBack);
        StopAllSounds();
        return 1;
    default:
        return 0;
    }
}

// -------------------------------------------------------------------------------------------
// Network

int32_t CommandHandler::ExecuteNetworkCommand(int32_t command) {
    // Looked up once for every command; each case checks its own for null.
    TWDRXClient* server = TWDRXClient::Get();
    FacebookManager* social = FacebookManager::Get();
    NetworkPopupController* popups = NetworkPopupController::Get();
    switch (command) {
    case C::cmdNetworkCancelRequest:
        if (server != nullptr) {
            server->SendCancelRequest();
        }
        return 1;
    case C::cmdNetworkRetryLastRequest:
        if (server != nullptr) {
            server->SendRetryRequest();
        }
        return 1;
    case C::cmdNetworkFacebookCancelRequest:
    case C::cmdFacebookCancelLoginRequest:
        if (server != nullptr) {
            server->SendCancelRequest();
        }
        // These two also cancel the server request, then share the social cancel and the popup
        // controller's handling of the original command.
        [[fallthrough]];
    case C::cmdFacebookCancelRequest:
        if (social != nullptr) {
            social->CancelRequest();
        }
        if (popups != nullptr) {
            popups->OnCommand(command);
        }
        return 1;
    case C::cmdFacebookRequestDownloadFriends:
        if (social != nullptr) {
            social->SendRequest(command);
        }
        return 1;
    default:
        // Every command the cases above leave is offered to the login flow before the navigation
        // group sees it; the answer is 1 only if the flow claims it.
        return mLoginFlow != nullptr && mLoginFlow->Handle(command) ? 1 : 0;
    }
}

// -------------------------------------------------------------------------------------------
// Navigation

void CommandHandler::RebuildBandMenus(int32_t command) {
    // Clears the session's score and the band's session data, then rebuilds the stack as the main
    // menu and the live-multiplayer menu.
    if (TWSession* session = CurrentSession()) {
        session->ClearScore();
    }
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        band->ClearSessionData();
    }
    NewMainMenu();
    // PushScene adds the live-multiplayer menu directly, without the navigation case's
    // peer-to-peer check or usage event.
    PushScene(C::cmdGotoMenuMultiplayerLive);
    // A joiner's lobby sits above the list of bands, so going back from it reaches the list. The
    // last scene goes through Execute instead of PushScene.
    if (command == C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyClient) {
        PushScene(C::cmdGotoMenuMultiplayerLiveGameList);
        Execute(C::cmdGotoMenuMultiplayerLiveLobbyClient);
    } else if (command == C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyServer) {
        Execute(C::cmdGotoMenuMultiplayerLiveLobbyServer);
    } else {
        Execute(C::cmdGotoMenuMultiplayerLiveGameList);
    }
}

int32_t CommandHandler::ExecuteNavigationCommand(int32_t command) {
    TWSession* session = CurrentSession();
    TWFacade* facade = TWFacade::Get();
    SongManager* songs = SongManager::Get();
    TWNetworkGameState* band = TWNetworkGameState::Get();
    // Pushes the scenes of the commands in order; answers the last scene pushed (`last` when
    // none was).
    auto pushAll = [&](BaseScene* last, std::initializer_list<int32_t> commands) {
        for (int32_t c : commands) {
            if (BaseScene* scene = PushScene(c)) {
                last = scene;
            }
        }
        return last;
    };
    auto releaseSongs = [&] {
        if (songs != nullptr) {
            songs->ReleaseAllSongs();
        }
    };

    switch (command) {
    case C::cmdPopToNextBootSequenceScene:
        PopAndLaunchScene();
        return 1;
    case C::cmdPushBootSequenceScenesAndLaunch:
        PushBootSequenceScenesAndLaunch();
        return 1;
    // The game scene replaces the whole stack. Vocals go to the vocal scene and every other
    // instrument to the instruments scene, and the score is cleared after the launch is queued.
    case C::cmdPopAllAndGotoGameScene: {
        if (mStack != nullptr) {
            mStack->PopAll();
        }
        const bool vocals = session != nullptr && session->GetInstrumentLocal() == kVocals;
        Enqueue(PushScene(vocals ? C::cmdGotoVocalGameScene : C::cmdGotoInstrumentsGameScene));
        if (session != nullptr) {
            session->ClearScore();
        }
        return 1;
    }
    // Both commands end on a fresh main menu here.
    case C::cmdPopAllAndGotoMainMenu:
    case C::cmdPopAllAndGotoTutorialGameScene:
        // A live band session disconnects first; songs are released and the session reset before
        // the stack is rebuilt.
        if (facade != nullptr && facade->GetCurrentSessionType() == kLiveMultiplayerSession &&
            band != nullptr) {
            band->Disconnect();
        }
        releaseSongs();
        if (facade != nullptr) {
            facade->ResetCurrentSession();
        }
        // Set on the menu still on top before NewMainMenu pops it, so the leaving menu plays the
        // cancel sound.
        SetTopMenuTransitionSound(SoundId::kPopupCancel);
        Enqueue(NewMainMenu());
        return 1;
    case C::cmdReloadCurrentScene:
        // Re-enqueues the scene already on top without building a new one.
        Enqueue(mStack != nullptr ? mStack->GetTop() : nullptr);
        return 1;
    case C::cmdBack:
        SetTopMenuTransitionSound(SoundId::kPopupCancel);
        PopAndLaunchScene();
        return 1;
    // Empties the stack without enqueuing anything.
    case C::cmdPopAllScenes:
        if (mStack != nullptr) {
            mStack->PopAll();
        }
        return 1;
    case C::cmdGotoMoreGamesMenuFromMainMenu: {
        Application* app = Application::GetInstance();
        // The display's video mode is preferred, then the application's rect; 320 by 480 is used
        // only when neither exists.
        VnRect rect(0, 0, 320, 480);
        if (Application::GetLinks().display != nullptr) {
            rect = Application::GetLinks().display->GetVideoModeRect();
        } else if (app != nullptr) {
            rect = app->GetRect();
        }
        // English is used when there is no application.
        const String code = VnLang::VnLangToStr(
            static_cast<VnLang::Type>(app != nullptr ? app->GetGameLanguage() : VnLang::kEnglish));
        std::string narrow;
        // Each UTF-16 unit keeps only its low seven bits, giving the narrow string StartMoreGames
        // takes; a code such as en passes unchanged.
        for (int32_t i = 0; i < code.GetLength(); ++i) {
            narrow.push_back(static_cast<char>(code.GetCharAt(i) & 0x7f));
        }
        DeviceServices::Get()->StartMoreGames(rect.x, rect.y, rect.width, rect.height,
                                              kMoreGamesOrientation, 0, narrow.c_str());
        LogEvent(kEventMoreGames, 4, String(u"MainMenu"), -1);
        return 1;
    }
    case C::cmdGotoMenuMultiplayerLive:
        // Without peer-to-peer, the player gets message popup 10, closed by cmdSelectAndHidePopup,
        // and no scene is pushed.
        if (DeviceServices::Get()->IsPeerToPeerSupported()) {
            LogEvent(kEventPeerToPeerMenu, -1, String(), -1);
            PushAndLaunchScene(CreateScene(command));
        } else {
            ShowMessagePopup(10, 0, C::cmdSelectAndHidePopup, 0);
        }
        return 1;
    case C::cmdGotoMusicStore:
        PushAndLaunchScene(CreateScene(command));
        return 1;
    case C::cmdPopAllAndPushToLaunchStudioMenu:
        if (session != nullptr) {
            session->Reset();
        }
        // NewMainMenu's result seeds pushAll, so the main menu is still launched if the studio
        // menu is not built.
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoStudioMenu}));
        return 1;
    case C::cmdPopAllAndGotoLeaderboardForQuickPlay:
    case C::cmdPopAllAndGotoLeaderboardForSongMenu: {
        // The song and instrument are taken before ReleaseAllSongs and ResetCurrentSession, and
        // they are written to the leaderboard result after the stack is rebuilt.
        const int32_t song = session != nullptr ? session->GetSongId() : -1;
        const int32_t instrument = session != nullptr ? session->GetInstrumentLocal() : -1;
        releaseSongs();
        if (facade != nullptr) {
            facade->ResetCurrentSession();
        }
        NewMainMenu();
        if (command == C::cmdPopAllAndGotoLeaderboardForSongMenu) {
            PushScene(C::cmdGotoStudioMenu);
        }
        PushScene(C::cmdGotoLeaderboardSelectionMenu);
        if (LeaderboardResult* board = LeaderboardResult::Get()) {
            board->isSongLeaderboard = true;
            board->songId = song;
            board->instrument = instrument;
        }
        if (facade != nullptr) {
            // The session type follows the command and is set after the reset.
            facade->SetCurrentSession(TWUtils::GetSessionTypeFromCommand(command));
        }
        return 1;
    }
    case C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbySynch:
        if (band != nullptr) {
            // The lobby command goes through the band state's synchronised menu command instead of
            // running here.
            band->OnMenuCommandSynchronizedLocal(
                C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby);
        }
        return 1;
    case C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby:
        // Every device goes back to its own lobby: a joiner to the joiner's lobby (above the
        // list of bands), which itself falls back to the list when the link is gone.
        Execute(band != nullptr && band->IsLocalPlayerLeader()
                    ? C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyServer
                    : C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyClient);
        return 1;
    case C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList:
    case C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyClient:
    case C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobbyServer:
        RebuildBandMenus(command);
        return 1;
    case C::cmdPopAllAndPushToLaunchEventListMenu:
        releaseSongs();
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoStudioMenu, C::cmdGotoEventListMenu}));
        return 1;
    case C::cmdPopAllAndPushToLaunchDifficultyChangeMenu:
        // A plain PopAll, so pushAll starts from nullptr with the main menu as its first command;
        // songs are not released, and only the score is cleared.
        if (mStack != nullptr) {
            mStack->PopAll();
        }
        if (session != nullptr) {
            session->ClearScore();
        }
        Enqueue(pushAll(nullptr, {C::cmdGotoMainMenu, C::cmdGotoCompleteSongListMenu,
                                  C::cmdGotoMusicianSelectMenu, C::cmdDifficultyChangeMenu}));
        return 1;
    case C::cmdPopAllAndPushToLaunchSongListMenu:
        releaseSongs();
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoCompleteSongListMenu}));
        return 1;
    case C::cmdPopAllAndPushToLaunchDifficultyChangeMenuInCircuit:
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoStudioMenu, C::cmdGotoEventListMenu,
                                        C::cmdGotoMusicianSelectMenu, C::cmdDifficultyChangeMenu}));
        return 1;
    case C::cmdPopAllAndLaunchCoopSetupMenu:
        if (session != nullptr) {
            session->Reset();
        }
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoStudioMenu, C::cmdGotoCoopSetupMenu}));
        return 1;
    // The session type is set between the two pushes, after the studio menu and before the song
    // list.
    case C::cmdPopAllAndLaunchReplaySongListMenu: {
        BaseScene* last = pushAll(NewMainMenu(), {C::cmdGotoStudioMenu});
        if (facade != nullptr) {
            facade->SetCurrentSession(TWUtils::GetSessionTypeFromCommand(command));
        }
        Enqueue(pushAll(last, {C::cmdGotoCompleteSongListMenu}));
    }
        return 1;
    case C::cmdPopAllAndPushToLaunchDifficultyChangeMenuInCoop:
        Enqueue(pushAll(NewMainMenu(), {C::cmdGotoStudioMenu, C::cmdGotoMusicianSelectMenu,
                                        C::cmdDifficultyChangeMenu}));
        return 1;
    case C::cmdNetworkRequestLeaderboardFromQuickplayResults:
    case C::cmdNetworkRequestLeaderboardFromResults:
        // Nothing is sent without a server or a session.
        if (TWDRXClient* server = TWDRXClient::Get(); server != nullptr && session != nullptr) {
            server->SendLeaderboardScoreBySong(session->GetSongId(), session->GetInstrumentLocal());
        }
        return 1;
    default: {
        // Any command not listed is tried as a scene; a 0 here lets dispatch go on to the
        // application and popup groups.
        BaseScene* scene = CreateScene(command);
        if (scene == nullptr) {
            return 0;
        }
        PushAndLaunchScene(scene);
        return 1;
    }
    }
}

// -------------------------------------------------------------------------------------------
// Application

int32_t CommandHandler::ExecuteApplicationCommand(int32_t command) {
    TWSession* session = CurrentSession();
    TWFacade* facade = TWFacade::Get();
    GameApp* app = GameApp::GetGameApp();
    switch (command) {
    case C::cmdResetGame:
        // The reset comes from the reset prompt, so the popup that asked is hidden with the select
        // sound.
        if (app != nullptr) {
            app->Reset();
        }
        Execute(C::cmdSelectAndHidePopup);
        return 1;
    case C::cmdRestartGame:
    case C::cmdCreateNewGame:
        // The start-condition string is built from 1 for a restart and 0 for a new game.
        LogEvent(kEventNewGame, kNewGameContext,
                 TarnwickEventsTracker::GetEventStartConditionString(
                     command == C::cmdRestartGame ? 1 : 0),
                 -1);
        // Restart and new game both go through cmdPopAllAndGotoGameScene, which rebuilds the stack
        // and clears the score.
        Execute(C::cmdPopAllAndGotoGameScene);
        return 1;
    case C::cmdWriteSerializableObjects:
        if (FileManager* files = FileManager::Get()) {
            files->WriteApplicationObjects();
        }
        // After the application objects are written, the scene currently shown saves its objects
        // as if leaving.
        if (mTransitions != nullptr && mTransitions->GetCurrentScene() != nullptr) {
            mTransitions->GetCurrentScene()->SerializeObjects(BaseScene::kLeaving);
        }
        return 1;
    case C::cmdExitApp:
        if (app != nullptr) {
            app->Quit();
        }
        return 1;
    case C::cmdGotoQuickPlaySession:
    case C::cmdGotoOpenJamSession:
    case C::cmdGotoInviteSession:
    case C::cmdGotoPrivatePartySession:
    case C::cmdGotoCircuitSession: {
        if (facade != nullptr) {
            facade->SetCurrentSession(TWUtils::GetSessionTypeFromCommand(command));
        }
        // When MustShowInitSongListLoadingMenu answers true, the loading-menu variant is used. The
        // circuit goes to the studio menu, every other session to the complete song list.
        const bool loadList =
            SongManager::Get() != nullptr && SongManager::Get()->MustShowInitSongListLoadingMenu();
        if (command == C::cmdGotoCircuitSession) {
            Execute(loadList ? C::cmdGotoInitSongListLoadingMenuAndStudioMenu
                             : C::cmdGotoStudioMenu);
        } else {
            Execute(loadList ? C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu
                             : C::cmdGotoCompleteSongListMenu);
        }
        return 1;
    }
    case C::cmdGotoTellAFriend:
    case C::cmdGotoOnlineTellAFriend: {
        const int32_t send =
            command == C::cmdGotoTellAFriend ? C::cmdSendTellAFriend : C::cmdSendOnlineTellAFriend;
        // With in-app email the mail goes at once; otherwise a two-choice prompt sends it on the
        // first choice or cancels.
        if (DeviceServices::Get()->WillUseInAppEmail()) {
            Execute(send);
        } else {
            ShowPromptPopup(1, 1, 0, 1, send, C::cmdCancelAndHidePopup);
        }
        return 1;
    }
    case C::cmdSendTellAFriend:
    case C::cmdSendOnlineTellAFriend:
        SendTellAFriend(command == C::cmdSendOnlineTellAFriend);
        return 1;
    case C::cmdCheckForSongInMemory: {
        const bool ready =
            session != nullptr && SongManager::Get() != nullptr &&
            SongManager::Get()->IsSongReady(session->GetSongId(), session->GetInstrumentLocal());
        // A song ready in memory goes through cmdCheckForFirstTimePlaying, which only creates a
        // new game; otherwise cmdGotoMTLoadingMenuDLSong runs.
        Execute(ready ? C::cmdCheckForFirstTimePlaying : C::cmdGotoMTLoadingMenuDLSong);
        return 1;
    }
    case C::cmdCheckForFirstTimePlaying:
        Execute(C::cmdCreateNewGame);
        return 1;
    case C::cmdPostScore:
    case C::cmdNetworkRequestSubmitOpenJamTrack:
    case C::cmdNetworkRequestCreatePrivateParty:
    case C::cmdNetworkRequestInviteSubmitTrack:
        // Each command sends one request built from the current session; nothing is sent without a
        // server or a session.
        if (TWDRXClient* server = TWDRXClient::Get(); server != nullptr && session != nullptr) {
            if (command == C::cmdPostScore) {
                server->SendLeaderboardPostScore(*session);
            } else if (command == C::cmdNetworkRequestSubmitOpenJamTrack) {
                server->SendOpenJamPostScore(*session);
            } else if (command == C::cmdNetworkRequestCreatePrivateParty) {
                server->SendCreatePrivateParty(*session);
            } else {
                server->SendInviteSubmitTrack(*session);
            }
        }
        return 1;
    case C::cmdFacebookRequestPostFansOnWall:
    case C::cmdFacebookRequestPostScoreOnWall:
        if (FacebookManager* social = FacebookManager::Get()) {
            social->SendRequest(command);
        }
        return 1;
    default:
        // Song i of a list; only ids of the catalogue (0 to 255) are songs.
        if (CommandIds::IsItemCommand(command) &&
            TWTypes::IsValidSong(CommandIds::ItemIndex(command))) {
            // Example: an item command with index 12 sets song 12 in the session. When the
            // leaderboard result is for a song, it sets song 12 there too, then opens the musician
            // select menu.
            const int32_t song = CommandIds::ItemIndex(command);
            if (LeaderboardResult* board = LeaderboardResult::Get();
                board != nullptr && board->isSongLeaderboard) {
                board->songId = song;
            }
            if (session != nullptr) {
                session->SetSongId(song);
            }
            Execute(C::cmdGotoMusicianSelectMenu);
            return 1;
        }
        return 0;
    }
}

void CommandHandler::SendTellAFriend(bool online) {
    // -1 without statistics, and a negative best song gives no song and the generic texts.
    const int32_t best = Statistics::Get() != nullptr ? Statistics::Get()->GetBestSong() : -1;
    const Song* song =
        best >= 0 && SongManager::Get() != nullptr ? SongManager::Get()->GetSong(best) : nullptr;
    String subject;
    String body;
    if (song == nullptr) {
        subject = TextOrEmpty(Utilities::GetMenuString(kSubjectWithoutSong));
        body = TextOrEmpty(Utilities::GetMenuString(kBodyWithoutSong));
    } else {
        // A non-null song means best was at least 0, so Statistics existed when best was read.
        const Statistics* statistics = Statistics::Get();
        const int32_t instrument = statistics->GetBestInstrumentForSong(best);
        subject = TextOrEmpty(Utilities::GetMenuString(kSubjectWithSong));
        // Each placeholder is replaced once, at its first occurrence.
        ReplaceFirst(subject, u"[Song Name]", song->GetTitle());
        body = TextOrEmpty(Utilities::GetMenuString(kBodyWithSong));
        ReplaceFirst(body, u"[x,xxx,xxx]",
                     TWUtils::GetScoreString(statistics->GetBestScoreOnSong(best)));
        ReplaceFirst(body, u"[Instrument]",
                     TextOrEmpty(TWUtils::GetTAFInstrumentString(instrument)));
        ReplaceFirst(body, u"[Song Name]", song->GetTitle());
        ReplaceFirst(body, u"[Band Name]", song->GetBandName());
        ReplaceFirst(body, u"[Instrument Icon]",
                     TextOrEmpty(TWUtils::GetTAFInstrumentIconString(instrument)));
    }
    if (online) {
        const NetworkProfile* profile = NetworkProfile::Get();
        // Only the online variant appends the user name and fan count; without a profile, the name
        // is left out and the fans read 0.
        body += u"\nUsername :";
        if (profile != nullptr) {
            body += profile->GetUserName();
        }
        body += u"\nOnline fans :";
        body += String(profile != nullptr ? profile->GetTotalFans() : 0);
    }
    LogEvent(kEventTellAFriend, -1, String(), -1);
    // The recipient is left empty.
    DeviceServices::Get()->SendMail(String(), subject, body);
}

// -------------------------------------------------------------------------------------------
// Popups

void CommandHandler::ShowMessagePopup(int32_t textEntry, int32_t type, int32_t selectCommand,
                                      int32_t clearCommand) {
    // Text comes from the popup text package, and only a nonzero select or clear command turns
    // that button on.
    PopupBuilder builder;
    builder.text = EntryPoint::GetString(kPopupTextPackage, textEntry);
    builder.type = type;
    if (selectCommand != 0) {
        builder.selectEnabled = true;
        builder.selectCommand = selectCommand;
    }
    if (clearCommand != 0) {
        builder.clearEnabled = true;
        builder.clearCommand = clearCommand;
    }
    builder.Build();
}

void CommandHandler::ShowPromptPopup(int32_t textEntry, int32_t type, int32_t firstLabel,
                                     int32_t secondLabel, int32_t firstCommand,
                                     int32_t secondCommand) {
    // labels and commands live on this stack frame, so the builder's pointers to them are valid
    // only until return, and Build runs before that.
    const int32_t labels[2] = {firstLabel, secondLabel};
    const int32_t commands[2] = {firstCommand, secondCommand};
    PopupBuilder builder;
    builder.text = EntryPoint::GetString(kPopupTextPackage, textEntry);
    builder.type = type;
    builder.choiceCount = 2;
    builder.choiceTextIds = labels;
    builder.choiceCommands = commands;
    builder.Build();
}

int32_t CommandHandler::ExecutePopupCommand(int32_t command) {
    PopupManager* popups = PopupManager::Get();
    switch (command) {
    case C::cmdSelectAndHidePopup:
    case C::cmdCancelAndHidePopup:
        // Select and cancel differ only in the sound played before the popup hides; nothing
        // happens without a popup manager.
        if (popups != nullptr) {
            popups->PlaySound(command == C::cmdSelectAndHidePopup ? PopupManager::kSelectSound
                                                                  : PopupManager::kCancelSound);
            popups->HidePopup();
        }
        return 1;
    case C::cmdGotoWarningLowMemoryPopup: {
        const BaseScene* top = mStack != nullptr ? mStack->GetTop() : nullptr;
        // A game scene on top is paused first, then message popup 14 offers only cancel-and-hide.
        if (top != nullptr && top->HasFlag(BaseScene::kGameScene)) {
            Execute(C::cmdGotoPauseMenu);
        }
        ShowMessagePopup(14, 1, 0, C::cmdCancelAndHidePopup);
        return 1;
    }
    case C::cmdAddResetGamePromptPopup:
        ShowPromptPopup(3, 1, 0, 1, C::cmdResetGame, C::cmdCancelAndHidePopup);
        return 1;
    case C::cmdAddTSConfirmationPromptPopup:
    case C::cmdAddPPConfirmationPromptPopup:
    case C::cmdAddEULAConfirmationPromptPopup:
    case C::cmdAddMakerChannelConfirmationPromptPopup:
    case C::cmdAddExitAppConfirmationPromptPopup: {
        // Each confirmation prompt runs its target on the first choice and cancels on the second;
        // the exit-app prompt runs cmdExitApp.
        const int32_t confirmed =
            command == C::cmdAddTSConfirmationPromptPopup             ? C::cmdGotoTSWebPage
            : command == C::cmdAddPPConfirmationPromptPopup           ? C::cmdGotoPPWebPage
            : command == C::cmdAddEULAConfirmationPromptPopup         ? C::cmdGotoEULAWebPage
            : command == C::cmdAddMakerChannelConfirmationPromptPopup ? C::cmdGotoMakerChannel
                                                                      : C::cmdExitApp;
        ShowPromptPopup(1, 1, 0, 1, confirmed, C::cmdCancelAndHidePopup);
        return 1;
    }
    case C::cmdExitGameForNewSongPromptPopup:
    case C::cmdExitGameForMainMenuPromptPopup:
    case C::cmdRestartGameFromPauseMenuPromptPopup: {
        // The leave-game prompts share text 2 and lead to the song list, the main menu or a
        // restart.
        const int32_t confirmed =
            command == C::cmdExitGameForNewSongPromptPopup ? C::cmdPopAllAndPushToLaunchSongListMenu
            : command == C::cmdExitGameForMainMenuPromptPopup ? C::cmdPopAllAndGotoMainMenu
                                                              : C::cmdRestartGame;
        ShowPromptPopup(2, 1, 0, 1, confirmed, C::cmdCancelAndHidePopup);
        return 1;
    }
    case C::cmdAddMessageInviteOptionsPopup:
        // The invite prompt accepts the gig on its first choice and declines on the second.
        ShowPromptPopup(0, 0, 9, 8, C::cmdAcceptGigInvitation, C::cmdDeclineGigInvitation);
        return 1;
    case C::cmdFacebookErrorLoginCanceled:
    case C::cmdFacebookErrorLoginFailed:
    case C::cmdFacebookErrorAccountProblem:
    case C::cmdFacebookErrorNetworkProblem: {
        // The popup on screen is hidden first with the cancel sound, then the error's message
        // replaces it with a single select button.
        Execute(C::cmdCancelAndHidePopup);
        const int32_t text = command == C::cmdFacebookErrorLoginCanceled    ? 42
                             : command == C::cmdFacebookErrorLoginFailed    ? 44
                             : command == C::cmdFacebookErrorAccountProblem ? 43
                                                                            : 46;
        ShowMessagePopup(text, 1, C::cmdSelectAndHidePopup, 0);
        return 1;
    }
    default:
        return 0;
    }
}

// -------------------------------------------------------------------------------------------
// Peers and helpers

bool CommandHandler::IsSynchronizableCommand(int32_t command) {
    // Only these three commands may come from another device.
    return command == C::cmdBack ||
           command == C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby ||
           command == C::cmdGotoInitSongListLoadingMenuAndCompleteSongListMenu;
}

int32_t CommandHandler::ExecutePeerCommand(int32_t senderSlot, int32_t player, int32_t command) {
    // A peer's command runs only when its slot is 0 to 3 and player equals senderSlot; anything
    // else answers 0 without running.
    const bool validSlot = senderSlot >= 0 && senderSlot < 4;
    if (!validSlot || player != senderSlot || !IsSynchronizableCommand(command)) {
        return 0;
    }
    return Execute(command);
}

TWSession* CommandHandler::CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    // Null without a facade.
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

void CommandHandler::LogEvent(int32_t id, int32_t first, const String& firstText, int32_t second) {
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        // The second text is always empty here.
        tracker->LogEvent(id, first, firstText, second, String());
    }
}

void CommandHandler::StopAllSounds() {
    // Music and effects both stop; nothing happens without a media player.
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->StopMusic();
        player->StopSoundFx();
    }
}
